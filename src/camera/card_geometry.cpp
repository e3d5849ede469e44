// The card's cached image geometry and pixel format: the region of interest, how the cache
// follows the camera, and the pixel format choice of the "Image Format" setting.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "camera/jai_card.h"
#include "platform/debug_log.h"
#include "settings/feature_node.h"
#include "settings/image_geometry.h"
#include "settings/pixel_format_table.h"
#include "settings/settings_texts.h"

using tvn::platform::LogPlain;
using tvn::platform::LogPlainFormatted;
using tvn::platform::LogPrefixed;
using tvn::settings::FeatureNode;
using tvn::settings::LookUpPixelFormat;

namespace {

namespace texts = tvn::settings::texts;

constexpr size_t kMessageSize = 512;

// The region's registry values, written in this order.
void SaveGeometry(SettingsStore& list, int32_t width, int32_t height, int32_t offset_x,
                  int32_t offset_y) {
    list.WriteRegistryDword(static_cast<uint32_t>(offset_x), texts::kOffsetXValue);
    list.WriteRegistryDword(static_cast<uint32_t>(offset_y), texts::kOffsetYValue);
    list.WriteRegistryDword(static_cast<uint32_t>(width), texts::kWidthValue);
    list.WriteRegistryDword(static_cast<uint32_t>(height), texts::kHeightValue);
}

// The sensor's extent along the dimension of a size node and its offset node, from the size's
// maximum and the camera's current size and offset. A camera whose size maximum follows the
// offset offers beside the offset only what the sensor leaves there, and the offset's maximum
// plus the size is the sensor; one whose offset maximum follows the size offers the whole sensor
// as the size's maximum, and the size's maximum plus the offset exceeds it. The smaller sum is
// the sensor on both.
int64_t SensorExtent(J_NodeHandle size_node, int64_t size_maximum, J_NodeHandle offset_node) {
    int64_t offset = 0;
    int64_t offset_maximum = 0;
    int64_t size = 0;
    if (J_Node_GetValueInt64(offset_node, 0, &offset) != J_OK ||
        J_Node_GetMaxInt64(offset_node, &offset_maximum) != J_OK ||
        J_Node_GetValueInt64(size_node, 0, &size) != J_OK) {
        return size_maximum;
    }
    using tvn::settings::ToCachedSize;
    return std::min(int64_t{ToCachedSize(size_maximum)} + ToCachedSize(offset),
                    int64_t{ToCachedSize(offset_maximum)} + ToCachedSize(size));
}

}  // namespace

void CJAICard::FitROI(int32_t& width, int32_t& height, int32_t& offset_x, int32_t& offset_y) const {
    // The smallest region is 4 x 2, so the offsets stop that far from the sensor's edge. A
    // height above the maximum becomes two lines less than the maximum, as it always has.
    width -= width % 4;
    height -= height % 2;
    offset_x = std::clamp(offset_x, 0, std::max(max_width_ - 4, 0));
    if (width < 4) width = 4;
    if (width > max_width_) width = max_width_;
    if (int64_t{width} + offset_x > max_width_) width = max_width_ - offset_x;
    offset_y = std::clamp(offset_y, 0, std::max(max_height_ - 2, 0));
    if (height < 2) height = 2;
    if (height > max_height_) height = max_height_ - 2;
    if (int64_t{height} + offset_y > max_height_) height = max_height_ - offset_y;
}

void CJAICard::SetROI(int32_t width, int32_t height, int32_t offset_x, int32_t offset_y) {
    const auto find = [this](const char* name, J_NodeHandle& node) {
        return J_Camera_GetNodeByName(session_.handle(), name, &node) == J_OK;
    };
    J_NodeHandle width_node = nullptr;
    J_NodeHandle height_node = nullptr;
    if (!find("Width", width_node) || !find("Height", height_node)) return;
    J_NodeHandle offset_x_node = nullptr;
    J_NodeHandle offset_y_node = nullptr;
    const bool has_offset_x = find("OffsetX", offset_x_node);
    const bool has_offset_y = find("OffsetY", offset_y_node);

    FitROI(width, height, offset_x, offset_y);
    const int32_t before[] = {width_, height_, offset_x_, offset_y_};
    offset_x_ = offset_x;
    offset_y_ = offset_y;
    width_ = width;
    height_ = height;

    // Every write is attempted, also after one failed. A camera whose size maximum follows the
    // offset refuses a size that does not fit beside the old offset, one whose offset maximum
    // follows the size refuses an offset beside the old size: each refused write is tried once
    // more after the others, so that every region within the bounds is reached from every other.
    struct Write {
        J_NodeHandle node;
        int32_t value;
    };
    std::vector<Write> writes{{width_node, width}, {height_node, height}};
    if (has_offset_x) writes.push_back({offset_x_node, offset_x});
    if (has_offset_y) writes.push_back({offset_y_node, offset_y});
    std::vector<Write> refused;
    for (const Write& next : writes) {
        if (J_Node_SetValueInt64(next.node, 0, int64_t{next.value}) != J_OK) {
            refused.push_back(next);
        }
    }
    bool failed = false;
    for (const Write& again : refused) {
        failed |= J_Node_SetValueInt64(again.node, 0, int64_t{again.value}) != J_OK;
    }

    // The camera may have refused a value: the cache, and with it every image the host lays
    // out, is what the camera has.
    const auto read_back = [](J_NodeHandle node, int32_t& cached) {
        int64_t value = 0;
        if (J_Node_GetValueInt64(node, 0, &value) == J_OK) {
            cached = tvn::settings::ToCachedSize(value);
        }
    };
    read_back(width_node, width_);
    read_back(height_node, height_);
    if (has_offset_x) read_back(offset_x_node, offset_x_);
    if (has_offset_y) read_back(offset_y_node, offset_y_);
    const int32_t after[] = {width_, height_, offset_x_, offset_y_};
    const bool changed = !std::equal(std::begin(before), std::end(before), std::begin(after));

    if (failed) {
        LogPlain("=====================Error - SetROI===================");
    } else {
        SaveGeometry(*this, width_, height_, offset_x_, offset_y_);
    }
    if (!failed || changed) ReallocateBuffers();
}

