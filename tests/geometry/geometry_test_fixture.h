#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "camera/camera_directory.h"
#include "camera/jai_card.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"

namespace tvn::geometry_test {

// One row of the pixel formats the card knows, as the host expects them.
struct PixelFormatRow {
    const char* name;
    // Needs 64 bits: the last row's 0x101080001 does not fit in 32, and its low 32 bits alone
    // would equal Mono8's 0x01080001.
    int64_t value;
    // Bits stored per pixel, padding included, so this and not the depth sets the image size:
    // Mono10 stores 16 bits for a depth of 10.
    int32_t bits_per_pixel;
    int32_t bit_depth;
    // Rows the card does not know expect 0 here.
    int32_t host_format;
};

inline const std::vector<PixelFormatRow>& KnownPixelFormats() {
    // Row order matters: GeometryWorld lists the camera's entries in this order and PositionOf
    // returns the row index. A row inserted in the middle shifts the position of those after it.
    static const std::vector<PixelFormatRow> rows{
        {"Mono8", 0x01080001, 8, 8, 100},
        {"Mono8Signed", 0x01080002, 8, 8, 100},
        {"Mono10", 0x01100003, 16, 10, 100},
        {"Mono10Packed", 0x010C0004, 12, 10, 134},
        {"Mono12", 0x01100005, 16, 12, 100},
        {"Mono12Packed", 0x010C0006, 12, 12, 134},
        {"Mono16", 0x01100007, 16, 16, 100},
        {"BayerGR8", 0x01080008, 8, 8, 101},
        {"BayerRG8", 0x01080009, 8, 8, 101},
        {"BayerGB8", 0x0108000A, 8, 8, 101},
        {"BayerBG8", 0x0108000B, 8, 8, 101},
        {"BayerGR10", 0x0110000C, 16, 10, 101},
        {"BayerRG10", 0x0110000D, 16, 10, 101},
        {"BayerGB10", 0x0110000E, 16, 10, 101},
        {"BayerBG10", 0x0110000F, 16, 10, 101},
        {"BayerGR12", 0x01100010, 16, 12, 101},
        {"BayerRG12", 0x01100011, 16, 12, 101},
        {"BayerGB12", 0x01100012, 16, 12, 101},
        {"BayerBG12", 0x01100013, 16, 12, 101},
        {"RGB8Packed", 0x02180014, 24, 8, 400},
        {"BGR8Packed", 0x02180015, 24, 8, 200},
        {"RGB10Packed", 0x02300018, 48, 10, 400},
        {"BGR10Packed", 0x02300019, 48, 10, 200},
        {"RGB12Packed", 0x0230001A, 48, 12, 400},
        {"BGR12Packed", 0x0230001B, 48, 12, 200},
        {"RGB10V1Packed", 0x0220001C, 32, 10, 135},
        {"RGB10V2Packed", 0x0220001D, 32, 10, 136},
        {"YUV411Packed", 0x020C001E, 16, 16, 800},
        {"YUV422Packed", 0x0210001F, 16, 16, 700},
        {"YUV444Packed", 0x02180020, 24, 8, 900},
        {"RGB8Planar", 0x02180021, 24, 8, 300},
        {"RGB10Planar", 0x02300022, 48, 10, 300},
        {"RGB12Planar", 0x02300023, 48, 12, 300},
        // Values the card does not know, one of them Mono8 with high bits set.
        {"Unlisted", 0x01080099, 8, 8, 0},
        {"Mono8HighBits", 0x101080001, 8, 8, 0},
    };
    return rows;
}

// The entry position of a format in the camera's PixelFormat node, as the "Image Format" setting
// lists them.
inline int32_t PositionOf(const char* name) {
    const auto& rows = KnownPixelFormats();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The std::string makes this compare the text; two const char* would compare addresses.
        // Mono16 is the seventh row, so it gives 6.
        if (std::string(rows[i].name) == name) return static_cast<int32_t>(i);
    }
    return -1;
}

// A region of interest: width, height, X offset, Y offset.
struct Region {
    int32_t width;
    int32_t height;
    int32_t offset_x;
    int32_t offset_y;
    // Compares all four fields, so one EXPECT_EQ checks a whole region.
    bool operator==(const Region&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Region's namespace. A
// failed comparison then prints, for example, "640 x 480 at (8, 2)".
inline void PrintTo(const Region& region, std::ostream* out) {
    *out << region.width << " x " << region.height << " at (" << region.offset_x << ", "
         << region.offset_y << ")";
}

// Must match the cameraIds entry in GeometryWorld, since the tests address the simulated camera by
// this text.
inline constexpr const char* kCamera = "GigE::FD::00-0C-DF-0A-00-01";
inline constexpr int32_t kSensorWidth = 1280;
inline constexpr int32_t kSensorHeight = 1024;

// A camera (1280 x 1024 unless told) whose region nodes take every size the card asks for
// (widths in steps of 4, heights in steps of 2), with binning and every pixel format of the
// table. With `size_follows_offset` the sizes' maxima shrink as the offsets grow.
inline std::string GeometryWorld(int32_t sensor_width = kSensorWidth,
                                 int32_t sensor_height = kSensorHeight,
                                 bool size_follows_offset = false) {
    std::string entries;
    for (const PixelFormatRow& row : KnownPixelFormats()) {
        if (!entries.empty()) entries += ",";
        entries += R"({"name": ")" + std::string(row.name) + R"(", "value": )" +
                   std::to_string(row.value) + "}";
    }
    return R"json({"cameras": [
  {"model": "G1", "serialNumber": "S1", "macAddress": "00-0C-DF-0A-00-01",
   "cameraIds": ["GigE::FD::00-0C-DF-0A-00-01"],
   "sensor": {"width": )json" +
           std::to_string(sensor_width) + R"json(, "height": )json" +
           std::to_string(sensor_height) + R"json(, "sizeFollowsOffset": )json" +
           (size_follows_offset ? "true" : "false") + R"json(},
   "features": [
    {"name": "ImageFormatControl", "kind": "category", "features": [
      {"name": "Width", "kind": "integer", "min": 4, "max": 4096, "inc": 4, "value": 4096},
      {"name": "Height", "kind": "integer", "min": 2, "max": 4096, "inc": 2, "value": 4096},
      {"name": "OffsetX", "kind": "integer", "min": 0, "max": 4096},
      {"name": "OffsetY", "kind": "integer", "min": 0, "max": 4096},
      {"name": "BinningHorizontal", "kind": "integer", "min": 1, "max": 2},
      {"name": "PixelFormat", "kind": "enumeration", "value": "Mono8", "entries": [)json" +
           entries + R"json(]}
    ]},
    {"name": "AcquisitionControl", "kind": "category", "features": [
      {"name": "AcquisitionStart", "kind": "command"},
      {"name": "AcquisitionStop", "kind": "command"}
    ]}
   ]}
]})json";
}

