// Camera worlds described in the JSON camera format, from TVN_SIM_CAMERAS or the control
// interface.

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/current_process.h"
#include "platform/debug_output.h"
#include "sdk_test_support.h"
#include "support/test_environment.h"

namespace tvn::sim::test {
namespace {

// The first camera spells out its features and mixes the forms the format accepts: entry values as
// a hex string or a decimal number, access as letters or as a number. Its Width and Height of 4096
// are larger than the 2560 x 2048 sensor, which lets a test see that the sensor wins. The second
// camera takes the built-in features, changes two of their values and has two IDs.
constexpr const char* kTwoCameraWorld = R"({
  "cameras": [
    {"model": "GO-5000M", "serialNumber": "S1", "macAddress": "00-0C-DF-0A-00-01",
     "ipAddress": "10.0.0.5", "cameraIds": ["Sim::One"],
     "sensor": {"width": 2560, "height": 2048},
     "features": [
       {"name": "ImageFormatControl", "kind": "category", "features": [
         {"name": "Width", "kind": "integer", "min": 16, "max": 4096, "inc": 16, "value": 4096},
         {"name": "Height", "kind": "integer", "min": 2, "max": 4096, "inc": 2, "value": 4096},
         {"name": "PixelFormat", "kind": "enumeration", "value": "Mono12", "entries": [
           {"name": "Mono8", "value": "0x01080001"},
           {"name": "Mono12", "value": 17825797, "displayName": "Mono 12 bit"}]}]},
       {"name": "DigitalIO", "kind": "category", "visibility": "expert", "features": [
         {"name": "Line0Status", "kind": "boolean", "access": "RO", "value": true},
         {"name": "Label", "kind": "string", "value": "dock", "maxLength": 8},
         {"name": "Gain", "kind": "float", "min": 0, "max": 24, "value": 6.5},
         {"name": "Pulse", "kind": "command", "access": 2}]}]},
    {"model": "CM-080GE", "serialNumber": "S2", "macAddress": "00-0C-DF-0A-00-02",
     "cameraIds": [{"id": "Sim::Two", "interface": "Socket Driver"}, "Sim::TwoAgain"],
     "features": "builtin", "values": {"BinningVertical": 2, "Gamma": 0.5}}
  ]
})";

