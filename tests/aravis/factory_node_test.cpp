// The factory and node functions over Aravis, against the fake GigE Vision camera.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "fake_camera.h"
#include "platform/debug_output.h"
#include "support/test_environment.h"

namespace tvn::aravis::test {
namespace {

// `size` goes in as the buffer's capacity. The buffer starts zeroed, so a call that fails without
// writing gives an empty string besides the recorded failure, and the caller's own comparison
// still runs.
std::string InfoText(const OpenFakeCamera& open, uint32_t item) {
    char text[128] = {};
    uint32_t size = sizeof text;
    EXPECT_EQ(J_Factory_GetCameraInfo(open.factory(), open.id().c_str(), item, text, &size), J_OK);
    return text;
}

// Works for several kinds of node: the tests read an integer as its decimal digits, an enumeration
// as its entry's name and a Boolean as "0" or "1".
std::string ValueText(J_NodeHandle node) {
    char text[128] = {};
    uint32_t size = sizeof text;
    EXPECT_EQ(J_Node_GetValueString(node, 0, text, &size), J_OK);
    return text;
}

TEST(AravisFactory, ListsTheFakeCameraWithItsInformation) {
    FakeCamera fake;
    const OpenFakeCamera open;
    EXPECT_EQ(InfoText(open, J_CAMERA_INFO_SERIAL_NUMBER), kFakeSerial);
    EXPECT_EQ(InfoText(open, J_CAMERA_INFO_IP_ADDRESS), "127.0.0.1");
    EXPECT_EQ(InfoText(open, J_CAMERA_INFO_MANUFACTURER), "Aravis");
    EXPECT_EQ(InfoText(open, J_CAMERA_INFO_INTERFACE), "Aravis GigEVision");
    // The card keys its camera table and the in-use table by the MAC address.
    EXPECT_EQ(InfoText(open, J_CAMERA_INFO_MAC_ADDRESS).size(), 17u);
    EXPECT_FALSE(InfoText(open, J_CAMERA_INFO_MODEL_NAME).empty());

    // Four bytes hold three characters and the terminating zero, too few for "Aravis".
    char text[4] = {};
    uint32_t size = sizeof text;
    EXPECT_EQ(J_Factory_GetCameraInfo(open.factory(), open.id().c_str(), J_CAMERA_INFO_MANUFACTURER,
                                      text, &size),
              J_ERR_BUFFER_TOO_SMALL);
    // On this error the size comes back as the capacity needed: six letters plus the zero make 7.
    // The text is still cut to fit and terminated.
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(text, "Ara");
    // The failed call replaced the size with 7, so it must be set back to the real capacity before
    // the buffer is offered again.
    size = sizeof text;
    EXPECT_EQ(J_Factory_GetCameraInfo(open.factory(), "no such camera", J_CAMERA_INFO_MANUFACTURER,
                                      text, &size),
              J_ERR_INVALID_PARAMETER);
}

// The order of the updates matters, as each compares with the list the one before left: the camera
// appears (1), nothing happens (0), the camera goes away (1).
TEST(AravisFactory, ReportsAChangedListOnlyWhenItChanged) {
    FakeCamera fake;
    J_FactoryHandle factory = nullptr;
    ASSERT_EQ(J_Factory_Open("", &factory), J_OK);
    uint8_t changed = 0;
    ASSERT_EQ(J_Factory_UpdateCameraList(factory, &changed), J_OK);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(J_Factory_UpdateCameraList(factory, &changed), J_OK);
    EXPECT_EQ(changed, 0);
    // Stopping the fake takes the camera off the network, which the factory learns only at its
    // next update.
    fake.Stop();
    ASSERT_EQ(J_Factory_UpdateCameraList(factory, &changed), J_OK);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(FakeCameraId(factory).empty());
    EXPECT_EQ(J_Factory_Close(factory), J_OK);
}

// `open` keeps its camera open to the end of the test, so closing the factory must be refused. The
// later calls on the same factory show that the refused close left it usable.
TEST(AravisFactory, RefusesToCloseWhileACameraIsOpenAndRejectsBogusHandles) {
    FakeCamera fake;
    OpenFakeCamera open;
    EXPECT_EQ(J_Factory_Close(open.factory()), J_ERR_WRONG_STATE);
    // A non-null value that no open call handed out: it must be answered with an error, which a
    // check for null alone would not give.
    const auto bogus =
        reinterpret_cast<J_FactoryHandle>(uintptr_t{12345});  // NOLINT(performance-no-int-to-ptr)
    uint32_t count = 0;
    EXPECT_EQ(J_Factory_GetNumOfCameras(bogus, &count), J_ERR_INVALID_HANDLE);
    J_CameraHandle camera = nullptr;
    EXPECT_EQ(J_Camera_Open(open.factory(), "no such camera", &camera), J_ERR_INVALID_PARAMETER);
    EXPECT_EQ(J_Factory_EnableForceIp(open.factory(), 1), J_OK);
}

// Opens the same camera twice, first while another controller holds it and then after that one has
// let go, so that the refusal is shown to come from the control and not from the camera.
TEST(AravisFactory, ACameraAnotherHostControlsIsNotOpened) {
    FakeCamera fake;
    J_FactoryHandle factory = nullptr;
    ASSERT_EQ(J_Factory_Open("", &factory), J_OK);
    uint8_t changed = 0;
    ASSERT_EQ(J_Factory_UpdateCameraList(factory, &changed), J_OK);
    const std::string id = FakeCameraId(factory);
    ASSERT_FALSE(id.empty());
    {
        // Another controller of the same camera: Aravis itself, as another program uses it.
        GError* error = nullptr;
        // GLib requires the error pointer to be null on entry; it is filled only on failure and
        // gives the assertion its message.
        ArvDevice* other = arv_open_device(id.c_str(), &error);
        ASSERT_NE(other, nullptr) << (error != nullptr ? error->message : "");
        // A precondition of the test: without control held by this device, the refusal expected
        // below would have no cause.
        ASSERT_TRUE(arv_gv_device_is_controller(ARV_GV_DEVICE(other)));
        // Set up before the attempt, so that the line written during J_Camera_Open is caught.
        platform::DebugCapture capture;
        J_CameraHandle camera = nullptr;
        EXPECT_EQ(J_Camera_Open(factory, id.c_str(), &camera), J_ERR_ACCESS_DENIED);
        EXPECT_EQ(camera, nullptr);
        EXPECT_TRUE(capture.Contains("TvnAravis: cannot open the camera \"" + id +
                                     "\": another host controls it"));
        // Drops the test's reference, which releases the device and with it the control. The
        // second open below depends on this.
        g_object_unref(other);
    }
    // Given up by the other host, the camera opens.
    J_CameraHandle camera = nullptr;
    ASSERT_EQ(J_Camera_Open(factory, id.c_str(), &camera), J_OK);
    EXPECT_EQ(J_Camera_Close(camera), J_OK);
    EXPECT_EQ(J_Factory_Close(factory), J_OK);
}

// Root's children are reached by index, 0 to count - 1. The test also pins the different errors
// for an index at the end, a name that is no category and a name that does not exist.
TEST(AravisNodes, WalkTheTreeFromRoot) {
    FakeCamera fake;
    const OpenFakeCamera open;
    uint32_t count = 0;
    ASSERT_EQ(J_Camera_GetNumOfSubFeatures(open.camera(), "Root", &count), J_OK);
    ASSERT_GT(count, 0u);
    bool found_image_format = false;
    for (uint32_t index = 0; index < count; ++index) {
        J_NodeHandle node = nullptr;
        ASSERT_EQ(J_Camera_GetSubFeatureByIndex(open.camera(), "Root", index, &node), J_OK);
        char name[64] = {};
        uint32_t size = sizeof name;
        ASSERT_EQ(J_Node_GetName(node, name, &size, 0), J_OK);
        // Accumulated with |=, so the names after the match do not clear it.
        found_image_format |= std::string(name) == "ImageFormatControl";
    }
    EXPECT_TRUE(found_image_format);
    J_NodeHandle node = nullptr;
    // `count` is the first index past the end. This call must come before the next ones, which
    // pass `count` as their output.
    EXPECT_EQ(J_Camera_GetSubFeatureByIndex(open.camera(), "Root", count, &node),
              J_ERR_INVALID_PARAMETER);
    EXPECT_EQ(J_Camera_GetNumOfSubFeatures(open.camera(), "Width", &count), J_ERR_WRONG_NODE_TYPE);
    EXPECT_EQ(J_Camera_GetNumOfSubFeatures(open.camera(), "NoSuchCategory", &count),
              J_ERR_NODE_NOT_FOUND);
}

// Checks one node of each listed kind against its type and access, then uses Width and SensorWidth
// to tell the errors for range, text, access and type apart.
TEST(AravisNodes, KindsAccessModesAndRanges) {
    FakeCamera fake;
    const OpenFakeCamera open;
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t access;
    };
    // The names are those of Aravis's own fake camera, whose exposure feature is called
    // ExposureTimeAbs.
    for (const Case& c : {Case{"Root", J_NODE_CATEGORY, J_ACCESS_READ_ONLY},
                          Case{"Width", J_NODE_INTEGER, J_ACCESS_READ_WRITE},
                          Case{"SensorWidth", J_NODE_INTEGER, J_ACCESS_READ_ONLY},
                          Case{"PixelFormat", J_NODE_ENUMERATION, J_ACCESS_READ_WRITE},
                          Case{"ExposureTimeAbs", J_NODE_FLOAT, J_ACCESS_READ_WRITE},
                          Case{"DeviceVendorName", J_NODE_STRING, J_ACCESS_READ_ONLY},
                          Case{"AcquisitionStart", J_NODE_COMMAND, J_ACCESS_WRITE_ONLY}}) {
        uint32_t type = 0;
        uint32_t access = 0;
        EXPECT_EQ(J_Node_GetType(open.Node(c.name), &type), J_OK);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(J_Node_GetAccessMode(open.Node(c.name), &access), J_OK);
        EXPECT_EQ(access, c.access) << c.name;
    }
    // The same node always has the same handle.
    EXPECT_EQ(open.Node("Width"), open.Node("Width"));

