// tvnjaisrc as a pipeline drives it, through GStreamer's check harness: the element loads the
// module by path, on the simulated camera of this process.

#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"

namespace {

using Sim = tvn::sim::Control;

// Every harness and bus made by Source is recorded here and released in TearDown, so a test may
// return early from an ASSERT and still stop its elements. TearDown runs before the members are
// destroyed, so the elements are gone before world_ ends.
class TvnJaiSrcTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gst_init(nullptr, nullptr);
        GstPlugin* plugin = gst_plugin_load_file(TVN_GST_PLUGIN, nullptr);
        ASSERT_NE(plugin, nullptr);
        // gst_plugin_load_file hands over a reference. Giving it up does not unload the plugin, so
        // the element can still be made by name in the tests.
        gst_object_unref(plugin);
    }

    // Set again before each test, because several tests turn it off and TearDown does not restore
    // it.
    void SetUp() override { Sim::FreeRun(true); }
    void TearDown() override {
        // Tearing a harness down stops its element, which is why the open handles are counted only
        // after this loop. The buses go after the elements that post on them.
        for (GstHarness* harness : harnesses_) gst_harness_teardown(harness);
        for (GstBus* bus : buses_) gst_object_unref(bus);
        Sim::ClearFailures();
        // The camera is given back whatever the test did.
        EXPECT_EQ(Sim::OpenHandles(TVN_SIM_CAMERAS), 0u);
    }

    // A harness on a new element with the test's registry path and the properties given.
    GstHarness* Source(const std::string& properties = {}) {
        // The element is a source, so there is no sink pad to name and the harness connects to
        // "src" alone.
        GstHarness* harness = gst_harness_new_with_padnames("tvnjaisrc", nullptr, "src");
        harnesses_.push_back(harness);
        // An element outside a pipeline has no bus and its messages would be lost. The element
        // takes its own reference to this one; the fixture's reference keeps the bus readable
        // until TearDown.
        GstBus* bus = gst_bus_new();
        buses_.push_back(bus);
        gst_element_set_bus(harness->element, bus);
        g_object_set(harness->element, "registry", registry_.c_str(), nullptr);
        for (const std::string& assignment : Split(properties)) {
            // The first equals sign ends the name, so a value may contain more of them:
            // "adjustments=10=99999" sets adjustments to "10=99999".
            const size_t equals = assignment.find('=');
            gst_util_set_object_arg(G_OBJECT(harness->element),
                                    assignment.substr(0, equals).c_str(),
                                    assignment.substr(equals + 1).c_str());
        }
        // By default a harness runs on a test clock that moves only when the test advances it.
        // These tests need time to pass by itself.
        gst_harness_use_systemclock(harness);
        return harness;
    }

    // "a=1;b=2" as its assignments.
    static std::vector<std::string> Split(const std::string& text) {
        std::vector<std::string> parts;
        size_t begin = 0;
        while (begin < text.size()) {
            // For "a=1;b=2" the first end is 3 and begin becomes 4; then find gives npos, which
            // min cuts to the size 7, and begin becomes 8 and ends the loop. Empty text gives no
            // parts, and a trailing semicolon adds none.
            const size_t end = std::min(text.find(';', begin), text.size());
            parts.push_back(text.substr(begin, end - begin));
            begin = end + 1;
        }
        return parts;
    }

    // The next error the element posted, its text; empty when none came within seconds.
    static std::string NextError(GstHarness* harness, int seconds = 20) {
        GstBus* bus = gst_element_get_bus(harness->element);
        // Messages of other types that lie before the error are discarded by this call, so
        // statistics posted earlier cannot be read from the bus afterwards.
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, static_cast<GstClockTime>(seconds) * GST_SECOND, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (message == nullptr) return {};
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        std::string text = error->message;
        g_error_free(error);
        gst_message_unref(message);
        return text;
    }

    // The last tvnjaisrc-stats message on the bus, popped with every one before it.
    static GstStructure* LastStats(GstHarness* harness) {
        GstBus* bus = gst_element_get_bus(harness->element);
        GstStructure* last = nullptr;
        // This pop does not wait: it sees only what is already posted, so call it after the step
        // that posts the message. Messages of other types are dropped on the way.
        while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ELEMENT)) {
            const GstStructure* structure = gst_message_get_structure(message);
            if (gst_structure_has_name(structure, "tvnjaisrc-stats")) {
                if (last != nullptr) gst_structure_free(last);
                // The structure belongs to its message, which is released below, so a copy is
                // kept. The caller frees the one returned, which is null when no such message was
                // found.
                last = gst_structure_copy(structure);
            }
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        return last;
    }

    // Pulls the element's events until EOS; false when the stream ends without one.
    static bool PullUntilEos(GstHarness* harness) {
        // The pull waits for a limited time and gives null when no event comes, so a stream that
        // never ends fails the test. Events before EOS, such as caps and segment, are passed over;
        // buffers sit in a queue of their own and stay there.
        while (GstEvent* event = gst_harness_pull_event(harness)) {
            const bool eos = GST_EVENT_TYPE(event) == GST_EVENT_EOS;
            gst_event_unref(event);
            if (eos) return true;
        }
        return false;
    }

    // Asks the element itself and leaves the bus alone, so it can be polled while the stream runs.
    // The caller owns the structure and frees it.
    static GstStructure* Stats(GstHarness* harness) {
        GstStructure* stats = nullptr;
        g_object_get(harness->element, "stats", &stats, nullptr);
        return stats;
    }

    // GoogleTest makes a new fixture object for each test, so each test gets a path of its own and
    // finds no settings from another.
    std::string registry_ = tvn::test::UniqueRegistryPath();
    tvn::sim::ScopedWorld world_;
    // Plain pointers: the vector does not release them, TearDown does.
    std::vector<GstHarness*> harnesses_;
    std::vector<GstBus*> buses_;
};

