#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>

#include "settings/feature_node.h"
#include "settings/get_set_settings.h"
#include "settings/settings_store.h"

namespace tvn::settings {

// A size or offset the camera reports, as the geometry caches it: the host's sizes are 32-bit
// and never negative.
inline int32_t ToCachedSize(int64_t camera_value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(camera_value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace tvn::settings

// The pixel format choice of the "Image Format" setting, an entry of the settings list.
class CImageFormatSetting : public CGetSetSettings {
public:
    int32_t GetSetting() override { return GetImageFormatSetting(); }
    void SetSetting(int32_t value) override { SetImageFormatSetting(value); }
    virtual int32_t GetImageFormatSetting() = 0;
    virtual void SetImageFormatSetting(int32_t position) = 0;

protected:
    ~CImageFormatSetting() = default;
};

// The opened camera's image geometry, cached as the camera has it: the region of interest, the
// sensor's maximum size (the region's bound) and the pixel format, from which the image byte
// size follows. Every change that reaches the camera is saved in the settings store and followed
// by `remake_buffers`, so that the frame buffers always have the size the host is told.
//
// Threads: the host's user-interface thread changes the geometry (the region, the image format
// setting, a feature write the geometry follows, and a camera's opening or switch); the host's
// grabbing thread reads the image size when it makes and announces buffers; any host thread may
// read the region and the format. One lock guards the cache. A change holds it over its whole
// sequence of SDK calls, so that two changes never interleave their writes and a reader sees one
// whole geometry, and gives it up before it saves or remakes the buffers (whose allocation reads
// the image size here). No node handle is kept: each operation looks its nodes up.
class ImageGeometry final : public CImageFormatSetting {
public:
    struct Region {
        int32_t width = 0;
        int32_t height = 0;
        int32_t offset_x = 0;
        int32_t offset_y = 0;
        bool operator==(const Region&) const = default;
    };

    ImageGeometry(const tvn::settings::FeatureSource& nodes, SettingsStore& store,
                  std::function<void()> remake_buffers);
    ImageGeometry(const ImageGeometry&) = delete;
    ImageGeometry& operator=(const ImageGeometry&) = delete;

    Region region() const;
    void GetROI(int32_t* width, int32_t* height, int32_t* offset_x, int32_t* offset_y) const;
    // Bounds the region to the sensor, writes it to the camera and caches what the camera then
    // has; saved when every write was taken, the buffers remade unless nothing was taken.
    void SetROI(int32_t width, int32_t height, int32_t offset_x, int32_t offset_y);
    int64_t pixel_format() const;
    int32_t GetBitsPerPixel() const;
    int32_t GetBitDepth() const;
    // The host's code of the pixel format, the format logged.
    int32_t GetImageFormat() const;
    // width x height x bits per pixel / 8. The host's size is held at the largest 32-bit one,
    // for which no buffer can be made.
    int32_t GetImageSize() const;
    int64_t GetImageBytes() const;
    // Follows the camera's maximum size and pixel format after a feature was written.
    void RefreshImageGeometry();
    // Sets the opened camera to its full sensor size with zero offsets and reads its pixel
    // format; false when the camera has no pixel format node.
    bool ApplyDefaultGeometry();

    // The position of the cached format among the PixelFormat node's entries; 0 when none.
    int32_t GetImageFormatSetting() override;
    // Writes the format of the entry at `position`, remakes the buffers and saves the position.
    void SetImageFormatSetting(int32_t position) override;

private:
    const tvn::settings::FeatureSource& nodes_;
    SettingsStore& store_;
    std::function<void()> remake_buffers_;

    mutable std::mutex lock_;
    // Guarded by lock_.
    Region region_;
    int32_t max_width_ = 0;
    int32_t max_height_ = 0;
    int64_t pixel_format_ = 0;
};