    const J_NodeHandle width = open.Node("Width");
    int64_t min = 0;
    int64_t max = 0;
    ASSERT_EQ(J_Node_GetMinInt64(width, &min), J_OK);
    ASSERT_EQ(J_Node_GetMaxInt64(width, &max), J_OK);
    EXPECT_LT(min, max);
    // One past the maximum is refused and not clamped. The minimum, a legal edge, is then written
    // and read back both as a number and as text.
    EXPECT_EQ(J_Node_SetValueInt64(width, 0, max + 1), J_ERR_OUT_OF_RANGE);
    EXPECT_EQ(J_Node_SetValueInt64(width, 0, min), J_OK);
    EXPECT_EQ(open.Int("Width"), min);
    EXPECT_EQ(ValueText(width), std::to_string(min));
    EXPECT_EQ(J_Node_SetValueString(width, 0, "not a number"), J_ERR_INVALID_PARAMETER);
    // SensorWidth is read-only, as the table above states, so the write fails on access.
    EXPECT_EQ(J_Node_SetValueInt64(open.Node("SensorWidth"), 0, 16), J_ERR_ACCESS_DENIED);
    double exposure = 0;
    EXPECT_EQ(J_Node_GetValueDouble(open.Node("ExposureTimeAbs"), 0, &exposure), J_OK);
    // Integer nodes are not converted to double: both the value and the minimum are refused,
    // although the same call works on the float node just before.
    EXPECT_EQ(J_Node_GetValueDouble(width, 0, &exposure), J_ERR_WRONG_NODE_TYPE);
    EXPECT_EQ(J_Node_GetValueInt64(width, 0, &min), J_OK);
    double as_double = 0;
    EXPECT_EQ(J_Node_GetValueDouble(width, 0, &as_double), J_ERR_WRONG_NODE_TYPE);
    EXPECT_EQ(J_Node_GetMinDouble(width, &as_double), J_ERR_WRONG_NODE_TYPE);
}

// Entries are nodes of their own, with a type, a name and a value. The second half writes the
// format once by name and once by number and reads each back in the other form.
TEST(AravisNodes, EnumerationEntriesReadAndWrite) {
    FakeCamera fake;
    const OpenFakeCamera open;
    const J_NodeHandle format = open.Node("PixelFormat");
    uint32_t count = 0;
    ASSERT_EQ(J_Node_GetNumOfEnumEntries(format, &count), J_OK);
    ASSERT_GE(count, 2u);
    bool found_mono8 = false;
    for (uint32_t index = 0; index < count; ++index) {
        J_NodeHandle entry = nullptr;
        ASSERT_EQ(J_Node_GetEnumEntryByIndex(format, index, &entry), J_OK);
        uint32_t type = 0;
        EXPECT_EQ(J_Node_GetType(entry, &type), J_OK);
        EXPECT_EQ(type, J_NODE_ENUM_ENTRY);
        char name[64] = {};
        uint32_t size = sizeof name;
        ASSERT_EQ(J_Node_GetName(entry, name, &size, 0), J_OK);
        int64_t value = 0;
        ASSERT_EQ(J_Node_GetEnumEntryValue(entry, &value), J_OK);
        if (std::string(name) == "Mono8") {
            found_mono8 = true;
            // The entry's number is the pixel format code itself, so it can be compared with
            // Aravis's constant directly.
            EXPECT_EQ(value, ARV_PIXEL_FORMAT_MONO_8);
        }
    }
    EXPECT_TRUE(found_mono8);
    J_NodeHandle entry = nullptr;
    // Valid indices end at count - 1, as with the sub-features of a category.
    EXPECT_EQ(J_Node_GetEnumEntryByIndex(format, count, &entry), J_ERR_INVALID_PARAMETER);
    ASSERT_EQ(J_Node_SetValueString(format, 0, "Mono16"), J_OK);
    EXPECT_EQ(ValueText(format), "Mono16");
    EXPECT_EQ(open.Int("PixelFormat"), ARV_PIXEL_FORMAT_MONO_16);
    ASSERT_EQ(J_Node_SetValueInt64(format, 0, ARV_PIXEL_FORMAT_MONO_8), J_OK);
    EXPECT_EQ(ValueText(format), "Mono8");
    // An unknown entry name counts as out of range, while text that is no number, written to
    // Width, is an invalid parameter.
    EXPECT_EQ(J_Node_SetValueString(format, 0, "NoSuchFormat"), J_ERR_OUT_OF_RANGE);
}

// Gives the node's own name, which can differ from the name it was looked up by: ExposureTimeAbs
// may yield ExposureTime.
std::string NameOf(J_NodeHandle node) {
    char name[128] = {};
    uint32_t size = sizeof name;
    EXPECT_EQ(J_Node_GetName(node, name, &size, 0), J_OK);
    return name;
}

// Every enumeration below a category, walked as the grabber walks the tree.
void CollectEnumerations(const OpenFakeCamera& open, const std::string& category,
                         std::vector<J_NodeHandle>& found) {
    uint32_t count = 0;
    // A failed ASSERT returns from this level only. The callers above carry on, and `found` keeps
    // what was collected so far.
    ASSERT_EQ(J_Camera_GetNumOfSubFeatures(open.camera(), category.c_str(), &count), J_OK);
    for (uint32_t index = 0; index < count; ++index) {
        J_NodeHandle node = nullptr;
        ASSERT_EQ(J_Camera_GetSubFeatureByIndex(open.camera(), category.c_str(), index, &node),
                  J_OK);
        uint32_t type = 0;
        ASSERT_EQ(J_Node_GetType(node, &type), J_OK);
        // The walk goes by category name, not by handle, hence NameOf. Children are collected
        // depth first, and an enumeration listed under two categories is collected twice.
        if (type == J_NODE_CATEGORY) CollectEnumerations(open, NameOf(node), found);
        if (type == J_NODE_ENUMERATION) found.push_back(node);
    }
}

// Tries each entry of each enumeration under Root, so a description with an entry that cannot be
// selected fails here with the names of both.
TEST(AravisNodes, EveryEntryOfEveryEnumerationIsOfferedAndTaken) {
    FakeCamera fake;
    const OpenFakeCamera open;
    std::vector<J_NodeHandle> enumerations;
    CollectEnumerations(open, "Root", enumerations);
    ASSERT_GE(enumerations.size(), 5u);  // PixelFormat, AcquisitionMode, the trigger's four
    for (const J_NodeHandle enumeration : enumerations) {
        const std::string name = NameOf(enumeration);
        uint32_t access = 0;
        ASSERT_EQ(J_Node_GetAccessMode(enumeration, &access), J_OK);
        uint32_t count = 0;
        ASSERT_EQ(J_Node_GetNumOfEnumEntries(enumeration, &count), J_OK);
        EXPECT_GT(count, 0u) << name;
        for (uint32_t index = 0; index < count; ++index) {
            J_NodeHandle entry = nullptr;
            ASSERT_EQ(J_Node_GetEnumEntryByIndex(enumeration, index, &entry), J_OK);
            const std::string entry_name = NameOf(entry);
            // The grabber offers an entry that reads as read-write.
            uint32_t entry_access = 0;
            ASSERT_EQ(J_Node_GetAccessMode(entry, &entry_access), J_OK);
            EXPECT_EQ(entry_access, J_ACCESS_READ_WRITE) << name << " " << entry_name;
            // Entries of an enumeration that cannot be written are still checked for being
            // offered; only the write is left out.
            if (access != J_ACCESS_READ_WRITE) continue;
            EXPECT_EQ(J_Node_SetValueString(enumeration, 0, entry_name.c_str()), J_OK)
                << name << " " << entry_name;
            // Reading back catches a write that reports success without taking effect. Each
            // enumeration is left at its last entry.
            EXPECT_EQ(ValueText(enumeration), entry_name) << name;
        }
    }
}

// The fake camera's own description, changed by `edit`, in a file of the test's scratch folder.
std::string EditedDescription(const std::function<void(std::string&)>& edit) {
    // This camera serves only to supply its description. The text is copied before the camera is
    // released, so the edit works on memory of its own.
    ArvFakeCamera* camera = arv_fake_camera_new("GV99");
    size_t size = 0;
    const char* xml = arv_fake_camera_get_genicam_xml(camera, &size);
    std::string text(xml, size);
    g_object_unref(camera);
    edit(text);
    // The file name is fixed, so a later call with the same scratch folder replaces the earlier
    // description.
    std::string path = tvn::test::ScratchDirectory() + "/camera.xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a camera can read it by the returned path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A camera of the standard naming: its lines read through LineSelector and LineStatus (a
// register of its own for each of three lines, named `lines`), its exposure time as
// ExposureTime; with `line_modes`, each line's LineMode (Input or Output) as well.
std::string StandardNamingCamera(const std::vector<std::string>& lines = {"Line0", "Line1",
                                                                          "Line2"},
                                 bool line_modes = false) {
    return EditedDescription([&](std::string& xml) {
        // Replaces the 15 characters of the old name wherever they occur, also inside longer
        // names, so definitions and references still match. Searching again from the same place
        // ends, because the new name does not contain the old one.
        for (size_t at = xml.find("ExposureTimeAbs"); at != std::string::npos;
             at = xml.find("ExposureTimeAbs", at)) {
            xml.replace(at, 15, "ExposureTime");
        }
        std::string entries;
        // A line's position becomes its selector value: with the default names Line2 gets 2, and
        // that value later picks the register.
        for (size_t index = 0; index < lines.size(); ++index) {
            entries += "<EnumEntry Name=\"" + lines[index] + "\"><Value>" + std::to_string(index) +
                       "</Value></EnumEntry>\n";
        }
        const std::string per_line = R"(<pIndex Offset="4">LineSelectorRegister</pIndex>
    <Length>4</Length><pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>)";
        std::string nodes = R"(
  <Enumeration Name="LineSelector" NameSpace="Standard">)" +
                            entries + R"(
    <pValue>LineSelectorRegister</pValue>
  </Enumeration>
  <IntReg Name="LineSelectorRegister" NameSpace="Custom">
    <Address>0x400</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess>
  </IntReg>
  <Boolean Name="LineStatus" NameSpace="Standard">
    <pValue>LineStatusRegister</pValue>
  </Boolean>
  <IntReg Name="LineStatusRegister" NameSpace="Custom">
    <Address>0x410</Address><AccessMode>RO</AccessMode>)" +
                            per_line + R"(
  </IntReg>
)";
        if (line_modes) {
            nodes += R"(
  <Enumeration Name="LineMode" NameSpace="Standard">
    <EnumEntry Name="Input"><Value>0</Value></EnumEntry>
    <EnumEntry Name="Output"><Value>1</Value></EnumEntry>
    <pValue>LineModeRegister</pValue>
  </Enumeration>
  <IntReg Name="LineModeRegister" NameSpace="Custom">
    <Address>0x420</Address><AccessMode>RW</AccessMode>)" +
                     per_line + R"(
  </IntReg>
)";
        }
        // Inserted just before the last closing tag, so the new nodes become children of the
        // description's root element.
        xml.insert(xml.rfind("</RegisterDescription>"), nodes);
    });
}

