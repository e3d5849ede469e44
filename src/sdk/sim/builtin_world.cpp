/*
 * Supplies a ready-made world of two simulated cameras, stored as JSON text in the program itself.
 * One text holds a feature tree common to both cameras; the other lists the cameras, each of which
 * refers to that tree as "builtin" and then overrides single features under "values". Only the
 * camera list is handed to ParseWorld here, while the tree is published separately as text. A
 * feature's starting value is thus the tree's unless the camera overrides it: the first camera
 * keeps FrameRate30, the second starts at FrameRate15. No state is kept between calls.
 */
#include <stdexcept>

#include "sdk/sim/world.h"

namespace tvn::sim {
namespace {

// The feature tree of the built-in camera model, in the JSON camera format. Sizes follow the
// camera's sensor and binning; the values that differ between the two cameras are set in
// kBuiltinWorld. (Split into pieces: some compilers limit the length of one literal.)
constexpr const char kBuiltinFeatures[] = R"json([
  {"name": "DeviceControl", "kind": "category", "displayName": "Device Control", "features": [
    {"name": "DeviceVendorName", "kind": "string", "displayName": "Vendor Name", "access": "RO",
     "value": "JAI Corporation"},
    {"name": "DeviceModelName", "kind": "string", "displayName": "Model Name", "access": "RO"},
    {"name": "DeviceVersion", "kind": "string", "displayName": "Device Version", "access": "RO",
     "value": "1.4.0"},
    {"name": "DeviceID", "kind": "string", "displayName": "Device ID", "access": "RO"},
    {"name": "DeviceUserID", "kind": "string", "displayName": "Device User ID", "maxLength": 16},
    {"name": "DeviceTemperature", "kind": "float", "displayName": "Device Temperature (C)",
     "access": "RO", "min": -40.0, "max": 120.0, "value": 41.5},
    {"name": "DeviceReset", "kind": "command", "displayName": "Device Reset", "access": "WO",
     "visibility": "guru"},
    {"name": "DeviceFactoryTestMode", "kind": "integer", "displayName": "Factory Test Mode",
     "visibility": "invisible", "min": 0, "max": 3}
  ]},
  {"name": "ImageFormatControl", "kind": "category", "displayName": "Image Format Control",
   "features": [
    {"name": "SensorWidth", "kind": "integer", "displayName": "Sensor Width", "access": "RO",
     "visibility": "expert", "min": 1, "max": 65535, "value": 1},
    {"name": "SensorHeight", "kind": "integer", "displayName": "Sensor Height", "access": "RO",
     "visibility": "expert", "min": 1, "max": 65535, "value": 1},
    {"name": "Width", "kind": "integer", "displayName": "Width", "min": 16, "max": 4096,
     "inc": 8, "value": 4096},
    {"name": "Height", "kind": "integer", "displayName": "Height", "min": 8, "max": 4096,
     "inc": 2, "value": 4096},
    {"name": "OffsetX", "kind": "integer", "displayName": "Offset X", "min": 0, "max": 4096,
     "inc": 8},
    {"name": "OffsetY", "kind": "integer", "displayName": "Offset Y", "min": 0, "max": 4096,
     "inc": 2},
    {"name": "BinningHorizontal", "kind": "integer", "displayName": "Binning Horizontal",
     "visibility": "expert", "min": 1, "max": 2},
    {"name": "BinningVertical", "kind": "integer", "displayName": "Binning Vertical",
     "min": 1, "max": 2},
    {"name": "PixelFormat", "kind": "enumeration", "displayName": "Pixel Format", "entries": [
      {"name": "Mono8", "value": "0x01080001", "displayName": "Mono 8"},
      {"name": "Mono10", "value": "0x01100003", "displayName": "Mono 10"},
      {"name": "Mono12", "value": "0x01100005", "displayName": "Mono 12"},
      {"name": "BayerRG8", "value": "0x01080009", "displayName": "Bayer RG 8"},
      {"name": "RGB8Packed", "value": "0x02180014", "displayName": "RGB 8 Packed"},
      {"name": "BGR8Packed", "value": "0x02180015", "displayName": "BGR 8 Packed"},
      {"name": "RGB8Planar", "value": "0x02180021", "displayName": "RGB 8 Planar"},
      {"name": "YUV422Packed", "value": "0x0210001F", "displayName": "YUV 4:2:2 Packed",
       "access": "NA"}
    ]},
    {"name": "TestImageSelector", "kind": "enumeration", "displayName": "Test Image Selector",
     "visibility": "expert", "entries": [
      {"name": "Off", "value": 0, "displayName": "Off"},
      {"name": "GreyHorizontalRamp", "value": 1, "displayName": "Grey Horizontal Ramp"},
      {"name": "GreyVerticalRamp", "value": 2, "displayName": "Grey Vertical Ramp"},
      {"name": "ColorBar", "value": 3, "displayName": "Color Bar"}
    ]}
  ]},
  {"name": "ImageSizeControl", "kind": "category", "displayName": "Image Size Control",
   "features": [
    {"name": "BinningMode", "kind": "enumeration", "displayName": "Binning Mode", "entries": [
      {"name": "Additive", "value": 0, "displayName": "Additive"},
      {"name": "Averaging", "value": 1, "displayName": "Averaging"}
    ]}
  ]},
  {"name": "AcquisitionControl", "kind": "category", "displayName": "Acquisition Control",
   "features": [
    {"name": "AcquisitionMode", "kind": "enumeration", "displayName": "Acquisition Mode",
     "entries": [
      {"name": "Continuous", "value": 0, "displayName": "Continuous"},
      {"name": "SingleFrame", "value": 1, "displayName": "Single Frame"},
      {"name": "MultiFrame", "value": 2, "displayName": "Multi Frame"}
    ]},
    {"name": "AcquisitionStart", "kind": "command", "displayName": "Acquisition Start"},
    {"name": "AcquisitionStop", "kind": "command", "displayName": "Acquisition Stop"},
    {"name": "AcquisitionFrameRateRaw", "kind": "enumeration", "displayName": "Frame Rate",
     "value": "FrameRate30", "entries": [
      {"name": "FrameRate30", "value": 1, "displayName": "30 fps", "frameRate": 30.0},
      {"name": "FrameRate25", "value": 2, "displayName": "25 fps", "frameRate": 25.0},
      {"name": "FrameRate15", "value": 3, "displayName": "15 fps", "frameRate": 15.0},
      {"name": "FrameRate7_5", "value": 4, "displayName": "7.5 fps", "frameRate": 7.5},
      {"name": "FrameRate3_75", "value": 5, "displayName": "3.75 fps", "frameRate": 3.75},
      {"name": "FrameRate1", "value": 6, "displayName": "1 fps", "frameRate": 1.0}
    ]},
    {"name": "TriggerMode", "kind": "enumeration", "displayName": "Trigger Mode", "entries": [
      {"name": "Off", "value": 0, "displayName": "Off"},
      {"name": "On", "value": 1, "displayName": "On"}
    ]},
    {"name": "TriggerSoftware", "kind": "command", "displayName": "Trigger Software",
     "access": "WO"},
    {"name": "ExposureMode", "kind": "enumeration", "displayName": "Exposure Mode",
     "value": "Timed", "entries": [
      {"name": "Off", "value": 0, "displayName": "Off"},
      {"name": "Timed", "value": 1, "displayName": "Timed"},
      {"name": "EdgePreSelect", "value": 2, "displayName": "Edge Pre-select"},
      {"name": "PulseWidthControl", "value": 3, "displayName": "Pulse Width Control"}
    ]},
    {"name": "ShutterMode", "kind": "enumeration", "displayName": "Shutter Mode", "entries": [
      {"name": "PresetShutter", "value": 0, "displayName": "Preset Shutter"},
      {"name": "ProgrammableExposure", "value": 1, "displayName": "Programmable Exposure"},
      {"name": "AutoExposure", "value": 2, "displayName": "Auto Exposure"}
    ]},
    {"name": "PresetShutter", "kind": "enumeration", "displayName": "Preset Shutter",
     "entries": [
      {"name": "ShutterOff", "value": 0, "displayName": "Off"},
      {"name": "Shutter1_60", "value": 1, "displayName": "1/60 s"},
      {"name": "Shutter1_100", "value": 2, "displayName": "1/100 s"},
      {"name": "Shutter1_250", "value": 3, "displayName": "1/250 s"},
      {"name": "Shutter1_500", "value": 4, "displayName": "1/500 s"},
      {"name": "Shutter1_1000", "value": 5, "displayName": "1/1000 s"},
      {"name": "Shutter1_2000", "value": 6, "displayName": "1/2000 s"},
      {"name": "Shutter1_4000", "value": 7, "displayName": "1/4000 s"}
    ]},
    {"name": "Accumulation", "kind": "enumeration", "displayName": "Accumulation", "entries": [
      {"name": "AccumulationOff", "value": 1, "displayName": "Off"},
      {"name": "Frames2", "value": 2, "displayName": "2 frames"},
      {"name": "Frames4", "value": 4, "displayName": "4 frames"},
      {"name": "Frames8", "value": 8, "displayName": "8 frames"}
    ]},
    {"name": "Smearless", "kind": "enumeration", "displayName": "Smearless", "entries": [
      {"name": "SmearlessOff", "value": 0, "displayName": "Off"},
      {"name": "SmearlessOn", "value": 1, "displayName": "On"}
    ]},
    {"name": "ExposureTimeRaw", "kind": "integer", "displayName": "Exposure Time (lines)",
     "min": 2, "max": 792, "value": 792},
    {"name": "ExposureTimeAbs", "kind": "integer", "displayName": "Exposure Time (us)",
     "min": 10, "max": 33333, "value": 33333}
  ]},
)json"
                                          R"json(
  {"name": "AnalogControls", "kind": "category", "displayName": "Analog Controls", "features": [
    {"name": "GainRaw", "kind": "integer", "displayName": "Gain", "min": -89, "max": 593,
     "value": 0},
    {"name": "GainAuto", "kind": "enumeration", "displayName": "Gain Auto", "entries": [
      {"name": "Off", "value": 0, "displayName": "Off"},
      {"name": "Once", "value": 1, "displayName": "Once"},
      {"name": "Continuous", "value": 2, "displayName": "Continuous"}
    ]},
    {"name": "BlackLevelRaw", "kind": "integer", "displayName": "Black Level", "min": -133,
     "max": 255, "value": 32},
    {"name": "Gamma", "kind": "float", "displayName": "Gamma", "min": 0.45, "max": 1.0,
     "value": 1.0},
    {"name": "GammaEnable", "kind": "boolean", "displayName": "Gamma Enable"},
    {"name": "BalanceWhiteReset", "kind": "command", "displayName": "Balance White Reset"}
  ]},
  {"name": "LUT", "kind": "category", "displayName": "LUT", "features": [
    {"name": "LUTMode", "kind": "enumeration", "displayName": "LUT Mode", "entries": [
      {"name": "Off", "value": 0, "displayName": "Off"},
      {"name": "Gamma045", "value": 1, "displayName": "Gamma 0.45"},
      {"name": "UserLUT", "value": 2, "displayName": "User LUT"}
    ]},
    {"name": "LUTEnable", "kind": "boolean", "displayName": "LUT Enable"},
    {"name": "LUTIndex", "kind": "integer", "displayName": "LUT Index", "min": 0, "max": 255},
    {"name": "LUTValue", "kind": "integer", "displayName": "LUT Value", "min": 0, "max": 4095},
    {"name": "LUTGammaValue", "kind": "float", "displayName": "LUT Gamma", "min": 0.1,
     "max": 4.0, "value": 1.0},
    {"name": "LUTReset", "kind": "command", "displayName": "LUT Reset"}
  ]},
  {"name": "DigitalIO", "kind": "category", "displayName": "Digital I/O", "features": [
    {"name": "LineSelector", "kind": "enumeration", "displayName": "Line Selector", "entries": [
      {"name": "Line0", "value": 0, "displayName": "Line 0 (GPIO1)"},
      {"name": "Line1", "value": 1, "displayName": "Line 1 (GPIO2)"}
    ]},
    {"name": "LineSource", "kind": "enumeration", "displayName": "Line Source", "entries": [
      {"name": "Off", "value": 0, "displayName": "Off"},
      {"name": "UserOutput0", "value": 1, "displayName": "User Output 0"},
      {"name": "PulseGenerator0", "value": 2, "displayName": "Pulse Generator 0"}
    ]},
    {"name": "LineInverter", "kind": "boolean", "displayName": "Line Inverter"},
    {"name": "Line0Status", "kind": "boolean", "displayName": "Line 0 Status", "access": "RO"},
    {"name": "Line1Status", "kind": "boolean", "displayName": "Line 1 Status", "access": "RO"},
    {"name": "LineDebounceTimeAbs", "kind": "float", "displayName": "Line Debounce Time (us)",
     "min": 0.0, "max": 1000.0, "value": 10.0},
    {"name": "UserOutputValue", "kind": "boolean", "displayName": "User Output Value"},
    {"name": "TimerDelayRaw", "kind": "integer", "displayName": "Timer Delay", "min": 0,
     "max": 65535},
    {"name": "PulseGeneratorClear", "kind": "command", "displayName": "Pulse Generator Clear"}
  ]},
  {"name": "TransportLayerControl", "kind": "category", "displayName": "Transport Layer Control",
   "features": [
    {"name": "GevSCPSPacketSize", "kind": "integer", "displayName": "Packet Size", "min": 576,
     "max": 9000, "inc": 4, "value": 1476},
    {"name": "PacketDelay", "kind": "integer", "displayName": "Packet Delay", "min": 0,
     "max": 10000},
    {"name": "GevHeartbeatTimeout", "kind": "integer", "displayName": "Heartbeat Timeout (ms)",
     "visibility": "expert", "min": 500, "max": 10000, "value": 3000},
    {"name": "GevTimestampTickFrequency", "kind": "integer",
     "displayName": "Timestamp Tick Frequency", "access": "RO", "visibility": "expert",
     "min": 1, "max": 1000000000, "value": 1000000000},
    {"name": "GevTimestampControlReset", "kind": "command", "displayName": "Timestamp Reset",
     "access": "WO", "visibility": "expert"}
  ]},
  {"name": "UserSetControl", "kind": "category", "displayName": "User Set Control", "features": [
    {"name": "UserSetSelector", "kind": "enumeration", "displayName": "User Set Selector",
     "entries": [
      {"name": "Default", "value": 0, "displayName": "Default"},
      {"name": "UserSet1", "value": 1, "displayName": "User Set 1"},
      {"name": "UserSet2", "value": 2, "displayName": "User Set 2"}
    ]},
    {"name": "UserSetLoad", "kind": "command", "displayName": "User Set Load"},
    {"name": "UserSetSave", "kind": "command", "displayName": "User Set Save", "access": "WO"}
  ]}
])json";

