// SPDX-License-Identifier: MIT
// Python's header comes first, as it asks.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/decode/decoder_library.h"

#include <libsigrokdecode/libsigrokdecode.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace orv::decode {

// For a decoder without rows the class index is its own row when in range, e.g. with 3 classes
// class 2 gives 2 and class 3 gives -1; otherwise the first row listing the class wins, so a class
// listed in two rows reports the lower row.
int DecoderInfo::row_of_class(int ann_class) const {
    if (rows.empty()) return ann_class >= 0 && ann_class < static_cast<int>(classes.size()) ? ann_class : -1;
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (std::find(rows[r].classes.begin(), rows[r].classes.end(), ann_class) != rows[r].classes.end())
            return static_cast<int>(r);
    return -1;
}

// Linear search by id, first match wins; the pointer is into `options` and lasts only as long as
// this DecoderInfo is left unchanged.
const OptionInfo* DecoderInfo::option(std::string_view key) const {
    for (const OptionInfo& o : options)
        if (o.id == key) return &o;
    return nullptr;
}

const ChannelInfo* DecoderInfo::channel(std::string_view key) const {
    for (const ChannelInfo& c : channels)
        if (c.id == key) return &c;
    return nullptr;
}

// ---------------------------------------------------------------- checking a stack

namespace {

// Writes the message only when the caller passed somewhere to put it, and always returns false so
// a check can end with `return fail(...)`.
bool fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

// The separator goes only between items: {"a", "b", "c"} gives "a, b, c", and an empty list gives
// "".
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// from_chars must consume the whole text: "12" and "-3" pass, "12x", " 12" and "+12" fail, as does
// a value outside long long.
bool whole_number(std::string_view v) {
    long long n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    return !v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// strtod must stop at the end of the string: "1.5" and "1e3" pass, "1.5V" fails; strtod skips
// leading blanks, so " 2" passes.
bool real_number(const std::string& v) {
    if (v.empty()) return false;
    char* end = nullptr;
    std::strtod(v.c_str(), &end);
    return end == v.c_str() + v.size();
}

// The type is checked before the allowed values; text compares exactly, numbers compare after
// parsing both sides, so "09600" matches an allowed "9600".
bool check_option(const DecoderInfo& d, const OptionInfo& o, const std::string& value, std::string* error) {
    const std::string what = "decoder " + d.id + ": " + o.id + "=" + value + ": ";
    if (o.type == OptionType::Integer && !whole_number(value)) return fail(error, what + "not a whole number");
    if (o.type == OptionType::Real && !real_number(value)) return fail(error, what + "not a number");
    if (!o.values.empty()) {
        const bool listed = std::any_of(o.values.begin(), o.values.end(), [&](const std::string& v) {
            if (o.type == OptionType::Text) return v == value;
            return std::strtod(v.c_str(), nullptr) == std::strtod(value.c_str(), nullptr);
        });
        if (!listed) return fail(error, what + "not one of " + joined(o.values));
    }
    return true;
}

// Every key must name a channel or an option of `d`, channels looked up first; only the lowest
// decoder may map channels, and each mapping must parse as A or B.
bool resolve_one(const StackEntry& entry, const DecoderInfo& d, bool lowest, ResolvedDecoder& out,
                 std::string* error) {
    out.info = d;
    for (const auto& [key, value] : entry.settings) {
        if (const ChannelInfo* c = d.channel(key)) {
            const auto input = parse_input_name(value);
            if (!input) return fail(error, "decoder " + d.id + ": " + key + "=" + value + ": a channel is A or B");
            // The A/B check comes first, so "rx=C" on a higher decoder reports the A/B message
            // rather than this one.
            if (!lowest)
                return fail(error, "decoder " + d.id + ": takes the output of the decoder below it, not channel " + c->id);
            out.channels.emplace_back(key, *input);
        } else if (const OptionInfo* o = d.option(key)) {
            if (!check_option(d, *o, value, error)) return false;
            out.options.emplace_back(key, value);
        } else {
            std::vector<std::string> keys;
            for (const ChannelInfo& ch : d.channels) keys.push_back(ch.id);
            for (const OptionInfo& op : d.options) keys.push_back(op.id);
            return fail(error, "decoder " + d.id + " has no channel or option \"" + key + "\"" +
                                   (keys.empty() ? std::string() : " (it has " + joined(keys) + ")"));
        }
    }
    // Decoders above the lowest are fed by the one below, so the channel and "logic" input checks
    // apply only to the lowest.
    if (!lowest) return true;
    std::vector<std::string> wanted;
    for (const ChannelInfo& c : d.channels) {
        const bool mapped = std::any_of(out.channels.begin(), out.channels.end(), [&](const auto& m) { return m.first == c.id; });
        if (c.required && !mapped) return fail(error, "decoder " + d.id + ": channel " + c.id + " is not mapped (" + c.id + "=A or " + c.id + "=B)");
        wanted.push_back(c.id);
    }
    // Catches a decoder whose channels are all optional with none mapped; a decoder with no
    // channels passes.
    if (out.channels.empty() && !wanted.empty())
        return fail(error, "decoder " + d.id + ": map at least one of its channels (" + joined(wanted) + ") to A or B");
    if (std::find(d.inputs.begin(), d.inputs.end(), "logic") == d.inputs.end())
        return fail(error, "decoder " + d.id + " decodes the output of another decoder (" + joined(d.inputs) +
                               "), not the inputs: put it after one");
    return true;
}

} // namespace

// Walks the decoders lowest first, ending at the first failure, so *error holds only that one
// message; an empty stack skips the loop and is reported after it.
std::optional<ResolvedStack> resolve_stack(const DecoderStack& stack, const std::vector<DecoderInfo>& known,
                                           std::string* error) {
    ResolvedStack out;
    out.stack = stack;
    for (std::size_t i = 0; i < stack.decoders.size(); ++i) {
        const StackEntry& entry = stack.decoders[i];
        const auto it = std::find_if(known.begin(), known.end(), [&](const DecoderInfo& d) { return d.id == entry.id; });
        if (it == known.end()) {
            fail(error, "no decoder \"" + entry.id + "\" in the decoder library");
            return std::nullopt;
        }
        ResolvedDecoder r;
        if (!resolve_one(entry, *it, i == 0, r, error)) return std::nullopt;
        // A decoder fits when any of its inputs is among the outputs of the decoder below, e.g.
        // inputs {"i2c"} over a decoder with outputs {"i2c"}.
        if (i > 0) {
            const auto& below = out.decoders.back().info;
            const bool fits = std::any_of(it->inputs.begin(), it->inputs.end(), [&](const std::string& in) {
                return std::find(below.outputs.begin(), below.outputs.end(), in) != below.outputs.end();
            });
            if (!fits) {
                fail(error, "decoder " + it->id + " cannot take the output of " + below.id);
                return std::nullopt;
            }
        }
        out.decoders.push_back(std::move(r));
    }
    if (out.decoders.empty()) {
        fail(error, "an empty decoder stack");
        return std::nullopt;
    }
    return out;
}

// ---------------------------------------------------------------- the owner

namespace {

// A null string from the library becomes "".
std::string text_of(const char* s) { return s ? s : ""; }

// Strings come back without quotes, integers in decimal, doubles through g_ascii_dtostr (a '.'
// point whatever the locale); other types fall back to GVariant's printed form, and a null variant
// gives "".
std::string variant_text(GVariant* v) {
    if (!v) return {};
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) return g_variant_get_string(v, nullptr);
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) return std::to_string(g_variant_get_int64(v));
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) {
        char buf[32];
        g_ascii_dtostr(buf, sizeof buf, g_variant_get_double(v));
        return buf;
    }
    gchar* printed = g_variant_print(v, FALSE);
    std::string s = printed;
    g_free(printed);
    return s;
}