// Line0Status and Line1Status are not in this description; they are answered through LineSelector
// and LineStatus and must look like ordinary read-only Booleans.
TEST(AravisNodes, StandardLinesReadAsLine0StatusAndLine1Status) {
    FakeCamera fake(StandardNamingCamera().c_str());
    const OpenFakeCamera open;
    // Line2 is neither of the lines read below, so a selector left changed by those reads would
    // show.
    ASSERT_EQ(J_Node_SetValueString(open.Node("LineSelector"), 0, "Line2"), J_OK);
    for (const auto& [line1, line0_expected, line1_expected] :
         {std::tuple{1u, 0, 1}, std::tuple{0u, 0, 0}}) {
        arv_fake_camera_write_register(fake.device(), 0x414, line1);
        EXPECT_EQ(open.Int("Line0Status"), line0_expected);
        EXPECT_EQ(open.Int("Line1Status"), line1_expected);
        EXPECT_EQ(ValueText(open.Node("Line1Status")), std::to_string(line1_expected));
    }
    // The camera's own choice of line stays.
    EXPECT_EQ(ValueText(open.Node("LineSelector")), "Line2");
    // The node gives the name it was asked for, not LineStatus, which supplies its value.
    EXPECT_EQ(NameOf(open.Node("Line0Status")), "Line0Status");
    uint32_t type = 0;
    uint32_t access = 0;
    EXPECT_EQ(J_Node_GetType(open.Node("Line1Status"), &type), J_OK);
    EXPECT_EQ(type, J_NODE_BOOLEAN);
    EXPECT_EQ(J_Node_GetAccessMode(open.Node("Line1Status"), &access), J_OK);
    EXPECT_EQ(access, J_ACCESS_READ_ONLY);
    EXPECT_EQ(J_Node_SetValueInt64(open.Node("Line1Status"), 0, 1), J_ERR_ACCESS_DENIED);
}