// Writes a description into the test's scratch folder and returns its path.
std::string WriteFile(const std::string& name, const std::string& text) {
    std::string path = tvn::test::ScratchDirectory() + "/" + name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller can load the path. Binary mode and a std::string keep the bytes as given,
    // zero bytes included.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Points TVN_SIM_CAMERAS somewhere for one test.
class CamerasVariable {
public:
    // The old value is read in the initializer list, before the body overwrites it. An empty
    // optional stands for a variable that is not set, so that state can be put back too.
    explicit CamerasVariable(const std::optional<std::string>& value)
        : saved_(platform::GetEnvironment("TVN_SIM_CAMERAS")) {
        platform::SetEnvironment("TVN_SIM_CAMERAS", value);
    }
    // Runs also when a failed ASSERT leaves the test early. Declared before a Factory, the object
    // outlives it, so the factory sees one value for its whole life.
    ~CamerasVariable() { platform::SetEnvironment("TVN_SIM_CAMERAS", saved_); }
    // A copy would put the old value back a second time, at the end of its own scope.
    CamerasVariable(const CamerasVariable&) = delete;
    CamerasVariable& operator=(const CamerasVariable&) = delete;

private:
    std::optional<std::string> saved_;
};

// Counts camera IDs rather than cameras: a camera with two IDs counts twice. A failed call is
// recorded without ending the test.
uint32_t CameraCount(const Factory& factory) {
    uint32_t count = 0;
    EXPECT_EQ(J_Factory_GetNumOfCameras(factory.get(), &count), J_OK);
    return count;
}

TEST(SdkWorldJson, ADescribedWorldOffersItsCamerasAndFeatures) {
    ScopedWorld world;
    ASSERT_EQ(Control::LoadJson(kTwoCameraWorld), J_OK);
    Factory factory;
    // One ID from the first camera and two from the second: 1 + 2 = 3.
    ASSERT_EQ(CameraCount(factory), 3u);
    Camera one(factory, "Sim::One");
    EXPECT_EQ(one.Int("Width"), 2560) << "sizes follow the sensor";
    // The feature's value names the entry Mono12, and that entry's 17825797 is 0x01100005 in hex.
    EXPECT_EQ(one.Int("PixelFormat"), 0x01100005);
    EXPECT_EQ(one.Int("Line0Status"), 1);
    EXPECT_EQ(Control::GetString("Sim::One", "Label"), "dock");
    EXPECT_EQ(Control::GetDouble("Sim::One", "Gain"), 6.5);
    uint32_t access = 0, visibility = 0;
    // The description gives this access as the number 2 instead of letters.
    ASSERT_EQ(J_Node_GetAccessMode(one.Node("Pulse"), &access), J_OK);
    EXPECT_EQ(access, static_cast<uint32_t>(J_ACCESS_WRITE_ONLY));
    ASSERT_EQ(J_Node_GetVisibility(one.Node("DigitalIO"), &visibility), J_OK);
    EXPECT_EQ(visibility, static_cast<uint32_t>(J_VISIBILITY_EXPERT));
    char text[64] = {};
    uint32_t size = sizeof text;
    ASSERT_EQ(
        J_Factory_GetCameraInfo(factory.get(), "Sim::One", J_CAMERA_INFO_MANUFACTURER, text, &size),
        J_OK);
    EXPECT_STREQ(text, "JAI Corporation") << "the default manufacturer";

    // Opened by its second ID, which is written as a plain string where the first is an object
    // with an interface.
    Camera two(factory, "Sim::TwoAgain");
    EXPECT_EQ(two.Int("BinningVertical"), 2) << "values apply to the built-in features";
    J_NodeHandle exposure = nullptr;
    EXPECT_EQ(J_Camera_GetNodeByName(two.get(), "ExposureTimeAbs", &exposure), J_OK);
    J_NodeHandle missing = nullptr;
    // The first camera has just the features it lists, so a node of the built-in set is not found
    // there.
    EXPECT_EQ(J_Camera_GetNodeByName(one.get(), "ExposureTimeAbs", &missing), J_ERR_NODE_NOT_FOUND);
}

// Each case is a complete camera text with a fault in it. Path, place and fault are looked for as
// parts of the debug line, so the wording around them may change without breaking the test.
TEST(SdkWorldJson, FaultyDescriptionsNameThePlaceAndTheFaultAndOfferNoCamera) {
    ScopedWorld world;
    // Once the text parses, the place is a path with indices counted from zero:
    // /cameras/1/cameraIds/0 is the first ID of the second camera. A text that does not parse has
    // no such path, so the first case looks for a line and column, and the last for the overflow
    // message.
    const struct {
        const char* text;
        const char* place;
        const char* fault;
    } cases[] = {
        {"{\"cameras\": [\n  {\"model\": }\n]}", "line 2, column", "syntax error"},
        {R"({"cameras": [{"serialNumber": "1", "macAddress": "m", "cameraIds": ["a"], "features": []}]})",
         "at /cameras/0:", "'model' is missing"},
        {R"({"cameras": [{"model": "M", "serialNumber": "1", "macAddress": "m", "cameraIds": ["a"],
             "features": [{"name": "W", "kind": "integer", "min": 0, "mximum": 4}]}]})",
         "at /cameras/0/features/0:", "unknown member 'mximum'"},
        {R"({"cameras": [{"model": "M", "serialNumber": "1", "macAddress": "m", "cameraIds": ["a"],
             "features": [{"name": "W", "kind": "integer", "min": 0, "max": 4, "value": 5}]}]})",
         "at /cameras/0/features/0/value:", "must lie between min and max"},
        {R"({"cameras": [{"model": "M", "serialNumber": "1", "macAddress": "m", "cameraIds": ["a"],
             "features": [{"name": "W", "kind": "matrix"}]}]})",
         "at /cameras/0/features/0/kind:", "unknown kind 'matrix'"},
        {R"({"cameras": [{"model": "M", "serialNumber": "1", "macAddress": "m", "cameraIds": ["a"],
             "features": []}, {"model": "N", "serialNumber": "2", "macAddress": "n",
             "cameraIds": ["a"], "features": []}]})",
         "at /cameras/1/cameraIds/0:", "the camera ID 'a' is used twice"},
        {R"({"cameras": [{"model": "M", "serialNumber": "1", "macAddress": "m", "cameraIds": ["a"],
             "features": "builtin", "values": {"Height": "tall"}}]})",
         "at /cameras/0/values/Height:", "cannot be read"},
        {R"({"cameras": [{"model": "M", "serialNumber": "1", "macAddress": "m", "cameraIds": ["a"],
             "features": [{"name": "E", "kind": "enumeration", "value": "C",
                           "entries": [{"name": "A", "value": 1}]}]}]})",
         "at /cameras/0/features/0/value:", "names no entry"},
        {R"({"cameras": [{"model": "M", "serialNumber": "1", "macAddress": "m", "cameraIds": ["a"],
             "sensor": {"width": 1099511627776, "height": 2}, "features": []}]})",
         "at /cameras/0/sensor/width:", "must be from 0 to 2147483647"},
        {R"({"cameras": [1e999]})", "number overflow", "'1e999'"},
    };
    int position = 0;
    for (const auto& c : cases) {
        // The counter gives faulty0.json to faulty9.json, so a path found in the line belongs to
        // this case and not to an earlier one.
        const std::string path = WriteFile("faulty" + std::to_string(position++) + ".json", c.text);
        // Made anew for each case and before the load, so that lines from an earlier case are not
        // counted.
        platform::DebugCapture capture;
        EXPECT_EQ(Control::LoadFile(path), J_ERR_INVALID_PARAMETER) << c.fault;
        const std::vector<std::string> lines = capture.Lines();
        // Fatal, because the checks below index lines[0].
        ASSERT_EQ(lines.size(), 1u) << c.fault;
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.place), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.fault), std::string::npos) << lines[0];
        // Opened after the refused load: a count of 0 shows that the built-in cameras do not step
        // in. Where the ID is used twice, the first camera, sound by itself, is not offered
        // either.
        Factory factory;
        EXPECT_EQ(CameraCount(factory), 0u) << c.fault;
    }
}

