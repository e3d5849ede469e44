/*
 * Saves values under a camera's registry key, lets a card load them and checks what the simulated
 * camera and the card hold afterwards. The tests write through SaveDword, then open a card with
 * LoadCard or LoadRecordingCard, and read nodes back through Control; a value has to be saved
 * before the load that is meant to see it. RecordingCard sits between the loader and the real
 * card, so a test can see what is written back and make the region setter throw. The remaining
 * cases cover values that must be skipped and extra features that are restored by node type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "advanced/tree_world.h"
#include "settings/settings_test_fixture.h"

namespace tvn::persistence_test {
namespace {

using settings_test::kCameraA;
using settings_test::kSettingsKeyA;
using sim::Control;

// A card that records its registry writes and can be made to throw from SetROI.
class RecordingCard : public CJAICard {
public:
    using CJAICard::CJAICard;

    // Records the name before the base class acts, so the list gives the calls in order, whatever
    // the base class then does with the value.
    void WriteRegistryDword(uint32_t value, std::string_view name) override {
        written.emplace_back(name);
        CJAICard::WriteRegistryDword(value, name);
    }
    // Throws before the base class is reached, so a refused region changes nothing in the card.
    // The literal is thrown as a const char*, which a handler for std::exception does not catch;
    // the two switches therefore take different ways out of the loader.
    void SetROI(int32_t width, int32_t height, int32_t offset_x, int32_t offset_y) override {
        if (throw_text) throw "refused region";
        if (throw_other) throw std::runtime_error("out of memory");
        CJAICard::SetROI(width, height, offset_x, offset_y);
    }

    std::vector<std::string> written;
    bool throw_text = false;
    bool throw_other = false;
};

// Creates the key when it does not exist yet, so a test can save values before any card has used
// that path.
std::unique_ptr<platform::RegistryKey> OpenKey(const std::string& path) {
    return platform::RegistryKey::CreateOrOpen(platform::RegistryRoot::kCurrentUser, path,
                                               platform::RegistryAccess::kReadWrite);
}

class SettingsLoader : public settings_test::SettingsTest {
protected:
    // A failed ASSERT here ends only this helper: the failure is recorded, but the calling test
    // runs on.
    void SaveDword(const std::string& key, const std::string& name, uint32_t value) {
        auto opened = OpenKey(registry_path_ + key);
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->WriteDword(name, value));
    }
    void SaveA(const std::string& name, uint32_t value) { SaveDword(kSettingsKeyA, name, value); }
    // A card of the test's own, opened after the grabber gave its camera back.
    RecordingCard& LoadRecordingCard() {
        grabber_->AttachCard(nullptr);
        auto card =
            std::make_unique<RecordingCard>(platform::AnsiToUtf16(registry_path_), directory_);
        // Taken before the move empties the pointer. The card itself stays where it is, so the
        // reference is good for as long as the grabber keeps this card.
        RecordingCard& recording = *card;
        grabber_->AttachCard(std::move(card));
        return recording;
    }
    int64_t A(const char* node) { return Control::GetInt(kCameraA, node); }
};

// Every saved value of the built-in camera is back after the opening; the later steps win
// over the earlier ones where two reach one node.
TEST_F(SettingsLoader, EverySavedValueIsAppliedInItsOrder) {
    // The numbers differ from what the camera holds when nothing is restored, so a value that was
    // not applied shows up: the size is 1024 x 768 without a saved region, the packet size 1476
    // and the raw exposure time 792 (see DamagedValues).
    const std::vector<std::pair<const char*, uint32_t>> saved{
        {"Image Size X", 512},
        {"Image Size Y", 300},
        {"Image Offset X", 16},
        {"Image Offset Y", 40},
        {"ImageFormat", 2},
        {"AcquisitionFrameRateRaw", 3},
        {"PacketSize", 1500},
        {"PacketDelay", 20},
        {"PresetShutter", 2},
        {"ShutterMode", 1},
        {"ExposureMode", 2},
        {"Smearless", 1},
        {"Accumulation", 1},
        {"ExposureTime", 400},
        {"ExposureTimeAbs", 1000},
        {"BinningVertical", 2},
        {"BinningMode", 1},
        {"GainAuto", 2},
        {"BlackLevelRaw", 0xFFFFFFF6u} /* -10 */,
        {"LUTEnable", 1},
        {"Gamma", 1},
    };
    for (const auto& [name, value] : saved) SaveA(name, value);
    // Adds a feature to the ones the card restores. The part after the @ is the node, and also the
    // name under which its number is saved in the next line.
    Save(kSettingsKeyA, "AddFeature", "AcquisitionControl@ExposureTimeRaw;");
    SaveA("ExposureTimeRaw", 500);  // restored after ExposureTime, so it wins
    ASSERT_TRUE(LoadCard());

    EXPECT_EQ(A("Width"), 512);
    EXPECT_EQ(A("Height"), 300);
    EXPECT_EQ(A("OffsetX"), 16);
    EXPECT_EQ(A("OffsetY"), 40);
    // These checks follow the order of the table, not that of the index: 5, 4 and 3 belong to
    // PresetShutter, ShutterMode and ExposureMode.
    EXPECT_EQ(Current(1), 2);
    EXPECT_EQ(Current(2), 3);
    EXPECT_EQ(A("GevSCPSPacketSize"), 1500);
    EXPECT_EQ(A("PacketDelay"), 20);
    EXPECT_EQ(Current(5), 2);
    EXPECT_EQ(Current(4), 1);
    EXPECT_EQ(Current(3), 2);
    EXPECT_EQ(Current(7), 1);
    EXPECT_EQ(Current(6), 1);
    // ExposureTime reaches this same node and would leave 400 here; 500 shows that the extra
    // feature was applied after it.
    EXPECT_EQ(A("ExposureTimeRaw"), 500);
    EXPECT_EQ(A("ExposureTimeAbs"), 1000);
    EXPECT_EQ(A("BinningVertical"), 2);
    EXPECT_EQ(A("BinningMode"), 1);
    // The registry holds the unsigned 4294967286; read as a signed 32-bit number that is
    // 4294967286 - 4294967296 = -10.
    EXPECT_EQ(A("BlackLevelRaw"), -10);
    EXPECT_EQ(A("LUTEnable"), 1);
    EXPECT_EQ(Control::GetDouble(kCameraA, "Gamma"), 1.0);
    // Binning came after the region and halved the maximum height, which reset the region to
    // the full sensor: the saved region was applied again at the end.
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    // Asks the card as well as the camera nodes, so a card whose own region was still the reset
    // one would fail here.
    card().GetROI(&width, &height, &x, &y);
    EXPECT_EQ(height, 300);
    EXPECT_EQ(y, 40);
    EXPECT_FALSE(card().settings_loading());
}

