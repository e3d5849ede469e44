// The control interface of the simulated camera SDK: injected failures, call counts, values
// and access modes changed from outside.

#include <limits>
#include <string>
#include <vector>

#include "sdk_test_support.h"

namespace tvn::sim::test {
namespace {

// The members depend on one another in order: the factory is opened in the simulated world and the
// camera through the factory. Destruction runs the other way, so the camera goes before its
// factory.
class SdkControl : public ::testing::Test {
protected:
    ScopedWorld world_;
    Factory factory_;
    Camera camera_{factory_, kDefaultCameraA};
};

TEST_F(SdkControl, InjectedFailuresHitTheChosenCallsOnly) {
    // A count limits how many matching calls fail, and a null camera or node matches any. The
    // three lists share one injection and are read in turn: with a count of 2, Width on camera A
    // fails twice and then succeeds, and nothing is left to fail for Height or camera B.
    struct Case {
        const char* what;
        int32_t count;
        const char* camera;
        const char* node;
        // Results of successive reads of Width on camera A, then of Height on camera A, then of
        // Width on camera B.
        std::vector<J_Status> width_a, height_a, width_b;
    };
    const J_Status kFail = J_ERR_ERROR;
    const Case cases[] = {
        {"once", 1, nullptr, nullptr, {kFail, J_OK}, {J_OK}, {J_OK}},
        {"twice", 2, nullptr, nullptr, {kFail, kFail, J_OK}, {J_OK}, {J_OK}},
        {"always", TVN_SIM_ALWAYS, nullptr, nullptr, {kFail, kFail, kFail}, {kFail}, {kFail}},
        {"one camera", TVN_SIM_ALWAYS, kDefaultCameraB, nullptr, {J_OK}, {J_OK}, {kFail, kFail}},
        {"one camera by its other ID",
         TVN_SIM_ALWAYS,
         kDefaultCameraAAlias,
         nullptr,
         {kFail},
         {kFail},
         {J_OK}},
        {"one node", TVN_SIM_ALWAYS, nullptr, "Height", {J_OK}, {kFail, kFail}, {J_OK}},
        {"one node of one camera", 1, kDefaultCameraB, "Width", {J_OK}, {J_OK}, {kFail, J_OK}},
    };
    Camera other(factory_, kDefaultCameraB);
    for (const Case& c : cases) {
        ASSERT_EQ(TvnSim_InjectFailure("J_Node_GetValueInt64", kFail, c.count, c.camera, c.node),
                  J_OK);
        // Looking up the node is a different SDK function from reading it, so only the read uses
        // up the injected count.
        const auto read = [](const Camera& camera, const char* name) {
            int64_t value = 0;
            return J_Node_GetValueInt64(camera.Node(name), 0, &value);
        };
        for (J_Status expected : c.width_a) EXPECT_EQ(read(camera_, "Width"), expected) << c.what;
        for (J_Status expected : c.height_a) EXPECT_EQ(read(camera_, "Height"), expected) << c.what;
        for (J_Status expected : c.width_b) EXPECT_EQ(read(other, "Width"), expected) << c.what;
        // Failures injected with TVN_SIM_ALWAYS do not run out and would spill over into the next
        // case.
        Control::ClearFailures();
    }
}

TEST_F(SdkControl, ByNameLookupsAndFactoryCallsCanFail) {
    // For a lookup, the node to match is the name asked for. Line0Status passes without using up
    // the single failure, the first lookup of Line1Status meets it, and the second succeeds.
    ASSERT_EQ(Control::Fail("J_Camera_GetNodeByName", J_ERR_NODE_NOT_FOUND, 1, {}, "Line1Status"),
              J_OK);
    J_NodeHandle node = nullptr;
    EXPECT_EQ(J_Camera_GetNodeByName(camera_.get(), "Line0Status", &node), J_OK);
    EXPECT_EQ(J_Camera_GetNodeByName(camera_.get(), "Line1Status", &node), J_ERR_NODE_NOT_FOUND);
    EXPECT_EQ(J_Camera_GetNodeByName(camera_.get(), "Line1Status", &node), J_OK);

    ASSERT_EQ(Control::Fail("J_Factory_Open", J_ERR_ERROR), J_OK);
    J_FactoryHandle factory = nullptr;
    EXPECT_EQ(J_Factory_Open("", &factory), J_ERR_ERROR);
    // Still the null it was set to: a failed open hands out no handle.
    EXPECT_EQ(factory, nullptr);
    ASSERT_EQ(Control::Fail("J_Camera_Open", J_ERR_ACCESS_DENIED, 1, kDefaultCameraB), J_OK);
    J_CameraHandle camera = nullptr;
    EXPECT_EQ(J_Camera_Open(factory_.get(), kDefaultCameraB, &camera), J_ERR_ACCESS_DENIED);
    EXPECT_EQ(camera, nullptr);

    // Injections that make no sense are turned down when they are set: an unknown function,
    // success as the failure code, or a count of 0.
    EXPECT_EQ(Control::Fail("J_No_Such_Function", J_ERR_ERROR), J_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Control::Fail("J_Camera_Open", J_OK), J_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Control::Fail("J_Camera_Open", J_ERR_ERROR, 0), J_ERR_INVALID_PARAMETER);
}

TEST_F(SdkControl, CallsAreCountedPerFunctionFailuresIncluded) {
    // Drops whatever the fixture's own setup has counted.
    Control::ResetCalls();
    const J_NodeHandle node = camera_.Node("Width");
    int64_t value = 0;
    J_Node_GetValueInt64(node, 0, &value);
    J_Node_GetValueInt64(node, 0, &value);
    // This call is given a handle that is no node, yet it is counted, which makes three reads
    // rather than two.
    J_Node_GetValueInt64(BogusNode(), 0, &value);
    EXPECT_EQ(Control::Calls("J_Node_GetValueInt64"), 3u);
    EXPECT_EQ(Control::Calls("J_Camera_GetNodeByName"), 1u);
    EXPECT_EQ(Control::Calls("J_Node_SetValueInt64"), 0u);
    // An unknown function reads as 0 calls instead of raising an error.
    EXPECT_EQ(Control::Calls("J_No_Such_Function"), 0u);
    Control::ResetCalls();
    EXPECT_EQ(Control::Calls("J_Node_GetValueInt64"), 0u);
}

TEST_F(SdkControl, ValuesAndAccessModesChangeFromOutside) {
    // Set past the access mode, as the camera itself changes a read-only value.
    ASSERT_EQ(Control::SetInt(kDefaultCameraA, "Line1Status", 1), J_OK);
    EXPECT_EQ(camera_.Int("Line1Status"), 1);
    ASSERT_EQ(Control::SetDouble(kDefaultCameraA, "DeviceTemperature", 55.25), J_OK);
    EXPECT_EQ(Control::GetDouble(kDefaultCameraA, "DeviceTemperature"), 55.25);
    // Only the access mode is passed over; the range of Width still applies and refuses 1025.
    EXPECT_EQ(Control::SetInt(kDefaultCameraA, "Width", 1025), J_ERR_OUT_OF_RANGE)
        << "still within the range";
    // A missing feature and an unknown camera are told apart by their codes.
    EXPECT_EQ(Control::SetInt(kDefaultCameraA, "NoSuchFeature", 1), J_ERR_NODE_NOT_FOUND);
    EXPECT_EQ(Control::SetInt("nobody", "Width", 64), J_ERR_INVALID_PARAMETER);

    ASSERT_EQ(Control::SetAccessMode(kDefaultCameraA, "GainRaw", J_ACCESS_READ_ONLY), J_OK);
    uint32_t access = 0;
    ASSERT_EQ(J_Node_GetAccessMode(camera_.Node("GainRaw"), &access), J_OK);
    EXPECT_EQ(access, static_cast<uint32_t>(J_ACCESS_READ_ONLY));
    // The mode set from outside also governs writes made through the SDK, not just what the query
    // reports.
    EXPECT_EQ(camera_.SetInt("GainRaw", 10), J_ERR_ACCESS_DENIED);

    // Bars a single entry of the enumeration, not the PixelFormat node; the write below is refused
    // because it selects that entry.
    ASSERT_EQ(Control::SetEntryAccessMode(kDefaultCameraA, "PixelFormat", "Mono10",
                                          J_ACCESS_NOT_AVAILABLE),
              J_OK);
    EXPECT_EQ(camera_.SetInt("PixelFormat", 0x01100003), J_ERR_ACCESS_DENIED);

    // A command reads back as the number of times it ran; a string as its text.
    ASSERT_EQ(camera_.Execute("UserSetLoad"), J_OK);
    ASSERT_EQ(camera_.Execute("UserSetLoad"), J_OK);
    EXPECT_EQ(Control::GetInt(kDefaultCameraA, "UserSetLoad"), 2);
    EXPECT_EQ(Control::GetString(kDefaultCameraB, "DeviceModelName"), "CB-140GE");
    // Without a camera ID a value goes to every camera.
    ASSERT_EQ(Control::SetInt({}, "PacketDelay", 42), J_OK);
    EXPECT_EQ(Control::GetInt(kDefaultCameraB, "PacketDelay"), 42);
    EXPECT_EQ(camera_.Int("PacketDelay"), 42);
}

TEST_F(SdkControl, LinePatternsDriveTheLineUntilAValueIsSet) {
    // Steps of an hour: the test reads within the first step.
    ASSERT_EQ(Control::SetLinePattern(kDefaultCameraA, "Line0Status", "10", 3600000), J_OK);
    // The first character gives the level of the first step: "10" begins at 1 and "01" at 0.
    EXPECT_EQ(camera_.Int("Line0Status"), 1);
    ASSERT_EQ(Control::SetLinePattern(kDefaultCameraA, "Line0Status", "01", 3600000), J_OK);
    EXPECT_EQ(camera_.Int("Line0Status"), 0);
    // The pattern "01" would hold the line at 0 for the rest of its first hour, so reading 1 shows
    // that the set value has replaced it.
    ASSERT_EQ(Control::SetLine(kDefaultCameraA, "Line0Status", true), J_OK);
    EXPECT_EQ(camera_.Int("Line0Status"), 1);
    // Refused in turn: a character other than 0 and 1, a step of no length, and a node of the
    // wrong type.
    EXPECT_EQ(Control::SetLinePattern(kDefaultCameraA, "Line0Status", "1x", 10),
              J_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Control::SetLinePattern(kDefaultCameraA, "Line0Status", "10", 0),
              J_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Control::SetLinePattern(kDefaultCameraA, "Width", "10", 10), J_ERR_WRONG_NODE_TYPE);
}

TEST_F(SdkControl, ResetRestoresTheBuiltinWorldAndClearsFailures) {
    ASSERT_EQ(Control::SetInt(kDefaultCameraA, "GainRaw", 100), J_OK);
    ASSERT_EQ(Control::FailAlways("J_Node_GetValueInt64", J_ERR_ERROR), J_OK);
    ASSERT_EQ(Control::Reset(), J_OK);
    EXPECT_EQ(Control::GetInt(kDefaultCameraA, "GainRaw"), 0);
    // Reads through a camera opened after the reset, so a caller of the SDK is checked as well as
    // the control interface.
    Camera fresh(factory_, kDefaultCameraA);
    EXPECT_EQ(fresh.Int("GainRaw"), 0);
}

// A paced stream makes frames at the rate set, not the camera's 30 per second: 20,000 frames find
// no buffer queued within moments. The camera's processor time is counted once it stops; those
// 200 ms of keeping the pace are more than the ticks a thread's processor time is counted in
// (15.6 ms on Windows).
TEST_F(SdkControl, PacedRateReplacesTheCamerasFrameRate) {
    // NaN compares false with everything, so it would slip past a check that only asks whether the
    // rate is too low or too high.
    for (const double refused : {-1.0, 2'000'000.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(Control::PacedRate(refused), J_ERR_INVALID_PARAMETER) << refused;
    }
    ASSERT_EQ(Control::PacedRate(100'000), J_OK);
    // Taken before the stream starts, since the check at the end looks for growth.
    const double camera_seconds = Control::AcquisitionCpuSeconds();
    {
        Grab grab(camera_, 1, 1024 * 768 + 512);
        grab.Start();
        // The one buffer is not queued again here, so once it is filled the following frames are
        // lost. At 100,000 frames per second 20,000 losses take about 0.2 seconds; at 30 per
        // second they would take some 11 minutes.
        ASSERT_TRUE(Eventually([&] { return grab.StreamInfo(J_STREAM_INFO_LOST) >= 20'000; }));
    }
    // Read after the block has destroyed the grab, when the camera has stopped.
    EXPECT_GT(Control::AcquisitionCpuSeconds(), camera_seconds);
}

// What a caller opened and has not closed yet, by kind.
TEST_F(SdkControl, OpenHandlesCountWhatIsOpenNow) {
    // The order is factories, cameras, streams, events, which gives the indices 0 to 3 used below.
    const auto counts = [] {
        return std::vector<uint64_t>{
            Control::OpenHandles(TVN_SIM_FACTORIES), Control::OpenHandles(TVN_SIM_CAMERAS),
            Control::OpenHandles(TVN_SIM_STREAMS), Control::OpenHandles(TVN_SIM_EVENTS)};
    };
    // The fixture already holds a factory and a camera, so the test compares with this starting
    // point and not with zero.
    const auto before = counts();
    {
        Factory factory;
        Camera camera(factory, kDefaultCameraB);
        // The grab is never started: opening alone is enough to be counted.
        Grab grab(camera, 1, 1024);
        EXPECT_EQ(counts(), (std::vector<uint64_t>{before[0] + 1, before[1] + 1, before[2] + 1,
                                                   before[3] + 1}));
    }
    // Leaving the block destroys the three objects, and every count must return to where it was.
    EXPECT_EQ(counts(), before);
    uint64_t count = 0;
    // A kind outside the four counted above and a null result pointer are both refused.
    EXPECT_EQ(TvnSim_GetOpenHandles(4, &count), J_ERR_INVALID_PARAMETER);
    EXPECT_EQ(TvnSim_GetOpenHandles(TVN_SIM_CAMERAS, nullptr), J_ERR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace tvn::sim::test
