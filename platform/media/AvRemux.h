#pragma once
// Rewrites a media file into a container, copying its packets as they are:
// a file whose writer died before the end gets a header with the real
// duration and an index again, and a recording kept in a crash-safe
// container meanwhile gets the one the user chose. Header-only: the capture
// module and the media library both use it and share no library.
extern "C" {
#include <libavformat/avformat.h>
}

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/media/AvErrorText.h"

namespace ombrilo {

struct AvRemuxResult {
    bool ok = false;
    int64_t packets = 0;  // packets copied
    std::string error;    // why it failed
};

namespace detail {

struct AvRemuxContexts {
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* pkt = nullptr;
    ~AvRemuxContexts() {
        av_packet_free(&pkt);
        avformat_close_input(&in);
        if (out) {
            if (out->pb) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }
};

inline AvRemuxResult AvRemuxFail(const std::string& what, int err) {
    AvRemuxResult r;
    r.error = err ? what + ": " + AvErrorText(err) : what;
    return r;
}

inline AvRemuxResult AvRemuxCopy(const std::string& src, const std::string& dst, const AVOutputFormat* format) {
    AvRemuxContexts c;
    int ret = avformat_open_input(&c.in, src.c_str(), nullptr, nullptr);
    if (ret < 0) return AvRemuxFail("cannot open", ret);
    ret = avformat_find_stream_info(c.in, nullptr);
    if (ret < 0) return AvRemuxFail("cannot read the streams", ret);
    ret = avformat_alloc_output_context2(&c.out, format, nullptr, dst.c_str());
    if (ret < 0 || !c.out) return AvRemuxFail("cannot set up the muxer", ret);

    std::vector<int> map(c.in->nb_streams, -1);
    for (unsigned i = 0; i < c.in->nb_streams; ++i) {
        const AVStream* in = c.in->streams[i];
        const AVMediaType type = in->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) continue;
        AVStream* out = avformat_new_stream(c.out, nullptr);
        if (!out || avcodec_parameters_copy(out->codecpar, in->codecpar) < 0)
            return AvRemuxFail("cannot add a stream", 0);
        // The muxer picks the tag it writes for the codec.
        out->codecpar->codec_tag = 0;
        out->time_base = in->time_base;
        out->avg_frame_rate = in->avg_frame_rate;
        out->r_frame_rate = in->r_frame_rate;
        map[i] = out->index;
    }
    if (c.out->nb_streams == 0) return AvRemuxFail("no stream to keep", 0);

    ret = avio_open(&c.out->pb, dst.c_str(), AVIO_FLAG_WRITE);
    if (ret < 0) return AvRemuxFail("cannot create the new file", ret);
    ret = avformat_write_header(c.out, nullptr);
    if (ret < 0) return AvRemuxFail("cannot write the header", ret);

    c.pkt = av_packet_alloc();
    if (!c.pkt) return AvRemuxFail("out of memory", AVERROR(ENOMEM));
    AvRemuxResult r;
    std::vector<int64_t> lastDts(c.out->nb_streams, AV_NOPTS_VALUE);
    while (av_read_frame(c.in, c.pkt) >= 0) {
        const int si = c.pkt->stream_index;
        if (si < 0 || si >= static_cast<int>(map.size()) || map[si] < 0 || (c.pkt->flags & AV_PKT_FLAG_CORRUPT)) {
            av_packet_unref(c.pkt);
            continue;
        }
        AVStream* out = c.out->streams[map[si]];
        av_packet_rescale_ts(c.pkt, c.in->streams[si]->time_base, out->time_base);
        c.pkt->stream_index = out->index;
        c.pkt->pos = -1;
        // A torn end may repeat or reorder times; such packets are dropped.
        const int64_t dts = c.pkt->dts;
        if (dts != AV_NOPTS_VALUE && lastDts[out->index] != AV_NOPTS_VALUE && dts <= lastDts[out->index]) {
            av_packet_unref(c.pkt);
            continue;
        }
        if (dts != AV_NOPTS_VALUE) lastDts[out->index] = dts;
        ret = av_interleaved_write_frame(c.out, c.pkt);
        av_packet_unref(c.pkt);
        if (c.out->pb->error < 0) return AvRemuxFail("cannot write the new file", c.out->pb->error);
        if (ret >= 0) ++r.packets;
    }
    if (r.packets == 0) return AvRemuxFail("no packet could be read", 0);
    ret = av_write_trailer(c.out);
    if (ret < 0 || c.out->pb->error < 0)
        return AvRemuxFail("cannot finish the new file", ret < 0 ? ret : c.out->pb->error);
    ret = avio_closep(&c.out->pb);
    if (ret < 0) return AvRemuxFail("cannot finish the new file", ret);
    r.ok = true;
    return r;
}

// Removes the temporary files of repairs that were killed midway (their
// process is gone), so a file recovered again does not leave a second copy.
inline void RemoveStaleRepairFiles(const std::string& dir, const std::string& name) {
    const std::string prefix = "." + name + ".repair-";
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
        const std::string entry = e->d_name;
        if (entry.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = entry.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH) std::remove((dir + entry).c_str());
    }
    closedir(d);
}

}  // namespace detail

// Copies src's streams into a new file beside dst, in the container dst's
// extension names, and renames it over dst (src may be dst). On failure
// both are left as they were. Reading stops at the first damaged or missing
// byte: what comes before it is kept.
inline AvRemuxResult AvRemux(const std::string& src, const std::string& dst) {
    using namespace detail;
    const AVOutputFormat* format = av_guess_format(nullptr, dst.c_str(), nullptr);
    if (!format) return AvRemuxFail("no container for this file name", 0);
    if (format->flags & AVFMT_NOFILE) return AvRemuxFail("the container is not a single file", 0);
    const size_t slash = dst.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : dst.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? dst : dst.substr(slash + 1);
    RemoveStaleRepairFiles(dir, name);
    const std::string temp = dir + "." + name + ".repair-" + std::to_string(getpid());
    AvRemuxResult r = AvRemuxCopy(src, temp, format);
    if (r.ok && std::rename(temp.c_str(), dst.c_str()) != 0) r = AvRemuxFail("cannot replace the file", AVERROR(errno));
    if (!r.ok) std::remove(temp.c_str());
    return r;
}

}  // namespace ombrilo
