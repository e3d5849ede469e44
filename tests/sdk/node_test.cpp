// The node functions of the camera SDK contract on the built-in camera model.

#include <functional>
#include <set>
#include <string>

#include "sdk_test_support.h"

namespace tvn::sim::test {
namespace {

// Exercises nodes, the named features of a camera, through one open camera of the built-in world.
// The fixture is built anew for each test, so values written in one test do not reach the next.
// Its members depend on each other in the order of declaration: world, factory, camera. They are
// destroyed in reverse, which the library needs, as a factory refuses to close while one of its
// cameras is open. The tests fetch a node by name or by its place in the tree, call the C
// functions on its handle and compare status and value.
class SdkNode : public ::testing::Test {
protected:
    ScopedWorld world_;
    Factory factory_;
    // Its initialiser uses the factory, so this member has to stay below it.
    Camera camera_{factory_, kDefaultCameraA};

    // Reads a node's value as text, whatever kind it has, if that kind can be read so. The buffer
    // starts zeroed, so a failed read returns an empty string besides the reported failure.
    std::string Text(J_NodeHandle node) {
        char text[128] = {};
        uint32_t size = sizeof text;
        EXPECT_EQ(J_Node_GetValueString(node, 0, text, &size), J_OK);
        return text;
    }
    uint32_t Type(const char* name) {
        uint32_t type = 0;
        EXPECT_EQ(J_Node_GetType(camera_.Node(name), &type), J_OK) << name;
        return type;
    }
    // Asks the camera each time instead of keeping the result, because maxima move when other
    // features are written.
    int64_t Max(const char* name) {
        int64_t value = 0;
        EXPECT_EQ(J_Node_GetMaxInt64(camera_.Node(name), &value), J_OK) << name;
        return value;
    }
};

TEST_F(SdkNode, EveryNodeTheSystemUsesHasItsKind) {
    // Names and kinds the rest of the system relies on; a changed kind would make its typed reads
    // and writes fail with a wrong-type status.
    const struct {
        const char* name;
        uint32_t type;
    } nodes[] = {
        {"Width", J_NODE_INTEGER},
        {"Height", J_NODE_INTEGER},
        {"OffsetX", J_NODE_INTEGER},
        {"OffsetY", J_NODE_INTEGER},
        {"PixelFormat", J_NODE_ENUMERATION},
        {"AcquisitionStart", J_NODE_COMMAND},
        {"AcquisitionStop", J_NODE_COMMAND},
        {"AcquisitionFrameRateRaw", J_NODE_ENUMERATION},
        {"ExposureMode", J_NODE_ENUMERATION},
        {"ShutterMode", J_NODE_ENUMERATION},
        {"PresetShutter", J_NODE_ENUMERATION},
        {"Accumulation", J_NODE_ENUMERATION},
        {"Smearless", J_NODE_ENUMERATION},
        {"ExposureTimeRaw", J_NODE_INTEGER},
        {"ExposureTimeAbs", J_NODE_INTEGER},
        {"GevSCPSPacketSize", J_NODE_INTEGER},
        {"PacketDelay", J_NODE_INTEGER},
        {"Line0Status", J_NODE_BOOLEAN},
        {"Line1Status", J_NODE_BOOLEAN},
        {"BinningVertical", J_NODE_INTEGER},
        {"BinningMode", J_NODE_ENUMERATION},
        {"DigitalIO", J_NODE_CATEGORY},
        {"AnalogControls", J_NODE_CATEGORY},
        {"LUT", J_NODE_CATEGORY},
        {"DeviceUserID", J_NODE_STRING},
        {"Root", J_NODE_CATEGORY},
    };
    for (const auto& node : nodes) EXPECT_EQ(Type(node.name), node.type) << node.name;
    // An unknown name has a status of its own, so callers can tell a missing feature from a bad
    // handle.
    J_NodeHandle missing = nullptr;
    EXPECT_EQ(J_Camera_GetNodeByName(camera_.get(), "NoSuchFeature", &missing),
              J_ERR_NODE_NOT_FOUND);
}

TEST_F(SdkNode, TreeHasCategoriesUnderRootAddressedByParentNameAndPosition) {
    uint32_t count = 0;
    ASSERT_EQ(J_Camera_GetNumOfSubFeatures(camera_.get(), "Root", &count), J_OK);
    ASSERT_GT(count, 3u);
    std::set<std::string> categories;
    // One set of kinds for each of the three categories, indexed by the group number worked out
    // below.
    std::set<uint32_t> kinds_in_io_analog_lut[3];
    std::set<uint32_t> access_modes;
    std::set<uint32_t> visibilities;
    for (uint32_t i = 0; i < count; ++i) {
        J_NodeHandle category = nullptr;
        ASSERT_EQ(J_Camera_GetSubFeatureByIndex(camera_.get(), "Root", i, &category), J_OK);
        char name[256] = {};
        uint32_t size = sizeof name;
        // The name read here is the key for the calls below: children are addressed by their
        // parent's name and a position, not by the parent's handle.
        ASSERT_EQ(J_Node_GetName(category, name, &size, 0), J_OK);
        uint32_t type = 0;
        ASSERT_EQ(J_Node_GetType(category, &type), J_OK);
        EXPECT_EQ(type, static_cast<uint32_t>(J_NODE_CATEGORY)) << name;
        categories.insert(name);
        uint32_t children = 0;
        ASSERT_EQ(J_Camera_GetNumOfSubFeatures(camera_.get(), name, &children), J_OK);
        for (uint32_t k = 0; k < children; ++k) {
            J_NodeHandle child = nullptr;
            ASSERT_EQ(J_Camera_GetSubFeatureByIndex(camera_.get(), name, k, &child), J_OK);
            uint32_t kind = 0, access = 0, visibility = 0;
            ASSERT_EQ(J_Node_GetType(child, &kind), J_OK);
            ASSERT_EQ(J_Node_GetAccessMode(child, &access), J_OK);
            ASSERT_EQ(J_Node_GetVisibility(child, &visibility), J_OK);
            access_modes.insert(access);
            visibilities.insert(visibility);
            // Made a std::string so that the comparisons below compare characters, not the
            // addresses of two arrays.
            const std::string category_name = name;
            // Categories other than these three get -1 and add nothing to the kinds, though their
            // access modes and visibilities are still collected.
            const int group = category_name == "DigitalIO"        ? 0
                              : category_name == "AnalogControls" ? 1
                              : category_name == "LUT"            ? 2
                                                                  : -1;
            if (group >= 0) kinds_in_io_analog_lut[group].insert(kind);
        }
        // Positions run from 0 to children - 1, so the count itself is the first invalid one.
        J_NodeHandle past = nullptr;
        EXPECT_EQ(J_Camera_GetSubFeatureByIndex(camera_.get(), name, children, &past),
                  J_ERR_INVALID_PARAMETER);
    }
    for (const char* name : {"DigitalIO", "AnalogControls", "LUT", "ImageFormatControl",
                             "ImageSizeControl", "AcquisitionControl"}) {
        EXPECT_EQ(categories.count(name), 1u) << name;
    }
    // The comparison is exact: each of the three categories must offer all five kinds and no
    // other.
    const std::set<uint32_t> every_kind = {J_NODE_INTEGER, J_NODE_ENUMERATION, J_NODE_FLOAT,
                                           J_NODE_BOOLEAN, J_NODE_COMMAND};
    for (const auto& kinds : kinds_in_io_analog_lut) EXPECT_EQ(kinds, every_kind);
    // Both one-way access modes must occur somewhere in the tree, so code that walks it meets
    // nodes it cannot read and nodes it cannot write.
    EXPECT_TRUE(access_modes.count(J_ACCESS_READ_ONLY) && access_modes.count(J_ACCESS_WRITE_ONLY));
    EXPECT_TRUE(visibilities.count(J_VISIBILITY_INVISIBLE));

    uint32_t ignored = 0;
    // A name that does not exist and a name that is no category are refused with different
    // statuses.
    EXPECT_EQ(J_Camera_GetNumOfSubFeatures(camera_.get(), "NoSuchCategory", &ignored),
              J_ERR_NODE_NOT_FOUND);
    EXPECT_EQ(J_Camera_GetNumOfSubFeatures(camera_.get(), "Width", &ignored),
              J_ERR_WRONG_NODE_TYPE);
}

TEST_F(SdkNode, BinningFeaturesSitInTheirCategories) {
    const struct {
        const char* category;
        const char* feature;
    } expected[] = {{"ImageFormatControl", "BinningVertical"}, {"ImageSizeControl", "BinningMode"}};
    for (const auto& pair : expected) {
        uint32_t count = 0;
        ASSERT_EQ(J_Camera_GetNumOfSubFeatures(camera_.get(), pair.category, &count), J_OK);
        bool found = false;
        for (uint32_t i = 0; i < count; ++i) {
            J_NodeHandle child = nullptr;
            ASSERT_EQ(J_Camera_GetSubFeatureByIndex(camera_.get(), pair.category, i, &child), J_OK);
            // Compares handles, which works because a node has the same handle whether it is found
            // by position or by name.
            found = found || child == camera_.Node(pair.feature);
        }
        EXPECT_TRUE(found) << pair.feature;
    }
}

TEST_F(SdkNode, CallsAreCheckedAgainstKindRangeAndAccess) {
    // The node to fetch, a label for the failure message, the call to make on it and the status it
    // must return.
    struct Case {
        const char* node;
        const char* what;
        std::function<J_Status(J_NodeHandle)> call;
        J_Status expected;
    };
    // Shared output places for the calls in the table; only the statuses are checked, so
    // overwriting them from row to row does no harm.
    int64_t integer = 0;
    double number = 0.0;
    uint32_t count = 0;
    J_NodeHandle entry = nullptr;
    // Returns a call with the value copied into it. The copy is needed because the parameter is
    // gone by the time the table runs.
    const auto set_int = [](int64_t v) {
        return [v](J_NodeHandle n) { return J_Node_SetValueInt64(n, 0, v); };
    };
    const auto set_double = [](double v) {
        return [v](J_NodeHandle n) { return J_Node_SetValueDouble(n, 0, v); };
    };
    const auto get_int = [&](J_NodeHandle n) { return J_Node_GetValueInt64(n, 0, &integer); };
    const auto get_double = [&](J_NodeHandle n) { return J_Node_GetValueDouble(n, 0, &number); };
    // Takes the position by copy for the same reason, but the output handle by reference, as that
    // variable lives as long as the table.
    const auto entry_at = [&](uint32_t i) {
        return [&, i](J_NodeHandle n) { return J_Node_GetEnumEntryByIndex(n, i, &entry); };
    };
    // The rows run in order on one camera, so accepted writes stay in force. Width takes 640 but
    // not 641, which is off the step, nor 1032, which is above the sensor's 1024. The kind is
    // judged before the access: reading the write-only TriggerSoftware as an integer gives a
    // wrong-type status. A known but unavailable pixel format is denied access, while an unknown
    // number is out of range. Positions 0 to 7 are the eight formats. The refused user ID has 17
    // characters.
    const Case cases[] = {
        {"Width", "on the increment", set_int(640), J_OK},
        {"Width", "off the increment", set_int(641), J_ERR_OUT_OF_RANGE},
        {"Width", "below the minimum", set_int(8), J_ERR_OUT_OF_RANGE},
        {"Width", "above the sensor", set_int(1032), J_ERR_OUT_OF_RANGE},
        {"Width", "as double", get_double, J_ERR_WRONG_NODE_TYPE},
        {"Width", "entry count",
         [&](J_NodeHandle n) { return J_Node_GetNumOfEnumEntries(n, &count); },
         J_ERR_WRONG_NODE_TYPE},
        {"Gamma", "in range", set_double(0.5), J_OK},
        {"Gamma", "out of range", set_double(1.5), J_ERR_OUT_OF_RANGE},
        {"Gamma", "as integer", get_int, J_ERR_WRONG_NODE_TYPE},
        {"Gamma", "integer bound", [&](J_NodeHandle n) { return J_Node_GetMinInt64(n, &integer); },
         J_ERR_WRONG_NODE_TYPE},
        {"DeviceTemperature", "read-only write", set_double(20.0), J_ERR_ACCESS_DENIED},
        {"DeviceTemperature", "read-only read", get_double, J_OK},
        {"Line0Status", "read-only boolean", set_int(1), J_ERR_ACCESS_DENIED},
        {"GammaEnable", "boolean 1", set_int(1), J_OK},
        {"GammaEnable", "boolean 2", set_int(2), J_ERR_OUT_OF_RANGE},
        {"DeviceReset", "write-only command", J_Node_ExecuteCommand, J_OK},
        {"DeviceReset", "command as text",
         [](J_NodeHandle n) {
             // The small buffer plays no part, as a command has no text value and the call is
             // refused for its kind.
             char text[8];
             uint32_t size = sizeof text;
             return J_Node_GetValueString(n, 0, text, &size);
         },
         J_ERR_WRONG_NODE_TYPE},
        {"TriggerSoftware", "write-only read", get_int, J_ERR_WRONG_NODE_TYPE},
        {"Width", "integer as command", J_Node_ExecuteCommand, J_ERR_WRONG_NODE_TYPE},
        {"AcquisitionStart", "command as integer", set_int(1), J_ERR_WRONG_NODE_TYPE},
        {"ImageFormatControl", "category as integer", get_int, J_ERR_WRONG_NODE_TYPE},
        {"PixelFormat", "selectable entry", set_int(0x01100003), J_OK},
        {"PixelFormat", "entry not available", set_int(0x0210001F), J_ERR_ACCESS_DENIED},
        {"PixelFormat", "no such entry", set_int(12345), J_ERR_OUT_OF_RANGE},
        {"PixelFormat", "last entry", entry_at(7), J_OK},
        {"PixelFormat", "past the last entry", entry_at(8), J_ERR_INVALID_PARAMETER},
        {"PixelFormat", "enumeration as entry",
         [&](J_NodeHandle n) { return J_Node_GetEnumEntryValue(n, &integer); },
         J_ERR_WRONG_NODE_TYPE},
        {"DeviceUserID", "string within length",
         [](J_NodeHandle n) { return J_Node_SetValueString(n, 0, "Gate 3"); }, J_OK},
        {"DeviceUserID", "string too long",
         [](J_NodeHandle n) { return J_Node_SetValueString(n, 0, "seventeen chars.."); },
         J_ERR_OUT_OF_RANGE},
        {"DeviceModelName", "read-only string",
         [](J_NodeHandle n) { return J_Node_SetValueString(n, 0, "x"); }, J_ERR_ACCESS_DENIED},
        {"ExposureTimeRaw", "integer from text",
         [](J_NodeHandle n) { return J_Node_SetValueString(n, 0, "100"); }, J_OK},
        {"ExposureTimeRaw", "integer from bad text",
         [](J_NodeHandle n) { return J_Node_SetValueString(n, 0, "10x"); },
         J_ERR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(camera_.Node(c.node)), c.expected) << c.node << ": " << c.what;
    }
    // The refused writes must have changed nothing: each feature still holds the last value that
    // was accepted, such as 640 after three bad widths.
    EXPECT_EQ(camera_.Int("Width"), 640);
    EXPECT_EQ(camera_.Int("PixelFormat"), 0x01100003);
    EXPECT_EQ(camera_.Int("ExposureTimeRaw"), 100);
}

TEST_F(SdkNode, NodeCallsRefuseBadHandles) {
    // Filled inside the block below and used after it, when the camera that owned the node is
    // gone.
    J_NodeHandle stale = nullptr;
    {
        // A node of a camera that was closed is no longer valid.
        Camera other(factory_, kDefaultCameraB);
        // The handle is good at this point; the camera closes at the end of the block and takes
        // its nodes with it.
        stale = other.Node("Width");
    }
    int64_t integer = 0;
    double number = 0.0;
    uint32_t code = 0;
    char text[16];
    uint32_t size = sizeof text;
    J_NodeHandle entry = nullptr;
    // Every node function once, with output places that exist, so the handle is the only thing
    // that is wrong.
    const std::function<J_Status(J_NodeHandle)> calls[] = {
        [&](J_NodeHandle n) { return J_Node_GetType(n, &code); },
        [&](J_NodeHandle n) { return J_Node_GetAccessMode(n, &code); },
        [&](J_NodeHandle n) { return J_Node_GetVisibility(n, &code); },
        [&](J_NodeHandle n) { return J_Node_GetName(n, text, &size, 0); },
        [&](J_NodeHandle n) { return J_Node_GetDisplayName(n, text, &size); },
        [&](J_NodeHandle n) { return J_Node_GetValueInt64(n, 0, &integer); },
        [&](J_NodeHandle n) { return J_Node_SetValueInt64(n, 0, 1); },
        [&](J_NodeHandle n) { return J_Node_GetValueDouble(n, 0, &number); },
        [&](J_NodeHandle n) { return J_Node_SetValueDouble(n, 0, 1.0); },
        [&](J_NodeHandle n) { return J_Node_GetValueString(n, 0, text, &size); },
        [&](J_NodeHandle n) { return J_Node_SetValueString(n, 0, "1"); },
        [&](J_NodeHandle n) { return J_Node_GetMinInt64(n, &integer); },
        [&](J_NodeHandle n) { return J_Node_GetMaxInt64(n, &integer); },
        [&](J_NodeHandle n) { return J_Node_GetMinDouble(n, &number); },
        [&](J_NodeHandle n) { return J_Node_GetMaxDouble(n, &number); },
        [&](J_NodeHandle n) { return J_Node_GetNumOfEnumEntries(n, &code); },
        [&](J_NodeHandle n) { return J_Node_GetEnumEntryByIndex(n, 0, &entry); },
        [&](J_NodeHandle n) { return J_Node_GetEnumEntryValue(n, &integer); },
        [&](J_NodeHandle n) { return J_Node_ExecuteCommand(n); },
    };
    // Counts the calls for the failure message, since a lambda has no name to print.
    int position = 0;
    for (const auto& call : calls) {
        // Three kinds of bad handle: one that was never given out, null, and one that has expired.
        // The cast gives the list a single element type.
        for (J_NodeHandle bad : {BogusNode(), static_cast<J_NodeHandle>(nullptr), stale}) {
            // Set again before each call because the text functions may write the size.
            size = sizeof text;
            EXPECT_EQ(call(bad), J_ERR_INVALID_HANDLE) << "call " << position;
        }
        ++position;
    }
}

TEST_F(SdkNode, BooleansReadAsTextAndOfferFalseAndTrueEntries) {
    // Fetched once and kept: the same handle must show the new state after the line changes.
    const J_NodeHandle line = camera_.Node("Line0Status");
    EXPECT_EQ(Text(line), "0");
    // The line is switched from the simulation's side, as the node is read-only for users of the
    // camera.
    ASSERT_EQ(Control::SetLine(kDefaultCameraA, "Line0Status", true), J_OK);
    EXPECT_EQ(Text(line), "1");
    EXPECT_EQ(camera_.Int("Line0Status"), 1);
    uint32_t count = 0;
    ASSERT_EQ(J_Node_GetNumOfEnumEntries(line, &count), J_OK);
    ASSERT_EQ(count, 2u);
    for (uint32_t i = 0; i < count; ++i) {
        J_NodeHandle entry = nullptr;
        // Starts at -1, which is neither boolean value, so an entry that writes nothing is
        // noticed.
        int64_t value = -1;
        ASSERT_EQ(J_Node_GetEnumEntryByIndex(line, i, &entry), J_OK);
        ASSERT_EQ(J_Node_GetEnumEntryValue(entry, &value), J_OK);
        EXPECT_EQ(value, static_cast<int64_t>(i)) << "entry position is the boolean's value";
    }
}

TEST_F(SdkNode, EnumerationEntriesCarryValuesNamesAndAccessModes) {
    const J_NodeHandle format = camera_.Node("PixelFormat");
    uint32_t count = 0;
    ASSERT_EQ(J_Node_GetNumOfEnumEntries(format, &count), J_OK);
    // A set, so the comparison below does not depend on the order of the entries.
    std::set<int64_t> values;
    int unavailable = 0;
    for (uint32_t i = 0; i < count; ++i) {
        J_NodeHandle entry = nullptr;
        ASSERT_EQ(J_Node_GetEnumEntryByIndex(format, i, &entry), J_OK);
        int64_t value = 0;
        uint32_t access = 0, type = 0;
        char display[128] = {};
        uint32_t size = sizeof display;
        // An entry is a node itself: the general calls for access, kind and display name work on
        // its handle, and only its value has a separate function.
        ASSERT_EQ(J_Node_GetEnumEntryValue(entry, &value), J_OK);
        ASSERT_EQ(J_Node_GetAccessMode(entry, &access), J_OK);
        ASSERT_EQ(J_Node_GetType(entry, &type), J_OK);
        ASSERT_EQ(J_Node_GetDisplayName(entry, display, &size), J_OK);
        EXPECT_EQ(type, static_cast<uint32_t>(J_NODE_ENUM_ENTRY));
        EXPECT_GT(std::strlen(display), 0u);
        values.insert(value);
        // Counts what cannot be selected; the entry is still listed with its value and name.
        if (access != J_ACCESS_READ_WRITE) ++unavailable;
    }
    // All values must be listed, including the one that cannot be selected, 0x0210001F, whose
    // write is refused in the table test above.
    const std::set<int64_t> gige_values = {0x01080001, 0x01100003, 0x01100005, 0x01080009,
                                           0x02180014, 0x02180015, 0x02180021, 0x0210001F};
    EXPECT_EQ(values, gige_values);
    EXPECT_EQ(unavailable, 1);
    // Written by number and read back as text, which shows that both forms name the same entry.
    ASSERT_EQ(camera_.SetInt("PixelFormat", 0x02180014), J_OK);
    EXPECT_EQ(Text(format), "RGB8Packed") << "an enumeration reads as its entry's name";
}

TEST_F(SdkNode, SizeMaximaFollowTheBinning) {
    // Without binning the maximum is the full 768 lines, and the height starts there.
    EXPECT_EQ(Max("Height"), 768);
    EXPECT_EQ(camera_.Int("Height"), 768);
    ASSERT_EQ(camera_.SetInt("BinningVertical", 2), J_OK);
    // Binning by 2 halves the lines: 768 / 2 = 384. The current height of 768 no longer fits and
    // is reduced with it.
    EXPECT_EQ(Max("Height"), 384);
    EXPECT_EQ(camera_.Int("Height"), 384) << "the height shrinks into the new maximum";
    ASSERT_EQ(camera_.SetInt("Height", 200), J_OK);
    // Offset and height share the available lines, so the largest offset is 384 - 200 = 184.
    EXPECT_EQ(Max("OffsetY"), 184);
    // Two more than the maximum; the write is refused and not cut down to 184.
    EXPECT_EQ(camera_.SetInt("OffsetY", 186), J_ERR_OUT_OF_RANGE);
    ASSERT_EQ(camera_.SetInt("OffsetY", 184), J_OK);
    ASSERT_EQ(camera_.SetInt("BinningVertical", 1), J_OK);
    EXPECT_EQ(Max("Height"), 768);
    // Back at 768 lines the limit is 768 - 200 = 568, which also shows that the height stayed at
    // 200 and did not grow again with its maximum.
    EXPECT_EQ(Max("OffsetY"), 568);
    EXPECT_EQ(Max("Width"), 1024);
}

// A sending camera keeps its image layout, as GigE Vision cameras do; other writes go on.
TEST_F(SdkNode, ImageLayoutIsRefusedWhileTheCameraSends) {
    ASSERT_EQ(camera_.Execute("AcquisitionStart"), J_OK);
    // The value 64 is accepted for the width after the stop, so there it is the sending state that
    // causes the refusal and not the number.
    for (const char* name : {"Width", "Height", "OffsetX", "OffsetY"}) {
        EXPECT_EQ(camera_.SetInt(name, 64), J_ERR_ACCESS_DENIED) << name;
    }
    // Writing the format as text must be refused too, so the text call is no way around the lock.
    EXPECT_EQ(J_Node_SetValueString(camera_.Node("PixelFormat"), 0, "Mono8"), J_ERR_ACCESS_DENIED);
    // Binning is not among the locked features, so this write succeeds while the camera sends. The
    // value 1 leaves the image size as it is.
    EXPECT_EQ(camera_.SetInt("BinningVertical", 1), J_OK);
    // The control interface stands for the camera's own side and is not bound by the lock, so the
    // width can change under a running stream.
    EXPECT_EQ(Control::SetInt(kDefaultCameraA, "Width", 512), J_OK) << "the camera itself may";
    // Stopping lifts the lock, and the width set from the control side is then replaced by 64.
    ASSERT_EQ(camera_.Execute("AcquisitionStop"), J_OK);
    EXPECT_EQ(camera_.SetInt("Width", 64), J_OK);
    EXPECT_EQ(camera_.Int("Width"), 64);
}

TEST_F(SdkNode, NamesFollowTheTextRule) {
    const J_NodeHandle node = camera_.Node("Width");
    uint32_t size = 0;
    // A null buffer with size 0 asks for the size only: five letters and the zero make 6.
    EXPECT_EQ(J_Node_GetName(node, nullptr, &size, 0), J_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 6u);
    char name[64] = {};
    // Room for two letters and the zero, so the name is cut to "Wi" but stays terminated.
    size = 3;
    EXPECT_EQ(J_Node_GetName(node, name, &size, 0), J_ERR_BUFFER_TOO_SMALL);
    EXPECT_STREQ(name, "Wi");
    // The refused call has changed the size, so the true capacity is put back before the next one.
    size = sizeof name;
    ASSERT_EQ(J_Node_GetName(node, name, &size, 0), J_OK);
    EXPECT_STREQ(name, "Width");
    size = sizeof name;
    // With 1 as the last argument the name comes with its category in front, joined by two colons.
    ASSERT_EQ(J_Node_GetName(node, name, &size, 1), J_OK);
    EXPECT_STREQ(name, "ImageFormatControl::Width");
    size = sizeof name;
    ASSERT_EQ(J_Node_GetDisplayName(camera_.Node("ExposureTimeAbs"), name, &size), J_OK);
    EXPECT_STREQ(name, "Exposure Time (us)");
}

TEST_F(SdkNode, TwoCameraIdsReachOneCamera) {
    // Opened while the fixture's camera is still open, so both IDs are in use at once. As a local
    // it closes before the fixture's factory does.
    Camera alias(factory_, kDefaultCameraAAlias);
    // Written through one handle and read through the other: the value belongs to the camera, not
    // to the connection that set it.
    ASSERT_EQ(camera_.SetInt("GevSCPSPacketSize", 8000), J_OK);
    EXPECT_EQ(alias.Int("GevSCPSPacketSize"), 8000);
}

}  // namespace
}  // namespace tvn::sim::test