// The caps serve twice: as what downstream accepts, and as what the negotiated caps are compared
// with.
struct FormatCase {
    const char* caps;
    gsize bytes;  // of a 1024 x 768 image
};

class TvnJaiSrcFormat : public TvnJaiSrcTest, public ::testing::WithParamInterface<FormatCase> {};

// The element has to choose the format from what the peer pad accepts, since no property names
// one. The buffer size then shows that the image data really has that format's bytes per pixel,
// not just its caps.
TEST_P(TvnJaiSrcFormat, DownstreamCapsChooseTheCamerasPixelFormat) {
    GstHarness* harness = Source();
    // Set before playing, because the format is negotiated when the stream starts.
    gst_harness_set_sink_caps_str(harness, GetParam().caps);
    gst_harness_play(harness);
    GstBuffer* buffer = gst_harness_pull(harness);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(gst_buffer_get_size(buffer), GetParam().bytes);
    gst_buffer_unref(buffer);
    GstCaps* caps = gst_pad_get_current_caps(harness->sinkpad);
    ASSERT_NE(caps, nullptr);
    GstCaps* wanted = gst_caps_from_string(GetParam().caps);
    // The wanted caps name no width or height, so they can only intersect with the negotiated
    // ones, not equal them.
    EXPECT_TRUE(gst_caps_can_intersect(caps, wanted)) << gst_caps_to_string(caps);
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    int width = 0, height = 0;
    gst_structure_get_int(structure, "width", &width);
    gst_structure_get_int(structure, "height", &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    gst_caps_unref(wanted);
    gst_caps_unref(caps);
}

// The first factor is a gsize, so the product 786432 and its multiples below are computed in that
// type.
constexpr gsize kPixels = gsize{1024} * 768;

// One byte a pixel for GRAY8 and Bayer, two for GRAY16_LE, three for RGB and BGR. A colour row has
// 1024 * 3 = 3072 bytes, a multiple of four, so row alignment to four bytes adds no padding to the
// expected size.
INSTANTIATE_TEST_SUITE_P(Formats, TvnJaiSrcFormat,
                         ::testing::Values(FormatCase{"video/x-raw,format=GRAY8", kPixels},
                                           FormatCase{"video/x-raw,format=GRAY16_LE", kPixels * 2},
                                           FormatCase{"video/x-bayer,format=rggb", kPixels},
                                           FormatCase{"video/x-raw,format=RGB", kPixels * 3},
                                           FormatCase{"video/x-raw,format=BGR", kPixels * 3}));

TEST_F(TvnJaiSrcTest, CapsWithoutTheCamerasFormatsAreRefused) {
    GstHarness* harness = Source();
    gst_harness_set_sink_caps_str(harness, "video/x-raw,format=NV12");
    // The refusal is looked for on the bus, not in the result of the state change.
    gst_harness_play(harness);
    EXPECT_FALSE(NextError(harness).empty());
}

TEST_F(TvnJaiSrcTest, BuffersComeInOrderStampedByTheGrabber) {
    Sim::FreeRun(false);  // the camera's own 30 frames a second
    // g_get_real_time counts microseconds; GST_USECOND turns them into the nanoseconds of the
    // buffer stamps.
    const GstClockTime before = static_cast<GstClockTime>(g_get_real_time()) * GST_USECOND;
    GstHarness* harness = Source("region=64x48");
    gst_harness_play(harness);
    GstCaps* unix_caps = gst_caps_from_string("timestamp/x-unix");
    std::vector<GstClockTime> pts, stamps;
    for (guint64 i = 0; i < 6; ++i) {
        GstBuffer* buffer = gst_harness_pull(harness);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(GST_BUFFER_OFFSET(buffer), i);
        EXPECT_EQ(GST_BUFFER_OFFSET_END(buffer), i + 1);
        GstReferenceTimestampMeta* meta =
            gst_buffer_get_reference_timestamp_meta(buffer, unix_caps);
        ASSERT_NE(meta, nullptr);
        pts.push_back(GST_BUFFER_PTS(buffer));
        // The meta belongs to the buffer, so its time is copied out before the buffer is released.
        stamps.push_back(meta->timestamp);
        gst_buffer_unref(buffer);
    }
    const GstClockTime after = static_cast<GstClockTime>(g_get_real_time()) * GST_USECOND;
    gst_caps_unref(unix_caps);
    for (size_t i = 0; i < stamps.size(); ++i) {
        // The lower bound leaves a millisecond of slack between the two clock readings; the upper
        // bound leaves none.
        EXPECT_GE(stamps[i], before - GST_MSECOND);
        EXPECT_LE(stamps[i], after);
        if (i == 0) continue;
        EXPECT_GT(pts[i], pts[i - 1]);
        // The buffers keep the grabber's intervals, not those of their pushes.
        EXPECT_EQ(pts[i] - pts[i - 1], stamps[i] - stamps[i - 1]);
    }
}

TEST_F(TvnJaiSrcTest, NumBuffersEndsTheStreamWithEos) {
    GstHarness* harness = Source("num-buffers=4");
    gst_harness_play(harness);
    // Exactly the promised four are taken, so the empty queue checked after EOS shows that no
    // fifth was pushed.
    for (int i = 0; i < 4; ++i) gst_buffer_unref(gst_harness_pull(harness));
    EXPECT_TRUE(PullUntilEos(harness));
    EXPECT_EQ(gst_harness_buffers_in_queue(harness), 0u);
}

TEST_F(TvnJaiSrcTest, AFullBufferListMarksTheNextBufferDiscontinuousAndIsCounted) {
    Sim::FreeRun(false);
    GstHarness* harness = Source("buffers=2;region=64x48");
    // The stream thread waits in its first push while the camera fills both buffers.
    GstPad* pad = gst_element_get_static_pad(harness->element, "src");
    // A blocking probe that returns OK keeps the pad blocked until the probe is removed. The
    // stream thread thus holds the first image and cannot read on, however many frames the camera
    // sends.
    const gulong probe = gst_pad_add_probe(
        pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER),
        [](GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_OK; }, nullptr, nullptr);
    gst_harness_play(harness);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The count is read from the element's statistics until it reaches 2; the deadline turns a
    // camera that never fills them into a failure instead of an endless loop.
    for (int filled = 0; filled < 2;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the buffers were not filled";
        GstStructure* stats = Stats(harness);
        gst_structure_get_int(stats, "buffers-filled", &filled);
        gst_structure_free(stats);
        std::this_thread::yield();
    }
    // Removing the probe releases the waiting push: the held image goes downstream first, then the
    // two that filled the list.
    gst_pad_remove_probe(pad, probe);
    gst_object_unref(pad);
    std::vector<bool> discont;
    for (int i = 0; i < 3; ++i) {
        GstBuffer* buffer = gst_harness_pull(harness);
        ASSERT_NE(buffer, nullptr);
        discont.push_back(GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT));
        gst_buffer_unref(buffer);
    }
    // The second image was read with both buffers filled: the third may follow a gap.
    EXPECT_FALSE(discont[1]);
    // The first flag is not checked, since the start of a stream may be marked discontinuous
    // without any loss.
    EXPECT_TRUE(discont[2]);
    GstStructure* stats = Stats(harness);
    guint64 full = 0;
    gst_structure_get_uint64(stats, "full-lists", &full);
    // A lower bound only: the list may be found full again before the statistics are read.
    EXPECT_GE(full, 1u);
    gst_structure_free(stats);
    // At the stop the grabber reports the lost frames: the last message carries the count.
    gst_element_set_state(harness->element, GST_STATE_NULL);
    GstStructure* last = LastStats(harness);
    ASSERT_NE(last, nullptr);
    // Starts at -1 so that a message without the field fails the check below.
    gint64 lost = -1;
    gst_structure_get_int64(last, "lost-frames", &lost);
    EXPECT_GE(lost, 0);
    EXPECT_STREQ(gst_structure_get_string(last, "time-source"), "system");
    gst_structure_free(last);
}