// A camera file that is no JSON text (a folder, a binary file, one beyond the bound, a FIFO)
// is refused with one debug line that says why, and nothing waits for a FIFO's writer.
TEST(SdkWorldJson, CameraFilesThatAreNoTextAreRefusedWithoutWaiting) {
    ScopedWorld world;
    const std::string folder = tvn::test::ScratchDirectory() + "/a-folder";
    std::filesystem::create_directories(folder);
    // The length is given because the literal has a zero byte inside, where a plain C string would
    // end. The text before it takes bytes 0 to 9, so the zero is byte 10, as the message says, and
    // two more bytes make 13.
    const std::string binary = WriteFile("binary.json", std::string("{\"cameras\"\0\x01\x02", 13));
    const std::string large = WriteFile("large.json", R"({"cameras": []})");
    // 4 * 1024 * 1024 + 1 = 4194305, one byte over the bound. The added part reads as zero bytes,
    // so the expected reason also shows that the size is judged before the content.
    std::filesystem::resize_file(large, std::uintmax_t{4} * 1024 * 1024 + 1);
    // Each reason begins with the quote that closes the path in the message.
    std::vector<std::pair<std::string, std::string>> cases = {
        {folder, "': is not a regular file - no camera is offered"},
        {binary, "': holds a zero byte at byte 10: not a JSON text - no camera is offered"},
        {large, "': is larger than 4194304 bytes - no camera is offered"}};
#if !defined(_WIN32)
    const std::string fifo = tvn::test::ScratchDirectory() + "/fifo.json";
    // No writer is ever opened, so a blocking open for reading would hang the test instead of
    // failing it. mkfifo refuses a path that exists, so the scratch folder must not hold an older
    // one.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    cases.emplace_back(fifo, "': is not a regular file - no camera is offered");
#endif
    for (const auto& [path, reason] : cases) {
        platform::DebugCapture capture;
        EXPECT_EQ(Control::LoadFile(path), J_ERR_INVALID_PARAMETER) << path;
        // Comparing the whole vector demands this one line and no other.
        EXPECT_EQ(capture.Lines(),
                  std::vector<std::string>{
                      std::string("TvnSim: camera file '").append(path).append(reason)});
        Factory factory;
        EXPECT_EQ(CameraCount(factory), 0u) << path;
    }
}

