// The texts a host, its user or another build of the module sees, byte for byte: hosts and
// log tools match the errors and the debug lines, and the registry values and the names of the
// shared objects are shared with other builds. A change here is a change of the system's
// contract, typos included, never a clean-up.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "advanced/advanced_texts.h"
#include "buffers/buffers_texts.h"
#include "camera/camera_texts.h"
#include "com/com.h"
#include "gpstime/gpstime_texts.h"
#include "grabber/grabber_texts.h"
#include "io/io_texts.h"
#include "platform/platform_texts.h"
#include "sdk/aravis/aravis_texts.h"
#include "sdk/sim/sim_texts.h"
#include "settings/fixed_adjustments.h"
#include "settings/mode_settings.h"
#include "settings/settings_texts.h"
#include "timesource/timesource_texts.h"

namespace tvn::camera_test {
namespace {

// Compares every text constant listed here with the same text spelled out a second time as a
// literal. Narrow and UTF-16 texts are paired in lists, one instantiation for each area of the
// module, and a parameterised test runs once per pair, so one changed text fails one case and
// leaves the others running. Texts of the COM character type, the line names and the two tables of
// settings are checked by ordinary tests at the end, the tables row by row in their fixed order.
// The tests share no changing state and can run in any order.
struct FixedText {
    // The constant as the module defines it. The view copies nothing, so it has to refer to
    // storage that lasts until the tests have run, not to a temporary string.
    std::string_view used;
    // The expected text, typed out by hand. Building it from the constant, or from a piece the
    // constant also uses, would compare the text with itself and let a change pass. The view made
    // from a literal ends at its first null character.
    std::string_view exact;
};

// Names each case by the letters and digits of its text, so that a listing of the tests reads
// plainly (a text such as "*** Error" would look like a failure there).
template <typename Char>
std::string CaseName(std::basic_string_view<Char> text) {
    // For "*** Error : PrepareBuffer\n" the leading stars and blank add nothing, the blank, colon
    // and blank after "Error" become one underscore, and the newline becomes a last one:
    // "Error_PrepareBuffer_".
    std::string name;
    for (const Char c : text) {
        // Plain range checks instead of std::isalnum keep the result independent of the locale and
        // work for char16_t too, whose values may lie outside the range that function accepts.
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (plain) {
            // Narrowing from char16_t loses nothing here, because only ASCII letters and digits
            // get this far.
            name += static_cast<char>(c);
        } else if (!name.empty() && name.back() != '_') {
            // The first half of the condition keeps an underscore off the front and also guards
            // back(), which is undefined on an empty string. The second half folds a run of other
            // characters into one underscore.
            name += '_';
        }
    }
    // A text without letters or digits gives an empty name, and different texts may share one:
    // "Error=================" and "Error =================" both give "Error_". That does no
    // harm, as the name is only printed; GoogleTest tells the cases apart by their index, as in
    // "Settings/FixedTexts.AreTheExactOnes/5".
    return name;
}

// GoogleTest finds this function through the namespace of its argument, so it must stay in the
// same namespace as the struct. Without it the parameter would be printed as raw bytes, which
// include addresses. It prints the expected side, so a case keeps its label when the constant
// changes.
void PrintTo(const FixedText& text, std::ostream* out) {
    *out << CaseName(text.exact);
}

// Holds nothing of its own; it ties the parameter type to the suite name that the instantiations
// below refer to. A prefix may be used once per suite, which is why "Settings" can serve both this
// suite and the wide one.
class FixedTexts : public testing::TestWithParam<FixedText> {};

// The views are compared by length and content, so case, double blanks, trailing blanks and
// newlines all count. Placeholders such as %s and %d are compared as written and are not filled
// in.
TEST_P(FixedTexts, AreTheExactOnes) {
    EXPECT_EQ(GetParam().used, GetParam().exact);
}

// The wide ones: names the host's pages show and the lines written as wide texts.
struct WideFixedText {
    // These are char16_t texts, which cannot be compared with narrow views, hence a second pair
    // type with its own printer and suite.
    std::u16string_view used;
    std::u16string_view exact;
};

// The detour through CaseName also turns the text into narrow characters, which the stream can
// print; it has no usable output operator for a char16_t view.
void PrintTo(const WideFixedText& text, std::ostream* out) {
    *out << CaseName(text.exact);
}

// A suite has one parameter type, fixed by its fixture, so wide pairs cannot join the narrow suite
// even where both use the same prefix.
class WideFixedTexts : public testing::TestWithParam<WideFixedText> {};

TEST_P(WideFixedTexts, AreTheExactOnes) {
    EXPECT_EQ(GetParam().used, GetParam().exact);
}

namespace advanced = tvn::advanced::texts;
namespace aravis = tvn::aravis::texts;
namespace buffers = tvn::buffers::texts;
namespace camera = tvn::camera::texts;
namespace gpstime = tvn::gpstime::texts;
namespace io = tvn::io::texts;
namespace platform = tvn::platform::texts;
namespace settings = tvn::settings::texts;
namespace sim = tvn::sim::texts;
namespace timesource = tvn::timesource::texts;

// Many of these lines are formats. With kDebugLogPrefix in front and the table's text for %s,
// kAfterMarking becomes the "JAI GigE- After SetInUseCamera ..." line that the allocation failure
// test searches for; that test also opens the in-use table by the literal name listed here, so a
// change to either text has to be made there as well. kLostFrames carries a prefix of its own,
// "JAI GiGE- ", whose capitals differ from those of the common one.
INSTANTIATE_TEST_SUITE_P(
    Camera, FixedTexts,
    testing::Values(
        FixedText{camera::kFactoryFailed, "JAI Factory Initializztion Failed!"},
        FixedText{camera::kNoFreeCamera, "Could not find any free camera!"},
        FixedText{camera::kCameraNotInitialised, "Fail to initialize camera!"},
        FixedText{camera::kInUseTableFailed, "Failed to create Share memory."},
        FixedText{camera::kSubKey, "JAI\\"}, FixedText{camera::kLastCameraValue, "LastCamera"},
        FixedText{camera::kAddFeatureValue, "AddFeature"},
        FixedText{camera::kCameraChoice, "%s [%s]"},
        FixedText{camera::kInUseTableObject, "ZENDRILUX_JAI_GIGE_FILEMAPPING_OBJCT"},
        FixedText{camera::kInUseMutexObject, "ZENDRILUX_JAI_GIGE_INUSE_MUTEX"},
        FixedText{camera::kCameraHolderStem, "ZENDRILUX_JAI_GIGE_CAMERA_"},
        FixedText{camera::kOpenFactory, "Step 0 Open Factory"},
        FixedText{camera::kFactoryNotOpened, "Could not open factory!"},
        FixedText{camera::kCallEnableForceIp, "Call J_Factory_EnableForceIp."},
        FixedText{camera::kEnableForceIpFailed, "J_Factory_EnableForceIp is failed %d"},
        FixedText{camera::kCallUpdateCameraList, "Call J_Factory_UpdateCameraList."},
        FixedText{camera::kCameraListUpdated, "Step 1 UpdateCameraList changed %d"},
        FixedText{camera::kCameraListNotUpdated, "Could not update camera list!"},
        FixedText{camera::kNumberOfCameras, "Step 2 Get Number of Cameras %d"},
        FixedText{camera::kNoCamera, "There is no camera!"},
        FixedText{camera::kCloseFactory, "Close Factory"},
        FixedText{camera::kCountingCameras, "CJAICard::GetUniqueNumOfCameras()--- 0"},
        FixedText{camera::kCamerasCounted, "CJAICard::GetUniqueNumOfCameras()--- 1"},
        FixedText{camera::kCameraTableFilled, "CJAICard::GetUniqueNumOfCameras()--- 3"},
        FixedText{camera::kTryLastCamera, "Step 3 Try to load lastest camera"},
        FixedText{camera::kCheckLastCameraFree, "Step 3-a Check if the camera is free"},
        FixedText{camera::kLastCameraInUse, "Step 4 The camera is in use"},
        FixedText{camera::kFindLastCamera, "Step 3-b Find camera by MAC address"},
        FixedText{camera::kOpenLastCamera, "Step 4 Try to open"},
        FixedText{camera::kTryFreeCamera, "Step 5 Try to load a free camera"},
        FixedText{camera::kCheckCameraFree, "Step 5-a Check if the cameras is free"},
        FixedText{camera::kCameraInUse, "The camera is in use!"},
        FixedText{camera::kOpenCamera, "Step 6 Open Camera"},
        FixedText{camera::kCameraNotOpened, "Could not open the camera!"},
        FixedText{camera::kCurrentCameraId, "Current camera ID: %s\n"},
        FixedText{camera::kConfigureCamera, "Step 7 Set default Camera params"},
        FixedText{camera::kMarkCameraInUse, "Step 8 Set Camera in use"},
        FixedText{camera::kInitialisationDone, "Initialization done.\n"},
        FixedText{camera::kReadMacAddress, " Get Camera Mac address"},
        FixedText{camera::kCloseCamera, "Close Camera"},
        FixedText{camera::kLoadCameraSettings, "Step 5-1 Load  Camera params"},
        FixedText{camera::kBuildSettingLists, "Step 5-2 Ini  Setting Structs"},
        FixedText{camera::kNoSwitchWhileGrabbing, "The camera cannot be changed while grabbing"},
        FixedText{camera::kCheckChosenCameraFree, "Check if the cameras is free"},
        FixedText{camera::kMarkChosenCameraInUse, "Set camera in use"},
        FixedText{camera::kReadPreviousMacAddress, "Get the MAC address for the previous camera"},
        FixedText{camera::kUnmarkPreviousCamera, "Set previous camera free"},
        FixedText{camera::kInUseTableNotLocked, "Could not lock the camera-in-use table"},
        FixedText{camera::kInUseMutexNotOpened,
                  "Could not open the lock of the camera-in-use table"},
        FixedText{camera::kBeforeMarking, "Before SetInUseCamera %s"},
        FixedText{camera::kInUseTableFull, "The camera-in-use table is full: %s is not marked"},
        FixedText{camera::kHolderLockRefused, "The camera %s cannot be locked: it is not marked"},
        FixedText{camera::kAfterMarking, "After SetInUseCamera %s"},
        FixedText{camera::kBeforeUnmarking, "Before SetUnuseCamera %s"},
        FixedText{camera::kAfterUnmarking, "After SetUnuseCamera %s"},
        FixedText{camera::kStaleMarkRemoved, "The holder of %s has ended: its mark is removed"},
        FixedText{camera::kInUseTableNotMapped, "Could not map the camera-in-use table"},
        FixedText{camera::kCreateStream, "Create Stream thread...."},
        FixedText{camera::kCreateDataStream, "Step 1 Create Data Stream"},
        FixedText{camera::kAnnounceBuffers, "Step 2 Attach buffer to Data Stream"},
        FixedText{camera::kBuffersNotAnnounced, "*** Error : PrepareBuffer\n"},
        FixedText{camera::kStreamCreated, "Create Stream thread....Done"},
        FixedText{camera::kBuffersAnnounced, "AnnouncedBuffers buf %d"},
        FixedText{camera::kStreamThreadStarts, "Start Stream Image Thread..."},
        FixedText{camera::kRegisterStreamEvent, "Register Stream Event"},
        FixedText{camera::kRegisterEventFailed,
                  "J_DataStream_RegisterEvent failed. Error code: %d\n"},
        FixedText{camera::kStartStreamAcquisition, "Strat Stream Acquistion"},
        FixedText{camera::kStartAcquisitionFailed,
                  "J_DataStream_StartAcquisition failed. Error code: %d\n"},
        FixedText{camera::kLostFrames, "JAI GiGE- Number of lost frames %d"},
        FixedText{camera::kStreamEventUnregistered, "Unregister Stream Event"},
        FixedText{camera::kStreamThreadEnds, "Stop Stream Image Thread..."},
        FixedText{camera::kTerminateStream, "Terminate Stream thread...."},
        FixedText{camera::kStopStreamAcquisition, "Step1: Stop Create Stream Acquisition...."},
        FixedText{camera::kWaitForStreamThread, "Step2:Wait Thread Stop"},
        FixedText{camera::kStreamThreadStillRunning,
                  "Stream thread still running after %u ms, waiting for it"},
        FixedText{camera::kRevokeBuffers, "Step3:Dettach buffer from Data Stream"},
        FixedText{camera::kCloseDataStream, "Step4:Close Data Sream"},
        FixedText{camera::kStreamTerminated, "Terminate Stream thread....Done"},
        FixedText{camera::kBuffersRevoked, "RevokeBuffer buf %d"},
        FixedText{camera::kReallocationDeferred,
                  "Buffers are reallocated when the next grab starts"},
        FixedText{camera::kSdkCallFailed, "%s failed. Error code: %d"}));

// The camera lines' names as the host's I/O module lists them, and their debug messages.
INSTANTIATE_TEST_SUITE_P(
    CameraLines, FixedTexts,
    testing::Values(FixedText{camera::kModuleName, "Jai"},
                    FixedText{camera::kFirstInputName, "Input 0"},
                    FixedText{camera::kSecondInputName, "Input 1"},
                    FixedText{camera::kLineNodeNotRead, "Fail to read Node %s %d"},
                    FixedText{camera::kLineValueNotRead, "Fail to Pin %s %d"},
                    FixedText{camera::kLineStateNotRead,
                              "WARNING! CJAICard::GetInputLineState() - Add code to get the line "
                              "state\n"}));

// The image geometry's debug messages.
INSTANTIATE_TEST_SUITE_P(
    ImageGeometry, FixedTexts,
    testing::Values(FixedText{settings::kSetRegionFailed,
                              "=====================Error - SetROI==================="},
                    FixedText{settings::kPixelFormatMessage, "PixelFormat = %d"},
                    FixedText{settings::kSetImageFormatFailed,
                              "=================SetImageFormatSetting Error %d"}));

// The first five are value names, and their wording does not follow the constants: the width is
// "Image Size X" and the height "Image Size Y". kCommandFailed is kWriteFailed with %s added, yet
// both are spelled in full, so that a different number of equals signs in either one is noticed.
INSTANTIATE_TEST_SUITE_P(
    Settings, FixedTexts,
    testing::Values(FixedText{settings::kOffsetXValue, "Image Offset X"},
                    FixedText{settings::kOffsetYValue, "Image Offset Y"},
                    FixedText{settings::kWidthValue, "Image Size X"},
                    FixedText{settings::kHeightValue, "Image Size Y"},
                    FixedText{settings::kImageFormatValue, "ImageFormat"},
                    FixedText{settings::kWriteFailed, "Error================="},
                    FixedText{settings::kCommandFailed, "Error=================%s"},
                    FixedText{settings::kChoiceWriteFailed, "JAI - GigE %s Set %d Error :%d"},
                    FixedText{settings::kAdjustmentWriteFailed, "%s %d"}));

// Same prefix as the list above but another suite, so the cases are called
// "Settings/WideFixedTexts..." and do not clash with the narrow ones.
INSTANTIATE_TEST_SUITE_P(Settings, WideFixedTexts,
                         testing::Values(WideFixedText{settings::kCameraListName, u"Camera List"},
                                         WideFixedText{settings::kImageFormatName, u"Image Format"},
                                         WideFixedText{settings::kTrueChoice, u"True"},
                                         WideFixedText{settings::kFalseChoice, u"False"}));

// Small differences matter here: ",ok" and ",Failed" follow the placeholder without a blank and
// differ in their capitals, and kDoubleWriteFailed has a blank before the equals signs where
// settings::kWriteFailed has none. The two cannot be merged into one constant.
INSTANTIATE_TEST_SUITE_P(
    Advanced, FixedTexts,
    testing::Values(FixedText{advanced::kCatalogueFilled, "FillGigEVisionStruct OK"},
                    FixedText{advanced::kReadInteger, "GetAdvanceSettingsIntegerValue %s"},
                    FixedText{advanced::kIntegerRead, "GetAdvanceSettingsIntegerValue %s,ok"},
                    FixedText{advanced::kReadDouble, "GetAdvanceSettingsDoubleValue %s"},
                    FixedText{advanced::kDoubleRead, "GetAdvanceSettingsDoubleValue %s,ok"},
                    FixedText{advanced::kReadChoice, "GetAdvanceSettingsEnumValue %s"},
                    FixedText{advanced::kChoiceRead, "GetAdvanceSettingsEnumValue %s,ok"},
                    FixedText{advanced::kChoiceNotRead, "GetAdvanceSettingsEnumValue %s,Failed"},
                    FixedText{advanced::kReadBoolean, "GetAdvanceSettingsBoolValue %s"},
                    FixedText{advanced::kBooleanWriteFailed, "Fail to Set Bool Value %d"},
                    FixedText{advanced::kDoubleWriteFailed, "Error ================="}));

INSTANTIATE_TEST_SUITE_P(Advanced, WideFixedTexts,
                         testing::Values(WideFixedText{advanced::kCatalogueName,
                                                       u"JAI GigE Camera"}));

// The conversion in kEventName is part of the name's form. In printf terms "%s (%f)" turns
// "ReadEvent" and 1.5 into "ReadEvent (1.500000)", so another conversion or precision would yield
// another name.
INSTANTIATE_TEST_SUITE_P(Buffers, FixedTexts,
                         testing::Values(FixedText{buffers::kNotEnoughMemory, "Not Enough memory"},
                                         FixedText{buffers::kReadEventStem, "ReadEvent"},
                                         FixedText{buffers::kGrabEventStem, "GrabEvent"},
                                         FixedText{buffers::kEventName, "%s (%f)"}));

// The blank before the colon in "Critical Error :" and the one that ends "Time Source: " are part
// of the texts. Four of the lines end in "Defaulting to system clock." and differ only in the
// reason before it, so each needs its own full literal.
INSTANTIATE_TEST_SUITE_P(
    TimeSource, FixedTexts,
    testing::Values(FixedText{timesource::kTimebaseObject, "TvnTimebase"},
                    FixedText{timesource::kTimeSourceValue, "TimeSourceDLL"},
                    FixedText{timesource::kTimeOffsetValue, "TimeSourceOffset"},
                    FixedText{timesource::kTimeCodeOffsetValue, "LTCTimeSourceOffset"},
                    FixedText{timesource::kTimeCodeModeValue, "LTCTimeSourceMode"},
                    FixedText{timesource::kSystemClock, "System"},
                    FixedText{timesource::kConnectingTimebase, "Connecting to shared timebase"},
                    FixedText{timesource::kAllocatingTimebase, "Allocating shared timebase"},
                    FixedText{timesource::kTimebaseNotCreated,
                              "Critical Error : could not create shared timebase"},
                    FixedText{timesource::kTimebaseNotMapped,
                              "Critical Error : could not access shared timebase"},
                    FixedText{timesource::kNoTimeSourceKey,
                              "Could not find specific time source. Defaulting to system clock."},
                    FixedText{timesource::kTimeSourceNamed, "Time Source: "},
                    FixedText{timesource::kTimeSourceNotLoaded,
                              "Loading the time source failed. Defaulting to system clock."},
                    FixedText{timesource::kTimeSourceNotInitialised,
                              "Could not initialize the time source. Defaulting to system clock."},
                    FixedText{timesource::kTimeSourceFailed,
                              "The time source failed. Defaulting to system clock."}));

// The blanks at the ends are what separates these pieces from a path. Put around one, the first
// two read "Time Source Manager: <path> is not a regular file"; kPlugInNotLoaded already contains
// the stem, so it needs none in front.
INSTANTIATE_TEST_SUITE_P(
    TimeSource, WideFixedTexts,
    testing::Values(WideFixedText{timesource::kPlugInPathStem, u"Time Source Manager: "},
                    WideFixedText{timesource::kPlugInNotRegularFile, u" is not a regular file"},
                    WideFixedText{timesource::kPlugInNotLoaded,
                                  u"Time Source Manager: Failed to load "}));

// Both lines carry their own newline, unlike the wide monitoring lines below, so removing it as if
// it were mere formatting fails the case.
INSTANTIATE_TEST_SUITE_P(InputOutput, FixedTexts,
                         testing::Values(FixedText{io::kMonitorThreadStarts,
                                                   "IOLib2: Entering DefaultMonitoringThread\n"},
                                         FixedText{io::kMonitorThreadEnds,
                                                   "IOLib2: Exiting DefaultMonitoringThread\n"}));

// Go by the literals, not by the constants' names: kThreadStillRunning reads "Thread was
// terminated". The separators vary between " - " and " -- " from line to line, and kLevelUnknown
// has no "Zendrilux" stem, so the lines cannot be generated from a common prefix.
INSTANTIATE_TEST_SUITE_P(
    InputOutput, WideFixedTexts,
    testing::Values(
        WideFixedText{io::kSetInputLine, u"Zendrilux - IOModule - CIOModule::SetInputLine"},
        WideFixedText{io::kConditionNotDefined,
                      u"Zendrilux - IOModule -- StartMonitoring() -- Condition Not Defined"},
        WideFixedText{io::kStartingThread,
                      u"Zendrilux - IOModule -- StartMonitoring() -- Starting Thread"},
        WideFixedText{io::kStopRunningThread,
                      u"Zendrilux - IOModule -- MonitorStopCondition() -- Stop Running Thread"},
        WideFixedText{io::kThreadStillRunning,
                      u"Zendrilux - IOModule -- MonitorStopCondition() -- Thread was terminated"},
        WideFixedText{io::kThreadStopped,
                      u"Zendrilux - IOModule -- MonitorStopCondition() -- Thread stopped"},
        WideFixedText{io::kBeginMonitoring, u"Zendrilux - IOModule - Begin monitoring condition"},
        WideFixedText{io::kEndMonitoring, u"Zendrilux - IOModule - Ending monitoring condition"},
        WideFixedText{io::kWaitForHigh, u"Zendrilux - IOModule - Wait for level High"},
        WideFixedText{io::kWaitForLow, u"Zendrilux - IOModule - Wait for level Low"},
        WideFixedText{io::kSearchInterrupted,
                      u"Zendrilux - IOModule - Search Required Level on Input Line Interrupted"},
        WideFixedText{io::kMonitoringFailed,
                      u"Zendrilux - IOModule - Pooling ended because IO Error"},
        WideFixedText{io::kConditionFound,
                      u"Zendrilux - IOModule - Find Required Condition on Input Line"},
        WideFixedText{io::kLevelUnknown, u"Level state is unknown at this time."}));

// Some entries are fragments whose leading or trailing blanks make the joins: with 4800 between
// them, kBaudRateRefused and kBaud read " cannot be set to 4800 baud". kNoReceiver and
// kDeviceClosed are whole messages that repeat the "GPS time: " of kFailureStem, so putting the
// stem before them would double it.
INSTANTIATE_TEST_SUITE_P(
    GpsTime, FixedTexts,
    testing::Values(FixedText{gpstime::kName, "GPS time (NMEA 0183)"},
                    FixedText{
                        gpstime::kInfo,
                        "UTC from the RMC and ZDA sentences of a GPS receiver on a serial device"},
                    FixedText{gpstime::kPortValue, "GPSTimeSourcePort"},
                    FixedText{gpstime::kNoReceiver, "GPS time: no receiver configured"},
                    FixedText{gpstime::kFailureStem, "GPS time: "},
                    FixedText{gpstime::kNotASerialDevice, " is no serial device"},
                    FixedText{gpstime::kBaudRateRefused, " cannot be set to "},
                    FixedText{gpstime::kBaud, " baud"},
                    FixedText{gpstime::kCannotOpen, "cannot open "},
                    FixedText{gpstime::kDeviceClosed, "GPS time: the receiver's device closed"}));

// The trailing blank separates the prefix from the message. The allocation failure test spells
// this prefix out in the line it looks for, so a change here breaks that search too.
INSTANTIATE_TEST_SUITE_P(Platform, FixedTexts,
                         testing::Values(FixedText{platform::kDebugLogPrefix, "JAI GigE- "}));

// Each message holds its "TvnSim: " tag itself. The two refusals to close match those of the
// Aravis list below except for the tag, so a change of wording in one list has to be weighed
// against the other.
INSTANTIATE_TEST_SUITE_P(
    SimulatedSdk, FixedTexts,
    testing::Values(
        FixedText{sim::kCameraCloseRefused,
                  "TvnSim: J_Camera_Close refused: the camera's data stream is still open"},
        FixedText{sim::kFactoryCloseRefused,
                  "TvnSim: J_Factory_Close refused: cameras of the factory are still open"},
        FixedText{sim::kDescriptionRefused, "TvnSim: %s: %s - no camera is offered"},
        FixedText{sim::kCameraFileRefused, "TvnSim: camera file '%s': %s - no camera is offered"},
        FixedText{sim::kInternalFailure, "TvnSim: internal failure: %s"}));

// Entries without the "TvnAravis: " tag are fragments or reasons; kControlLostReason in the second
// placeholder of kCameraGone gives "is gone (control lost)", and " timed out" brings its own
// leading blank. In printf terms %llu takes an unsigned long long, so the conversions in these
// formats and the types of the arguments passed to them must change together.
INSTANTIATE_TEST_SUITE_P(
    AravisSdk, FixedTexts,
    testing::Values(
        FixedText{aravis::kCameraCloseRefused,
                  "TvnAravis: J_Camera_Close refused: the camera's data stream is still open"},
        FixedText{aravis::kFactoryCloseRefused,
                  "TvnAravis: J_Factory_Close refused: cameras of the factory are still open"},
        FixedText{aravis::kCameraNotOpened, "TvnAravis: cannot open the camera \"%s\": %s"},
        FixedText{aravis::kCameraControlledElsewhere,
                  "TvnAravis: cannot open the camera \"%s\": another host controls it"},
        FixedText{aravis::kNoGenICamDescription,
                  "TvnAravis: the camera \"%s\" has no readable GenICam description"},
        FixedText{aravis::kControlLost,
                  "TvnAravis: the camera \"%s\" stopped answering (control lost)"},
        FixedText{aravis::kCameraGone,
                  "TvnAravis: the camera \"%s\" is gone (%s): it is asked nothing more"},
        FixedText{aravis::kControlLostReason, "control lost"},
        FixedText{aravis::kTimedOutReason, " timed out"},
        FixedText{aravis::kRefusedCameraGone, "TvnAravis: %s refused: the camera \"%s\" is gone"},
        FixedText{aravis::kCallFailed, "TvnAravis: %s: %s"},
        FixedText{aravis::kInternalFailure, "TvnAravis: %s: internal failure: %s"},
        FixedText{aravis::kAravisHoldsBuffer, "Aravis still holds the buffer"},
        FixedText{aravis::kStreamNotOpened, "cannot open the camera's stream channel"},
        FixedText{aravis::kStreamPackets,
                  "TvnAravis: packets of the stream: %llu resent, %llu missing"},
        FixedText{aravis::kIncompleteFrame,
                  "TvnAravis: incomplete frame (Aravis buffer status %d) counted as lost; %llu so "
                  "far"}));

// Strings of the system's COM character type (wide on Windows, UTF-16 elsewhere).
TEST(FixedTexts, TheGrabbersTextsAreTheExactOnes) {
    using OleText = std::basic_string_view<OLECHAR>;
    namespace grabber = tvn::grabber::texts;
    // COM clients find a class by its ProgID, so another spelling or another trailing version
    // number would no longer match what they ask for. OLESTR gives the literal the same character
    // type as the view, which keeps the line valid on each platform.
    EXPECT_EQ(OleText(grabber::kProgId), OLESTR("JAI.TavrinJAI.1"));
    EXPECT_EQ(OleText(grabber::kPropertyFrameCaption), OLESTR("Grabber"));
    // The explicit view makes this a comparison of contents. If both sides were plain character
    // pointers, EXPECT_EQ would compare their addresses.
    EXPECT_EQ(std::string_view(grabber::kOverrun), "overrun");
    EXPECT_EQ(std::string_view(grabber::kLoading), "JAI - Loading JAI");
}

// The camera lines' names as the host's input support lists them, and the level names.
TEST(FixedTexts, TheLineNamesAreTheExactOnes) {
    // These names are separate from the narrow ones in the CameraLines list: here the module is
    // "JAI" and its lines "GPIO1" and "GPIO2", there it is "Jai" with "Input 0" and "Input 1".
    // Neither set may be derived from the other.
    EXPECT_EQ(std::u16string_view(camera::kInputSupportName), u"JAI");
    EXPECT_EQ(std::u16string_view(camera::kSourceName), u"JAI");
    EXPECT_EQ(std::u16string_view(camera::kFirstLineName), u"GPIO1");
    EXPECT_EQ(std::u16string_view(camera::kSecondLineName), u"GPIO2");
    EXPECT_EQ(std::u16string_view(camera::kLevelLowName), u"Level Low");
    EXPECT_EQ(std::u16string_view(camera::kLevelHighName), u"Level High");
}

// Key, node (also the saved name) and shown name of every mode setting.
TEST(FixedTexts, TheModeSettingsAreTheExactOnes) {
    // The keys are written as strings so that one array can hold all three columns. The rows are
    // in the table's own order, which is not that of the keys (2, 5, 4, 3, 7, 6); sorting the
    // table would fail the test although no text had changed.
    const std::string expected[][3] = {
        {"2", "AcquisitionFrameRateRaw", "Frame Rate"},
        {"5", "PresetShutter", "Preset Shutter"},
        {"4", "ShutterMode", "Shutter Mode"},
        {"3", "ExposureMode", "Exposure Mode"},
        {"7", "Smearless", "Smearless"},
        {"6", "Accumulation", "Accumulation"},
    };
    // This has to be an ASSERT: the loop runs over the module's table and uses the same index for
    // the expected rows, so with a seventh row it would read past the end of this array.
    ASSERT_EQ(kModeSettingRows.size(), std::size(expected));
    for (size_t i = 0; i < kModeSettingRows.size(); ++i) {
        const ModeSettingRow& row = kModeSettingRows[i];
        // For i = 1 the number 5 becomes "5" and is compared with the first column, then
        // "PresetShutter" and "Preset Shutter" with the other two. As these are EXPECTs, one run
        // reports all the columns and rows that differ.
        EXPECT_EQ(std::to_string(row.key), expected[i][0]);
        EXPECT_EQ(row.node, expected[i][1]);
        EXPECT_EQ(row.shown_name, expected[i][2]);
    }
}

// Unlike a mode setting, a row here has a saved name apart from its node. They differ for keys 8
// and 10 (GevSCPSPacketSize is saved as "PacketSize", ExposureTimeRaw as "ExposureTime") and agree
// for 9 and 11, so neither column can stand in for the other. Keys 8 to 11 follow the 2 to 7 of
// the mode settings, and no key occurs in both tables.
TEST(FixedTexts, TheFixedAdjustmentsAreTheExactOnes) {
    struct Expected {
        // Kept as a number here, since each column has a field of its own type and no conversion
        // to text is needed.
        int32_t key;
        const char* node;
        // The shown name is UTF-16, whereas the node, the saved name and the message are narrow.
        std::u16string_view shown;
        const char* saved;
        // Not unique to a row: keys 10 and 11 both have "=================ExposureTime Error", so
        // the message alone does not tell which of the two exposure settings it belongs to.
        const char* message;
    };
    // The order counts as well as the contents, because rows are matched by index and not looked
    // up by key.
    const Expected expected[] = {
        {8, "GevSCPSPacketSize", u"Packet Size", "PacketSize", "=================PacketSize Error"},
        {9, "PacketDelay", u"Packet Delay", "PacketDelay", "=================Packet Delay Error"},
        {10, "ExposureTimeRaw", u"Exposure Time", "ExposureTime",
         "=================ExposureTime Error"},
        {11, "ExposureTimeAbs", u"Exposure Time (us)", "ExposureTimeAbs",
         "=================ExposureTime Error"},
    };
    // Stops the test before the loop can index past the expected rows when the table has grown;
    // when it has shrunk, the missing row is reported here instead of going unnoticed.
    ASSERT_EQ(kFixedAdjustmentRows.size(), std::size(expected));
    for (size_t i = 0; i < kFixedAdjustmentRows.size(); ++i) {
        const FixedAdjustmentRow& row = kFixedAdjustmentRows[i];
        EXPECT_EQ(row.key, expected[i].key);
        // The expected value is a character pointer, so the view on the other side is what makes
        // this compare the characters and not two addresses. The same holds for the saved name and
        // the message below.
        EXPECT_EQ(std::string_view(row.node), expected[i].node);
        EXPECT_EQ(std::u16string_view(row.shown_name), expected[i].shown);
        EXPECT_EQ(std::string_view(row.saved_name), expected[i].saved);
        EXPECT_EQ(std::string_view(row.message), expected[i].message);
    }
}

}  // namespace
}  // namespace tvn::camera_test