// An option's type is taken from its default's GVariant type; no default, or any other type,
// counts as text.
OptionType variant_type(GVariant* v) {
    if (v && g_variant_is_of_type(v, G_VARIANT_TYPE_INT64)) return OptionType::Integer;
    if (v && g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) return OptionType::Real;
    return OptionType::Text;
}

std::vector<std::string> strings_of(const GSList* l) {
    std::vector<std::string> out;
    for (; l; l = l->next) out.push_back(text_of(static_cast<const char*>(l->data)));
    return out;
}

// Copies everything into plain strings and vectors, so callers never hold library pointers.
// Channels are read in two passes, required then optional; each annotation entry is a pair of
// strings (id, description), and row class indexes are stored as integers in list pointers.
DecoderInfo describe(const srd_decoder* d) {
    DecoderInfo info;
    info.id = text_of(d->id);
    info.name = text_of(d->name);
    info.longname = text_of(d->longname);
    info.desc = text_of(d->desc);
    info.inputs = strings_of(d->inputs);
    info.outputs = strings_of(d->outputs);
    for (int pass = 0; pass < 2; ++pass) {
        for (const GSList* l = pass == 0 ? d->channels : d->opt_channels; l; l = l->next) {
            const auto* c = static_cast<const srd_channel*>(l->data);
            info.channels.push_back({text_of(c->id), text_of(c->name), text_of(c->desc), pass == 0});
        }
    }
    for (const GSList* l = d->options; l; l = l->next) {
        const auto* o = static_cast<const srd_decoder_option*>(l->data);
        OptionInfo oi{text_of(o->id), text_of(o->desc), variant_type(o->def), variant_text(o->def), {}};
        for (const GSList* v = o->values; v; v = v->next) oi.values.push_back(variant_text(static_cast<GVariant*>(v->data)));
        info.options.push_back(std::move(oi));
    }
    for (const GSList* l = d->annotations; l; l = l->next) {
        const auto* pair = static_cast<char* const*>(l->data);
        info.classes.push_back({text_of(pair[0]), text_of(pair[1])});
    }
    for (const GSList* l = d->annotation_rows; l; l = l->next) {
        const auto* r = static_cast<const srd_decoder_annotation_row*>(l->data);
        RowInfo ri{text_of(r->id), text_of(r->desc), {}};
        for (const GSList* c = r->ann_classes; c; c = c->next) ri.classes.push_back(GPOINTER_TO_INT(c->data));
        info.rows.push_back(std::move(ri));
    }
    return info;
}

