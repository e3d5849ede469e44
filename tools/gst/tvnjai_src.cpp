// tvnjaisrc: the grabber as a GStreamer live source. It hosts the module as tvnhost does (the
// host library), reads one image per buffer on the streaming thread while a thread of its own
// queues the grabber's buffers, and copies each image once into a buffer of its pool: the
// grabber holds one current image per reader, so an image kept under the pipeline would stop
// the reading of the next.

#include "tvnjai_src.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera_stream.h"
#include "grabber_module.h"
#include "pixel_formats.h"
#include "platform/dynamic_library.h"
#include "platform/text.h"

namespace {

using tvngst::CameraStream;

// Reported by Query as the least latency, so that sinks wait this long before they call a buffer
// late.
constexpr GstClockTime kLatency = 50 * GST_MSECOND;
// One second in the microseconds of g_get_monotonic_time, which Fill compares it with.
constexpr gint64 kStatsIntervalUs = G_USEC_PER_SEC;

// GObject reserves property id 0, so the real ids begin after kPropertyZero.
enum Property {
    kPropertyZero,
    kPropertyCamera,
    kPropertyRegion,
    kPropertySettings,
    kPropertyAdjustments,
    kPropertyFeatures,
    kPropertyRegistry,
    kPropertyModule,
    kPropertySdk,
    kPropertyBuffers,
    kPropertyStartOn,
    kPropertyStopOn,
    kPropertyStartLine,
    kPropertyStopLine,
    kPropertyInputDelay,
    kPropertyTimeout,
    kPropertyStats,
};

// The element's state. Properties and the stream are guarded by `lock`; the stream thread reads
// without it once the stream is open, as only start and stop replace the stream.
struct State {
    std::mutex lock;
    // The last accepted values, already parsed. Start works on a copy, so what is set here while a
    // stream is open reaches the camera at the next start, except adjustments and features, which
    // SetProperty also passes on at once.
    tvngst::StreamOptions options;
    // The texts are kept beside the parsed options so that GetProperty gives back what was set,
    // without formatting it again.
    std::string camera_text;
    std::string region_text;
    std::string settings_text, adjustments_text, features_text;
    std::string start_on_text, stop_on_text;
    std::map<std::string, std::string> refused;  // property -> why its last value was refused
    // Null while the element is closed; Start fills it and Stop moves it out.
    std::unique_ptr<CameraStream> stream;
    // Empty until SetCaps has matched a format; Fill and DecideAllocation give up without it, and
    // RowStride and CopyImage rely on it being set.
    std::optional<tvngst::GstPixelFormat> format;
    // Filled by SetCaps for video/x-raw alone; for Bayer formats it must not be read, which is why
    // RowStride looks at the media type first.
    GstVideoInfo video_info{};
    int width = 0;
    int height = 0;
    // Acquisition has begun. It begins in the first Fill rather than in Start, because waiting for
    // the start line may take long and the pixel format is still to be negotiated.
    bool started = false;
    // Set from one image and applied to the buffer of the next.
    bool discont = false;
    std::optional<GstClockTimeDiff> clock_offset;  // pipeline clock minus the wall clock
    guint64 offset = 0;
    gint64 last_stats_us = 0;
    // Outlives the stream, so that the stats property can still tell the lost frames after Stop.
    std::optional<int64_t> last_lost;
};

}  // namespace

// GObject needs the parent structure first, as a pointer to the element is also used as a pointer
// to its parent. It allocates this structure as plain zeroed memory and runs no C++ constructors,
// hence the pointer to a State made with new.
struct _TvnJaiSrc {
    GstPushSrc parent;
    State* state;
};

// Also defines tvn_jai_src_parent_class, through which Query and Finalize reach the parent's
// methods, and expects the functions tvn_jai_src_class_init and tvn_jai_src_init below.
G_DEFINE_TYPE(TvnJaiSrc, tvn_jai_src, GST_TYPE_PUSH_SRC)

namespace {

GstDebugCategory* debug_category = nullptr;
// The GST_*_OBJECT logging macros write to this category; plugin_init sets it up before the
// element can be made.
#define GST_CAT_DEFAULT debug_category

// The formats here are those in the table of GstFormatOfChoice. A format added there must be added
// here too, or the pad cannot negotiate it. The frame rate range begins at 0/1 because CapsOf
// announces just that.
const char* const kTemplateCaps =
    "video/x-raw, format=(string){ GRAY8, GRAY16_LE, RGB, BGR }, width=(int)[1, 65535], "
    "height=(int)[1, 65535], framerate=(fraction)[0/1, 2147483647/1]; "
    "video/x-bayer, format=(string){ rggb, grbg, gbrg, bggr }, width=(int)[1, 65535], "
    "height=(int)[1, 65535], framerate=(fraction)[0/1, 2147483647/1]";

GstStaticPadTemplate src_template =
    GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS(kTemplateCaps));

