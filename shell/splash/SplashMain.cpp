// The loading splash: a small window with the start-up progress. It greets
// the recorder on its pipe, shows the "state:" and "progress:" lines it gets
// and ends on "exit:", when the pipe closes or when the recorder is gone.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <string>

#include "common/ChildProcess.h"
#include "shell/LoadingPipeServer.h"

namespace {

struct Args {
    std::wstring pipe = kLoadingPipeName;
    pid_t pid = 0;
};

Args ParseArgs(int argc, char** argv) {
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--pipename") a.pipe = QString::fromLocal8Bit(argv[i + 1]).toStdWString();
        if (key == "--pid") a.pid = pid_t(std::atol(argv[i + 1]));
    }
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args = ParseArgs(argc, argv);
    // The recorder waits for the greeting: it goes out before the window
    // kit starts, which takes longer than everything else here.
    const int fd = CNamedPipe::Connect(args.pipe, 3000);
    if (fd < 0) return 2;
    if (send(fd, kLoadingGreeting, kLoadingGreetingSize, MSG_NOSIGNAL) != kLoadingGreetingSize) return 2;
    QApplication app(argc, argv);

    QWidget wnd(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    wnd.setObjectName("ombrilo_splash");
    wnd.setWindowTitle("Ombrilo loading");
    wnd.setStyleSheet(
        "QWidget#ombrilo_splash{background:#FFFFFF;border:1px solid #D6D6D6;}"
        "QLabel{color:#444444;font-size:14px;}"
        "QProgressBar{border:0;background:#EEEEEE;height:6px;}"
        "QProgressBar::chunk{background:#FF7A1A;}");
    auto* layout = new QVBoxLayout(&wnd);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel("Vornhal Screen Recorder", &wnd);
    title->setStyleSheet("font-size:18px;font-weight:bold;color:#333333;");
    auto* state = new QLabel(&wnd);
    auto* bar = new QProgressBar(&wnd);
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(state);
    layout->addWidget(bar);
    wnd.resize(360, 150);
    if (QScreen* s = QGuiApplication::primaryScreen()) wnd.move(s->geometry().center() - wnd.rect().center());
    wnd.show();

    std::string pending;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buf[512];
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buf, size_t(n));
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (line.rfind("progress:", 0) == 0) {
                bar->setValue(std::atoi(line.c_str() + 9));
            } else if (line.rfind("state:", 0) == 0) {
                state->setText(QString::fromLocal8Bit(line.c_str() + 6));
            } else if (line == "exit:") {
                app.quit();
                return;
            }
        }
    });
    // The recorder may die without closing the pipe's other end in time.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (args.pid > 0 && kill(args.pid, 0) != 0 && errno == ESRCH) app.quit();
    });
    watch.start(200);
    const int rc = app.exec();
    close(fd);
    return rc;
}