// Handles are counted after every round, because the check in TearDown would not show which stop
// kept one. Buffers left in the harness are drained, so the next round's pull cannot be satisfied
// by an old image.
TEST_F(TvnJaiSrcTest, RepeatedStartsGiveTheCameraBackEachTime) {
    GstHarness* harness = Source();
    for (int round = 0; round < 5; ++round) {
        gst_harness_play(harness);
        gst_buffer_unref(gst_harness_pull(harness));
        ASSERT_EQ(gst_element_set_state(harness->element, GST_STATE_NULL),
                  GST_STATE_CHANGE_SUCCESS);
        EXPECT_EQ(Sim::OpenHandles(TVN_SIM_CAMERAS), 0u) << "round " << round;
        while (GstBuffer* left = gst_harness_try_pull(harness)) gst_buffer_unref(left);
    }
}

TEST_F(TvnJaiSrcTest, AStateChangeWhileTheReaderWaitsEndsItsWait) {
    Sim::FreeRun(false);
    Sim::Pause();  // no image comes: the stream thread waits in the grabber
    GstHarness* harness = Source();
    // Playing can return before the stream thread has reached the grabber. The loop after it waits
    // for the first queued buffer, so the stop does not come before the reader has begun its work.
    gst_harness_play(harness);
    while (Sim::Calls("J_DataStream_QueueBuffer") == 0) std::this_thread::yield();
    // Going to NULL has to wait for the stream thread to finish, so a reader that kept waiting
    // would hang the test here.
    EXPECT_EQ(gst_element_set_state(harness->element, GST_STATE_NULL), GST_STATE_CHANGE_SUCCESS);
    Sim::Resume();
}