// The setters used by the loader are the ones that save a change, so the loading flag has to hold
// back their writes. The region is the exception, and its four names are expected once each.
TEST_F(SettingsLoader, ValuesAppliedWhileLoadingAreNotSavedAgainExceptTheRegion) {
    for (const char* name : {"Image Size X", "Image Size Y"}) SaveA(name, 320);
    SaveA("Image Offset X", 0);
    SaveA("Image Offset Y", 0);
    SaveA("ExposureTime", 400);
    SaveA("AcquisitionFrameRateRaw", 2);
    SaveA("BinningVertical", 2);
    SaveA("BinningMode", 1);
    RecordingCard& recording = LoadRecordingCard();
    // Drops what was recorded while the card was being attached, leaving only the writes of the
    // explicit load below.
    recording.written.clear();
    recording.LoadCameraSettings();
    // The comparison fixes the order of the writes too. Exposure, frame rate and binning are
    // absent from the list although they were loaded, as the 400 in ExposureTimeRaw shows for the
    // first.
    EXPECT_EQ(recording.written, (std::vector<std::string>{"Image Offset X", "Image Offset Y",
                                                           "Image Size X", "Image Size Y"}));
    EXPECT_EQ(Control::GetInt(kCameraA, "ExposureTimeRaw"), 400);
    EXPECT_FALSE(recording.settings_loading());
    // After loading, a change is saved again.
    ASSERT_EQ(adjustments_->SetAdjustmentInt(10, 300), S_OK);
    // Adjustment 10 is saved as ExposureTime; finding 300 in place of the 400 saved above proves
    // that the write went through.
    EXPECT_EQ(SavedDword(kSettingsKeyA, "ExposureTime"), 300u);
}