// The two cameras: a monochrome one reached through two drivers, and a colour one.
constexpr const char kBuiltinWorld[] = R"json({"cameras": [
  {"manufacturer": "JAI Corporation", "model": "CM-080GE", "serialNumber": "U305120",
   "macAddress": "00-0C-DF-04-A1-B2", "ipAddress": "169.254.10.21",
   "cameraIds": [
     {"id": "GigE::FD::00-0C-DF-04-A1-B2", "interface": "Filter Driver"},
     {"id": "GigE::SD::00-0C-DF-04-A1-B2", "interface": "Socket Driver"}],
   "sensor": {"width": 1024, "height": 768},
   "features": "builtin",
   "values": {"DeviceModelName": "CM-080GE", "DeviceID": "U305120", "SensorWidth": 1024,
              "SensorHeight": 768, "PixelFormat": "Mono8"}},
  {"manufacturer": "JAI Corporation", "model": "CB-140GE", "serialNumber": "U412733",
   "macAddress": "00-0C-DF-05-C3-D4", "ipAddress": "169.254.10.22",
   "cameraIds": [{"id": "GigE::FD::00-0C-DF-05-C3-D4", "interface": "Filter Driver"}],
   "sensor": {"width": 1392, "height": 1040},
   "features": "builtin",
   "values": {"DeviceModelName": "CB-140GE", "DeviceID": "U412733", "SensorWidth": 1392,
              "SensorHeight": 1040, "PixelFormat": "BayerRG8",
              "AcquisitionFrameRateRaw": "FrameRate15"}}
]})json";

}  // namespace

