/*
 * Checks how cards share one CameraDirectory: the factory is opened for the first card and closed
 * with the last, while the camera table stays. The tests follow a card from the choice of its
 * camera, through the remembered LastCamera value and the in-use marks, to the release of
 * everything when a step fails. Call counts of the simulated SDK show whether openings and
 * closings balance. The last group checks how AddFeature pairs from the registry join a card's
 * default features.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "camera/in_use_table.h"
#include "camera_test_fixture.h"
#include "platform/debug_output.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace tvn::camera_test {
namespace {

using CameraDirectoryTest = CameraTest;

// Searches the table by value, since its key is the MAC address. An ID that is not listed gives an
// empty text, which the caller has to check.
std::string MacOf(const CameraDirectory& directory, const std::string& camera_id) {
    for (const auto& [mac, id] : directory.camera_table()) {
        if (id == camera_id) return mac;
    }
    return {};
}

TEST_F(CameraDirectoryTest, CameraListedTwiceKeepsTheIdWithTheLowerIndex) {
    ASSERT_EQ(sim::Control::LoadJson(kOneCameraTwoIds), J_OK);
    ASSERT_TRUE(directory_.OpenFactory());
    char first_id[CameraDirectory::kTextSize] = {};
    uint32_t size = sizeof first_id;
    // Asks the SDK which ID has index 0, so the expectation follows the listing order and not the
    // sorting order of the IDs.
    ASSERT_EQ(J_Factory_GetCameraIDByIndex(directory_.factory_handle(), 0, first_id, &size), J_OK);

    // Both IDs lead to the same MAC address, which is the table's key, so two listed IDs count as
    // one camera.
    EXPECT_EQ(directory_.GetUniqueNumOfCameras(), 1);
    const std::map<std::string, std::string> expected{{"00-11-22-33-44-55", first_id}};
    EXPECT_EQ(directory_.camera_table(), expected);
    directory_.CloseFactory();
}

TEST_F(CameraDirectoryTest, SecondCardSharesTheFactoryAndTheCameraTable) {
    auto first = MakeCard();
    auto second = MakeCard();
    // A second card that opened or listed for itself would raise these counts to 2.
    EXPECT_EQ(sim::Control::Calls("J_Factory_Open"), 1u);
    EXPECT_EQ(sim::Control::Calls("J_Factory_UpdateCameraList"), 1u);
    EXPECT_EQ(sim::Control::Calls("J_Factory_GetNumOfCameras"), 1u);
    EXPECT_EQ(directory_.factory_open_count(), 2);

    // The open count goes from 2 to 1 here, so the factory has to stay open for the card that is
    // left.
    first.reset();
    EXPECT_EQ(sim::Control::Calls("J_Factory_Close"), 0u);
    second.reset();
    EXPECT_EQ(sim::Control::Calls("J_Factory_Close"), 1u);
    EXPECT_EQ(directory_.factory_handle(), nullptr);
    // The table outlives the factory: both entries are still there after the last close.
    EXPECT_EQ(directory_.camera_table().size(), 2u);
}

TEST_F(CameraDirectoryTest, LastCameraThatIsFreeAndPresentIsOpenedFirst) {
    ASSERT_TRUE(directory_.OpenFactory());
    const std::string mac_b = MacOf(directory_, sim::kDefaultCameraB);
    ASSERT_FALSE(mac_b.empty());
    // A card without a remembered camera takes the table's first entry. If B were that entry, the
    // test would pass even with LastCamera ignored.
    ASSERT_NE(directory_.camera_table().begin()->first, mac_b) << "B must not sort first";
    // Gives back the test's own opening, so that the card below starts with a closed factory.
    directory_.CloseFactory();
    WriteString(ModuleKey(), "LastCamera", mac_b);

    auto card = MakeCard();
    EXPECT_STREQ(card->camera_id(), sim::kDefaultCameraB);
    EXPECT_EQ(ReadString(ModuleKey(), "LastCamera"), mac_b);
}

TEST_F(CameraDirectoryTest, WithoutLastCameraTheFirstCameraIsOpenedAndRemembered) {
    auto card = MakeCard();
    // The table is ordered by MAC address; its first entry supplies both the ID to open and the
    // address to remember.
    const auto& first = *directory_.camera_table().begin();
    EXPECT_STREQ(card->camera_id(), first.second.c_str());
    EXPECT_EQ(ReadString(ModuleKey(), "LastCamera"), first.first);
}

// Two host threads load grabbers at once, then release them at once, round after round: one
// factory opening per round, and each card a camera of its own.
TEST_F(CameraDirectoryTest, CardsMadeAndReleasedOnTwoThreadsAtOnceShareOneFactory) {
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        std::array<std::unique_ptr<CJAICard>, 2> cards;
        std::array<std::string, 2> failures;
        // Both threads are under way before either is let go.
        const auto on_both_threads = [](const std::function<void(size_t)>& body) {
            // Declared before the two threads and therefore destroyed after them, as both wait on
            // it by reference.
            platform::ManualResetEvent go;
            const auto run = [&](size_t index) {
                // The index is captured by value because the parameter of run is gone once run
                // returns, possibly before the thread reads it. The event and the body live longer
                // and are captured by reference.
                return platform::Thread::Create([&, index] {
                    go.Wait();
                    body(index);
                });
            };
            const auto first = run(0);
            const auto second = run(1);
            go.Set();
        };
        on_both_threads([&](size_t index) {
            try {
                // Each thread touches only the array elements of its own index, so the arrays need
                // no lock.
                cards.at(index) = MakeCard();
            } catch (const char* text) {
                // The text is kept for the test thread to compare, as an exception cannot pass
                // from one thread to another by itself.
                failures.at(index) = text;
            }
        });
        // Has to stop the test here: after a failed construction the card pointers below would be
        // null.
        ASSERT_EQ(failures, (std::array<std::string, 2>{})) << "round " << round;
        EXPECT_STRNE(cards[0]->camera_id(), cards[1]->camera_id());
        EXPECT_EQ(directory_.factory_open_count(), 2);

        on_both_threads([&](size_t index) { cards.at(index).reset(); });
        EXPECT_EQ(directory_.factory_open_count(), 0);
        EXPECT_EQ(directory_.factory_handle(), nullptr);
    }
    // The 20 rounds make 40 cards but open the factory 20 times, once for each pair.
    EXPECT_EQ(sim::Control::Calls("J_Factory_Open"), static_cast<uint64_t>(kRounds));
    EXPECT_EQ(sim::Control::Calls("J_Factory_Close"), static_cast<uint64_t>(kRounds));
}

// The table has room for no further mark: the camera found free is opened, cannot be marked,
// and is closed again rather than held unmarked.
TEST_F(CameraDirectoryTest, ACameraThatCannotBeMarkedIsClosedAndNotTaken) {
    camera::InUseTable other;
    other.Attach();
    for (int i = 0; i < 21; ++i) {
        // With i from 0 to 20 the addresses end in 10 to 30: 21 different texts of equal length,
        // none needing a leading zero.
        ASSERT_TRUE(other.SetInUse(("00-0C-DF-0E-00-" + std::to_string(10 + i)).c_str()));
    }
    const platform::DebugCapture capture;
    EXPECT_EQ(ConstructionFailure(), "Could not find any free camera!");
    // Read only after the failed construction, which fills the table; the entries remain although
    // the factory is closed again.
    const std::string first_mac = directory_.camera_table().begin()->first;
    EXPECT_TRUE(capture.Contains("JAI GigE- The camera-in-use table is full: " + first_mac +
                                 " is not marked"));
    // Compares the two counts with each other, so the check holds however many cameras were tried.
    EXPECT_EQ(sim::Control::Calls("J_Camera_Close"), sim::Control::Calls("J_Camera_Open"));
    EXPECT_EQ(directory_.factory_open_count(), 0);
    EXPECT_EQ(ReadString(ModuleKey(), "LastCamera"), "");

    // Takes back the mark made with i = 0. That one free place is enough for the next card.
    other.SetUnuse("00-0C-DF-0E-00-10");
    const auto card = MakeCard();
    EXPECT_NE(card->camera_handle(), nullptr);
}

// One way for a construction to fail. The inject function arranges the failure, thrown is the
// exact text expected from the constructor, and logged has to appear in the debug output. The two
// counts are also the closings expected, since whatever was opened must be closed.
struct FailureCase {
    const char* name;
    std::function<void()> inject;
    const char* thrown;
    const char* logged;
    uint64_t factory_opened;  // factory openings that succeeded
    uint64_t cameras_opened;  // camera openings that succeeded
};

// GoogleTest finds this overload through the parameter's namespace and prints the case's name
// instead of the bytes of the struct.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class ConstructionFailureTest : public CameraTest,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConstructionFailureTest, ThrowsItsTextAndGivesEverythingBack) {
    // Runs in the test body because the parameters are built at registration, before the fixture
    // and its simulated world exist.
    GetParam().inject();
    platform::DebugCapture capture;

    EXPECT_EQ(ConstructionFailure(), GetParam().thrown);
    EXPECT_TRUE(capture.Contains(GetParam().logged));
    EXPECT_EQ(directory_.factory_open_count(), 0);
    EXPECT_EQ(directory_.factory_handle(), nullptr);
    // An opening that failed must not be closed: the FactoryOpen case expects 0 closings, the
    // later cases 1.
    EXPECT_EQ(sim::Control::Calls("J_Factory_Close"), GetParam().factory_opened);
    EXPECT_EQ(sim::Control::Calls("J_Camera_Close"), GetParam().cameras_opened);
    // A camera is remembered only by a construction that succeeds, even if it had already been
    // opened.
    EXPECT_EQ(ReadString(ModuleKey(), "LastCamera"), "");

    // Nothing is left taken: the next card opens the factory afresh.
    sim::Control::ClearFailures();
    const auto card = MakeCard();
    EXPECT_EQ(directory_.factory_open_count(), 1);
}

// Compared character for character with the thrown text, spelling included.
const char* const kFactoryFailed = "JAI Factory Initializztion Failed!";

// The cases follow the order of construction, and later failures leave more to give back: nothing
// when the factory does not open, the factory alone in the next three cases, factory and camera in
// the last.
INSTANTIATE_TEST_SUITE_P(
    Failures, ConstructionFailureTest,
    ::testing::Values(
        FailureCase{"FactoryOpen", [] { sim::Control::Fail("J_Factory_Open", J_ERR_ERROR); },
                    kFactoryFailed, "Could not open factory!", 0, 0},
        FailureCase{"UpdateCameraList",
                    [] { sim::Control::Fail("J_Factory_UpdateCameraList", J_ERR_ERROR); },
                    kFactoryFailed, "Could not update camera list!", 1, 0},
        FailureCase{"NoCamera",
                    [] { sim::Control::Fail("J_Factory_GetNumOfCameras", J_ERR_ERROR); },
                    kFactoryFailed, "There is no camera!", 1, 0},
        FailureCase{"NoCameraOpens", [] { sim::Control::FailAlways("J_Camera_Open", J_ERR_ERROR); },
                    "Could not find any free camera!", "JAI GigE- Could not open the camera!", 1,
                    0},
        FailureCase{"PixelFormatMissing",
                    [] {
                        // Only the lookup of PixelFormat fails. The camera is open by then, hence
                        // one factory and one camera to close.
                        sim::Control::FailAlways("J_Camera_GetNodeByName", J_ERR_NODE_NOT_FOUND, {},
                                                 "PixelFormat");
                    },
                    "Fail to initialize camera!", "JAI GigE- Step 7 Set default Camera params", 1,
                    1}),
    [](const ::testing::TestParamInfo<FailureCase>& test) { return test.param.name; });

// One AddFeature text and the complete map it must lead to, defaults included.
struct AddFeatureCase {
    const char* name;
    const char* value;
    std::map<std::string, std::vector<std::string>> expected;
};

void PrintTo(const AddFeatureCase& value, std::ostream* out) {
    *out << value.name;
}

class AddFeatureTest : public CameraTest, public ::testing::WithParamInterface<AddFeatureCase> {};

TEST_P(AddFeatureTest, PairsJoinTheDefaults) {
    auto card = MakeCard();
    // The key path comes from the card, so the value can be written only after construction; the
    // explicit load then reads it.
    WriteString(platform::Utf16ToAnsi(card->SettingsKeyPath()), "AddFeature", GetParam().value);
    directory_.LoadAddedFeatures(*card);
    EXPECT_EQ(card->added_features(), GetParam().expected);
}

// In the first value only the pair closed by a semicolon counts: BinningHorizontal goes behind the
// default BinningVertical, and Second@Pair is dropped. In the second, Extra collects A, B, A in
// the order written, with the repeated A kept.
INSTANTIATE_TEST_SUITE_P(
    Values, AddFeatureTest,
    ::testing::Values(AddFeatureCase{"BlanksTrimmedAndUnterminatedPairIgnored",
                                     " ImageFormatControl @ BinningHorizontal ;Second@Pair",
                                     {{"ImageFormatControl",
                                       {"BinningVertical", "BinningHorizontal"}},
                                      {"ImageSizeControl", {"BinningMode"}}}},
                      AddFeatureCase{"CategoryRepeated",
                                     "Extra@A;Extra@B;Extra@A;",
                                     {{"Extra", {"A", "B", "A"}},
                                      {"ImageFormatControl", {"BinningVertical"}},
                                      {"ImageSizeControl", {"BinningMode"}}}}),
    [](const ::testing::TestParamInfo<AddFeatureCase>& test) { return test.param.name; });

}  // namespace
}  // namespace tvn::camera_test