// Runs the same three lines with and without LineMode. With it the inputs are Opto0 and Opto2;
// without it nothing marks Out1 as an output, so the first two lines, Opto0 and Out1, are taken.
TEST(AravisNodes, WithoutLinesNamedLine0AndLine1TheFirstTwoInputLinesStandIn) {
    for (const bool line_modes : {true, false}) {
        // The second line is an output: with LineMode it is passed over.
        FakeCamera fake(StandardNamingCamera({"Opto0", "Out1", "Opto2"}, line_modes).c_str());
        arv_fake_camera_write_register(fake.device(), 0x424, 1);  // Out1's LineMode: Output
        const OpenFakeCamera open;
        ASSERT_EQ(J_Node_SetValueString(open.Node("LineSelector"), 0, "Out1"), J_OK);
        // The levels tell the candidates for Line1Status apart: Out1 is low and Opto2 high, so
        // reading 1 means Out1 was passed over and 0 means it was used.
        arv_fake_camera_write_register(fake.device(), 0x410, 1);  // Opto0 high
        arv_fake_camera_write_register(fake.device(), 0x414, 0);  // Out1 low
        arv_fake_camera_write_register(fake.device(), 0x418, 1);  // Opto2 high
        EXPECT_EQ(open.Int("Line0Status"), 1) << line_modes;
        EXPECT_EQ(open.Int("Line1Status"), line_modes ? 1 : 0) << line_modes;
        EXPECT_EQ(ValueText(open.Node("LineSelector")), "Out1") << line_modes;
    }
}