// The library reports through its log; errors (a decoder's traceback among them) are kept for
// the session that failed, the rest is not the user's business.
std::mutex g_log_mutex;
// Shared by the log callback and take_error_reports, both under g_log_mutex; only the 16 newest
// reports are kept, so after 20 errors the first 4 are gone.
std::deque<std::string> g_error_reports;

// libsigrokdecode's log levels grow with verbosity, so anything above SRD_LOG_ERR (warnings, info,
// debug) is dropped here.
extern "C" int on_library_log(void*, int level, const char* format, va_list args) {
    if (level > SRD_LOG_ERR) return SRD_OK;
    gchar* text = g_strdup_vprintf(format, args);
    {
        std::lock_guard lock(g_log_mutex);
        g_error_reports.emplace_back(text ? text : "");
        while (g_error_reports.size() > 16) g_error_reports.pop_front();
    }
    g_free(text);
    return SRD_OK;
}

} // namespace

// Every library call of the owner runs on this thread: the start, the catalogue, the stop.
struct DecoderLibrary::Owner {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    // Set by the destructor after its last task is queued; loop() returns only once the queue is
    // empty as well.
    bool stopping = false;

    // Touched on the owner's thread only.
    bool started = false;
    std::string start_error;
    bool all_loaded = false;
    std::map<std::string, DecoderInfo, std::less<>> known;