// A setter's message text costs its value only; any other exception leaves the loader, and on
// either way out the card saves again.
TEST_F(SettingsLoader, TheLoadingFlagIsClearedOnEveryWayOut) {
    // All four region values are needed: with one missing the loader applies no region, SetROI
    // would not be called and neither switch would throw.
    for (const char* name : {"Image Size X", "Image Size Y"}) SaveA(name, 320);
    SaveA("Image Offset X", 0);
    SaveA("Image Offset Y", 0);
    RecordingCard& recording = LoadRecordingCard();
    // Saved only after the card was attached, so an exposure of 400 on the camera can come only
    // from the explicit load below.
    SaveA("ExposureTime", 400);
    recording.throw_text = true;
    recording.LoadCameraSettings();
    EXPECT_FALSE(recording.settings_loading());
    EXPECT_EQ(A("ExposureTimeRaw"), 400) << "loading went on after the text";

    // SetROI tests throw_text first, so it must be off for the other exception to be thrown.
    recording.throw_text = false;
    recording.throw_other = true;
    // Here the exception passes through the loader to the caller, so the flag has to be cleared
    // while the stack unwinds.
    EXPECT_THROW(recording.LoadCameraSettings(), std::runtime_error);
    EXPECT_FALSE(recording.settings_loading());
    ASSERT_EQ(adjustments_->SetAdjustmentInt(10, 300), S_OK);
    EXPECT_EQ(SavedDword(kSettingsKeyA, "ExposureTime"), 300u) << "saving again";
}

