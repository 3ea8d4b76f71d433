// The audio module against a PulseAudio server of the test's own, which the
// test stops and starts again: recording must come back by itself.
#include "platform/modules/pulse/tests/AudioProbe.h"
#include "platform/modules/testkit/ObsTestKit.h"

#include <gtest/gtest.h>
#include <obs.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace ombrilo;
namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;

// One private server on its own socket; Start/Stop by its process id.
class PrivateServer {
public:
    PrivateServer() {
        m_dir = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "private-pulse";
        fs::create_directories(m_dir / "runtime");
        fs::permissions(m_dir / "runtime", fs::perms::owner_all);
        m_socket = (m_dir / "native").string();
        std::ofstream(m_dir / "server.pa")
            << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << m_socket << "\n"
            << "load-module module-sine-source source_name=private_sine frequency=550 rate=48000\n"
            << "set-default-source private_sine\n";
    }
    ~PrivateServer() { Stop(); }
    std::string Address() const { return "unix:" + m_socket; }

    bool Start() {
        std::string pa = (m_dir / "server.pa").string();
        std::string runtime = "XDG_RUNTIME_DIR=" + (m_dir / "runtime").string();
        std::vector<std::string> args = {"pulseaudio",
                                         "-n",
                                         "-F",
                                         pa,
                                         "--daemonize=no",
                                         "--exit-idle-time=-1",
                                         "--use-pid-file=no",
                                         "--system=false",
                                         "--log-target=stderr",
                                         "--log-level=0"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        // Off the session bus: the session's own server holds the bus name.
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("XDG_RUNTIME_DIR=", 0) != 0 && v.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) env.push_back(v);
        }
        env.push_back(runtime);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&m_pid, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
        std::string probe = "PULSE_SERVER=" + Address() + " pactl info >/dev/null 2>&1";
        for (int i = 0; i < 100; ++i) {
            if (std::system(probe.c_str()) == 0) return true;
            usleep(100000);
        }
        return false;
    }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    fs::path m_dir;
    std::string m_socket;
    pid_t m_pid = -1;
};

double WaitForTone(audiotest::MixCollector& mix, double hz, double tol, int timeoutMs) {
    double f = 0;
    for (int waited = 0; waited < timeoutMs; waited += 500) {
        f = audiotest::Frequency(mix.Collect(500), kRate);
        if (std::abs(f - hz) <= tol) break;
    }
    return f;
}

}  // namespace

TEST(PulseRestart, RecordingResumesAfterTheServerComesBack) {
    PrivateServer server;
    ASSERT_TRUE(server.Start());
    // Only this process talks to the private server.
    setenv("PULSE_SERVER", server.Address().c_str(), 1);

    testkit::ObsTestConfig cfg;
    cfg.modules = {"capture-pulse"};
    cfg.registerTestSources = false;
    cfg.sampleRate = kRate;
    testkit::ObsTestSession session(cfg);
    ASSERT_TRUE(session.Ok()) << session.Error();

    audiotest::MixCollector mix;
    obs_source_t* mic = obs_source_create("wasapi_input_capture", "mic", nullptr, nullptr);
    obs_set_output_source(1, mic);
    EXPECT_NEAR(WaitForTone(mix, 550, 6, 8000), 550, 6);

    server.Stop();
    double rms = 1;
    for (int i = 0; i < 16 && rms > 0.001; ++i) rms = audiotest::Rms(mix.Collect(500));
    EXPECT_LT(rms, 0.001) << "server gone: silence, no crash";

    ASSERT_TRUE(server.Start());
    EXPECT_NEAR(WaitForTone(mix, 550, 6, 10000), 550, 6) << "reconnected by itself";

    obs_set_output_source(1, nullptr);
    obs_source_remove(mic);
    obs_source_release(mic);
}
