// SPDX-License-Identifier: MIT
#include "ui/analysis/analysis_workers.h"

#include "render/xy_render.h"

#include <algorithm>
#include <exception>

namespace orv::ui {

uint32_t view_entries(const orv::FrameJob& job) {
    // The smallest of the three counts. For example, a display count of 1000 with a roll frame of
    // 600 entries draws 600.
    return std::min({job.display_count, job.frame_length, orv::kJobSampleCapacity});
}

namespace {

orv::render::MapJob map_job(const orv::FrameJob& job) {
    const uint32_t n = view_entries(job);
    // A span over only the first n samples, so a renderer never reads past what the job carries.
    return {std::span<const uint16_t>(job.samples.get(), n), n};
}

} // namespace

// ---- PeakThread

PeakThread::PeakThread(QObject* parent) : WorkerThread("PeakThread", parent) {}

void PeakThread::prepare() {
    // Without a source, the options keep the values of the previous hand-off.
    if (source_) source_(options_);
}

void PeakThread::pass() { orv::run_peak_pass(job(), options_, output_); }

// ---- image workers

void ImageWorker::prepare() { size_ = size_source_ ? size_source_() : QSize(); }

void ImageWorker::pass() {
    // The worker alternates between images 0 and 1. last_ starts at 1, so the first pass paints
    // images_[0] while image() still returns the other one.
    const int next = 1 - last_;
    QImage& image = images_[next];
    try {
        // The image is reallocated only when the requested size changes. A zero or negative side
        // gives a null image, so draw is skipped and drawn_ becomes false.
        if (image.size() != size_)
            image = size_.width() > 0 && size_.height() > 0 ? QImage(size_, QImage::Format_RGB32) : QImage();
        drawn_ = !image.isNull() && draw(image);
    } catch (const std::exception&) {
        drawn_ = false;
    }
    last_ = next;
}

FFT_Thread::FFT_Thread(QObject* parent) : ImageWorker("FFT_Thread", parent) {}

void FFT_Thread::prepare() {
    ImageWorker::prepare();
    if (cursor_source_) cursors_ = cursor_source_();
    const orv::FrameJob& j = job();
    // Samples are capped at the job's capacity. The exact averaged values are passed only while
    // averaging is active, and are capped again at kAveragedEntries; otherwise the span is empty.
    const uint32_t n = std::min(j.frame_length, orv::kJobSampleCapacity);
    const std::span<const float> exact =
        j.average_count > 0 ? std::span<const float>(j.averaged.get(), std::min(n, orv::kAveragedEntries))
                            : std::span<const float>{};
    engine_.compute(std::span<const uint16_t>(j.samples.get(), n), n, spectrum_, exact);
}

orv::render::FftRenderJob FFT_Thread::make_job(const orv::FrameJob& job, const orv::FftSpectrum& spectrum,
                                               const FftCursorPixels& cursors) {
    orv::render::FftRenderJob r;
    r.spectrum = &spectrum;
    r.style = orv::render::fft_style_from(job.prefs);
    r.device_model = job.device_model;
    r.time_base = job.frame_settings.time_base;
    r.a_volts_per_div = job.frame_settings.a_volts_per_div;
    r.b_volts_per_div = job.frame_settings.b_volts_per_div;
    r.volts_scale = job.volts_scale;
    r.cx = cursors.cx;
    r.cy_a = cursors.cy_a;
    r.cy_b = cursors.cy_b;
    return r;
}

bool FFT_Thread::draw(QImage& image) {
    // The result is kept so that TFFT_Form::take_result can read the layout of this drawing.
    result_ = orv::render::render_fft(make_job(job(), spectrum_, cursors_), image);
    return result_.rendered;
}

xy_Thread::xy_Thread(QObject* parent) : ImageWorker("xy_Thread", parent) {}

bool xy_Thread::draw(QImage& image) {
    const orv::FrameJob& j = job();
    orv::render::XyJob x;
    x.frame = map_job(j);
    x.background_colour = static_cast<uint32_t>(j.prefs.xy_background_colour);
    x.line_colour = static_cast<uint32_t>(j.prefs.xy_line_colour);
    // Any nonzero xy_mode selects B versus A; zero selects A versus B.
    x.mode = j.prefs.xy_mode != 0 ? orv::XyMode::BVsA : orv::XyMode::AVsB;
    return orv::render::render_xy(x, image, scratch_);
}

CorrelationThread::CorrelationThread(QObject* parent) : ImageWorker("CorrelationThread", parent) {}

bool CorrelationThread::draw(QImage& image) {
    result_ = orv::render::render_correlation(map_job(job()), image);
    return result_.rendered;
}

StereoThread::StereoThread(QObject* parent) : ImageWorker("StereoThread", parent) {}

bool StereoThread::draw(QImage& image) { return orv::render::render_smap(map_job(job()), image, scratch_); }

} // namespace orv::ui
