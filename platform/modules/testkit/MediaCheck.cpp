#include "platform/modules/testkit/MediaCheck.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

extern char** environ;

namespace ombrilo::testkit {

RunResult RunProgram(const std::vector<std::string>& args) {
    RunResult r;
    int outPipe[2], errPipe[2];
    if (args.empty() || pipe2(outPipe, O_CLOEXEC) != 0) return r;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc == 0) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&r.out, &r.err};
        int open = 2;
        char buf[65536];
        while (open > 0) {
            if (poll(fds, 2, -1) < 0) break;
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = read(fds[i].fd, buf, sizeof(buf));
                if (n > 0) {
                    sinks[i]->append(buf, static_cast<size_t>(n));
                } else {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        r.err = std::string("cannot run ") + args[0] + ": " + std::strerror(rc);
    }
    close(outPipe[0]);
    close(errPipe[0]);
    return r;
}

int ProbeResult::Count(const std::string& type) const {
    return static_cast<int>(
        std::count_if(streams.begin(), streams.end(), [&](const ProbeStream& s) { return s.type == type; }));
}

const ProbeStream* ProbeResult::First(const std::string& type) const {
    for (const ProbeStream& s : streams)
        if (s.type == type) return &s;
    return nullptr;
}

namespace {
double Num(const Json::Value& v, double fallback) {
    if (v.isString()) {
        try {
            return std::stod(v.asString());
        } catch (...) {
            return fallback;
        }
    }
    return v.isNumeric() ? v.asDouble() : fallback;
}
}  // namespace

ProbeResult Probe(const std::string& path) {
    ProbeResult p;
    const RunResult r =
        RunProgram({"ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", path});
    if (r.exitCode != 0) {
        p.error = r.err;
        return p;
    }
    Json::Value root;
    Json::CharReaderBuilder b;
    std::string errs;
    std::istringstream in(r.out);
    if (!Json::parseFromStream(b, in, &root, &errs)) {
        p.error = errs;
        return p;
    }
    p.ok = true;
    p.formatName = root["format"]["format_name"].asString();
    p.duration = Num(root["format"]["duration"], -1);
    for (const Json::Value& s : root["streams"]) {
        ProbeStream ps;
        ps.type = s["codec_type"].asString();
        ps.codec = s["codec_name"].asString();
        ps.width = s["width"].asInt();
        ps.height = s["height"].asInt();
        ps.sampleRate = static_cast<int>(Num(s["sample_rate"], 0));
        ps.channels = s["channels"].asInt();
        ps.duration = Num(s["duration"], -1);
        ps.startTime = Num(s["start_time"], 0);
        p.streams.push_back(ps);
    }
    return p;
}

double LargestGap(const std::vector<double>& times, size_t from) {
    double gap = 0;
    for (size_t i = std::max<size_t>(from, 1); i < times.size(); ++i) gap = std::max(gap, times[i] - times[i - 1]);
    return gap;
}

std::vector<double> PacketTimes(const std::string& path, const std::string& type) {
    const std::string sel = type == "audio" ? "a:0" : "v:0";
    const RunResult r = RunProgram(
        {"ffprobe", "-v", "error", "-select_streams", sel, "-show_entries", "packet=pts_time", "-of", "csv=p=0", path});
    std::vector<double> times;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line == "N/A") continue;
        try {
            times.push_back(std::stod(line));
        } catch (...) {}
    }
    std::sort(times.begin(), times.end());
    return times;
}

int DecodedVideoFrames(const std::string& path) {
    const RunResult r = RunProgram({"ffprobe", "-v", "quiet", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    try {
        return std::stoi(r.out);
    } catch (...) {
        return -1;
    }
}

bool DecodesCleanly(const std::string& path, std::string* errors) {
    const RunResult r = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    if (errors) *errors = r.err;
    return r.exitCode == 0 && r.err.empty();
}

bool FrameColorAt(const std::string& path, double seconds, int x, int y, uint32_t& abgr) {
    const ProbeResult p = Probe(path);
    const ProbeStream* v = p.First("video");
    if (!v || x >= v->width || y >= v->height) return false;
    // Decode from the start and pick by time: not every container seeks.
    const RunResult r = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf",
                                    "select=gte(t\\," + std::to_string(seconds) + ")", "-frames:v", "1", "-f",
                                    "rawvideo", "-pix_fmt", "rgb24", "-"});
    const size_t need = static_cast<size_t>(v->width) * v->height * 3;
    if (r.exitCode != 0 || r.out.size() < need) return false;
    const size_t i = (static_cast<size_t>(y) * v->width + x) * 3;
    const auto* px = reinterpret_cast<const uint8_t*>(r.out.data() + i);
    abgr = 0xFF000000u | static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
    return true;
}

