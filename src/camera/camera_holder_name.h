#pragma once

#include <string>
#include <string_view>

#include "camera/camera_texts.h"

namespace tvn::camera {

// The name of the holder lock of the camera with this MAC text (platform::HolderLock): the
// text's bytes in hexadecimal, so that any text a camera reports gives a valid object name.
// Every process that takes or looks at cameras uses it.
inline std::string CameraHolderName(std::string_view mac) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name = texts::kCameraHolderStem;
    for (const char c : mac) {
        const auto byte = static_cast<unsigned char>(c);
        name.push_back(kHex[byte >> 4]);
        name.push_back(kHex[byte & 0x0F]);
    }
    return name;
}

}  // namespace tvn::camera