State& StateOf(gpointer object) {
    return *TVN_JAI_SRC(object)->state;
}

// "A,B,C" as a list; empty parts are left out.
std::vector<std::string> SplitList(const std::string& text) {
    // For "A,,B" the parts are [0,1), [2,2) and [3,4): the middle one is empty and dropped, giving
    // A and B. Spaces are kept as they are.
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= text.size()) {
        // Without a further comma find gives npos, which min turns into the end of the text; begin
        // then moves past the size and the loop ends. An empty text takes one turn and adds
        // nothing.
        const size_t end = std::min(text.find(',', begin), text.size());
        if (end > begin) parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

// The module beside the plug-in's folder: <bin>/gstreamer-1.0/libgsttvnjai.so -> <bin>.
std::filesystem::path DefaultModule() {
    // The address of this very function lies inside the plug-in's library, so looking up the
    // module that holds it gives the plug-in's own path, wherever it is installed and whatever the
    // working directory is.
    const std::filesystem::path plugin = tvn::platform::Utf16ToUtf8(
        tvn::platform::LoadedModulePath(reinterpret_cast<const void*>(&DefaultModule)));
    return plugin.parent_path().parent_path() / tvnhost::ModuleFileName();
}

// Gives nullopt both for "no condition" and for a bad text; the caller tells them apart by error,
// which must be empty on entry and is written for a bad text alone.
std::optional<tvnhost::LineCondition> ParseTrigger(const std::string& text, const char* name,
                                                   std::string& error) {
    if (text.empty() || text == "none") return std::nullopt;
    const auto condition = tvnhost::ParseLineCondition(text);
    if (!condition) {
        error =
            std::string(name) + ": expects none, low, high, rising or falling, got '" + text + "'";
    }
    return condition;
}

// A value refused keeps the one before; start then fails with the reason, until the property
// gets a good value.
void Refuse(GObject* object, State& state, GParamSpec* spec, const std::string& message) {
    // Kept by property name, so that a good value for one property does not clear the refusal of
    // another.
    state.refused[g_param_spec_get_name(spec)] = message;
    GST_ERROR_OBJECT(object, "%s", message.c_str());
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
    State& state = StateOf(object);
    // A unique_lock, as the branch for adjustments and features has to let go of it before it
    // posts a message.
    std::unique_lock<std::mutex> lock(state.lock);
    const char* text = G_VALUE_HOLDS_STRING(value) ? g_value_get_string(value) : nullptr;
    // A null string, and a value that is no string at all, both become empty here; the numeric
    // branches read the value itself.
    const std::string string = text != nullptr ? text : "";
    std::string error;
    // Each new value starts with a clean slate; if it is bad too, Refuse enters the property
    // again.
    state.refused.erase(g_param_spec_get_name(spec));
    switch (id) {
        case kPropertyCamera:
            state.camera_text = string;
            state.options.camera = string;
            break;
        case kPropertyRegion:
            if (string.empty()) {
                state.options.roi.reset();
            } else if (auto roi = tvnhost::ParseRegionOfInterest(string)) {
                state.options.roi = roi;
            } else {
                Refuse(object, state, spec,
                       "region: expects WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y, got '" + string + "'");
                // Returning before region_text is set keeps text and parsed region in step:
                // reading the property shows the region still in force.
                return;
            }
            state.region_text = string;
            break;
        case kPropertySettings:
            state.settings_text = string;
            state.options.settings = SplitList(string);
            break;
        case kPropertyAdjustments:
        case kPropertyFeatures: {
            // The list is stored before the open stream is asked to change, and it stays stored if
            // the change fails, so the next start uses it again.
            const std::vector<std::string> list = SplitList(string);
            if (id == kPropertyAdjustments) {
                state.adjustments_text = string;
                state.options.adjustments = list;
            } else {
                state.features_text = string;
                state.options.features = list;
            }
            // Holding the lock here keeps Stop from taking the stream away during the change. Only
            // the list of the property being set is passed; the other one goes as an empty list.
            if (state.stream) {
                // While open, the change is made at once; a refused one is reported.
                try {
                    state.stream->Change(
                        id == kPropertyAdjustments ? list : std::vector<std::string>{},
                        id == kPropertyFeatures ? list : std::vector<std::string>{});
                } catch (const std::exception& failure) {
                    // Posting can run a synchronous bus handler in this same thread. If that
                    // handler read a property it would wait for this mutex, which is not
                    // recursive, so the mutex is released first.
                    lock.unlock();
                    GST_ELEMENT_WARNING(object, RESOURCE, SETTINGS, ("%s", failure.what()),
                                        (nullptr));
                }
            }
            break;
        }
        case kPropertyRegistry:
            state.options.common.registry = string;
            // The path is stored with a closing backslash: "Software\\X" is kept, and read back,
            // as "Software\\X\\". An empty text stays empty.
            if (!string.empty() && string.back() != '\\') state.options.common.registry += '\\';
            break;
        case kPropertyModule:
            // An empty text restores the default path rather than storing an empty one, so reading
            // the property then shows that default.
            state.options.common.module =
                string.empty() ? DefaultModule() : std::filesystem::path(string);
            break;
        case kPropertySdk:
            state.options.sdk = string;
            break;
        case kPropertyBuffers:
            // No range check is needed for the numbers: GObject fits a value to the limits in the
            // property's specification before it calls this function.
            state.options.buffers = g_value_get_int(value);
            break;
        case kPropertyStartOn:
        case kPropertyStopOn: {
            // Both triggers share this branch; the flag picks the name for the message, the option
            // and the text to store.
            const bool start = id == kPropertyStartOn;
            const auto condition = ParseTrigger(string, start ? "start-on" : "stop-on", error);
            if (!error.empty()) {
                Refuse(object, state, spec, error);
                return;
            }
            (start ? state.options.start_on : state.options.stop_on) = condition;
            (start ? state.start_on_text : state.stop_on_text) = string;
            break;
        }
        case kPropertyStartLine:
            state.options.start_line = g_value_get_int(value);
            break;
        case kPropertyStopLine:
            state.options.stop_line = g_value_get_int(value);
            break;
        case kPropertyInputDelay:
            state.options.input_delay_ms = g_value_get_int(value);
            break;
        case kPropertyTimeout:
            state.options.image_timeout_seconds = g_value_get_double(value);
            break;
        default:
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
            break;
    }
}

GstStructure* StatsStructure(const tvngst::StreamStats& stats) {
    // The arguments are variadic, so each value must have exactly the width of the type named
    // before it; that is why the lost frames are cast to gint64. While the grabber has not told
    // them, the field holds -1, which no real count can be. The list ends with nullptr.
    GstStructure* structure = gst_structure_new(
        "tvnjaisrc-stats", "frames", G_TYPE_UINT64, stats.frames, "lost-frames", G_TYPE_INT64,
        static_cast<gint64>(stats.lost_frames.value_or(-1)), "queue-overruns", G_TYPE_UINT64,
        stats.queue_overruns, "read-overruns", G_TYPE_UINT64, stats.read_waits, "full-lists",
        G_TYPE_UINT64, stats.full_lists, "buffers", G_TYPE_INT, stats.buffers, "buffers-filled",
        G_TYPE_INT, stats.buffers_filled, "maximum-filled", G_TYPE_INT, stats.maximum_filled,
        "time-source", G_TYPE_STRING, stats.time_source.c_str(), nullptr);
    // Without a status the field is left out altogether, so a reader of the structure must check
    // that it is there.
    if (stats.sync_status) {
        gst_structure_set(structure, "sync-status", G_TYPE_INT, *stats.sync_status, nullptr);
    }
    // The caller owns the structure and has to hand it on or free it.
    return structure;
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
    State& state = StateOf(object);
    std::lock_guard<std::mutex> lock(state.lock);
    switch (id) {
        case kPropertyCamera:
            g_value_set_string(value, state.camera_text.c_str());
            break;
        case kPropertyRegion:
            g_value_set_string(value, state.region_text.c_str());
            break;
        case kPropertySettings:
            g_value_set_string(value, state.settings_text.c_str());
            break;
        case kPropertyAdjustments:
            g_value_set_string(value, state.adjustments_text.c_str());
            break;
        case kPropertyFeatures:
            g_value_set_string(value, state.features_text.c_str());
            break;
        case kPropertyRegistry:
            g_value_set_string(value, state.options.common.registry.c_str());
            break;
        case kPropertyModule:
            g_value_set_string(value, state.options.common.module.string().c_str());
            break;
        case kPropertySdk:
            g_value_set_string(value, state.options.sdk.string().c_str());
            break;
        case kPropertyBuffers:
            g_value_set_int(value, state.options.buffers);
            break;
        case kPropertyStartOn:
            g_value_set_string(value, state.start_on_text.c_str());
            break;
        case kPropertyStopOn:
            g_value_set_string(value, state.stop_on_text.c_str());
            break;
        case kPropertyStartLine:
            g_value_set_int(value, state.options.start_line);
            break;
        case kPropertyStopLine:
            g_value_set_int(value, state.options.stop_line);
            break;
        case kPropertyInputDelay:
            g_value_set_int(value, state.options.input_delay_ms);
            break;
        case kPropertyTimeout:
            g_value_set_double(value, state.options.image_timeout_seconds);
            break;
        case kPropertyStats: {
            // Without an open stream the counts are the zeros of a fresh StreamStats, and the lost
            // frames are those of the last stream that was stopped.
            tvngst::StreamStats stats;
            if (state.stream) stats = state.stream->Stats();
            stats.lost_frames = stats.lost_frames ? stats.lost_frames : state.last_lost;
            // The value takes over the structure without a copy, so it is not freed here.
            g_value_take_boxed(value, StatsStructure(stats));
            break;
        }
        default:
            G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
            break;
    }
}

// Ownership passes along the chain: the message takes the structure, and posting takes the
// message.
void PostStats(GstElement* element, const tvngst::StreamStats& stats) {
    gst_element_post_message(element,
                             gst_message_new_element(GST_OBJECT(element), StatsStructure(stats)));
}

gboolean Start(GstBaseSrc* source) {
    State& state = StateOf(source);
    std::lock_guard<std::mutex> lock(state.lock);
    // The map is sorted by property name and one reason is reported: with both region and start-on
    // refused, the user sees the one for region first.
    if (!state.refused.empty()) {
        GST_ELEMENT_ERROR(source, RESOURCE, SETTINGS, ("%s", state.refused.begin()->second.c_str()),
                          (nullptr));
        return FALSE;
    }
    // Working on a copy keeps the image count out of the stored properties, so a later start with
    // another num-buffers is not bound by this one.
    tvngst::StreamOptions options = state.options;
    const gint num_buffers = source->num_buffers;
    // GStreamer uses -1 for an endless stream; frames then stays empty and sets no limit on the
    // buffers to queue.
    if (num_buffers > 0) options.frames = static_cast<uint64_t>(num_buffers);
    try {
        // This opens and configures the camera but does not acquire yet. If it throws,
        // state.stream stays null and the other methods treat the element as closed.
        state.stream = std::make_unique<CameraStream>(options);
    } catch (const std::exception& failure) {
        GST_ELEMENT_ERROR(source, RESOURCE, OPEN_READ, ("%s", failure.what()), (nullptr));
        // Exceptions are turned into an error message and FALSE, since they must not run on into
        // the C code of GStreamer that called.
        return FALSE;
    } catch (const char* text) {
        GST_ELEMENT_ERROR(source, RESOURCE, OPEN_READ, ("the grabber failed: %s", text), (nullptr));
        return FALSE;
    }
    // What belongs to a single run is reset, so that a restarted element counts offsets from 0 and
    // measures its clock offset again.
    state.started = false;
    state.discont = false;
    state.clock_offset.reset();
    state.offset = 0;
    state.last_stats_us = g_get_monotonic_time();
    state.last_lost.reset();
    return TRUE;
}

gboolean Stop(GstBaseSrc* source) {
    State& state = StateOf(source);
    std::unique_ptr<CameraStream> stream;
    {
        std::lock_guard<std::mutex> lock(state.lock);
        // Moved out under the lock and stopped outside it: property reads are not held up by a
        // slow stop, and see a closed element from here on. The base class has ended the streaming
        // thread before it calls this, so Fill no longer uses the pointer.
        stream = std::move(state.stream);
    }
    // Nothing was open, for instance after a failed start; no stats are posted then.
    if (!stream) return TRUE;
    try {
        stream->Stop();
    } catch (const std::exception& failure) {
        // A failing stop is a warning and not an error: the stats are still read and posted, and
        // the stream is destroyed when this function returns.
        GST_ELEMENT_WARNING(source, RESOURCE, CLOSE, ("%s", failure.what()), (nullptr));
    }
    // The lost frames are known once acquisition has stopped: the last message carries them.
    const tvngst::StreamStats stats = stream->Stats();
    {
        std::lock_guard<std::mutex> lock(state.lock);
        state.last_lost = stats.lost_frames;
    }
    PostStats(GST_ELEMENT(source), stats);
    return TRUE;
}

GstCaps* CapsOf(const tvngst::GstPixelFormat& form, int width, int height) {
    // A frame rate of 0/1 means a variable rate in GStreamer: the timing is in the buffers'
    // stamps, not in the caps.
    return gst_caps_new_simple(form.media_type, "format", G_TYPE_STRING, form.format, "width",
                               G_TYPE_INT, width, "height", G_TYPE_INT, height, "framerate",
                               GST_TYPE_FRACTION, 0, 1, nullptr);
}

// The formats the camera offers at its region, the current one first so that it is the one
// fixated when downstream takes any.
GstCaps* GetCaps(GstBaseSrc* source, GstCaps* filter) {
    State& state = StateOf(source);
    std::lock_guard<std::mutex> lock(state.lock);
    // Before the camera is open its formats are unknown, so everything the pad could ever give is
    // offered.
    if (!state.stream) return gst_pad_get_pad_template_caps(GST_BASE_SRC_PAD(source));
    GstCaps* caps = gst_caps_new_empty();
    try {
        const tvnhost::ImageFormat format = state.stream->Format();
        const LONG current = state.stream->CurrentPixelFormat();
        // Two passes over the same choices: the first takes just the current format, the second
        // the others. With the choices Mono 8, Bayer RG 8 and RGB 8 and Bayer RG 8 current, the
        // order becomes rggb, GRAY8, RGB.
        for (const bool first : {true, false}) {
            for (const tvnhost::SettingChoice& choice : state.stream->PixelFormats()) {
                if ((choice.value == current) != first) continue;
                if (const auto form = tvngst::GstFormatOfChoice(choice.name)) {
                    // The merge takes over both caps and adds nothing that is already covered:
                    // Mono 10 and Mono 12 both map to GRAY16_LE and give a single entry.
                    caps = gst_caps_merge(caps, CapsOf(*form, format.width, format.height));
                }
            }
        }
    } catch (const std::exception& failure) {
        // What was gathered before the failure is still returned, possibly empty caps, with which
        // negotiation fails.
        GST_WARNING_OBJECT(source, "%s", failure.what());
    }
    if (filter != nullptr) {
        // The result follows the order of the filter, so the wishes of downstream come before the
        // camera's current format. The filter belongs to the caller; only our own caps are
        // released.
        GstCaps* filtered = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(caps);
        caps = filtered;
    }
    return caps;
}

gboolean SetCaps(GstBaseSrc* source, GstCaps* caps) {
    State& state = StateOf(source);
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.stream) return FALSE;
    // The caps are fixed by now, so the first structure is the whole of them.
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    const char* format = gst_structure_get_string(structure, "format");
    try {
        for (const tvnhost::SettingChoice& choice : state.stream->PixelFormats()) {
            const auto form = tvngst::GstFormatOfChoice(choice.name);
            if (!form || format == nullptr || std::strcmp(form->format, format) != 0 ||
                !gst_structure_has_name(structure, form->media_type)) {
                continue;
            }
            // The size is read after the format has been chosen, so that width and height describe
            // the images that will really come. DecideAllocation and CopyImage build on these
            // values.
            state.stream->ChoosePixelFormat(choice.value);
            const tvnhost::ImageFormat image = state.stream->Format();
            state.format = form;
            state.width = image.width;
            state.height = image.height;
            if (std::strcmp(form->media_type, "video/x-raw") == 0) {
                gst_video_info_from_caps(&state.video_info, caps);
            }
            return TRUE;
        }
    } catch (const std::exception& failure) {
        GST_ELEMENT_ERROR(source, RESOURCE, SETTINGS, ("%s", failure.what()), (nullptr));
        return FALSE;
    }
    // No choice of the camera has this form, so the caps are refused and negotiation fails.
    return FALSE;
}

