// SPDX-License-Identifier: MIT
// The worker hand-off: one job at a time (the busy flag), a closing that lets the pass in
// progress finish and starts no other.
#include "ui_test_environment.h"

#include "ui/worker_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// A pass that waits until the test lets it go.
class GatedWorker : public orv::ui::WorkerThread {
public:
    GatedWorker() : WorkerThread("GatedWorker") {}
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
    std::atomic<int> ran{0};

protected:
    void pass() override {
        entered = true;
        while (!open.load()) QThread::msleep(1);
        ++ran;
    }
};

TEST(WorkerThread, OneJobAtATimeAndAClosingThatWaitsForThePass) {
    GatedWorker w;
    ASSERT_TRUE(w.try_acquire());
    EXPECT_FALSE(w.try_acquire()) << "busy until released";
    w.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.entered.load(); }, 2000));
    EXPECT_FALSE(w.try_acquire()) << "busy while the pass runs";
    // Closing while the pass runs: the pass finishes, no further pass starts.
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        w.shutdown();
        closed = true;
    });
    QThread::msleep(20);
    EXPECT_FALSE(closed.load()) << "shutdown waits for the pass in progress";
    w.open = true;
    closer.join();
    EXPECT_EQ(w.ran.load(), 1);
    EXPECT_FALSE(w.isRunning());
    // After closing, a hand-off is refused and leaves the flag clear.
    w.release();
    ASSERT_TRUE(w.try_acquire());
    w.start();
    EXPECT_FALSE(w.busy());
    EXPECT_EQ(w.ran.load(), 1);
}

TEST(WorkerThread, AShutdownBeforeThePassStartsRunsNoPass) {
    GatedWorker w;
    w.open = true;
    ASSERT_TRUE(w.try_acquire());
    w.shutdown();
    w.start();
    EXPECT_FALSE(w.busy());
    EXPECT_EQ(w.ran.load(), 0);
}

} // namespace
