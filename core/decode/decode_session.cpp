// SPDX-License-Identifier: MIT
#include "core/decode/decode_session.h"

#include <libsigrokdecode/libsigrokdecode.h>

#include <algorithm>
#include <cstdlib>

namespace orv::decode {
namespace {

// session_ is held as void*; this casts it back for the library calls.
srd_session* as_session(void* s) { return static_cast<srd_session*>(s); }

// The context is the DecodeSession registered in build(), so every annotation is routed to
// annotate().
extern "C" void on_annotation(srd_proto_data* pdata, void* context) {
    static_cast<DecodeSession*>(context)->annotate(pdata);
}

// Integers are parsed in base 10 and reals with g_ascii_strtod, which uses '.' whatever the
// locale. Unknown options and other types are passed as strings; text that is not a number parses
// as 0.
GVariant* option_value(const OptionInfo* o, const std::string& value) {
    if (o && o->type == OptionType::Integer) return g_variant_new_int64(std::strtoll(value.c_str(), nullptr, 10));
    if (o && o->type == OptionType::Real) return g_variant_new_double(g_ascii_strtod(value.c_str(), nullptr));
    return g_variant_new_string(value.c_str());
}

GHashTable* new_table() {
    // Keys are released with g_free and values unreferenced, so every insert must pass a g_strdup
    // key and a sunk variant.
    return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, reinterpret_cast<GDestroyNotify>(g_variant_unref));
}

// The library reports a decoder's exception as "Type: Protocol decoder instance ID: : message"
// followed by the traceback. The report of one of `instances` (another session's may be among
// them) says it, without the library's wording.
std::string exception_text(const std::string& reports, const std::vector<const void*>& instances) {
    // Example: "ValueError: Protocol decoder instance uart-1: : bad" gives id "uart-1", rest "bad"
    // and type "ValueError", so the result is "ValueError: bad".
    const std::string marker = "Protocol decoder instance ";
    std::size_t from = 0;
    while (from < reports.size()) {
        // find gives npos when there is no newline; min turns that into the end of the text.
        const std::size_t eol = std::min(reports.find('\n', from), reports.size());
        const std::string line = reports.substr(from, eol - from);
        from = eol + 1;
        const auto at = line.find(marker);
        if (at == std::string::npos) continue;
        std::string rest = line.substr(at + marker.size());
        const auto colon = rest.find(": ");
        if (colon == std::string::npos) continue;
        const std::string id = rest.substr(0, colon);
        // Several sessions share one report stream, so a line counts only if its id matches one of
        // this session's instances.
        const bool ours = std::any_of(instances.begin(), instances.end(), [&](const void* di) {
            const char* inst = static_cast<const srd_decoder_inst*>(di)->inst_id;
            return inst && id == inst;
        });
        if (!ours) continue;
        rest = rest.substr(colon + 2);
        while (rest.starts_with(": ")) rest.erase(0, 2);
        // Two characters are dropped before the marker, which removes the ": " that separates the
        // type from it.
        const std::string type = at >= 2 ? line.substr(0, at - 2) : std::string();
        return type.empty() ? rest : type + ": " + rest;
    }
    // With no matching line, the first line of the reports is returned: all of it if there is no
    // newline, and empty if there are no reports.
    return reports.substr(0, reports.find('\n'));
}

} // namespace

DecodeSession::DecodeSession(ResolvedStack stack, const SessionSettings& settings)
    : stack_(std::move(stack)), settings_(settings), slots_(std::max<std::size_t>(settings.queue_pieces, 1)) {
    for (Slot& s : slots_) s.entries.reserve(settings_.piece_entries);
    samples_.reserve(settings_.piece_entries * 4);
    out_.reserve(1024);
    // A library start error is recorded before the thread starts; run() then skips build and
    // ignores the pieces.
    if (const std::string e = DecoderLibrary::instance().start_error(); !e.empty()) status_.error = e;
    // The thread starts last, so every member is set before run() reads it.
    thread_ = std::thread([this] { run(); });
}