// Bytes of one row in the buffer: the video layout's stride, a Bayer row rounded up to four.
gsize RowStride(const State& state) {
    if (std::strcmp(state.format->media_type, "video/x-raw") == 0) {
        // The stride has to be the one downstream assumes for these caps: an RGB row of 5 pixels
        // has 15 bytes of image but takes 16 in the buffer.
        return static_cast<gsize>(GST_VIDEO_INFO_PLANE_STRIDE(&state.video_info, 0));
    }
    // A Bayer pixel is one byte, so the width is the row's length: 1021 becomes 1024.
    return GST_ROUND_UP_4(static_cast<gsize>(state.width));
}

gboolean DecideAllocation(GstBaseSrc* source, GstQuery* query) {
    State& state = StateOf(source);
    GstCaps* caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    GstBufferPool* pool = nullptr;
    guint size = 0, minimum = 0, maximum = 0;
    // Downstream may have proposed a pool, or a query entry without one; in both cases entry 0 is
    // replaced below, while a query with no entry gets a new one.
    const bool offered = gst_query_get_n_allocation_pools(query) > 0;
    if (offered) gst_query_parse_nth_allocation_pool(query, 0, &pool, &size, &minimum, &maximum);
    if (pool == nullptr) pool = gst_buffer_pool_new();
    {
        std::lock_guard<std::mutex> lock(state.lock);
        if (!state.format) {
            gst_object_unref(pool);
            return FALSE;
        }
        // The larger of the proposed size and our own need is used: a Bayer image of 1021x100
        // needs 1024 * 100 = 102400 bytes, whatever smaller size was proposed.
        size = std::max<guint>(
            size, static_cast<guint>(RowStride(state) * static_cast<gsize>(state.height)));
    }
    // This is a copy of the pool's configuration; setting it below hands it back to the pool, so
    // it is not freed here.
    GstStructure* config = gst_buffer_pool_get_config(pool);
    gst_buffer_pool_config_set_params(config, caps, size, minimum, maximum);
    gst_buffer_pool_set_config(pool, config);
    if (offered) {
        gst_query_set_nth_allocation_pool(query, 0, pool, size, minimum, maximum);
    } else {
        gst_query_add_allocation_pool(query, pool, size, minimum, maximum);
    }
    // The query holds a reference of its own, so the one from parsing or creating the pool is
    // given back.
    gst_object_unref(pool);
    return TRUE;
}

