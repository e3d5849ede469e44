#include "settings/image_geometry.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/debug_log.h"
#include "settings/pixel_format_table.h"
#include "settings/settings_texts.h"

using tvn::settings::FeatureNode;
using tvn::settings::LookUpPixelFormat;
using tvn::settings::ToCachedSize;

namespace {

namespace texts = tvn::settings::texts;

constexpr size_t kMessageSize = 512;

using Region = ImageGeometry::Region;

// The region bounded to a sensor of that size. The smallest region is 4 x 2, so the offsets
// stop that far from the sensor's edge. A height above the maximum becomes two lines less than
// the maximum, as it always has.
Region FitToSensor(Region wanted, int32_t max_width, int32_t max_height) {
    Region& fit = wanted;
    fit.width -= fit.width % 4;
    fit.height -= fit.height % 2;
    fit.offset_x = std::clamp(fit.offset_x, 0, std::max(max_width - 4, 0));
    if (fit.width < 4) fit.width = 4;
    if (fit.width > max_width) fit.width = max_width;
    if (int64_t{fit.width} + fit.offset_x > max_width) fit.width = max_width - fit.offset_x;
    fit.offset_y = std::clamp(fit.offset_y, 0, std::max(max_height - 2, 0));
    if (fit.height < 2) fit.height = 2;
    if (fit.height > max_height) fit.height = max_height - 2;
    if (int64_t{fit.height} + fit.offset_y > max_height) fit.height = max_height - fit.offset_y;
    return fit;
}

// The region's registry values, written in this order.
void SaveRegion(SettingsStore& store, const Region& region) {
    store.WriteRegistryDword(static_cast<uint32_t>(region.offset_x), texts::kOffsetXValue);
    store.WriteRegistryDword(static_cast<uint32_t>(region.offset_y), texts::kOffsetYValue);
    store.WriteRegistryDword(static_cast<uint32_t>(region.width), texts::kWidthValue);
    store.WriteRegistryDword(static_cast<uint32_t>(region.height), texts::kHeightValue);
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
    return std::min(int64_t{ToCachedSize(size_maximum)} + ToCachedSize(offset),
                    int64_t{ToCachedSize(offset_maximum)} + ToCachedSize(size));
}

// width x height x bits per pixel / 8 in 64 bits: a large sensor's bit count does not fit 32
// bits although its byte count may. The pixel count of two 31-bit sides fits; a bit count beyond
// 63 bits is held at the largest, for which no buffer can be made either.
int64_t ImageBytesOf(const Region& region, int64_t pixel_format) {
    const int64_t pixels = int64_t{std::max(region.width, 0)} * std::max(region.height, 0);
    const int64_t bits_per_pixel = std::max(LookUpPixelFormat(pixel_format).bits_per_pixel, 0);
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    return bits_per_pixel != 0 && pixels > kLargest / bits_per_pixel ? kLargest / 8
                                                                     : pixels * bits_per_pixel / 8;
}

}  // namespace

ImageGeometry::ImageGeometry(const tvn::settings::FeatureSource& nodes, SettingsStore& store,
                             std::function<void()> remake_buffers)
    : nodes_(nodes), store_(store), remake_buffers_(std::move(remake_buffers)) {}

Region ImageGeometry::region() const {
    const std::lock_guard held(lock_);
    return region_;
}

void ImageGeometry::GetROI(int32_t* width, int32_t* height, int32_t* offset_x,
                           int32_t* offset_y) const {
    const Region cached = region();
    *width = cached.width;
    *height = cached.height;
    *offset_x = cached.offset_x;
    *offset_y = cached.offset_y;
}