int32_t CJAICard::GetBitsPerPixel() {
    return LookUpPixelFormat(pixel_format_).bits_per_pixel;
}

int32_t CJAICard::GetBitDepth() {
    return LookUpPixelFormat(pixel_format_).bit_depth;
}

int32_t CJAICard::GetImageFormat() {
    LogPlainFormatted(kMessageSize, "PixelFormat = %d",
                      static_cast<int32_t>(static_cast<uint32_t>(pixel_format_)));
    return LookUpPixelFormat(pixel_format_).host_format;
}

int32_t CJAICard::GetImageSize() {
    return static_cast<int32_t>(
        std::min<int64_t>(GetImageBytes(), std::numeric_limits<int32_t>::max()));
}

int64_t CJAICard::GetImageBytes() {
    // 64 bits: a large sensor's bit count does not fit 32 bits although its byte count may.
    // The pixel count of two 31-bit sides fits; a bit count beyond 63 bits is held at the
    // largest, for which no buffer can be made either.
    const int64_t pixels = int64_t{std::max(width_, 0)} * std::max(height_, 0);
    const int64_t bits_per_pixel = std::max(GetBitsPerPixel(), 0);
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    image_byte_size_ = bits_per_pixel != 0 && pixels > kLargest / bits_per_pixel
                           ? kLargest / 8
                           : pixels * bits_per_pixel / 8;
    return image_byte_size_;
}

void CJAICard::RefreshImageGeometry() {
    bool changed = false;
    // A new sensor extent resets that dimension of the region to the whole sensor.
    const auto follow_sensor = [&](const char* size_name, const char* offset_name, int32_t& size,
                                   int32_t& maximum, int32_t& offset) {
        FeatureNode size_node = FindNode(size_name);
        if (!size_node.found()) return;
        int64_t sensor = 0;
        if (J_Node_GetMaxInt64(size_node.handle(), &sensor) != J_OK ||
            tvn::settings::ToCachedSize(sensor) == maximum) {
            return;
        }
        // At offset 0 the size's maximum is the whole sensor on every camera. Beside a moved
        // region it may be what the sensor leaves there: the offset is cleared before the size
        // grows into the room it leaves.
        const bool moved = offset != 0;
        if (FeatureNode offset_node = moved ? FindNode(offset_name) : FeatureNode(nullptr);
            offset_node.found()) {
            sensor = SensorExtent(size_node.handle(), sensor, offset_node.handle());
            if (tvn::settings::ToCachedSize(sensor) == maximum) return;
            offset_node.WriteInteger(0);
            offset = 0;
        }
        size_node.WriteInteger(sensor);
        size = maximum = tvn::settings::ToCachedSize(sensor);
        if (FeatureNode offset_node = !moved ? FindNode(offset_name) : FeatureNode(nullptr);
            offset_node.found()) {
            offset_node.WriteInteger(0);
            offset = 0;
        }
        changed = true;
    };
    follow_sensor("Width", "OffsetX", width_, max_width_, offset_x_);
    follow_sensor("Height", "OffsetY", height_, max_height_, offset_y_);

    if (FeatureNode format_node = FindNode("PixelFormat"); format_node.found()) {
        const std::optional<int64_t> value = format_node.ReadInteger();
        if (value && *value != pixel_format_) {
            pixel_format_ = *value;
            GetImageSize();
            changed = true;
        }
    }
    if (!changed) return;
    SaveGeometry(*this, width_, height_, offset_x_, offset_y_);
    ReallocateBuffers();
}

int32_t CJAICard::GetImageFormatSetting() {
    const FeatureNode node = FindNode("PixelFormat");
    if (!node.found()) return 0;
    uint32_t count = 0;
    if (J_Node_GetNumOfEnumEntries(node.handle(), &count) != J_OK) return 0;
    for (uint32_t position = 0; position < count; ++position) {
        J_NodeHandle entry = nullptr;
        int64_t value = 0;
        if (J_Node_GetEnumEntryByIndex(node.handle(), position, &entry) == J_OK &&
            J_Node_GetEnumEntryValue(entry, &value) == J_OK && value == pixel_format_) {
            return static_cast<int32_t>(position);
        }
    }
    return 0;
}

void CJAICard::SetImageFormatSetting(int32_t position) {
    FeatureNode node = FindNode("PixelFormat");
    if (!node.found() || position < 0) return;
    J_NodeHandle entry = nullptr;
    int64_t value = 0;
    if (J_Node_GetEnumEntryByIndex(node.handle(), static_cast<uint32_t>(position), &entry) !=
            J_OK ||
        J_Node_GetEnumEntryValue(entry, &value) != J_OK || value == pixel_format_) {
        return;
    }

    const J_Status written = node.WriteInteger(value);
    if (written != J_OK) {
        LogPrefixed("=================SetImageFormatSetting Error %d", written);
        return;
    }
    pixel_format_ = value;
    GetImageSize();
    ReallocateBuffers();
    // The position is saved, not the value: the saved settings are applied by position.
    SaveSetting(static_cast<uint32_t>(position), tvn::settings::texts::kImageFormatValue);
}