gboolean Query(GstBaseSrc* source, GstQuery* query) {
    if (GST_QUERY_TYPE(query) == GST_QUERY_LATENCY) {
        // The time from an image's stamp to its push is short next to this.
        gst_query_set_latency(query, TRUE, kLatency, GST_CLOCK_TIME_NONE);
        return TRUE;
    }
    // Queries of other types keep the behaviour of the base class.
    return GST_BASE_SRC_CLASS(tvn_jai_src_parent_class)->query(source, query);
}

gboolean Unlock(GstBaseSrc* source) {
    State& state = StateOf(source);
    std::lock_guard<std::mutex> lock(state.lock);
    // Called from another thread while Fill may be waiting in Start or Next. Fill does not hold
    // the lock while it waits; if it did, this call could not get through to end the wait.
    if (state.stream) state.stream->Wake();
    return TRUE;
}

gboolean UnlockStop(GstBaseSrc* source) {
    State& state = StateOf(source);
    std::lock_guard<std::mutex> lock(state.lock);
    // The wake lasts until it is taken back; without this, the first wait after a flush would end
    // at once.
    if (state.stream) state.stream->Unwake();
    return TRUE;
}

GstClockTime StampNs(const ImageHeader& image) {
    // The fields add up: 2 s, 5 ms and 7 us give 2005007000 ns. The seconds are widened before the
    // multiplication so that it is done in 64 bits.
    return static_cast<GstClockTime>(image.seconds) * GST_SECOND +
           image.milliseconds * GST_MSECOND + image.microseconds * GST_USECOND;
}

