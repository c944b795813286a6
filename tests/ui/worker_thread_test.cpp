// SPDX-License-Identifier: MIT
// The worker hand-off: one job at a time (the busy flag), a closing that lets the pass in
// progress finish and starts no other.
#include "ui_test_environment.h"

#include "ui/shared/worker_thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <atomic>
#include <stdexcept>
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

namespace {

// A renderer that fails once: the pass is marked failed, the worker stays usable and the same
// job renders on the next pass.
class FailingOnceTimeThread : public orv::ui::TimeThread {
public:
    std::atomic<int> calls{0};

protected:
    orv::render::TimeResult render(const orv::render::TimeJob& job, QImage& image) override {
        if (calls++ == 0) throw std::runtime_error("out of memory");
        return TimeThread::render(job, image);
    }
};

TEST(WorkerThread, AFailedRenderIsReportedAndTheJobRendersAgain) {
    FailingOnceTimeThread t;
    t.set_extras_source([](orv::ui::TimeExtras& e) {
        e.width = 64;
        e.height = 48;
    });
    ASSERT_TRUE(t.try_acquire());
    t.job().frame_length = 0;
    t.job().display_count = 0;
    for (int pass = 1; pass <= 2; ++pass) {
        const uint64_t before = t.passes();
        t.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.passes() > before; }, 2000));
        QTest::qWait(10);
        EXPECT_EQ(t.failed(), pass == 1) << pass;
        EXPECT_TRUE(t.busy()) << "the job is the worker's until the window releases it";
    }
    EXPECT_TRUE(t.result().rendered);
    EXPECT_EQ(t.image(t.last_index()).size(), QSize(64, 48));
    t.release();
    t.shutdown();
}

} // namespace
