// SPDX-License-Identifier: MIT
#include "ui/decode/decode_links.h"

#include <algorithm>

#include "core/decode/decoder_library.h"
#include "core/scope/acquisition.h"

namespace orv::ui {

namespace {
// Up to 16 decoded frame windows are kept, the oldest dropped first. overlay_for can only build
// overlays for frames still in this list.
constexpr std::size_t kRecentFrames = 16;
// Once the cap is passed, the oldest annotations are dropped first.
constexpr std::size_t kRecentAnnotations = 200000;
// A frame whose decoding gave nothing for this many newer frames is shown empty.
constexpr std::size_t kSilentFrames = 3;
// The "behind" notice stays up for a second after each new skip.
constexpr auto kBehindShown = std::chrono::seconds(1);
// Decoder status and stack changes are polled five times a second.
constexpr auto kStatusEvery = std::chrono::milliseconds(200);
} // namespace

// The saved stacks are restored right away, so decoding starts with them before the dialog is ever
// opened.
DecodeLinks::DecodeLinks(std::filesystem::path setup_file) : file_(std::move(setup_file)) { restore(); }

void DecodeLinks::restore() {
    setup_ = read_decode_setup(file_);
    controller_.set_thresholds(setup_.thresholds);
    // A stack the library no longer takes is dropped from the choice.
    std::vector<std::string> kept;
    // Stacks are re-added one at a time, and only those the controller accepts are kept. Nothing
    // is saved here, so the file keeps a rejected stack until the next save.
    for (const std::string& s : setup_.stacks)
        if (controller_.add_stack(s).empty()) kept.push_back(s);
    setup_.stacks = std::move(kept);
    rebuild_lanes();
}

void DecodeLinks::save() {
    setup_.stacks = controller_.stacks();
    // The stacks are taken from the controller, so the file matches what actually runs. saved_
    // records the write result for the dialog's warning.
    saved_ = write_decode_setup(file_, setup_);
}

// If the stack is rejected, the lanes and the file stay as they were.
std::string DecodeLinks::add_stack(const std::string& text) {
    std::string error = controller_.add_stack(text);
    if (!error.empty()) return error;
    rebuild_lanes();
    save();
    return {};
}

// An index out of range is ignored.
void DecodeLinks::remove_stack(std::size_t index) {
    std::vector<std::string> stacks = controller_.stacks();
    if (index >= stacks.size()) return;
    stacks.erase(stacks.begin() + static_cast<std::ptrdiff_t>(index));
    // The controller's list is rebuilt by clearing it and re-adding the remaining texts in their
    // order.
    controller_.clear_stacks();
    for (const std::string& s : stacks) controller_.add_stack(s);
    rebuild_lanes();
    save();
}

void DecodeLinks::set_thresholds(const std::array<orv::decode::Threshold, 2>& thresholds) {
    // Unchanged thresholds touch neither the controller nor the file.
    if (thresholds == setup_.thresholds) return;
    setup_.thresholds = thresholds;
    controller_.set_thresholds(thresholds);
    save();
}

// Cached annotations and overlays refer to the old lane numbering, so they are all dropped.
void DecodeLinks::rebuild_lanes() {
    resolved_.clear();
    lanes_.clear();
    recent_.clear();
    shown_.clear();
    overlay_.reset();
    older_.reset();
    older_serial_ = 0;
    lane_stacks_ = controller_.stacks();
    for (const std::string& text : lane_stacks_) {
        // A stack that does not resolve gets an empty entry, so resolved_[s] still lines up with
        // lane_stacks_[s].
        std::string error;
        if (auto stack = orv::decode::DecoderLibrary::instance().resolve(text, &error)) resolved_.push_back(std::move(*stack));
        else resolved_.emplace_back();
    }
    for (std::size_t s = 0; s < resolved_.size(); ++s) {
        const auto& decoders = resolved_[s].decoders;
        for (std::size_t d = 0; d < decoders.size(); ++d) {
            const orv::decode::DecoderInfo& info = decoders[d].info;
            // A decoder without rows gets one lane for each annotation class instead. For example,
            // a stack whose first decoder has 2 rows and whose second has no rows but 3 classes
            // gives 5 lanes.
            const bool by_class = info.rows.empty();
            const std::size_t count = by_class ? info.classes.size() : info.rows.size();
            for (std::size_t r = 0; r < count; ++r)
                lanes_.push_back({s, static_cast<int>(d), static_cast<int>(r),
                                  info.id + ": " + (by_class ? info.classes[r].desc : info.rows[r].desc)});
        }
    }
}

int DecodeLinks::lane_of(const orv::decode::Annotation& a) const {
    // The first stack with this decoder at this height holds it (two stacks of the same decoder
    // share their lanes).
    for (std::size_t s = 0; s < resolved_.size(); ++s) {
        // A stack counts only if the decoder at a.decoder_index carries a.decoder's id.
        const auto& decoders = resolved_[s].decoders;
        if (a.decoder_index < 0 || static_cast<std::size_t>(a.decoder_index) >= decoders.size() ||
            decoders[static_cast<std::size_t>(a.decoder_index)].info.id != a.decoder)
            continue;
        for (std::size_t l = 0; l < lanes_.size(); ++l)
            if (lanes_[l].stack == s && lanes_[l].decoder_index == a.decoder_index && lanes_[l].row == a.row)
                return static_cast<int>(l);
        // The first matching stack decides the lane: if it has no lane for a.row, the result is -1
        // and later stacks are not tried.
        return -1;
    }
    return -1;
}

std::string DecodeLinks::lane_caption(const orv::decode::Annotation& a) const {
    const int l = lane_of(a);
    // Without a lane, the caption becomes "instance: row_id".
    return l >= 0 ? lanes_[static_cast<std::size_t>(l)].caption : a.instance + ": " + a.row_id;
}

void DecodeLinks::record_frame(const orv::Scope& scope, const orv::Sample* frame, uint32_t length) {
    // Nothing happens when no stack is active, when there has been no frame yet (serial 0), or
    // when this serial was already decoded.
    if (!controller_.active() || scope.frame_serial() == 0 || scope.frame_serial() == decoded_serial_) return;
    decoded_serial_ = scope.frame_serial();
    last_frame_time_ = std::chrono::steady_clock::now();
    controller_.frame(scope, frame, length);
    const auto w = controller_.frame_window();
    if (w.samples == 0) return;
    // pairs_per_sample is (length / 2) / samples, with integer halving first. For example, length
    // 4000 and a window of 1000 samples give 2.0.
    DecodedFrame f{decoded_serial_, w.first, w.samples, w.samplerate,
                   static_cast<double>(length / 2) / static_cast<double>(w.samples)};
    // A window with the same first sample and size as the last one is not queued again.
    if (!frames_.empty() && frames_.back().first == f.first && frames_.back().samples == f.samples) return;
    frames_.push_back(f);
    while (frames_.size() > kRecentFrames) frames_.pop_front();
}

void DecodeLinks::decode_held(const orv::Scope& scope) {
    const uint64_t serial = scope.frame_serial();
    if (!controller_.active() || serial == 0 || serial == shown_frame_.serial || serial == held_serial_ ||
        frames_.empty() || frames_.back().serial != serial || !scope.frame_samples())
        return;
    // held_serial_ allows only one re-decode per serial. Popping the frame and zeroing
    // decoded_serial_ lets record_frame accept the same serial again.
    held_serial_ = serial;
    frames_.pop_back();
    decoded_serial_ = 0;
    record_frame(scope, scope.frame_samples(), scope.frame_length());
}

// Stream packets go straight to the controller, without the frame bookkeeping.
void DecodeLinks::data_packet(const orv::Scope& scope, const orv::Sample* samples, uint32_t entries, uint64_t serial) {
    controller_.packet(scope, samples, entries, serial);
}

// Without a sample rate the result is 0. For example, start 1500, first sample 1000 and a rate of
// 1e6 give 0.0005 s.
double DecodeLinks::seconds_of(const orv::decode::Annotation& a) const {
    if (shown_frame_.samplerate <= 0) return 0.0;
    return (static_cast<double>(a.start) - static_cast<double>(shown_frame_.first)) / shown_frame_.samplerate;
}

// For example, start 1500, first sample 1000 and 2 pairs per sample give pair 1000.
double DecodeLinks::pair_of(const orv::decode::Annotation& a) const {
    return (static_cast<double>(a.start) - static_cast<double>(shown_frame_.first)) * shown_frame_.pairs_per_sample;
}

// Returns true when the overlay was replaced or removed, which tells the caller to refill the
// table and redraw.
bool DecodeLinks::update(const std::string& behind) {
    // New annotations are taken on every call, even though status is polled less often.
    std::vector<orv::decode::Annotation> fresh = controller_.take_new();
    // The decoders skipping work is said for a second after each skip; a stack that stopped says
    // why. Their status is read a few times a second, not every tick.
    const auto now = std::chrono::steady_clock::now();
    if (now - status_read_ >= kStatusEvery) {
        status_read_ = now;
        // The remote commands change the stacks behind the dialog's back.
        if (controller_.stacks() != lane_stacks_) rebuild_lanes();
        // The counts of all sessions are summed, and the first session error found is the one
        // reported.
        uint64_t skipped = 0;
        error_.clear();
        for (const orv::decode::SessionStatus& s : controller_.status()) {
            skipped += s.behind;
            if (error_.empty() && !s.error.empty()) error_ = s.error;
        }
        // The notice is extended only when the sum rises, for example from 5 to 7. A drop, such as
        // after the stacks are rebuilt, just lowers the baseline.
        if (skipped > behind_seen_) behind_until_ = now + kBehindShown;
        behind_seen_ = skipped;
    }
    // An error takes priority over the "behind" notice.
    const std::string notice = !error_.empty() ? error_ : now < behind_until_ ? behind : std::string();
    const bool notice_changed = notice != notice_;
    notice_ = notice;

    uint64_t newest_start = 0;
    bool any = false;
    for (orv::decode::Annotation& a : fresh) {
        newest_start = std::max(newest_start, a.start);
        any = true;
        recent_.push_back(std::move(a));
    }
    while (recent_.size() > kRecentAnnotations) recent_.pop_front();
    // With no active stack, every cache is cleared. If an overlay was showing, this returns true
    // once so the marks disappear.
    if (!controller_.active()) {
        frames_.clear();
        recent_.clear();
        behind_seen_ = 0;
        error_.clear();
        if (overlay_) {
            shown_.clear();
            shown_frame_ = {};
            overlay_.reset();
            older_.reset();
            older_serial_ = 0;
            notice_.clear();
            return true;
        }
    }

    // The newest frame the decoders have reached; one that stays silent gives way to newer ones.
    DecodedFrame chosen = shown_frame_;
    // reached is the newest frame whose first sample is at or before the newest fresh annotation.
    // For example, with frames 5 to 9, shown frame 6 and an annotation inside frame 7, frame 7 is
    // chosen, because only 2 frames are newer than it.
    if (!frames_.empty()) {
        std::size_t reached = frames_.size();
        if (any)
            for (std::size_t i = frames_.size(); i-- > 0;)
                if (newest_start >= frames_[i].first) {
                    reached = i;
                    break;
                }
        const auto newer = static_cast<std::size_t>(std::count_if(
            frames_.begin(), frames_.end(), [&](const DecodedFrame& f) { return f.serial > shown_frame_.serial; }));
        // If nothing newer is reached, the shown frame gives way to the newest one once 3 frames
        // newer than it exist.
        if (reached < frames_.size() && frames_[reached].serial >= shown_frame_.serial &&
            frames_.size() - 1 - reached < kSilentFrames)
            chosen = frames_[reached];
        else if (newer >= kSilentFrames)
            chosen = frames_.back();
    }
    const bool frame_changed = chosen.serial != shown_frame_.serial || chosen.first != shown_frame_.first;
    // When nothing has changed, the existing overlay is kept and no redraw is asked for.
    if (!frame_changed && !any && !notice_changed) return false;
    shown_frame_ = chosen;
    shown_.clear();
    // An annotation is kept if it overlaps the window [first, first + samples). The stable sort
    // keeps arrival order among annotations with equal starts.
    for (const orv::decode::Annotation& a : recent_)
        if (a.end >= chosen.first && a.start < chosen.first + chosen.samples) shown_.push_back(a);
    std::stable_sort(shown_.begin(), shown_.end(), [](const auto& x, const auto& y) { return x.start < y.start; });
    auto overlay = make_overlay(shown_frame_, shown_);
    overlay->notice = notice;
    overlay_ = std::move(overlay);
    // The cached older overlay carries the old notice, so it is dropped.
    older_.reset();
    older_serial_ = 0;
    return true;
}

std::shared_ptr<const orv::render::DecodeOverlay> DecodeLinks::overlay_for(uint64_t serial) {
    // Serial 0, or any serial at or after the shown frame, gets the current overlay.
    if (!overlay_ || serial == 0 || serial >= shown_frame_.serial) return overlay_;
    // Only one older overlay is cached, so switching between two older frames rebuilds it each
    // time.
    if (serial == older_serial_) return older_;
    const auto f = std::find_if(frames_.begin(), frames_.end(), [&](const DecodedFrame& d) { return d.serial == serial; });
    // A serial no longer in frames_ falls back to the current overlay.
    if (f == frames_.end()) return overlay_;
    std::vector<orv::decode::Annotation> shown;
    for (const orv::decode::Annotation& a : recent_)
        if (a.end >= f->first && a.start < f->first + f->samples) shown.push_back(a);
    auto overlay = make_overlay(*f, shown);
    // The older overlay shows the same notice as the current one.
    overlay->notice = overlay_->notice;
    older_ = std::move(overlay);
    older_serial_ = serial;
    return older_;
}

// Lanes are compacted: only lanes with at least one mark are kept, in lanes_ order. For example,
// marks in lanes 1 and 3 give overlay lanes 0 and 1.
std::shared_ptr<orv::render::DecodeOverlay> DecodeLinks::make_overlay(const DecodedFrame& frame,
                                                                      const std::vector<orv::decode::Annotation>& shown) const {
    auto overlay = std::make_shared<orv::render::DecodeOverlay>();
    overlay->first_sample = frame.first;
    overlay->pairs_per_sample = frame.pairs_per_sample;
    // Only the lanes with something to show, in the decoders' row order.
    std::vector<int> lane_at(lanes_.size(), -1);
    // Holds each annotation's lane in lanes_, or -1 if it has none.
    std::vector<int> lane_index;
    lane_index.reserve(shown.size());
    for (const orv::decode::Annotation& a : shown) {
        const int l = lane_of(a);
        lane_index.push_back(l);
        if (l >= 0) lane_at[static_cast<std::size_t>(l)] = 0;
    }
    for (std::size_t l = 0; l < lanes_.size(); ++l)
        if (lane_at[l] == 0) {
            lane_at[l] = static_cast<int>(overlay->lanes.size());
            overlay->lanes.push_back(lanes_[l].caption);
        }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Annotations without a lane are not drawn.
        if (lane_index[i] < 0) continue;
        const orv::decode::Annotation& a = shown[i];
        overlay->marks.push_back({a.start, a.end, lane_at[static_cast<std::size_t>(lane_index[i])], a.ann_class, a.texts});
    }
    return overlay;
}

} // namespace orv::ui