void ImageGeometry::SetROI(int32_t width, int32_t height, int32_t offset_x, int32_t offset_y) {
    std::unique_lock held(lock_);
    FeatureNode width_node = nodes_.FindNode("Width");
    if (!width_node.found()) return;
    FeatureNode height_node = nodes_.FindNode("Height");
    if (!height_node.found()) return;
    FeatureNode offset_x_node = nodes_.FindNode("OffsetX");
    FeatureNode offset_y_node = nodes_.FindNode("OffsetY");

    const Region before = region_;
    region_ = FitToSensor({width, height, offset_x, offset_y}, max_width_, max_height_);

    // Every write is attempted, also after one failed. A camera whose size maximum follows the
    // offset refuses a size that does not fit beside the old offset, one whose offset maximum
    // follows the size refuses an offset beside the old size: each refused write is tried once
    // more after the others, so that every region within the bounds is reached from every other.
    struct Write {
        FeatureNode* node;
        int32_t value;
    };
    std::vector<Write> writes{{&width_node, region_.width}, {&height_node, region_.height}};
    if (offset_x_node.found()) writes.push_back({&offset_x_node, region_.offset_x});
    if (offset_y_node.found()) writes.push_back({&offset_y_node, region_.offset_y});
    std::vector<Write> refused;
    for (const Write& next : writes) {
        if (next.node->WriteInteger(next.value) != J_OK) refused.push_back(next);
    }
    bool failed = false;
    for (const Write& again : refused) failed |= again.node->WriteInteger(again.value) != J_OK;

    // The camera may have refused a value: the cache, and with it every image the host lays
    // out, is what the camera has.
    const auto read_back = [](FeatureNode& node, int32_t& cached) {
        if (const std::optional<int64_t> value = node.ReadInteger()) cached = ToCachedSize(*value);
    };
    read_back(width_node, region_.width);
    read_back(height_node, region_.height);
    if (offset_x_node.found()) read_back(offset_x_node, region_.offset_x);
    if (offset_y_node.found()) read_back(offset_y_node, region_.offset_y);
    const Region after = region_;
    held.unlock();

    if (failed) {
        tvn::platform::LogPlain(texts::kSetRegionFailed);
    } else {
        SaveRegion(store_, after);
    }
    if (!failed || after != before) remake_buffers_();
}

int64_t ImageGeometry::pixel_format() const {
    const std::lock_guard held(lock_);
    return pixel_format_;
}

int32_t ImageGeometry::GetBitsPerPixel() const {
    return LookUpPixelFormat(pixel_format()).bits_per_pixel;
}

int32_t ImageGeometry::GetBitDepth() const {
    return LookUpPixelFormat(pixel_format()).bit_depth;
}

int32_t ImageGeometry::GetImageFormat() const {
    const int64_t format = pixel_format();
    tvn::platform::LogPlainFormatted(kMessageSize, texts::kPixelFormatMessage,
                                     static_cast<int32_t>(static_cast<uint32_t>(format)));
    return LookUpPixelFormat(format).host_format;
}

int32_t ImageGeometry::GetImageSize() const {
    return static_cast<int32_t>(
        std::min<int64_t>(GetImageBytes(), std::numeric_limits<int32_t>::max()));
}

int64_t ImageGeometry::GetImageBytes() const {
    const std::lock_guard held(lock_);
    return ImageBytesOf(region_, pixel_format_);
}

void ImageGeometry::RefreshImageGeometry() {
    std::unique_lock held(lock_);
    bool changed = false;
    // A new sensor extent resets that dimension of the region to the whole sensor.
    const auto follow_sensor = [&](const char* size_name, const char* offset_name, int32_t& size,
                                   int32_t& maximum, int32_t& offset) {
        FeatureNode size_node = nodes_.FindNode(size_name);
        if (!size_node.found()) return;
        int64_t sensor = 0;
        if (J_Node_GetMaxInt64(size_node.handle(), &sensor) != J_OK ||
            ToCachedSize(sensor) == maximum) {
            return;
        }
        // At offset 0 the size's maximum is the whole sensor on every camera. Beside a moved
        // region it may be what the sensor leaves there: the offset is cleared before the size
        // grows into the room it leaves.
        const bool moved = offset != 0;
        if (FeatureNode offset_node = moved ? nodes_.FindNode(offset_name) : FeatureNode(nullptr);
            offset_node.found()) {
            sensor = SensorExtent(size_node.handle(), sensor, offset_node.handle());
            if (ToCachedSize(sensor) == maximum) return;
            offset_node.WriteInteger(0);
            offset = 0;
        }
        size_node.WriteInteger(sensor);
        size = maximum = ToCachedSize(sensor);
        if (FeatureNode offset_node = !moved ? nodes_.FindNode(offset_name) : FeatureNode(nullptr);
            offset_node.found()) {
            offset_node.WriteInteger(0);
            offset = 0;
        }
        changed = true;
    };
    follow_sensor("Width", "OffsetX", region_.width, max_width_, region_.offset_x);
    follow_sensor("Height", "OffsetY", region_.height, max_height_, region_.offset_y);

    if (FeatureNode format_node = nodes_.FindNode("PixelFormat"); format_node.found()) {
        const std::optional<int64_t> value = format_node.ReadInteger();
        if (value && *value != pixel_format_) {
            pixel_format_ = *value;
            changed = true;
        }
    }
    const Region after = region_;
    held.unlock();
    if (!changed) return;
    SaveRegion(store_, after);
    remake_buffers_();
}