TEST(SdkWorldJson, TheVariableIsReadAgainWhenItChangesBetweenFactoryOpenings) {
    ScopedWorld world;
    const std::string path = WriteFile("world.json", kTwoCameraWorld);
    {
        CamerasVariable variable(path);
        Factory factory;
        EXPECT_EQ(CameraCount(factory), 3u);
    }
    {
        // Unset again: the built-in world. A world loaded through the control interface stays
        // while the variable does not change.
        Factory factory;
        // The described world gives 3 as well, so the count alone cannot show the change; opening
        // a default camera is what tells the two apart.
        EXPECT_EQ(CameraCount(factory), 3u);
        Camera builtin(factory, kDefaultCameraB);
        // An empty camera list is a valid description: the load succeeds and offers nothing, where
        // a faulty text would return an error.
        ASSERT_EQ(Control::LoadJson(R"({"cameras": []})"), J_OK);
        Factory next;
        EXPECT_EQ(CameraCount(next), 0u);
    }
    {
        // Started before the factory is opened, since the line is written when the opening reads
        // the variable.
        platform::DebugCapture capture;
        const std::string missing = tvn::test::ScratchDirectory() + "/missing.json";
        CamerasVariable variable(missing);
        Factory factory;
        // The empty world loaded above would give 0 too. The debug line checked next is the proof
        // that the changed variable was read.
        EXPECT_EQ(CameraCount(factory), 0u);
        EXPECT_TRUE(capture.Contains("TvnSim: camera file '" + missing +
                                     "': cannot be read - no camera is offered"));
    }
}

TEST(SdkWorldJson, AnOpenCameraKeepsWorkingWhenTheWorldIsReplaced) {
    ScopedWorld world;
    Factory factory;
    Camera camera(factory, kDefaultCameraA);
    // Taken before the replacement and used after it: the handle must keep working while its
    // camera is open, though the new world has no camera at all.
    const J_NodeHandle width = camera.Node("Width");
    ASSERT_EQ(Control::LoadJson(R"({"cameras": []})"), J_OK);
    int64_t value = 0;
    EXPECT_EQ(J_Node_GetValueInt64(width, 0, &value), J_OK);
    EXPECT_EQ(value, 1024);
}

// Some cameras' booleans refuse the enumeration entry calls; a camera of the world says so.
TEST(SdkWorldJson, BooleansRefuseTheEntryCallsOnACameraWithoutBooleanEntries) {
    ScopedWorld world;
    // The option is pasted right after cameraIds, so it has to bring its own leading comma; an
    // empty text leaves the member out.
    const auto camera_json = [](const char* option) {
        return std::string(R"({"cameras": [{"model": "M", "serialNumber": "S",
          "macAddress": "00-11-22-33-44-55", "cameraIds": ["GigE::M"])") +
               option + R"(, "features": [{"name": "Flag", "kind": "boolean", "value": 1}]}]})";
    };
    for (const bool entries : {true, false}) {
        SCOPED_TRACE(entries);
        // With entries true the member is left out, so this pass also checks that boolean entries
        // are the default.
        ASSERT_EQ(Control::LoadJson(camera_json(entries ? "" : R"(, "booleanEntries": false)")),
                  J_OK);
        Factory factory;
        Camera camera(factory, "GigE::M");
        const J_NodeHandle flag = camera.Node("Flag");
        // Neither 0 nor 2, so a refused call that still writes to the count is noticed: it must
        // stay 7.
        uint32_t count = 7;
        J_NodeHandle entry = nullptr;
        EXPECT_EQ(J_Node_GetNumOfEnumEntries(flag, &count), entries ? J_OK : J_ERR_WRONG_NODE_TYPE);
        EXPECT_EQ(J_Node_GetEnumEntryByIndex(flag, 1, &entry),
                  entries ? J_OK : J_ERR_WRONG_NODE_TYPE);
        EXPECT_EQ(count, entries ? 2u : 7u);
        EXPECT_EQ(camera.Int("Flag"), 1) << "the value works either way";
        EXPECT_EQ(camera.SetInt("Flag", 0), J_OK);
    }
    platform::DebugCapture capture;
    // The number 0 does not pass for false here, although the boolean feature itself takes the
    // number 1 as its value.
    EXPECT_EQ(Control::LoadJson(camera_json(R"(, "booleanEntries": 0)")), J_ERR_INVALID_PARAMETER);
    EXPECT_TRUE(capture.Contains(
        "TvnSim: camera JSON text: at /cameras/0/booleanEntries: must be true or false - no "
        "camera is offered"));
}

