// SPDX-License-Identifier: MIT
#include "ui/shared/worker_thread.h"

#include "render/time_job_from_settings.h"

#include <exception>

namespace orv::ui {

WorkerThread::WorkerThread(const char* name, QObject* parent) : QThread(parent) {
    // The name set here becomes the name of the thread.
    setObjectName(QString::fromLatin1(name));
}

// The thread is stopped and joined before QThread is destroyed, because destroying a QThread that
// is still running is fatal.
WorkerThread::~WorkerThread() { shutdown(); }

bool WorkerThread::try_acquire() {
    bool expected = false;
    // Only one caller can move the flag from false to true. It stays taken until release() is
    // called, or until start() finds the worker stopped.
    return busy_.compare_exchange_strong(expected, true);
}

void WorkerThread::start() {
    // prepare() runs on the main thread before the lock is taken. Unlocking the mutex afterwards
    // publishes what it copied to the worker, which locks the same mutex before its pass.
    prepare();
    {
        std::lock_guard lock(mutex_);
        // Once the worker has been shut down, no pass runs. The flag is handed back so the caller
        // does not see it stuck as taken.
        if (stop_) {
            busy_.store(false);
            return;
        }
        pending_ = true;
    }
    // The thread is launched on the first start(). Later calls only wake it.
    if (!isRunning()) QThread::start();
    // The notify comes after unlocking. The wait's predicate also covers a start() that arrives
    // before run() has reached the wait.
    wake_.notify_one();
}

void WorkerThread::shutdown() {
    {
        std::lock_guard lock(mutex_);
        // A pass already running finishes, because run() only checks `stop_` between passes.
        // wait() then joins the thread.
        stop_ = true;
    }
    wake_.notify_one();
    if (isRunning()) wait();
}

void WorkerThread::wait_idle() {
    std::unique_lock lock(mutex_);
    // This returns at once if no pass is running.
    idle_.wait(lock, [this] { return !running_pass_; });
}

void WorkerThread::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // The predicate absorbs spurious wake-ups. If both flags are set, stop wins and the
            // pending job is dropped.
            wake_.wait(lock, [this] { return pending_ || stop_; });
            if (stop_) return;
            // Several start() calls made before the worker wakes collapse into one pass.
            pending_ = false;
            running_pass_ = true;
        }
        pass();
        // The pass is counted before `running_pass_` is cleared and passDone is emitted. This
        // atomic increment is what take_pass()'s acquire load pairs with.
        passes_.fetch_add(1);
        {
            std::lock_guard lock(mutex_);
            running_pass_ = false;
        }
        idle_.notify_all();
        // The signal is emitted on the worker thread. A receiver living on the main thread gets it
        // through its event queue.
        emit passDone();
    }
}

TimeThread::TimeThread(QObject* parent) : WorkerThread("TimeThread", parent) {}

void TimeThread::prepare() {
    // The source fills in the window state first. The references and fail marks are then written
    // over whatever the source put in those fields.
    if (source_) source_(extras_);
    extras_.refs = refs_;
    extras_.fail_marks = fail_marks_;
}

orv::render::TimeJob TimeThread::make_job(const orv::FrameJob& job, const TimeExtras& extras) {
    orv::render::TimeJob t = orv::render::time_job_from_settings(
        job.current_settings, job.frame_settings, job.prefs, job.device_model, job.volts_scale);
    // The record is capped at kJobSampleCapacity entries. Exact averaged values are passed only
    // while averaging, and at most kAveragedEntries of them.
    const uint32_t count = std::min<uint32_t>(job.display_count, orv::kJobSampleCapacity);
    t.samples = std::span<const uint16_t>(job.samples.get(), count);
    if (job.average_count > 0)
        t.exact = std::span<const float>(job.averaged.get(), std::min(count, orv::kAveragedEntries));
    t.record_length = static_cast<int32_t>(count);
    t.fill_position = static_cast<int32_t>(job.frame_length);
    t.view_centre = job.view_centre;
    t.timebar_position = extras.timebar_position;
    t.show_a = job.controls.show_a;
    t.show_b = job.controls.show_b;
    t.show_markers = job.controls.show_trigger;
    t.a_colour = extras.a_colour;
    t.b_colour = extras.b_colour;
    t.x1 = extras.x1;
    t.x2 = extras.x2;
    t.y1 = extras.y1;
    t.y2 = extras.y2;
    t.persistence = extras.persistence;
    // The persistence frame number always comes from the job, not from what the source supplied.
    t.persistence.frame = job.frame_serial;
    t.refs = extras.refs;
    t.fail_marks = extras.fail_marks;
    return t;
}