bool ImageGeometry::ApplyDefaultGeometry() {
    const std::lock_guard held(lock_);
    // The sensor's full size: each dimension set to its maximum, which becomes the bound of the
    // region of interest, and the offsets to 0.
    const auto set_size = [](FeatureNode& node, int64_t value, int32_t& current, int32_t& maximum) {
        node.WriteInteger(value);
        current = maximum = ToCachedSize(value);
    };
    const auto set_to_maximum = [&](const char* name, int32_t& current,
                                    int32_t& maximum) -> FeatureNode {
        FeatureNode node = nodes_.FindNode(name);
        if (!node.found()) return node;
        int64_t value = 0;
        if (J_Node_GetMaxInt64(node.handle(), &value) != J_OK) return FeatureNode(nullptr);
        set_size(node, value, current, maximum);
        return node;
    };
    FeatureNode width_node = set_to_maximum("Width", region_.width, max_width_);
    FeatureNode height_node = set_to_maximum("Height", region_.height, max_height_);
    const auto reset_offset = [this](const char* name, int32_t& offset) {
        FeatureNode node = nodes_.FindNode(name);
        if (!node.found()) return false;
        node.WriteInteger(0);
        offset = 0;
        return true;
    };
    const bool has_offset_x = reset_offset("OffsetX", region_.offset_x);
    const bool has_offset_y = reset_offset("OffsetY", region_.offset_y);
    // A camera whose size maximum follows the offset, opened at an offset, offered only what the
    // sensor leaves beside it: with the offset at 0 the maximum is the whole sensor.
    const auto widen_to_sensor = [&](FeatureNode& node, int32_t& current, int32_t& maximum) {
        int64_t value = 0;
        if (J_Node_GetMaxInt64(node.handle(), &value) == J_OK && ToCachedSize(value) != maximum) {
            set_size(node, value, current, maximum);
        }
    };
    if (width_node.found() && has_offset_x) {
        widen_to_sensor(width_node, region_.width, max_width_);
    }
    if (height_node.found() && has_offset_y) {
        widen_to_sensor(height_node, region_.height, max_height_);
    }

    FeatureNode format_node = nodes_.FindNode("PixelFormat");
    if (!format_node.found()) return false;
    // A format that cannot be read leaves the one cached.
    if (const std::optional<int64_t> format = format_node.ReadInteger()) pixel_format_ = *format;
    return true;
}

int32_t ImageGeometry::GetImageFormatSetting() {
    const int64_t cached = pixel_format();
    const FeatureNode node = nodes_.FindNode("PixelFormat");
    if (!node.found()) return 0;
    uint32_t count = 0;
    if (J_Node_GetNumOfEnumEntries(node.handle(), &count) != J_OK) return 0;
    for (uint32_t position = 0; position < count; ++position) {
        J_NodeHandle entry = nullptr;
        int64_t value = 0;
        if (J_Node_GetEnumEntryByIndex(node.handle(), position, &entry) == J_OK &&
            J_Node_GetEnumEntryValue(entry, &value) == J_OK && value == cached) {
            return static_cast<int32_t>(position);
        }
    }
    return 0;
}

void ImageGeometry::SetImageFormatSetting(int32_t position) {
    std::unique_lock held(lock_);
    FeatureNode node = nodes_.FindNode("PixelFormat");
    if (!node.found() || position < 0) return;
    J_NodeHandle entry = nullptr;
    int64_t value = 0;
    if (J_Node_GetEnumEntryByIndex(node.handle(), static_cast<uint32_t>(position), &entry) !=
            J_OK ||
        J_Node_GetEnumEntryValue(entry, &value) != J_OK || value == pixel_format_) {
        return;
    }

    const J_Status written = node.WriteInteger(value);
    if (written == J_OK) pixel_format_ = value;
    held.unlock();
    if (written != J_OK) {
        tvn::platform::LogPrefixed(texts::kSetImageFormatFailed, written);
        return;
    }
    remake_buffers_();
    // The position is saved, not the value: the saved settings are applied by position.
    store_.SaveSetting(static_cast<uint32_t>(position), texts::kImageFormatValue);
}
