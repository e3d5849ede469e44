// Camera SDK texts that fill their whole buffer without a terminating zero, as an SDK may hand
// them out: this executable puts its own J_Factory_GetCameraIDByIndex and
// J_Factory_GetCameraInfo in front of the simulated SDK's, which always terminate.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "camera_test_fixture.h"
#include "sdk/jai_factory.h"

namespace {

// The function whose texts fill their buffers; none at first.
enum class Unterminated { kNone, kCameraIds, kCameraInfo };
Unterminated g_unterminated = Unterminated::kNone;

// Fills the buffer behind the text up to its end, zero included.
void FillToTheEnd(Unterminated function, char* buffer, const uint32_t* size, J_Status status) {
    if (g_unterminated != function || status != J_OK || buffer == nullptr || size == nullptr) {
        return;
    }
    const size_t length = strnlen(buffer, CameraDirectory::kTextSize);
    std::memset(buffer + length, 'X', CameraDirectory::kTextSize - length);
}

template <typename Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" J_Status J_Factory_GetCameraIDByIndex(J_FactoryHandle factory, int32_t index,
                                                 char* camera_id, uint32_t* size) {
    static auto* const next = Next<decltype(J_Factory_GetCameraIDByIndex)>(__func__);
    const J_Status status = next(factory, index, camera_id, size);
    FillToTheEnd(Unterminated::kCameraIds, camera_id, size, status);
    return status;
}

extern "C" J_Status J_Factory_GetCameraInfo(J_FactoryHandle factory, const char* camera_id,
                                            uint32_t item, char* buffer, uint32_t* size) {
    static auto* const next = Next<decltype(J_Factory_GetCameraInfo)>(__func__);
    const J_Status status = next(factory, camera_id, item, buffer, size);
    FillToTheEnd(Unterminated::kCameraInfo, buffer, size, status);
    return status;
}

namespace tvn::camera_test {
namespace {

using UnterminatedTextTest = CameraTest;

// Each text is cut at the buffer's last byte: nothing is read beyond the buffer.
TEST_F(UnterminatedTextTest, MacAddressesEndWithinTheirBuffers) {
    g_unterminated = Unterminated::kCameraInfo;
    const bool opened = directory_.OpenFactory();
    g_unterminated = Unterminated::kNone;
    ASSERT_TRUE(opened);
    EXPECT_EQ(directory_.camera_table().size(), 2U);
    for (const auto& [mac, camera_id] : directory_.camera_table()) {
        EXPECT_EQ(mac.size(), CameraDirectory::kTextSize - 1);
        EXPECT_EQ(camera_id.rfind("GigE::FD::", 0), 0U) << camera_id;
    }
    directory_.CloseFactory();
}

// A camera ID cut at the buffer's end names no camera: no camera is listed, nothing overread.
TEST_F(UnterminatedTextTest, CameraIdsEndWithinTheirBuffers) {
    g_unterminated = Unterminated::kCameraIds;
    const bool opened = directory_.OpenFactory();
    g_unterminated = Unterminated::kNone;
    EXPECT_FALSE(opened);
    EXPECT_TRUE(directory_.camera_table().empty());
}

}  // namespace
}  // namespace tvn::camera_test