// The region the geometry camera has.
inline Region CameraRegion() {
    return {static_cast<int32_t>(sim::Control::GetInt(kCamera, "Width")),
            static_cast<int32_t>(sim::Control::GetInt(kCamera, "Height")),
            static_cast<int32_t>(sim::Control::GetInt(kCamera, "OffsetX")),
            static_cast<int32_t>(sim::Control::GetInt(kCamera, "OffsetY"))};
}

// A card on the geometry camera, with a registry path and a camera directory of its own.
class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override { OpenCard(false); }

    // A card opened anew on the geometry camera with the coupling given, the camera's region
    // being `opening` when the card opens it.
    void OpenCard(bool size_follows_offset, const std::optional<Region>& opening = std::nullopt) {
        card_.reset();
        ASSERT_EQ(
            sim::Control::LoadJson(GeometryWorld(kSensorWidth, kSensorHeight, size_follows_offset)),
            J_OK);
        if (opening) {
            // Sizes first: each offset then has room beside its size.
            ASSERT_EQ(sim::Control::SetInt(kCamera, "Width", opening->width), J_OK);
            ASSERT_EQ(sim::Control::SetInt(kCamera, "Height", opening->height), J_OK);
            ASSERT_EQ(sim::Control::SetInt(kCamera, "OffsetX", opening->offset_x), J_OK);
            ASSERT_EQ(sim::Control::SetInt(kCamera, "OffsetY", opening->offset_y), J_OK);
            ASSERT_EQ(CameraRegion(), *opening);
        }
        card_ = std::make_unique<CJAICard>(platform::AnsiToUtf16(registry_path_), directory_);
    }

    // A value saved under the camera's settings key.
    std::optional<uint32_t> Saved(const std::string& name) const {
        // The key's last part is the model and serial number from GeometryWorld, so a change there
        // must be repeated here.
        const auto key = platform::RegistryKey::OpenExisting(platform::RegistryRoot::kCurrentUser,
                                                             registry_path_ + "JAI\\G1 S1",
                                                             platform::RegistryAccess::kRead);
        // A missing key gives an empty result, which lets a test prove that nothing was saved.
        return key ? key->ReadDword(name) : std::nullopt;
    }

    Region CachedRegion() const {
        Region region{};
        card_->GetROI(&region.width, &region.height, &region.offset_x, &region.offset_y);
        return region;
    }

    // Marks the first byte of every free buffer: a buffer made anew has its image bytes zero.
    void MarkBuffers() {
        // Reaches free buffers alone, so call it after AllocateBuffers and before a grab moves
        // buffers to other lists.
        card_->ForEachRecord(CTripleList::ListId::kFree,
                             [](CJAIImage& record) { record.data()[0] = kMark; });
    }
    bool BuffersKept() {
        // Starts false when no buffer is free, because a loop over an empty list would otherwise
        // report success.
        bool kept = card_->FreeCount() > 0;
        card_->ForEachRecord(CTripleList::ListId::kFree,
                             [&kept](CJAIImage& record) { kept &= record.data()[0] == kMark; });
        return kept;
    }
    // Not the negation of BuffersKept: with no free buffers, or a mix of marked and new ones, both
    // return false. It means something only after MarkBuffers, since unmarked buffers may hold
    // zero too.
    bool BuffersRemade() {
        bool remade = card_->FreeCount() > 0;
        card_->ForEachRecord(CTripleList::ListId::kFree,
                             [&remade](CJAIImage& record) { remade &= record.data()[0] == 0; });
        return remade;
    }

    // Must not be zero, or a marked buffer would look like a new one.
    static constexpr uint8_t kMark = 0xA5;

    // Members are destroyed in reverse order, so the card goes first, while the directory and the
    // world it was made with still exist.
    sim::ScopedWorld world_;
    std::string registry_path_ = test::UniqueRegistryPath();
    CameraDirectory directory_;
    // A pointer because the card must wait for SetUp to load the world, which happens after the
    // members are constructed.
    std::unique_ptr<CJAICard> card_;
};

}  // namespace tvn::geometry_test