// Gives out the shared feature tree as text, unparsed. The view points into a constant with static
// storage, so it stays valid for the whole run and the caller has nothing to free. Overrides in
// kBuiltinWorld refer to features and entries by name, so renaming PixelFormat or FrameRate15 in
// the tree means changing the camera list too. SensorWidth and SensorHeight are 1 in the tree and
// get their real sizes, such as 1024 and 768, from each camera's values.
std::string_view BuiltinFeaturesJson() {
    // The two raw literals are joined by the compiler into one array, so the view covers the whole
    // tree. The comma that ends the first piece separates two categories of the JSON array; moving
    // the split must keep exactly one comma there. The view's length is found by scanning to the
    // terminating null, which is not part of it. Pixel format values are written as strings
    // because JSON has no hexadecimal numbers.
    return kBuiltinFeatures;
}

// Parses the camera list anew on each call, as nothing is cached here, so a caller that wants one
// shared world must keep the returned pointer. The result is never null: a failed parse leaves by
// exception. When editing the list, keep its repeated facts in step: the sensor size appears both
// under "sensor" and as SensorWidth and SensorHeight, and the serial number appears again as
// DeviceID. The first camera has two ids, one per driver, which makes three ids for two cameras.
std::shared_ptr<World> BuiltinWorld() {
    // Receives the parser's description of what is wrong with the text; it is read only when
    // ParseWorld returns null.
    std::string fault;
    // A null result, not an exception, is how ParseWorld reports bad text, so it has to be tested
    // before the world is used. The test turns it into a logic_error carrying the fault text. If
    // that exception arises inside an exported function, Guarded catches it, writes the message to
    // the debug output and returns J_ERR_ERROR.
    auto world = ParseWorld(kBuiltinWorld, fault);
    // The built-in text is fixed: a fault here is a programming error that its tests catch.
    if (!world) throw std::logic_error("built-in camera world: " + fault);
    // Past the check above the pointer is known to be set, so callers need no null test of their
    // own.
    return world;
}

}  // namespace tvn::sim
