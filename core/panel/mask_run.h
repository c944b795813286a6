// SPDX-License-Identifier: MIT
// A mask test running on the engine's frames: the mask, its source channel and tolerance, the
// actions on a failing frame, and the tester fed with each whole frame on display once (the
// frame's own settings scale it; its number is Scope::frame_serial). The window, the remote
// commands and `serve` share it. Main thread (the thread that owns the engine) only.
#pragma once

#include <cstdint>
#include <string>

#include "core/analysis/mask.h"

namespace orv {
class Scope;
}

namespace orv::panel {

struct MaskActions {
    bool stop = false; // Hold on a failing frame, which stays on display
    bool beep = false;
    bool save = false; // the failing frame as a data file into `folder`
    std::string folder;
};

// What the caller does after a frame was tested.
struct MaskOutcome {
    bool tested = false;
    bool failed = false;
    bool hold = false;
    bool beep = false;
    std::string saved;      // the data file written
    bool save_failed = false;
};

class MaskRun {
public:
    explicit MaskRun(Scope& scope);

    bool enabled() const { return enabled_; }
    // Starting without a mask makes one from the frame on display; false when there is none.
    bool set_enabled(bool on);
    int source() const { return source_; } // 0 A, 1 B
    void set_source(int channel);
    double tolerance_h() const { return tolerance_h_; }
    double tolerance_v() const { return tolerance_v_; }
    // Divisions, 0..10 and 0..8; false (nothing changes) outside.
    bool set_tolerance(double h_div, double v_div);
    MaskActions actions;

    // The mask from the whole frame on display: its source channel, the tolerance, the frame's
    // settings. False (the mask unchanged) without a whole scope frame.
    bool make_from_display();
    // A mask made elsewhere (a file, a reference); its channel becomes the source.
    void set_mask(mask::Mask m);
    const mask::MaskTester& tester() const { return tester_; }
    void reset_counts() { tester_.reset_counts(); }

    // After each tick: the whole frame on display, tested once when enabled.
    MaskOutcome feed_display();

private:
    Scope& scope_;
    mask::MaskTester tester_;
    bool enabled_ = false;
    int source_ = 0;
    double tolerance_h_ = 0.1;
    double tolerance_v_ = 0.2;
    uint64_t last_serial_ = 0;
};

} // namespace orv::panel