DecodeSession::~DecodeSession() {
    {
        std::lock_guard lock(mutex_);
        // quit_ is checked before the queue, so the thread leaves even with pieces still queued.
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool DecodeSession::submit(const Piece& piece) {
    {
        std::lock_guard lock(mutex_);
        if (!status_.error.empty()) return false;
        // With a full queue the piece is dropped and counted in behind. The next accepted piece is
        // forced to restart, because its numbering no longer follows on.
        if (count_ == slots_.size()) {
            ++status_.behind;
            force_restart_ = true;
            return false;
        }
        // Ring index: with 4 slots, head 3 and count 2, the new piece goes to slot 1.
        Slot& slot = slots_[(head_ + count_) % slots_.size()];
        slot.piece = piece;
        // The span is cleared because the slot keeps its own copy of the entries in slot.entries,
        // and decode reads that copy.
        slot.piece.entries = {};
        slot.piece.restart = piece.restart || force_restart_;
        slot.entries.assign(piece.entries.begin(), piece.entries.end());
        slot.finish = false;
        force_restart_ = false;
        ++count_;
    }
    wake_.notify_all();
    return true;
}

void DecodeSession::finish() {
    {
        std::lock_guard lock(mutex_);
        // A full queue cannot take the finish marker; forcing a restart on the next accepted piece
        // has the same effect.
        if (count_ == slots_.size()) {
            // The queue is full: the next piece restarts anyway.
            force_restart_ = true;
            return;
        }
        Slot& slot = slots_[(head_ + count_) % slots_.size()];
        slot.entries.clear();
        slot.finish = true;
        ++count_;
    }
    wake_.notify_all();
}

void DecodeSession::wait_idle() {
    std::unique_lock lock(mutex_);
    // Waits until the queue is empty and no piece is being decoded, or until the session is
    // quitting.
    idle_.wait(lock, [&] { return (count_ == 0 && !busy_) || quit_; });
}

std::vector<Annotation> DecodeSession::take() {
    std::vector<Annotation> out;
    take(out);
    return out;
}

void DecodeSession::take(std::vector<Annotation>& into) {
    std::lock_guard lock(mutex_);
    // Into an empty vector the whole buffer is swapped over; otherwise the annotations are moved
    // onto the end.
    if (into.empty()) {
        into.swap(out_);
    } else {
        into.insert(into.end(), std::make_move_iterator(out_.begin()), std::make_move_iterator(out_.end()));
        out_.clear();
    }
}

SessionStatus DecodeSession::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

void DecodeSession::stop_with(std::string message) {
    std::lock_guard lock(mutex_);
    // Only the first error is kept.
    if (status_.error.empty()) status_.error = std::move(message);
}

// ---------------------------------------------------------------- the session's thread

void DecodeSession::run() {
    bool built = false;
    {
        std::lock_guard lock(mutex_);
        built = status_.error.empty();
    }
    // Even when build fails, the loop below keeps draining the queue so that wait_idle() can
    // return.
    if (built) built = build();
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || count_ > 0; });
            if (quit_) break;
            // The head slot can be used outside the lock: submit() and finish() write only at head
            // + count, which is not head while count > 0.
            slot = &slots_[head_];
            busy_ = true;
        }
        bool failed = false;
        {
            std::lock_guard lock(mutex_);
            failed = !status_.error.empty();
        }
        if (!failed) decode(*slot);
        {
            std::lock_guard lock(mutex_);
            // head_ advances only after decode() returns, so the slot stays reserved during
            // decoding. Waiters are woken after the advance.
            head_ = (head_ + 1) % slots_.size();
            --count_;
            busy_ = false;
        }
        idle_.notify_all();
    }
    // The library session is destroyed on this thread, after the loop has ended.
    if (session_) srd_session_destroy(as_session(session_));
    session_ = nullptr;
    idle_.notify_all();
}

bool DecodeSession::build() {
    srd_session* sess = nullptr;
    if (srd_session_new(&sess) != SRD_OK) {
        stop_with("the decoder library could not open a session");
        return false;
    }
    session_ = sess;
    srd_decoder_inst* below = nullptr;
    // instances_ gets one entry per decoder in stack order, and annotate() relies on that order to
    // find a decoder's info by index.
    for (const ResolvedDecoder& d : stack_.decoders) {
        // The library loads a decoder once per process; a stack resolved elsewhere may name one
        // this process has not loaded yet.
        if (!srd_decoder_get_by_id(d.info.id.c_str())) srd_decoder_load(d.info.id.c_str());
        GHashTable* options = new_table();
        for (const auto& [key, value] : d.options)
            g_hash_table_insert(options, g_strdup(key.c_str()), g_variant_ref_sink(option_value(d.info.option(key), value)));
        srd_decoder_inst* di = srd_inst_new(sess, d.info.id.c_str(), options);
        g_hash_table_destroy(options);
        if (!di) {
            stop_with("decoder " + d.info.id + " could not be set up with these options");
            return false;
        }
        // Only the bottom decoder is mapped to the inputs; each later decoder is stacked on the
        // one before it.
        if (!below) {
            GHashTable* map = new_table();
            for (const auto& [channel, input] : d.channels)
                g_hash_table_insert(map, g_strdup(channel.c_str()), g_variant_ref_sink(g_variant_new_int32(input)));
            const int rc = srd_inst_channel_set_all(di, map);
            g_hash_table_destroy(map);
            if (rc != SRD_OK) {
                stop_with("decoder " + d.info.id + ": its channels could not be mapped to A and B");
                return false;
            }
        } else if (srd_inst_stack(sess, below, di) != SRD_OK) {
            stop_with("decoder " + d.info.id + " could not be stacked on " + below->decoder->id);
            return false;
        }
        instances_.push_back(di);
        below = di;
    }
    srd_pd_output_callback_add(sess, SRD_OUTPUT_ANN, on_annotation, this);
    // A samplerate of 0, as for external-clock rates, is never sent to the library.
    if (settings_.samplerate > 0)
        srd_session_metadata_set(sess, SRD_CONF_SAMPLERATE, g_variant_new_uint64(static_cast<uint64_t>(settings_.samplerate)));
    if (srd_session_start(sess) != SRD_OK) {
        const std::string why = exception_text(DecoderLibrary::instance().take_error_reports(), instances_);
        stop_with("the decoders of " + stack_.text() + " did not start" + (why.empty() ? "" : ": " + why));
        return false;
    }
    return true;
}