// The image's stamp on the pipeline's clock, as running time: the clock's distance from the
// wall clock is taken once per start, so that the buffers keep the grabber's intervals.
GstClockTime RunningTime(GstElement* element, State& state, GstClockTime stamp) {
    GstClock* clock = gst_element_get_clock(element);
    // Without a clock there is no running time; the buffer then goes out without a PTS.
    if (clock == nullptr) return GST_CLOCK_TIME_NONE;
    if (!state.clock_offset) {
        const GstClockTime now = gst_clock_get_time(clock);
        const GstClockTime wall = static_cast<GstClockTime>(g_get_real_time()) * GST_USECOND;
        // The macro gives its second argument minus its first. With the wall clock at 1000 s and
        // the pipeline clock at 40 s the offset is -960 s; an image stamped 1002 s then lies at 42
        // s, and with a base time of 30 s its running time is 12 s.
        state.clock_offset = GST_CLOCK_DIFF(wall, now);
    }
    gst_object_unref(clock);
    const GstClockTimeDiff running =
        static_cast<GstClockTimeDiff>(stamp) + *state.clock_offset -
        static_cast<GstClockTimeDiff>(gst_element_get_base_time(element));
    // An image stamped before the pipeline's base time would come out negative, which an unsigned
    // clock time cannot hold; it gets 0.
    return running > 0 ? static_cast<GstClockTime>(running) : 0;
}