// The name also becomes the last part of the test's name, so it must be unique and made of
// letters, digits or underscores only.
struct DamagedCase {
    const char* name;
    std::function<void(platform::RegistryKey&)> save;  // on the camera's key
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the bytes of the struct.
void PrintTo(const DamagedCase& value, std::ostream* out) {
    *out << value.name;
}

// Adds only the parameter interface, because SettingsLoader already derives from a test class;
// TestWithParam would bring in a second one.
class DamagedValues : public SettingsLoader, public ::testing::WithParamInterface<DamagedCase> {};

// A value that is missing, of another type or refused is skipped; the values around it are
// still applied.
TEST_P(DamagedValues, AreSkippedAndTheRestIsApplied) {
    {
        // The inner scope closes this key before SaveA opens it again and the card reads it.
        auto key = OpenKey(registry_path_ + kSettingsKeyA);
        ASSERT_TRUE(key);
        GetParam().save(*key);
    }
    SaveA("PacketDelay", 20);
    SaveA("AcquisitionFrameRateRaw", 2);
    SaveA("BlackLevelRaw", 40);
    ASSERT_TRUE(LoadCard());
    EXPECT_EQ(A("PacketDelay"), 20);
    EXPECT_EQ(Current(2), 2);
    EXPECT_EQ(A("BlackLevelRaw"), 40);
    // These are the numbers the case Nothing yields as well: a damaged value has to leave the
    // camera just as a missing one does.
    EXPECT_EQ(A("GevSCPSPacketSize"), 1476) << "unchanged";
    EXPECT_EQ(A("ExposureTimeRaw"), 792) << "unchanged";
    EXPECT_EQ(A("Width"), 1024) << "no region applied";
    EXPECT_EQ(A("Height"), 768) << "no region applied";
}

INSTANTIATE_TEST_SUITE_P(
    Values, DamagedValues,
    ::testing::Values(DamagedCase{"Nothing", [](platform::RegistryKey&) {}},
                      DamagedCase{"TextWhereANumberBelongs",
                                  [](platform::RegistryKey& key) {
                                      // As a number 1500 is accepted, as the first test shows, so
                                      // here only the type of the value can be the reason for
                                      // skipping it.
                                      key.WriteString("PacketSize", "1500");
                                      key.WriteString("ExposureTime", "400");
                                  }},
                      DamagedCase{"BinaryAndShortValues",
                                  [](platform::RegistryKey& key) {
                                      // Read as little-endian, DC 05 is 0x05DC = 1500: a usable
                                      // packet size, but in two bytes of binary data instead of a
                                      // DWORD.
                                      const uint8_t two_bytes[2] = {0xDC, 0x05};
                                      key.WriteBinary("PacketSize", two_bytes, sizeof two_bytes);
                                      // Has the size of a DWORD and a valid exposure time, so a
                                      // check of the length alone would let it through.
                                      const uint32_t four = 400;
                                      key.WriteBinary("ExposureTime", &four, sizeof four);
                                      key.WriteBinary("Image Size X", &four, sizeof four);
                                  }},
                      DamagedCase{"ThreeOfTheFourRegionValues",
                                  [](platform::RegistryKey& key) {
                                      // Image Offset X is left out. The region is applied as a
                                      // whole or not at all, so the width stays 1024 although 320
                                      // was saved.
                                      key.WriteDword("Image Size X", 320);
                                      key.WriteDword("Image Size Y", 240);
                                      key.WriteDword("Image Offset Y", 0);
                                  }},
                      DamagedCase{"ValuesTheCameraRefuses",
                                  [](platform::RegistryKey& key) {
                                      key.WriteDword("PacketSize", 1501);      // off the increment
                                      key.WriteDword("ExposureTime", 100000);  // beyond the maximum
                                  }}),
    [](const ::testing::TestParamInfo<DamagedCase>& test) { return test.param.name; });

// Runs the loader on the tree camera, whose AddFeature entry names four extra features. The entry
// is saved in SetUp because it has to be there before a test calls LoadCard.
class TreeLoader : public SettingsLoader {
protected:
    void SetUp() override {
        // When this fails, GoogleTest does not run the test body, so no test works on a camera
        // that is not there.
        ASSERT_EQ(Control::LoadJson(advanced_test::kTreeWorld), J_OK);
        Save(advanced_test::kTreeSettingsKey, "AddFeature",
             "Custom@Count;Custom@Ratio;Custom@Mode;Custom@Flag;");
    }
    void SaveT(const std::string& name, uint32_t value) {
        SaveDword(advanced_test::kTreeSettingsKey, name, value);
    }
};

// A floating-point value was saved from a signed integer: -2 comes back as -2.0.
TEST_F(TreeLoader, ExtraFeaturesAreRestoredByTheirNodeType) {
    // 0xFFFFFFFD is 4294967293 unsigned and -3 signed; likewise the next value would come back as
    // 4294967294.0 if the sign were lost before the conversion to double.
    SaveT("Count", 0xFFFFFFFDu);
    SaveT("Ratio", 0xFFFFFFFEu);
    SaveT("Mode", 3);
    SaveT("Flag", 1);
    ASSERT_TRUE(LoadCard());
    EXPECT_EQ(Control::GetInt(advanced_test::kTreeCamera, "Count"), -3);
    EXPECT_EQ(Control::GetDouble(advanced_test::kTreeCamera, "Ratio"), -2.0);
    // What is saved for Mode is not the node's own value: the saved 3 comes back as 103.
    EXPECT_EQ(Control::GetInt(advanced_test::kTreeCamera, "Mode"), 103);
    EXPECT_EQ(Control::GetInt(advanced_test::kTreeCamera, "Flag"), 1);
}

// A feature the camera cannot find is skipped; the next keeps its own key.
TEST_F(TreeLoader, AFeatureTheCameraLacksIsSkippedAndTheNextKeepsItsKey) {
    SaveT("Count", 2);
    SaveT("Ratio", 1);
    SaveT("Mode", 3);
    // Set up after the saving and before LoadCard, so the lookup of Count fails while the card
    // opens.
    ASSERT_EQ(Control::Fail("J_Camera_GetNodeByName", J_ERR_NODE_NOT_FOUND, 1,
                            advanced_test::kTreeCamera, "Count"),
              J_OK);
    ASSERT_TRUE(LoadCard());
    // Skipping concerns the saved value only: Count stays in the list. The order is not that of
    // AddFeature either, as Flag comes before Mode here, so a value has to be matched to its
    // feature and not to a position in that entry.
    EXPECT_EQ(card().extra_features(),
              (std::vector<std::string>{"BinningVertical", "Count", "Ratio", "Flag", "Mode",
                                        "LUTIndex", "LUTSub"}));
    EXPECT_EQ(Control::GetInt(advanced_test::kTreeCamera, "Count"), 3) << "skipped";
    // If the skipped feature shifted the keys by one, Ratio would receive the 2 saved for Count
    // instead of its own 1.
    EXPECT_EQ(Control::GetDouble(advanced_test::kTreeCamera, "Ratio"), 1.0);
    EXPECT_EQ(Control::GetInt(advanced_test::kTreeCamera, "Mode"), 103);
}

}  // namespace
}  // namespace tvn::persistence_test
