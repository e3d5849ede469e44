// The factory and camera functions of the camera SDK contract on the built-in world.

#include <functional>
#include <string>

#include "platform/debug_output.h"
#include "sdk_test_support.h"

namespace tvn::sim::test {
namespace {

// These tests drive camera discovery, camera texts and the open and close calls through the C
// functions. Each test declares its ScopedWorld first, so the world is destroyed last, after any
// Factory that uses it. The helper below reads one text item of a camera and checks on the way
// that the returned size is the text length plus one; several tests compare cameras through it.
// Calls that later steps depend on use ASSERT, while independent checks use EXPECT and let the
// test go on.
std::string Info(const Factory& factory, const char* id, uint32_t item) {
    // Zeroed so that a failed call yields an empty string instead of reading uninitialised bytes;
    // the EXPECT below does not stop the function.
    char text[512] = {};
    uint32_t size = sizeof text;
    EXPECT_EQ(J_Factory_GetCameraInfo(factory.get(), id, item, text, &size), J_OK);
    EXPECT_EQ(size, std::strlen(text) + 1);
    return text;
}

TEST(SdkFactory, BuiltinWorldListsTwoCamerasUnderThreeIds) {
    ScopedWorld world;
    Factory factory;
    uint32_t count = 0;
    ASSERT_EQ(J_Factory_GetNumOfCameras(factory.get(), &count), J_OK);
    // The loop below indexes up to 2, so a different count has to end the test here.
    ASSERT_EQ(count, 3u);
    // The order matters: position i must match the ID the factory gives for index i.
    const char* expected[] = {kDefaultCameraA, kDefaultCameraAAlias, kDefaultCameraB};
    for (int32_t i = 0; i < 3; ++i) {
        char id[512] = {};
        uint32_t size = sizeof id;
        ASSERT_EQ(J_Factory_GetCameraIDByIndex(factory.get(), i, id, &size), J_OK);
        EXPECT_STREQ(id, expected[i]);
    }
    // One physical camera behind the first two IDs, another model behind the third.
    EXPECT_EQ(Info(factory, kDefaultCameraA, J_CAMERA_INFO_MAC_ADDRESS),
              Info(factory, kDefaultCameraAAlias, J_CAMERA_INFO_MAC_ADDRESS));
    // Only the MAC address tells whether two IDs mean the same device, so the third ID must give a
    // different one.
    EXPECT_NE(Info(factory, kDefaultCameraA, J_CAMERA_INFO_MAC_ADDRESS),
              Info(factory, kDefaultCameraB, J_CAMERA_INFO_MAC_ADDRESS));
    EXPECT_NE(Info(factory, kDefaultCameraA, J_CAMERA_INFO_MODEL_NAME),
              Info(factory, kDefaultCameraB, J_CAMERA_INFO_MODEL_NAME));
    // The alias shares the MAC address but not the interface: one camera is reached by two ways,
    // which is why it is listed twice.
    EXPECT_NE(Info(factory, kDefaultCameraA, J_CAMERA_INFO_INTERFACE),
              Info(factory, kDefaultCameraAAlias, J_CAMERA_INFO_INTERFACE));
    EXPECT_FALSE(Info(factory, kDefaultCameraB, J_CAMERA_INFO_SERIAL_NUMBER).empty());
}

TEST(SdkFactory, UpdateReportsChangeOnlyWhenTheListDiffers) {
    ScopedWorld world;
    // Opened by hand because a Factory object has already searched: the test above counts 3
    // cameras right after building one, and here the state before any search is needed.
    J_FactoryHandle factory = nullptr;
    ASSERT_EQ(J_Factory_Open("", &factory), J_OK);
    // Starts at a value the call cannot give here, so the 0 below must have been written by it.
    uint32_t count = 99;
    EXPECT_EQ(J_Factory_GetNumOfCameras(factory, &count), J_OK);
    EXPECT_EQ(count, 0u) << "cameras are known only after a search";
    uint8_t changed = 0;
    ASSERT_EQ(J_Factory_UpdateCameraList(factory, &changed), J_OK);
    EXPECT_EQ(changed, 1);
    // Nothing changed between the two searches. The flag still holds 1 from the first, so reading
    // 0 proves that the call also writes the negative answer.
    ASSERT_EQ(J_Factory_UpdateCameraList(factory, &changed), J_OK);
    EXPECT_EQ(changed, 0);
    // Swaps the world for one without cameras while the factory stays open; its list goes from
    // three IDs to none, which counts as a change.
    ASSERT_EQ(Control::LoadJson(R"({"cameras": []})"), J_OK);
    ASSERT_EQ(J_Factory_UpdateCameraList(factory, &changed), J_OK);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(J_Factory_Close(factory), J_OK);
}

// The camera name the card builds: model name, blank, serial number, written at the position
// the first call's size gives (the size counts the zero).
TEST(SdkFactory, InfoSizesCountTheTerminatingZero) {
    ScopedWorld world;
    Factory factory;
    char name[512] = {};
    uint32_t size = sizeof name;
    ASSERT_EQ(J_Factory_GetCameraInfo(factory.get(), kDefaultCameraA, J_CAMERA_INFO_MODEL_NAME,
                                      name, &size),
              J_OK);
    // The size includes the terminating zero, so size - 1 is the index of that zero. A model name
    // of 5 characters gives size 6: the blank replaces the zero at index 5 and the serial number
    // starts at index 6.
    name[size - 1] = ' ';
    // The second call may use only what is left after the first text and its blank, in the example
    // 512 - 6 = 506 bytes.
    uint32_t rest = sizeof name - size;
    ASSERT_EQ(J_Factory_GetCameraInfo(factory.get(), kDefaultCameraA, J_CAMERA_INFO_SERIAL_NUMBER,
                                      name + size, &rest),
              J_OK);
    // The joined text must equal the two items read separately, so neither a stray zero nor a
    // missing character at the seam goes unnoticed.
    EXPECT_EQ(std::string(name), Info(factory, kDefaultCameraA, J_CAMERA_INFO_MODEL_NAME) + " " +
                                     Info(factory, kDefaultCameraA, J_CAMERA_INFO_SERIAL_NUMBER));
}

TEST(SdkFactory, TooSmallTextBufferGetsTheSizeNeededAndATerminatedPrefix) {
    ScopedWorld world;
    Factory factory;
    const std::string id = kDefaultCameraA;
    // One offered buffer size, the status it must give, and the text the buffer must then begin
    // with.
    struct Case {
        uint32_t size;
        J_Status status;
        std::string text;
    };
    // Size 0 must leave the buffer alone, so the fill characters remain. Size 1 has room for the
    // zero only, and size 5 for four characters and the zero. A size equal to the ID's length is
    // still one byte short, because the zero needs its own place; one more byte is the smallest
    // size that succeeds.
    const Case cases[] = {
        {0, J_ERR_BUFFER_TOO_SMALL, "~~~~"},
        {1, J_ERR_BUFFER_TOO_SMALL, ""},
        {5, J_ERR_BUFFER_TOO_SMALL, id.substr(0, 4)},
        {static_cast<uint32_t>(id.size()), J_ERR_BUFFER_TOO_SMALL, id.substr(0, id.size() - 1)},
        {static_cast<uint32_t>(id.size() + 1), J_OK, id},
    };
    for (const Case& c : cases) {
        // Must be larger than the default ID with its zero, since the last case lets the call
        // write the whole text.
        char buffer[64];
        std::memset(buffer, '~', sizeof buffer);
        // Ends the fill with a zero, so the buffer can be read as a string even when the call
        // writes nothing.
        buffer[sizeof buffer - 1] = '\0';
        uint32_t size = c.size;
        EXPECT_EQ(J_Factory_GetCameraIDByIndex(factory.get(), 0, buffer, &size), c.status)
            << c.size;
        // The size needed comes back in every case, on success as well as on refusal, so a caller
        // can retry with exactly that many bytes.
        EXPECT_EQ(size, id.size() + 1) << c.size;
        // Only the beginning is compared, because after size 0 the string is still 63 fill
        // characters long and not just the four in the table.
        EXPECT_EQ(std::string(buffer).substr(0, c.text.size()), c.text) << c.size;
        // With any room at all the text must be terminated right after the prefix; with size 0
        // there is no place for a zero.
        if (c.size > 0) {
            EXPECT_EQ(std::strlen(buffer), c.text.size()) << c.size;
        }
    }
}

TEST(SdkFactory, BadHandlesAndArgumentsAreRefused) {
    ScopedWorld world;
    Factory factory;
    char text[512];
    uint32_t size = sizeof text;
    uint32_t count = 0;
    uint8_t changed = 0;
    J_CameraHandle camera = nullptr;
    // A label for the failure message, a call ready to run, and the status it must return.
    struct Case {
        const char* what;
        // A std::function lets lambdas with and without captures stand in one table.
        std::function<J_Status()> call;
        J_Status expected;
    };
    // Each row has one fault. The rows with a real factory test the arguments alone, for example
    // index 3, the first one past the three IDs.
    const Case cases[] = {
        {"close bogus", [] { return J_Factory_Close(BogusFactory()); }, J_ERR_INVALID_HANDLE},
        {"close null", [] { return J_Factory_Close(nullptr); }, J_ERR_INVALID_HANDLE},
        {"force ip", [] { return J_Factory_EnableForceIp(BogusFactory(), 0); },
         J_ERR_INVALID_HANDLE},
        {"update", [&] { return J_Factory_UpdateCameraList(BogusFactory(), &changed); },
         J_ERR_INVALID_HANDLE},
        {"update null flag", [&] { return J_Factory_UpdateCameraList(factory.get(), nullptr); },
         J_ERR_INVALID_PARAMETER},
        {"count", [&] { return J_Factory_GetNumOfCameras(BogusFactory(), &count); },
         J_ERR_INVALID_HANDLE},
        {"id past the end",
         [&] { return J_Factory_GetCameraIDByIndex(factory.get(), 3, text, &size); },
         J_ERR_INVALID_PARAMETER},
        {"negative id index",
         [&] { return J_Factory_GetCameraIDByIndex(factory.get(), -1, text, &size); },
         J_ERR_INVALID_PARAMETER},
        {"id without size",
         [&] { return J_Factory_GetCameraIDByIndex(factory.get(), 0, text, nullptr); },
         J_ERR_INVALID_PARAMETER},
        {"info of unknown camera",
         [&] { return J_Factory_GetCameraInfo(factory.get(), "nobody", 1, text, &size); },
         J_ERR_INVALID_PARAMETER},
        {"unknown info item",
         [&] { return J_Factory_GetCameraInfo(factory.get(), kDefaultCameraA, 99, text, &size); },
         J_ERR_INVALID_PARAMETER},
        {"open on bogus factory",
         [&] { return J_Camera_Open(BogusFactory(), kDefaultCameraA, &camera); },
         J_ERR_INVALID_HANDLE},
        {"open unknown camera", [&] { return J_Camera_Open(factory.get(), "nobody", &camera); },
         J_ERR_INVALID_PARAMETER},
        {"close bogus camera", [] { return J_Camera_Close(BogusCamera()); }, J_ERR_INVALID_HANDLE},
        {"node of bogus camera",
         [] {
             J_NodeHandle node = nullptr;
             return J_Camera_GetNodeByName(BogusCamera(), "Width", &node);
         },
         J_ERR_INVALID_HANDLE},
        {"stream of bogus camera",
         [] {
             J_StreamHandle stream = nullptr;
             return J_Camera_CreateDataStream(BogusCamera(), 0, &stream);
         },
         J_ERR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        // The size is both input and output, so it is set again for each row; a value left by an
        // earlier call could otherwise cause a different refusal.
        size = sizeof text;
        EXPECT_EQ(c.call(), c.expected) << c.what;
    }
}

TEST(SdkFactory, CamerasCloseBeforeTheFactory) {
    ScopedWorld world;
    // Has to exist before the refused close, as the message is looked for in what it captured.
    platform::DebugCapture capture;
    J_FactoryHandle factory = nullptr;
    ASSERT_EQ(J_Factory_Open("", &factory), J_OK);
    J_CameraHandle camera = nullptr;
    ASSERT_EQ(J_Camera_Open(factory, kDefaultCameraB, &camera), J_OK);
    // The refusal must leave the factory usable: the camera can still be closed, and the same
    // factory handle closes with success further down.
    EXPECT_EQ(J_Factory_Close(factory), J_ERR_WRONG_STATE);
    EXPECT_TRUE(
        capture.Contains("TvnSim: J_Factory_Close refused: cameras of the factory are still open"));
    EXPECT_EQ(J_Camera_Close(camera), J_OK);
    // A closed handle is reported as invalid, not as closed again with success; the factory handle
    // below follows the same rule.
    EXPECT_EQ(J_Camera_Close(camera), J_ERR_INVALID_HANDLE);
    EXPECT_EQ(J_Factory_Close(factory), J_OK);
    EXPECT_EQ(J_Factory_Close(factory), J_ERR_INVALID_HANDLE);
}

}  // namespace
}  // namespace tvn::sim::test
