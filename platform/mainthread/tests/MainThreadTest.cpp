#include "platform/mainthread/MainThread.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace ombrilo::mainthread;

namespace {
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};
}  // namespace

TEST(MainThread, WithoutApplicationPostAndCrossThreadSendFail) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(Post([] {}));
    bool sent = true;
    std::thread([&] { sent = Send([] {}); }).join();
    EXPECT_FALSE(sent);
}

TEST(MainThread, PostKeepsOrderAndSendWaitsForTheMainThread) {
    QCoreApplication app(argc, argv);
    EXPECT_TRUE(IsMainThread());

    std::vector<int> order;
    bool ranAtOnce = false;
    // A send on the main thread runs at once, before anything queued.
    ASSERT_TRUE(Post([&] { order.push_back(1); }));
    ASSERT_TRUE(Post([&] { order.push_back(2); }));
    ASSERT_TRUE(Send([&] { ranAtOnce = order.empty(); }));
    EXPECT_TRUE(ranAtOnce);

    std::atomic<bool> workerSaw{false};
    std::atomic<bool> workerOnMain{true};
    std::thread worker([&] {
        workerOnMain = IsMainThread();
        bool ok = Send([&] {
            order.push_back(3);
            workerSaw = IsMainThread();
        });
        EXPECT_TRUE(ok);
        Post([&] { QCoreApplication::quit(); });
    });
    QTimer::singleShot(5000, [&] { QCoreApplication::exit(1); });
    EXPECT_EQ(app.exec(), 0);
    worker.join();
    EXPECT_FALSE(workerOnMain);
    EXPECT_TRUE(workerSaw);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}
