// The instance socket answers only processes of its own user.
#include "shell/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using ombrilo::shell::CSingleInstance;

namespace {

// Connects to the socket as `uid` (-1: as ourselves) from a child process,
// says "activate" and waits for the server to close; the child's exit code.
pid_t ActivateAs(const std::string& path, int uid) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (uid >= 0 && (setgid(gid_t(uid)) != 0 || setuid(uid_t(uid)) != 0)) _exit(3);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(4);
    (void)!write(fd, "activate\n", 9);
    char c;
    (void)!read(fd, &c, 1);  // until the server closes or the child is ended
    _exit(0);
}

// Runs the main loop until the child has ended or `ms` passed; the child's
// exit code (-1 when it did not end, and it is then killed).
int PumpUntilExited(pid_t pid, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(SingleInstance, PeerCredentialsOfASocketPair) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    EXPECT_TRUE(CSingleInstance::PeerIsThisUser(fds[0]));
    close(fds[0]);
    close(fds[1]);
    EXPECT_FALSE(CSingleInstance::PeerIsThisUser(-1));
}

// Another user who reaches the socket (here it is opened up on purpose)
// cannot make the instance do anything; our own user can.
TEST(SingleInstance, ActivatesOnlyForItsOwnUser) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    // A runtime folder of the test's own, so that it can be opened up.
    char tmpl[] = "/tmp/ombrilo-instance-test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string runtime = tmpl;
    const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
    const std::string keepRuntime = oldRuntime ? oldRuntime : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    CSingleInstance instance;
    int activated = 0;
    instance.SetActivateHandler([&] { ++activated; });
    ASSERT_EQ(instance.Acquire(), CSingleInstance::Result::Instance) << instance.LastError();
    const std::string path = CSingleInstance::SocketPath();
    ASSERT_EQ(path.rfind(runtime + "/", 0), 0u) << path;
    ASSERT_TRUE(std::filesystem::exists(path));
    // What a careless folder or socket mode would allow.
    ASSERT_EQ(chmod(runtime.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);

    pid_t stranger = ActivateAs(path, 65534);
    ASSERT_GT(stranger, 0);
    // The server closes the stranger's connection: its read ends.
    EXPECT_EQ(PumpUntilExited(stranger, 10000), 0) << "the stranger could not connect or was never cut off";
    EXPECT_EQ(activated, 0);

    pid_t own = ActivateAs(path, -1);
    ASSERT_GT(own, 0);
    QElapsedTimer timer;
    timer.start();
    while (activated == 0 && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(activated, 1);
    kill(own, SIGKILL);
    waitpid(own, nullptr, 0);
    setenv("XDG_RUNTIME_DIR", keepRuntime.c_str(), 1);
    std::filesystem::remove_all(runtime);
}

}  // namespace