// A sensor whose sizes' maxima follow the offsets: a width that does not fit beside the
// offset is refused until the offset has moved.
TEST(SdkWorldJson, ASensorMayLetTheSizesMaximaFollowTheOffsets) {
    ScopedWorld world;
    // The argument is pasted as bare JSON, so true arrives as a boolean and 1 as a number.
    const auto camera_json = [](const char* follows) {
        return std::string(R"({"cameras": [{"model": "M", "serialNumber": "S",
          "macAddress": "00-11-22-33-44-55", "cameraIds": ["GigE::M"],
          "sensor": {"width": 64, "height": 32, "sizeFollowsOffset": )") +
               follows + R"(}, "features": [
            {"name": "Width", "kind": "integer", "min": 4, "max": 64, "inc": 4, "value": 64},
            {"name": "Height", "kind": "integer", "min": 2, "max": 32, "inc": 2, "value": 32},
            {"name": "OffsetX", "kind": "integer", "min": 0, "max": 64},
            {"name": "OffsetY", "kind": "integer", "min": 0, "max": 32}]}]})";
    };
    ASSERT_EQ(Control::LoadJson(camera_json("true")), J_OK);
    Factory factory;
    Camera camera(factory, "GigE::M");
    // Asks the node again on each call, because the limit moves with the other value of the pair.
    const auto maximum = [&](const char* name) {
        int64_t value = 0;
        EXPECT_EQ(J_Node_GetMaxInt64(camera.Node(name), &value), J_OK);
        return value;
    };
    // Width has to shrink before the offset can grow, as each maximum is the sensor's size less
    // the partner's value. With Width 8, OffsetX may reach 64 - 8 = 56; with OffsetX 56, Width may
    // reach 64 - 56 = 8.
    ASSERT_EQ(camera.SetInt("Width", 8), J_OK);
    ASSERT_EQ(camera.SetInt("OffsetX", 56), J_OK);
    EXPECT_EQ(maximum("Width"), 8);
    EXPECT_EQ(maximum("OffsetX"), 56);
    // 64 is within the described max but beyond the present maximum of 8.
    EXPECT_EQ(camera.SetInt("Width", 64), J_ERR_OUT_OF_RANGE);
    ASSERT_EQ(camera.SetInt("OffsetX", 0), J_OK);
    EXPECT_EQ(camera.SetInt("Width", 64), J_OK);
    // The vertical pair keeps the same rule: an OffsetY of 10 leaves 32 - 10 = 22 for Height,
    // whatever Height is at the moment.
    ASSERT_EQ(camera.SetInt("Height", 2), J_OK);
    ASSERT_EQ(camera.SetInt("OffsetY", 10), J_OK);
    EXPECT_EQ(maximum("Height"), 22);

    platform::DebugCapture capture;
    EXPECT_EQ(Control::LoadJson(camera_json("1")), J_ERR_INVALID_PARAMETER);
    EXPECT_TRUE(capture.Contains(
        "TvnSim: camera JSON text: at /cameras/0/sensor/sizeFollowsOffset: must be true or false "
        "- no camera is offered"));
}

TEST(SdkWorldJson, AnIntegerMayRangeOverAllSixtyFourBits) {
    ScopedWorld world;
    // A double has 53 significant bits and would round this maximum up to 2^63, so the numbers
    // must be read as integers. The span from min to max is 2^64 - 1, which does not fit in
    // int64_t either.
    ASSERT_EQ(Control::LoadJson(R"({"cameras": [{"model": "M", "serialNumber": "S",
      "macAddress": "00-11-22-33-44-55", "cameraIds": ["GigE::M"], "features": [
        {"name": "Wide", "kind": "integer", "min": -9223372036854775808,
         "max": 9223372036854775807, "value": 9223372036854775807}]}]})"),
              J_OK);
    Factory factory;
    Camera camera(factory, "GigE::M");
    EXPECT_EQ(camera.Int("Wide"), INT64_MAX);
    EXPECT_EQ(camera.SetInt("Wide", INT64_MIN), J_OK);
    EXPECT_EQ(camera.Int("Wide"), INT64_MIN);
}

}  // namespace
}  // namespace tvn::sim::test