orv::render::LogicJob TimeThread::make_logic_job(const orv::FrameJob& job, const TimeExtras& extras) {
    orv::render::LogicJob t;
    const uint32_t count = std::min<uint32_t>(job.display_count, orv::kJobSampleCapacity);
    // With the two end-of-data entries after the record: the byte decoder reads one entry ahead.
    t.samples = std::span<const uint16_t>(job.samples.get(), count + orv::kJobTrailingEntries);
    // The record length is four times the entry count: 1000 entries give 4000.
    t.record_samples = static_cast<int32_t>(4 * count);
    t.frame_count = static_cast<int32_t>(job.frame_count);
    t.view_centre = job.view_centre;
    t.timebar_position = job.timebar_position;
    t.trigger_x_percent = job.current_settings.trigger_x_percent;
    t.view_offset = job.current_settings.view_offset;
    t.run_mode = static_cast<uint8_t>(job.current_settings.run_mode);
    t.live = job.logic_settings;
    t.frame = job.logic_frame_settings;
    t.data_switch = job.prefs.logic_data_switch; // the data switch is mirrored there
    t.prefs = orv::render::trace_prefs(job.prefs);
    t.a_colour = extras.a_colour;
    t.b_colour = extras.b_colour;
    t.x1 = extras.x1;
    t.x2 = extras.x2;
    t.measure_panel_height = job.controls.measure_panel_height;
    t.screen_height = job.controls.screen_height;
    return t;
}

void TimeThread::pass() {
    // The pass draws into the image that was not published last, so the main thread can keep
    // showing the other one. `last_` starts at 1, so the first pass draws into image 0.
    const int next = 1 - last_;
    QImage& image = images_[next];
    try {
        // The image is reallocated only when the size changes. A zero width or height gives a null
        // image.
        if (extras_.width != image.width() || extras_.height != image.height()) {
            image = extras_.width > 0 && extras_.height > 0
                        ? QImage(extras_.width, extras_.height, QImage::Format_RGB32)
                        : QImage();
        }
        logic_pass_ = job().logic_mode;
        if (logic_pass_) {
            // The logic outcome is also copied into `result_`, so result() gives the rendered flag
            // and trigger column in both modes. Its other fields are left at their defaults.
            logic_result_ = render_logic(make_logic_job(job(), extras_), image);
            result_ = orv::render::TimeResult{};
            result_.rendered = logic_result_.rendered;
            result_.trigger_column = logic_result_.trigger_column;
            result_.trigger_column_px = logic_result_.trigger_column_px;
        } else {
            const orv::render::TimeJob time_job = make_job(job(), extras_);
            result_ = render(time_job, image);
            axis_ = orv::render::time_axis(time_job, image.width());
            // Decode rows are drawn only over a rendered trace, using the axis of the same job.
            if (result_.rendered && extras_.decode) orv::render::draw_decode_rows(*extras_.decode, axis_, image);
        }
        failed_ = false;
    } catch (const std::exception&) {
        // A throw only sets the flag. The image may be partly drawn.
        failed_ = true;
    } catch (...) {
        failed_ = true;
    }
    // The index flips even after a failure, so image(last_index()) is the buffer this pass used.
    last_ = next;
}

} // namespace orv::ui