TEST_F(TvnJaiSrcTest, EveryCameraInUseGivesTheGrabbersText) {
    GstHarness* first = Source("camera=0");
    GstHarness* second = Source("camera=1");
    gst_harness_play(first);
    gst_harness_play(second);
    // An image from each shows that both cameras are held and running before the third element
    // asks for one.
    gst_buffer_unref(gst_harness_pull(first));
    gst_buffer_unref(gst_harness_pull(second));
    GstHarness* third = Source();
    EXPECT_EQ(gst_element_set_state(third->element, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    EXPECT_NE(NextError(third).find("Could not find any free camera!"), std::string::npos);
}

// The message is the part of the error text to look for, not the whole of it.
struct BadProperty {
    const char* properties;
    const char* message;
};

class TvnJaiSrcBadProperty : public TvnJaiSrcTest,
                             public ::testing::WithParamInterface<BadProperty> {};

// The state change itself must fail, before any streaming. The handle count in TearDown then shows
// that no camera was left open.
TEST_P(TvnJaiSrcBadProperty, IsReportedWhenStartingAndTouchesNoCamera) {
    GstHarness* harness = Source(GetParam().properties);
    EXPECT_EQ(gst_element_set_state(harness->element, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    const std::string error = NextError(harness);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// The expected texts stop where the rest is of no interest: the camera case ends inside the list
// of cameras, and the module case asks only for the path.
INSTANTIATE_TEST_SUITE_P(
    Cases, TvnJaiSrcBadProperty,
    ::testing::Values(
        BadProperty{"region=12by7",
                    "region: expects WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y, got '12by7'"},
        BadProperty{"start-on=sideways", "start-on: expects none, low, high, rising or falling"},
        BadProperty{"camera=7", "camera: no camera '7' (the cameras: 0 CM-080GE [U305120]"},
        BadProperty{"settings=x", "settings expects KEY=VALUE, got 'x'"},
        BadProperty{"adjustments=10=99999", "Exposure Time [key 10] takes a whole number"},
        BadProperty{"features=Nothing", "features expects GROUP/FEATURE=VALUE, got 'Nothing'"},
        BadProperty{"module=/nonexistent/libTvnJAI.so", "/nonexistent/libTvnJAI.so"}));

TEST_F(TvnJaiSrcTest, AStreamThatNeverStartsEndsWithAnErrorNotAHang) {
    // The grabber reports a camera that does not start only by sending no image.
    Sim::FailAlways("J_DataStream_StartAcquisition", J_ERR_ERROR);
    GstHarness* harness = Source("timeout=0.2");
    // Starting to play raises no error here; the failure shows only when the timeout runs out.
    gst_harness_play(harness);
    EXPECT_EQ(NextError(harness), "no image arrived for 0.2 s");
}

TEST_F(TvnJaiSrcTest, ACameraThatStopsSendingMidStreamEndsWithAnError) {
    GstHarness* harness = Source("timeout=1;region=64x48");
    gst_harness_play(harness);
    // Three images first, so the timeout is tested on a stream that was running, not on one that
    // never began.
    for (int i = 0; i < 3; ++i) gst_buffer_unref(gst_harness_pull(harness));
    Sim::Pause();  // as a camera that is unplugged: no more frames
    EXPECT_EQ(NextError(harness), "no image arrived for 1 s");
    // TearDown does not resume the simulation, so each test that pauses it does so itself.
    Sim::Resume();
}

TEST_F(TvnJaiSrcTest, ACameraThatCannotBeOpenedReachesTheBusWithTheGrabbersText) {
    Sim::FailAlways("J_Camera_Open", J_ERR_ERROR);
    GstHarness* harness = Source();
    // Opening the camera belongs to the state change, so this failure is returned at once as well
    // as posted, unlike an acquisition that does not start.
    EXPECT_EQ(gst_element_set_state(harness->element, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    EXPECT_NE(NextError(harness).find("the grabber cannot be loaded: "), std::string::npos);
}

TEST_F(TvnJaiSrcTest, InputLinesStartTheStreamAndEndItWithEos) {
    const std::string camera = "GigE::FD::00-0C-DF-04-A1-B2";
    // The line must be low before the element starts, or the start condition would already be met.
    // Low is also the stop condition, so it must not end the stream before it has begun.
    ASSERT_EQ(Sim::SetLine(camera, "Line0Status", false), J_OK);
    GstHarness* harness = Source("camera=0;start-on=high;stop-on=low;input-delay=1;region=64x48");
    gst_harness_play(harness);
    // Read before the line is raised, so an image taken because of the line cannot have an earlier
    // stamp, apart from the millisecond allowed below.
    const GstClockTime raised = static_cast<GstClockTime>(g_get_real_time()) * GST_USECOND;
    ASSERT_EQ(Sim::SetLine(camera, "Line0Status", true), J_OK);
    // Acquisition starts only once the line is high: the first image is stamped after it.
    GstBuffer* first = gst_harness_pull(harness);
    ASSERT_NE(first, nullptr);
    GstCaps* unix_caps = gst_caps_from_string("timestamp/x-unix");
    const GstReferenceTimestampMeta* meta =
        gst_buffer_get_reference_timestamp_meta(first, unix_caps);
    ASSERT_NE(meta, nullptr);
    EXPECT_GE(meta->timestamp + GST_MSECOND, raised);
    gst_caps_unref(unix_caps);
    gst_buffer_unref(first);

    ASSERT_EQ(Sim::SetLine(camera, "Line0Status", false), J_OK);
    EXPECT_TRUE(PullUntilEos(harness));
}

TEST_F(TvnJaiSrcTest, TheStopLineEndsAStreamWhoseCameraSendsNothing) {
    const std::string camera = "GigE::FD::00-0C-DF-04-A1-B2";
    ASSERT_EQ(Sim::SetLine(camera, "Line0Status", false), J_OK);
    Sim::FreeRun(false);
    Sim::Pause();
    // With a timeout of 600 s the missing images cannot end the stream while the test waits, so an
    // EOS has to come from the line.
    GstHarness* harness = Source("camera=0;stop-on=high;input-delay=1;timeout=600");
    gst_harness_play(harness);
    while (Sim::Calls("J_DataStream_QueueBuffer") == 0) std::this_thread::yield();
    ASSERT_EQ(Sim::SetLine(camera, "Line0Status", true), J_OK);
    EXPECT_TRUE(PullUntilEos(harness));
    EXPECT_EQ(gst_harness_buffers_received(harness), 0u);
    Sim::Resume();
}

TEST_F(TvnJaiSrcTest, ChangesWhilePlayingReachTheCameraAtOnceAndARefusedOneIsAWarning) {
    const std::string camera = "GigE::FD::00-0C-DF-04-A1-B2";
    GstHarness* harness = Source("camera=0;region=64x48");
    gst_harness_play(harness);
    gst_buffer_unref(gst_harness_pull(harness));
    g_object_set(harness->element, "adjustments", "10=400", nullptr);
    // Read right after the property is set, with no wait: the change must have reached the camera
    // when g_object_set returns.
    EXPECT_EQ(Sim::GetInt(camera, "ExposureTimeRaw"), 400);
    g_object_set(harness->element, "features", "AnalogControls/GainAuto=Continuous", nullptr);
    EXPECT_EQ(Sim::GetInt(camera, "GainAuto"), 2);

    g_object_set(harness->element, "adjustments", "10=99999", nullptr);
    GstBus* bus = gst_element_get_bus(harness->element);
    // Popped without waiting, so the warning must already be on the bus when the setter returns.
    GstMessage* warning = gst_bus_pop_filtered(bus, GST_MESSAGE_WARNING);
    gst_object_unref(bus);
    ASSERT_NE(warning, nullptr);
    GError* error = nullptr;
    gst_message_parse_warning(warning, &error, nullptr);
    EXPECT_NE(std::string(error->message).find("Exposure Time [key 10] takes a whole number"),
              std::string::npos)
        << error->message;
    g_error_free(error);
    gst_message_unref(warning);
    // The refused 99999 must leave the earlier 400 in the camera.
    EXPECT_EQ(Sim::GetInt(camera, "ExposureTimeRaw"), 400);
    // The stream goes on.
    gst_buffer_unref(gst_harness_pull(harness));
}

}  // namespace
