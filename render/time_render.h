// SPDX-License-Identifier: MIT
// The time-domain renderer of the oscilloscope view: a pure function of the job and the image,
// plus the ordinate table and scratch space that persist between frames.
#pragma once

#include "render/persistence.h"
#include "render/time_job.h"

#include <memory>

class QImage;

namespace orv::render {

// Owned by whoever renders (one per worker): the ordinate table keeps entries of earlier frames
// beyond what the current frame refills, and the polyline scratch is sized once.
class TimeRenderState {
public:
    TimeRenderState();
    ~TimeRenderState();
    TimeRenderState(const TimeRenderState&) = delete;
    TimeRenderState& operator=(const TimeRenderState&) = delete;

    OrdinateTable& ordinates() { return *ordinates_; }
    const OrdinateTable& ordinates() const { return *ordinates_; }
    struct Scratch;
    Scratch& scratch() { return *scratch_; }
    // The persistence picture; allocated for the image's size when persistence is on.
    PersistencePicture& persistence() { return *persistence_; }
    const PersistencePicture& persistence() const { return *persistence_; }

private:
    std::unique_ptr<OrdinateTable> ordinates_;
    std::unique_ptr<Scratch> scratch_;
    std::unique_ptr<PersistencePicture> persistence_;
};

// Where the renderer puts the record's entries on a picture `width` pixels wide: entry f (pair
// f / 2) at column (f - first_entry) x columns_per_entry. Not scalable: nothing is drawn.
struct TimeAxis {
    int first_entry = 0;
    double columns_per_entry = 0.0;
    bool scalable = false;
    double column(double entry) const { return (entry - first_entry) * columns_per_entry; }
};
TimeAxis time_axis(const TimeJob& job, int width);

// Draws the frame into `image` (any size; nothing is drawn below 2 x 2 pixels). Throws only
// what QPainter or the allocator throws.
TimeResult render_time(const TimeJob& job, QImage& image, TimeRenderState& state);

} // namespace orv::render