    // The thread must run before call(), which blocks until start() is done, so every later call
    // sees `started` and `start_error` settled.
    Owner() {
        thread = std::thread([this] { loop(); });
        call([this] { start(); });
    }
    // srd_exit runs as an ordinary task on the owner's thread before `stopping` is set, so it
    // happens before the thread ends.
    ~Owner() {
        call([this] {
            if (started) srd_exit();
            started = false;
        });
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void loop() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !tasks.empty(); });
                // The queue is empty here only when stopping, so tasks queued before the stop
                // still run.
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            // Run outside the lock so other threads can queue work meanwhile.
            task();
        }
    }

    // Blocks the calling thread until `fn` has run on the owner's thread; the task refers to these
    // locals, which stay alive because the caller waits for `done`. It must not be called from the
    // owner's thread, which would wait on itself forever.
    void call(std::function<void()> fn) {
        std::mutex done_mutex;
        std::condition_variable done_cv;
        bool done = false;
        {
            std::lock_guard lock(mutex);
            tasks.emplace_back([&] {
                fn();
                // `done` is set under done_mutex after fn returns, so the waiting caller cannot
                // miss the notification.
                std::lock_guard l(done_mutex);
                done = true;
                done_cv.notify_all();
            });
        }
        wake.notify_all();
        std::unique_lock l(done_mutex);
        done_cv.wait(l, [&] { return done; });
    }

    // This release of the library sets a decoder's attributes to True or False when its session
    // starts without taking a reference for them (fixed in later releases): every start takes
    // one away, and a session started once a frame had Python abort the process ("bool_dealloc")
    // after some dozens of frames. The two objects get a count no run can use up.
    static void keep_booleans_alive() {
        const PyGILState_STATE gil = PyGILState_Ensure();
        // 2^40 spare references, roughly 1.1e12.
        constexpr Py_ssize_t kSpare = Py_ssize_t{1} << 40;
        Py_SET_REFCNT(Py_True, Py_REFCNT(Py_True) + kSpare);
        Py_SET_REFCNT(Py_False, Py_REFCNT(Py_False) + kSpare);
        PyGILState_Release(gil);
    }

    // The log callback and level are set before srd_init so errors from the start itself are
    // captured; when the start fails, load and load_all return early from then on.
    void start() {
        srd_log_callback_set(on_library_log, nullptr);
        srd_log_loglevel_set(SRD_LOG_ERR);
        const int rc = srd_init(nullptr);
        started = rc == SRD_OK;
        if (started) keep_booleans_alive();
        if (!started) start_error = std::string("the decoder library did not start: ") + srd_strerror(rc);
    }

    // Results are cached by id; ids of only a-z, 0-9 and '_' get through, so "uart" and "i2c" are
    // looked up while "UART" or "../x" return nullptr.
    const DecoderInfo* load(std::string_view id) {
        if (!started) return nullptr;
        if (const auto it = known.find(id); it != known.end()) return &it->second;
        const std::string name(id);
        // The library takes the id as a module name: anything but a plain name is no decoder.
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            }))
            return nullptr;
        const srd_decoder* d = srd_decoder_get_by_id(name.c_str());
        if (!d && srd_decoder_load(name.c_str()) == SRD_OK) d = srd_decoder_get_by_id(name.c_str());
        if (!d) {
            // The failed import is the user's typing, not a decoder's fault: not kept.
            std::lock_guard lock(g_log_mutex);
            // This clears every pending report, including ones from earlier that were not taken
            // yet.
            g_error_reports.clear();
            return nullptr;
        }
        // std::map nodes do not move, so the returned pointer stays valid while the Owner lives.
        return &known.emplace(name, describe(d)).first->second;
    }

    // Runs its loading once; decoders already cached by load() keep their entries, and the map's
    // id order gives the catalogue its sorted order.
    void load_all() {
        if (!started || all_loaded) return;
        srd_decoder_load_all();
        for (const GSList* l = srd_decoder_list(); l; l = l->next) {
            const auto* d = static_cast<const srd_decoder*>(l->data);
            if (d && d->id && !known.contains(std::string_view(d->id))) known.emplace(d->id, describe(d));
        }
        all_loaded = true;
    }
};

// A function-local static: built on the first call (thread-safe since C++11) and destroyed at
// program exit, which stops the library.
DecoderLibrary& DecoderLibrary::instance() {
    static DecoderLibrary library;
    return library;
}

DecoderLibrary::DecoderLibrary() : owner_(new Owner) {}
DecoderLibrary::~DecoderLibrary() { delete owner_; }

// Read through call() so the value is read on the owner's thread.
std::string DecoderLibrary::start_error() {
    std::string e;
    owner_->call([&] { e = owner_->start_error; });
    return e;
}

// Returns copies made on the owner's thread; the first call loads every decoder.
std::vector<DecoderInfo> DecoderLibrary::catalogue() {
    std::vector<DecoderInfo> out;
    owner_->call([&] {
        owner_->load_all();
        for (const auto& [id, info] : owner_->known) out.push_back(info);
    });
    return out;
}

std::optional<DecoderInfo> DecoderLibrary::find(std::string_view id) {
    std::optional<DecoderInfo> out;
    owner_->call([&] {
        if (const DecoderInfo* d = owner_->load(id)) out = *d;
    });
    return out;
}

// Each id is looked up with its own find(); unknown ids are left out of `known`, so resolve_stack
// reports them as missing from the library.
std::optional<ResolvedStack> DecoderLibrary::resolve(const DecoderStack& stack, std::string* error) {
    if (const std::string e = start_error(); !e.empty()) {
        fail(error, e);
        return std::nullopt;
    }
    std::vector<DecoderInfo> known;
    for (const StackEntry& d : stack.decoders)
        if (auto info = find(d.id)) known.push_back(std::move(*info));
    return resolve_stack(stack, known, error);
}

// A parse failure has already filled *error, so it returns without resolving.
std::optional<ResolvedStack> DecoderLibrary::resolve(std::string_view text, std::string* error) {
    const auto stack = parse_stack(text, error);
    if (!stack) return std::nullopt;
    return resolve(*stack, error);
}

// Reports are joined by newlines, oldest first, and cleared, so each report is returned only once.
std::string DecoderLibrary::take_error_reports() {
    std::lock_guard lock(g_log_mutex);
    std::string s;
    for (const std::string& r : g_error_reports) s += (s.empty() ? "" : "\n") + r;
    g_error_reports.clear();
    return s;
}

} // namespace orv::decode