void CopyImage(const State& state, const ImageHeader& image, GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) return;
    // The grabber's rows follow each other without padding, while those in the buffer are a stride
    // apart, so each row is copied by itself: at 1021 pixels of GRAY16_LE, 2042 bytes are copied
    // every 2044.
    const gsize row =
        static_cast<gsize>(state.width) * static_cast<gsize>(state.format->bytes_per_pixel);
    const gsize stride = RowStride(state);
    // The second condition ends the copy at the last row that fits whole into the mapped memory.
    for (int y = 0; y < state.height && (static_cast<gsize>(y) + 1) * stride <= map.size; ++y) {
        std::memcpy(map.data + static_cast<gsize>(y) * stride,
                    image.data + static_cast<gsize>(y) * row, row);
    }
    gst_buffer_unmap(buffer, &map);
}

GstFlowReturn Fail(GstBaseSrc* source, const char* message) {
    GST_ELEMENT_ERROR(source, RESOURCE, READ, ("%s", message), (nullptr));
    return GST_FLOW_ERROR;
}

GstFlowReturn Fill(GstPushSrc* push, GstBuffer* buffer) {
    GstBaseSrc* source = GST_BASE_SRC(push);
    State& state = StateOf(push);
    // Read without the lock: the stream is replaced only in Start and Stop, and neither runs while
    // the streaming thread is in here.
    CameraStream* stream = state.stream.get();
    if (stream == nullptr || !state.format) return GST_FLOW_NOT_NEGOTIATED;
    try {
        if (!state.started) {
            // False means that Wake ended the wait. As started stays false, the next Fill waits
            // for the start condition again.
            if (!stream->Start()) return GST_FLOW_FLUSHING;
            state.started = true;
        }
        // Asked before reading, so that a stop line that is already met ends the stream without
        // waiting for another image.
        if (stream->StopConditionMet()) return GST_FLOW_EOS;
        const ImageHeader* image = stream->Next();
        // Next gives nullptr both for the stop condition and for a wake; asking again tells the
        // end of the stream from a flush.
        if (image == nullptr) return stream->StopConditionMet() ? GST_FLOW_EOS : GST_FLOW_FLUSHING;
        // The image is valid only until Release, so pixels and stamp are taken before it.
        // Releasing right after the copy lets the grabber go on while the buffer is being
        // finished.
        CopyImage(state, *image, buffer);
        const GstClockTime stamp = StampNs(*image);
        const bool full = stream->ListWasFull();
        stream->Release();

        // Made once and kept for the life of the process, as each buffer's meta refers to the same
        // caps. The meta carries the grabber's absolute time, which the PTS, being running time,
        // no longer shows.
        static GstCaps* const unix_caps = gst_caps_new_empty_simple("timestamp/x-unix");
        gst_buffer_add_reference_timestamp_meta(buffer, unix_caps, stamp, GST_CLOCK_TIME_NONE);
        GST_BUFFER_PTS(buffer) = RunningTime(GST_ELEMENT(push), state, stamp);
        GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer);
        // With a variable rate the time to the next image is not known.
        GST_BUFFER_DURATION(buffer) = GST_CLOCK_TIME_NONE;
        // Offsets count images: the first buffer has 0 and 1, the second 1 and 2.
        GST_BUFFER_OFFSET(buffer) = state.offset;
        GST_BUFFER_OFFSET_END(buffer) = ++state.offset;
        // The flag comes from the image before: if image 5 was read with a full list, buffer 6 is
        // marked, as the gap lies between the two.
        if (state.discont) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
        // With every buffer filled the camera had none to fill: the next image may follow a gap.
        state.discont = full;

        const gint64 now = g_get_monotonic_time();
        // Checked as images are delivered, so the messages come at least a second apart and pause
        // while no image arrives.
        if (now - state.last_stats_us >= kStatsIntervalUs) {
            state.last_stats_us = now;
            PostStats(GST_ELEMENT(push), stream->Stats());
        }
        return GST_FLOW_OK;
    } catch (const std::exception& failure) {
        return Fail(source, failure.what());
    } catch (const char* text) {
        // The thrown text may be null, and a std::string must not be built from a null pointer.
        return Fail(source, (std::string("the grabber failed: ") + (text ? text : "")).c_str());
    }
}

