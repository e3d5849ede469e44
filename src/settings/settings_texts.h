#pragma once

// The settings subsystem's fixed texts: the names the host's settings page shows for the fixed
// settings, the registry values the region and the pixel format are saved under, and the debug
// lines (the image geometry's among them). Hosts, their users' log tools and other builds of the
// module rely on them: they stay exactly as written, typos included. The mode settings' and fixed
// adjustments' texts are their tables' (mode_settings.h, fixed_adjustments.h).
namespace tvn::settings::texts {

inline constexpr char16_t kCameraListName[] = u"Camera List";
inline constexpr char16_t kImageFormatName[] = u"Image Format";
inline constexpr char16_t kTrueChoice[] = u"True";
inline constexpr char16_t kFalseChoice[] = u"False";

// The region of interest, saved in this order, and the pixel format's entry position.
inline constexpr char kOffsetXValue[] = "Image Offset X";
inline constexpr char kOffsetYValue[] = "Image Offset Y";
inline constexpr char kWidthValue[] = "Image Size X";
inline constexpr char kHeightValue[] = "Image Size Y";
inline constexpr char kImageFormatValue[] = "ImageFormat";

// The image geometry's debug messages: a region the camera refused (plain), the pixel format's
// 32-bit value (plain), a refused pixel format with the SDK's result (prefixed).
inline constexpr char kSetRegionFailed[] = "=====================Error - SetROI===================";
inline constexpr char kPixelFormatMessage[] = "PixelFormat = %d";
inline constexpr char kSetImageFormatFailed[] = "=================SetImageFormatSetting Error %d";

// Debug lines of a refused write of a feature, named by its caller. The prefixed failure is
// followed by the feature's name; the plain choice failure is filled with the feature's name, the
// entry position and the SDK's result.
inline constexpr char kWriteFailed[] = "Error=================";
inline constexpr char kCommandFailed[] = "Error=================%s";
inline constexpr char kChoiceWriteFailed[] = "JAI - GigE %s Set %d Error :%d";
// A fixed adjustment's refused write: its row's message, then the SDK's result (prefixed).
inline constexpr char kAdjustmentWriteFailed[] = "%s %d";

}  // namespace tvn::settings::texts