// The integer calls work on this float node, whereas the double calls are refused on an integer
// node. Both cameras must give the same results under the one name.
TEST(AravisNodes, AFloatingPointExposureReadsAndWritesInWholeMicroseconds) {
    for (const bool standard : {false, true}) {
        // Aravis's camera has ExposureTimeAbs; one of the standard naming ExposureTime, which
        // the adjustment's name ExposureTimeAbs reaches as well.
        const std::string description = standard ? StandardNamingCamera() : "";
        FakeCamera fake(standard ? description.c_str() : nullptr);
        const OpenFakeCamera open;
        const J_NodeHandle exposure = open.Node("ExposureTimeAbs");
        int64_t min = 0;
        int64_t max = 0;
        ASSERT_EQ(J_Node_GetMinInt64(exposure, &min), J_OK);
        ASSERT_EQ(J_Node_GetMaxInt64(exposure, &max), J_OK);
        // These limits belong to the fake camera's description; renaming the feature does not
        // change them.
        EXPECT_EQ(min, 10);
        EXPECT_EQ(max, 10000000);
        ASSERT_EQ(J_Node_SetValueInt64(exposure, 0, 2500), J_OK);
        EXPECT_EQ(open.Int("ExposureTimeAbs"), 2500);
        double exact = 0;
        ASSERT_EQ(J_Node_GetValueDouble(exposure, 0, &exact), J_OK);
        // Exact comparison is sound, as 2500 has an exact double representation.
        EXPECT_EQ(exact, 2500.0);
        EXPECT_EQ(J_Node_SetValueInt64(exposure, 0, max + 1), J_ERR_OUT_OF_RANGE);
        // The handle leads to the camera's real feature, so it reports that feature's name even
        // when it was found through the other one.
        EXPECT_EQ(NameOf(exposure), standard ? "ExposureTime" : "ExposureTimeAbs");
    }
}

TEST(AravisNodes, UnknownNamesAndClosedCamerasAreRefused) {
    FakeCamera fake;
    J_NodeHandle width = nullptr;
    {
        // This scope closes the camera while the fake goes on running, so the error below comes
        // from the closed handle and not from a camera that vanished.
        const OpenFakeCamera open;
        J_NodeHandle node = nullptr;
        EXPECT_EQ(J_Camera_GetNodeByName(open.camera(), "NoSuchFeature", &node),
                  J_ERR_NODE_NOT_FOUND);
        // A failed lookup must leave no handle behind that a caller could go on to use.
        EXPECT_EQ(node, nullptr);
        EXPECT_EQ(J_Camera_GetNodeByName(open.camera(), nullptr, &node), J_ERR_INVALID_PARAMETER);
        // Taken while the camera is open and kept past the scope on purpose.
        width = open.Node("Width");
    }
    // A node of a closed camera is a stale handle.
    int64_t value = 0;
    EXPECT_EQ(J_Node_GetValueInt64(width, 0, &value), J_ERR_INVALID_HANDLE);
}

}  // namespace
}  // namespace tvn::aravis::test
