// SPDX-License-Identifier: MIT
// The worker threads. Each owns one job at a time: the engine takes the busy flag, fills the job
// and starts the pass; the thread runs it and the main thread clears the flag once it has taken
// the result. A busy worker is skipped, so frames are dropped, never queued.
#pragma once

#include <QImage>
#include <QThread>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "core/scope/worker_jobs.h"
#include "render/decode_rows.h"
#include "render/logic/logic_render.h"
#include "render/time_render.h"

namespace orv::ui {

class WorkerThread : public QThread, public orv::Worker {
    Q_OBJECT
public:
    WorkerThread(const char* name, QObject* parent = nullptr);
    ~WorkerThread() override;

    bool try_acquire() override;
    orv::FrameJob& job() override { return job_; }
    void start() override;

    bool busy() const { return busy_.load(); }
    void release() { busy_.store(false); }
    // Closing: a pass in progress finishes, a waiting worker ends without another pass.
    void shutdown();
    // Waits (main thread) until no pass is running; used before the window's bitmaps go away.
    void wait_idle();
    uint64_t passes() const { return passes_.load(); }
    // Main thread, on passDone before reading what the pass published: pairs with the end of the
    // pass. The queued signal orders the two already, but through the lock of Qt's event queue,
    // which ThreadSanitizer cannot see; this acquire makes the order visible to it too.
    void take_pass() const { static_cast<void>(passes_.load(std::memory_order_acquire)); }

protected:
    void run() override;
    // One pass over job(); runs on the worker thread.
    virtual void pass() {}
    // Main thread, inside start(): copy the window state the pass reads.
    virtual void prepare() {}

signals:
    void passDone();

private:
    orv::FrameJob job_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool running_pass_ = false;
    bool stop_ = false;
    std::atomic<bool> busy_{false};
    std::atomic<uint64_t> passes_{0};
    std::condition_variable idle_;
};

// What the trace renderer reads from the main window besides the frame job.
struct TimeExtras {
    int width = 0, height = 0;
    int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    uint32_t a_colour = 0, b_colour = 0;
    int32_t timebar_position = 0;
    // The protocol decoders' rows drawn under the traces (none: nothing decoded).
    std::shared_ptr<const orv::render::DecodeOverlay> decode;
    orv::render::PersistenceView persistence; // its frame number comes from the job
    std::array<orv::render::RefTrace, orv::render::kRefTraces> refs;
    orv::render::FailMarks fail_marks;
};

class TimeThread : public WorkerThread {
    Q_OBJECT
public:
    explicit TimeThread(QObject* parent = nullptr);

    // Main thread: where the window state comes from on each hand-off.
    void set_extras_source(std::function<void(TimeExtras&)> source) { source_ = std::move(source); }
    // Main thread: the reference waveforms drawn from the next hand-off on.
    void set_references(const std::array<orv::render::RefTrace, orv::render::kRefTraces>& refs) { refs_ = refs; }
    // Main thread: the failing points of the mask test drawn from the next hand-off on.
    void set_fail_marks(const orv::render::FailMarks& marks) { fail_marks_ = marks; }
    // After passDone (main thread, before release()): the image and what the pass published.
    const QImage& image(int index) const { return images_[index]; }
    int last_index() const { return last_; }
    const orv::render::TimeResult& result() const { return result_; }
    // The last pass drew the logic view; its result holds the texts for the window's labels.
    bool logic_pass() const { return logic_pass_; }
    const orv::render::LogicResult& logic_result() const { return logic_result_; }
    bool failed() const { return failed_; }
    // Where the last scope-view pass put the record's entries.
    const orv::render::TimeAxis& axis() const { return axis_; }
    const orv::render::OrdinateTable& ordinates() const { return state_.ordinates(); }

    // The render job made from a frame job and the window state (also for tests and tools).
    static orv::render::TimeJob make_job(const orv::FrameJob& job, const TimeExtras& extras);
    static orv::render::LogicJob make_logic_job(const orv::FrameJob& job, const TimeExtras& extras);

protected:
    void pass() override;
    void prepare() override;
    // The drawing itself; a throw from it marks the pass failed.
    virtual orv::render::TimeResult render(const orv::render::TimeJob& job, QImage& image) {
        return orv::render::render_time(job, image, state_);
    }
    virtual orv::render::LogicResult render_logic(const orv::render::LogicJob& job, QImage& image) {
        return orv::render::render_logic(job, image, logic_state_);
    }

private:
    std::function<void(TimeExtras&)> source_;
    TimeExtras extras_;
    std::array<orv::render::RefTrace, orv::render::kRefTraces> refs_;
    orv::render::FailMarks fail_marks_;
    orv::render::TimeRenderState state_;
    orv::render::LogicRenderState logic_state_;
    orv::render::LogicResult logic_result_;
    bool logic_pass_ = false;
    QImage images_[2];
    int last_ = 1;
    orv::render::TimeResult result_;
    orv::render::TimeAxis axis_;
    bool failed_ = false;
};

} // namespace orv::ui
