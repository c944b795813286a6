// SPDX-License-Identifier: MIT
// One decoder stack at work. The stack is built, fed and reset on the session's own thread; the
// caller hands over copies of its frames and packets through a bounded queue and takes the
// annotations back as copies. submit() never waits for the decoders: when the queue is full the
// work is skipped and counted as "behind", and the stream restarts with the next piece.
//
// Thread safety: every public function may be called from any one thread at a time (the owner's);
// the annotations and the status are guarded for the session's thread.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/decode/annotation.h"
#include "core/decode/decoder_library.h"
#include "core/decode/sources.h"

namespace orv::decode {

struct SessionSettings {
    double samplerate = 0.0;        // Hz; 0: unknown (timing decoders then say they cannot run)
    std::size_t queue_pieces = 8;   // pieces waiting at most; more is "behind"
    std::size_t piece_entries = 32000; // entries a piece holds without growing
    std::size_t kept_annotations = 1u << 20; // not taken yet: beyond this the oldest are dropped
};

// What a piece of input is.
enum class PieceKind : uint8_t {
    Samples, // one byte a sample, bit 0 A, bit 1 B (entries hold the bytes)
    Logic,   // a logic record (A, B bytes interleaved, 8 samples an entry pair)
    Analog,  // raw codes of A and B interleaved, thresholded on the session's thread
};

struct Piece {
    PieceKind kind = PieceKind::Samples;
    // The number of the piece's first sample. A piece that does not follow the one before
    // (first_sample is not where that one ended) starts a new stream, as does `restart`.
    uint64_t first_sample = 0;
    bool restart = false;
    // Analog: a frame takes its automatic level from itself, a stream from all it has seen.
    bool whole_frame = true;
    AnalogScaling scaling;
    std::array<Threshold, 2> threshold{};
    std::span<const uint16_t> entries;
};

struct SessionStatus {
    std::string error;        // empty while the stack decodes; the reason once it stopped
    uint64_t behind = 0;      // pieces skipped because the queue was full
    uint64_t restarts = 0;    // streams started anew (the first one included)
    uint64_t samples = 0;     // samples decoded
    std::array<bool, 2> no_transitions{false, false}; // analog inputs without an edge in the last piece
};

class DecodeSession {
public:
    // The library starts here if it has not yet. A stack that cannot be built reports it in
    // status().error (after wait_idle() or once the thread got to it).
    DecodeSession(ResolvedStack stack, const SessionSettings& settings);
    ~DecodeSession();
    DecodeSession(const DecodeSession&) = delete;
    DecodeSession& operator=(const DecodeSession&) = delete;

    // Copies the piece into the queue. False (and counted as behind) when the queue is full or
    // the session stopped; never waits for the decoders.
    bool submit(const Piece& piece);
    // Ends the stream: the decoders are reset, so what they held back is lost and the next piece
    // starts afresh (the library of this release has no end-of-stream call).
    void finish();
    // Blocks until everything submitted has been decoded (the command line, the tests).
    void wait_idle();

    // The annotations decoded since the last call, in the order the decoders gave them.
    std::vector<Annotation> take();
    void take(std::vector<Annotation>& into);
    SessionStatus status() const;
    const ResolvedStack& stack() const { return stack_; }

    // The library calls this on the decoder's thread.
    void annotate(const void* proto_data);

private:
    struct Slot {
        Piece piece;
        std::vector<uint16_t> entries;
        bool finish = false;
    };
    void run();
    bool build();
    void restart_stream(uint64_t first);
    void decode(Slot& slot);
    void stop_with(std::string message);

    const ResolvedStack stack_;
    const SessionSettings settings_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Slot> slots_;
    std::size_t head_ = 0, count_ = 0;
    bool busy_ = false, quit_ = false, force_restart_ = false;
    SessionStatus status_;
    std::vector<Annotation> out_;

    // The session's thread only.
    void* session_ = nullptr; // srd_session
    std::vector<const void*> instances_; // srd_decoder_inst of each decoder, lowest first
    bool streaming_ = false;
    uint64_t next_sample_ = 0, offset_ = 0;
    Thresholder thresholder_;
    std::vector<uint8_t> samples_;

    std::thread thread_;
};

} // namespace orv::decode