// If data was sent, the library session is reset and started again, and the samplerate is set
// again because the reset clears it.
void DecodeSession::restart_stream(uint64_t first) {
    if (streaming_) {
        srd_session* sess = as_session(session_);
        srd_session_terminate_reset(sess);
        // A reset decoder forgets its samplerate and waits for a new start.
        if (settings_.samplerate > 0)
            srd_session_metadata_set(sess, SRD_CONF_SAMPLERATE, g_variant_new_uint64(static_cast<uint64_t>(settings_.samplerate)));
        srd_session_start(sess);
    }
    streaming_ = false;
    // The library numbers from 0 again, and annotate() adds offset_ back: with first 1500, library
    // sample 0 is sample 1500.
    offset_ = next_sample_ = first;
    thresholder_.reset();
    std::lock_guard lock(mutex_);
    ++status_.restarts;
}

void DecodeSession::decode(Slot& slot) {
    if (!session_) return;
    if (slot.finish) {
        // Reset now: the next piece starts afresh, wherever it is numbered.
        if (streaming_) restart_stream(next_sample_);
        return;
    }
    const Piece& p = slot.piece;
    // A numbering gap also restarts: with next_sample_ at 2000, a piece at 2500 starts afresh.
    if (p.restart || p.first_sample != next_sample_) restart_stream(p.first_sample);
    samples_.clear();
    const std::span<const uint16_t> entries(slot.entries);
    switch (p.kind) {
    case PieceKind::Samples:
        // Only the bits of A and B are kept from each entry.
        for (const uint16_t e : entries) samples_.push_back(static_cast<uint8_t>(e & (kBitA | kBitB)));
        break;
    case PieceKind::Logic: unpack_logic(entries, samples_); break;
    case PieceKind::Analog: thresholder_.convert(entries, p.scaling, p.threshold, p.whole_frame, samples_); break;
    }
    if (p.kind == PieceKind::Analog) {
        std::lock_guard lock(mutex_);
        status_.no_transitions = {thresholder_.no_transitions(0), thresholder_.no_transitions(1)};
    }
    // An empty conversion sends nothing and leaves next_sample_ where it was.
    if (samples_.empty()) return;
    const uint64_t from = next_sample_ - offset_;
    // One byte per sample, numbered from offset_.
    const int rc = srd_session_send(as_session(session_), from, from + samples_.size(), samples_.data(), samples_.size(), 1);
    streaming_ = true;
    next_sample_ += samples_.size();
    // After a failed send, the session stays stopped: every later piece is skipped because
    // status_.error is set.
    if (rc != SRD_OK) {
        // The decoder's thread reports its exception on its way out: the reset waits for it.
        srd_session_terminate_reset(as_session(session_));
        streaming_ = false;
        const std::string why = exception_text(DecoderLibrary::instance().take_error_reports(), instances_);
        stop_with("the decoders of " + stack_.text() + " stopped" + (why.empty() ? "" : ": " + why));
        return;
    }
    std::lock_guard lock(mutex_);
    status_.samples += samples_.size();
}

void DecodeSession::annotate(const void* proto_data) {
    const auto* pdata = static_cast<const srd_proto_data*>(proto_data);
    const auto* ann = static_cast<const srd_proto_data_annotation*>(pdata->data);
    const srd_decoder_inst* di = pdata->pdo->di;
    // Annotations from instances that are not this session's are ignored.
    const auto at = std::find(instances_.begin(), instances_.end(), di);
    if (at == instances_.end() || !ann) return;
    const auto index = static_cast<std::size_t>(at - instances_.begin());
    const DecoderInfo& info = stack_.decoders[index].info;
    Annotation a;
    a.start = pdata->start_sample + offset_;
    a.end = pdata->end_sample + offset_;
    a.instance = di->inst_id ? di->inst_id : info.id;
    a.decoder = info.id;
    a.decoder_index = static_cast<int>(index);
    a.ann_class = ann->ann_class;
    a.row = info.row_of_class(ann->ann_class);
    // The class id is set only when the class index is in range; otherwise it stays empty.
    if (ann->ann_class >= 0 && static_cast<std::size_t>(ann->ann_class) < info.classes.size())
        a.class_id = info.classes[static_cast<std::size_t>(ann->ann_class)].id;
    // A decoder without rows uses its class id as the row id.
    if (a.row >= 0) a.row_id = info.rows.empty() ? a.class_id : info.rows[static_cast<std::size_t>(a.row)].id;
    for (char** t = ann->ann_text; t && *t; ++t) a.texts.emplace_back(*t);
    std::lock_guard lock(mutex_);
    // Past kept_annotations, further annotations are dropped until take() empties out_.
    if (out_.size() < settings_.kept_annotations) out_.push_back(std::move(a));
}

} // namespace orv::decode