bool DecodeAudioMono(const std::string& path, std::vector<float>& samples, int& rate) {
    const ProbeResult p = Probe(path);
    const ProbeStream* a = p.First("audio");
    if (!a || a->sampleRate <= 0) return false;
    rate = a->sampleRate;
    const RunResult r =
        RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-f", "f32le", "-"});
    if (r.exitCode != 0) return false;
    samples.resize(r.out.size() / sizeof(float));
    std::memcpy(samples.data(), r.out.data(), samples.size() * sizeof(float));
    return true;
}

namespace {

// Power of `hz` in s[from, from + n) under a Hann window (Goertzel).
double GoertzelPower(const std::vector<float>& s, size_t from, size_t n, int rate, double hz) {
    const double w = 2.0 * M_PI * hz / rate;
    const double coeff = 2.0 * std::cos(w);
    double q1 = 0, q2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
        const double q0 = coeff * q1 - q2 + hann * s[from + i];
        q2 = q1;
        q1 = q0;
    }
    return q1 * q1 + q2 * q2 - coeff * q1 * q2;
}

// The frequency in [lo, hi] with the most power, searched at `step`.
double PeakHz(const std::vector<float>& s, size_t from, size_t n, int rate, double lo, double hi, double step) {
    double best = lo, bestPower = -1;
    for (double hz = lo; hz <= hi; hz += step) {
        const double p = GoertzelPower(s, from, n, rate, hz);
        if (p > bestPower) bestPower = p, best = hz;
    }
    return best;
}

}  // namespace

void LongestGapFree(const std::vector<float>& s, int rate, size_t& bestFrom, size_t& bestLen) {
    // A gap: 5 ms or more of near-silence, far longer than a tone spends
    // near zero around its crossings.
    constexpr float kQuiet = 0.01f;
    const size_t gapLen = rate > 0 ? size_t(rate) / 200 : 1;
    size_t runFrom = 0, quiet = 0;
    bestFrom = bestLen = 0;
    auto close = [&](size_t stop) {
        if (stop > runFrom && stop - runFrom > bestLen) bestFrom = runFrom, bestLen = stop - runFrom;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) >= kQuiet) {
            if (quiet >= gapLen) runFrom = i;
            quiet = 0;
        } else if (++quiet == gapLen) {
            close(i + 1 - gapLen);
        }
    }
    if (quiet < gapLen) close(s.size());
}

double GapFreeRms(const std::vector<float>& s, int rate) {
    size_t from = 0, len = 0;
    LongestGapFree(s, rate, from, len);
    if (len == 0) return 0;
    return Rms(std::vector<float>(s.begin() + static_cast<std::ptrdiff_t>(from),
                                  s.begin() + static_cast<std::ptrdiff_t>(from + len)));
}

double DominantHz(const std::vector<float>& s, int rate) {
    if (rate <= 0) return 0;
    size_t bestFrom = 0, bestLen = 0;
    LongestGapFree(s, rate, bestFrom, bestLen);
    constexpr size_t kCoarse = 4096;
    if (bestLen < kCoarse) return 0;
    // At most one second, from the middle of the stretch.
    const size_t n = std::min(bestLen, size_t(rate));
    const size_t from = bestFrom + (bestLen - n) / 2;
    // Coarse search on a short window, then a fine one on the whole stretch.
    const double nyquist = rate / 2.0 - 50;
    const double coarse = PeakHz(s, from + (n - kCoarse) / 2, kCoarse, rate, 20, std::min(8000.0, nyquist), 5);
    const double fine = PeakHz(s, from, n, rate, std::max(10.0, coarse - 25), coarse + 25, 0.5);
    return PeakHz(s, from, n, rate, fine - 0.5, fine + 0.5, 0.05);
}

double Rms(const std::vector<float>& s) {
    if (s.empty()) return 0;
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / s.size());
}

}  // namespace ombrilo::testkit