void Finalize(GObject* object) {
    // Deleting the state also closes a stream that is still in it. The parent's finalize comes
    // last, because the element must still be whole while its own part is taken down.
    delete TVN_JAI_SRC(object)->state;
    G_OBJECT_CLASS(tvn_jai_src_parent_class)->finalize(object);
}

// The name serves as nickname too. With G_PARAM_STATIC_STRINGS GObject keeps the pointers instead
// of copying, so the texts have to be literals or live as long. The default only describes the
// property: it is not applied to a new element, whose values come from StreamOptions and
// tvn_jai_src_init.
GParamSpec* StringProperty(const char* name, const char* blurb, const char* default_value) {
    return g_param_spec_string(
        name, name, blurb, default_value,
        static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
}

GParamSpec* IntProperty(const char* name, const char* blurb, int minimum, int maximum,
                        int default_value) {
    return g_param_spec_int(name, name, blurb, minimum, maximum, default_value,
                            static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
}

}  // namespace

static void tvn_jai_src_class_init(TvnJaiSrcClass* klass) {
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseSrcClass* base_class = GST_BASE_SRC_CLASS(klass);
    object_class->set_property = SetProperty;
    object_class->get_property = GetProperty;
    object_class->finalize = Finalize;

    g_object_class_install_property(
        object_class, kPropertyCamera,
        StringProperty("camera",
                       "The camera: its place in the camera list (0, 1, ...) or its name there, "
                       "\"MODEL [SERIAL]\"; empty: the one the grabber opens",
                       ""));
    g_object_class_install_property(
        object_class, kPropertyRegion,
        StringProperty("region", "The region of interest, WIDTHxHEIGHT[+X+Y]; empty: as saved",
                       ""));
    g_object_class_install_property(
        object_class, kPropertySettings,
        StringProperty("settings", "Settings by key, KEY=VALUE[,KEY=VALUE...], made at start", ""));
    g_object_class_install_property(
        object_class, kPropertyAdjustments,
        StringProperty("adjustments",
                       "Adjustments by key, KEY=VALUE[,...]; made at once while running", ""));
    g_object_class_install_property(
        object_class, kPropertyFeatures,
        StringProperty("features",
                       "Features, GROUP/FEATURE=VALUE[,...] (a command without =VALUE); made at "
                       "once while running",
                       ""));
    // tvn_jai_src_init sets the same path; the two have to be changed together.
    g_object_class_install_property(
        object_class, kPropertyRegistry,
        StringProperty("registry", "The host's registry path below HKEY_CURRENT_USER",
                       "Software\\Tavrin\\tvnjaisrc\\"));
    g_object_class_install_property(
        object_class, kPropertyModule,
        StringProperty("module",
                       "The grabber module; empty: libTvnJAI.so above the plug-in's folder", ""));
    g_object_class_install_property(
        object_class, kPropertySdk,
        StringProperty("sdk", "The camera SDK library to load first; empty: the module's own", ""));
    // This default and those of the numeric properties below repeat the ones in StreamOptions,
    // which are what a new element really uses.
    g_object_class_install_property(
        object_class, kPropertyBuffers,
        IntProperty("buffers", "The grabber's image buffers", 1, 32767, 8));
    g_object_class_install_property(
        object_class, kPropertyStartOn,
        StringProperty("start-on", "Start on the start line: none, low, high, rising or falling",
                       "none"));
    g_object_class_install_property(
        object_class, kPropertyStopOn,
        StringProperty("stop-on",
                       "End the stream (EOS) on the stop line: none, low, high, rising or falling",
                       "none"));
    g_object_class_install_property(object_class, kPropertyStartLine,
                                    IntProperty("start-line", "The start input line", 0, 1, 0));
    g_object_class_install_property(object_class, kPropertyStopLine,
                                    IntProperty("stop-line", "The stop input line", 0, 1, 0));
    g_object_class_install_property(
        object_class, kPropertyInputDelay,
        IntProperty("input-delay", "Milliseconds between two readings of a line", 0, 1000, 10));
    g_object_class_install_property(
        object_class, kPropertyTimeout,
        g_param_spec_double("timeout", "timeout",
                            "Seconds without an image after which the stream fails", 0.001, 1e6, 10,
                            static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
    // Readable only, so SetProperty has no branch for it.
    g_object_class_install_property(
        object_class, kPropertyStats,
        g_param_spec_boxed("stats", "stats", "The counts of the stream (tvnjaisrc-stats)",
                           GST_TYPE_STRUCTURE,
                           static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "TvnJAI camera source", "Source/Video",
                                          "Images of a camera through the TvnJAI grabber",
                                          "TvnJAI");
    // The base class calls start first, then negotiates through get_caps, set_caps and
    // decide_allocation, then calls fill for each buffer, and stop at the end.
    base_class->start = Start;
    base_class->stop = Stop;
    base_class->get_caps = GetCaps;
    base_class->set_caps = SetCaps;
    base_class->decide_allocation = DecideAllocation;
    base_class->query = Query;
    base_class->unlock = Unlock;
    base_class->unlock_stop = UnlockStop;
    // With fill rather than create, the base class provides the buffer, from the pool settled in
    // DecideAllocation, and Fill just writes into it.
    GST_PUSH_SRC_CLASS(klass)->fill = Fill;
}

static void tvn_jai_src_init(TvnJaiSrc* self) {
    self->state = new State;
    self->state->options.common.registry = "Software\\Tavrin\\tvnjaisrc\\";
    self->state->options.common.module = DefaultModule();
    // A live source gives no data while paused, and its latency counts for the whole pipeline.
    gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
    // Fill sets the stamps from the grabber's times; the base class would otherwise stamp buffers
    // with the time they are made.
    gst_base_src_set_do_timestamp(GST_BASE_SRC(self), FALSE);
}

static gboolean plugin_init(GstPlugin* plugin) {
    GST_DEBUG_CATEGORY_INIT(debug_category, "tvnjaisrc", 0, "TvnJAI camera source");
    // Rank none keeps automatic element selection from picking the source; a pipeline has to name
    // it.
    return gst_element_register(plugin, "tvnjaisrc", GST_RANK_NONE, TVN_TYPE_JAI_SRC);
}

// GST_PLUGIN_DEFINE uses this macro as the source package, so it has to be defined before it.
#define PACKAGE "tvnjai"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tvnjai,
                  "The TvnJAI grabber as a GStreamer source", plugin_init, "1.0.0", "Proprietary",
                  "TvnJAI", "https://example.invalid/tvnjai")
