/*
 * Describes one simulated camera as JSON, with the names needed to reach it and its saved
 * settings. A test loads the text into the simulator before it loads the card, then addresses
 * nodes by feature name or by key. Group and feature keys follow the order of the text, so
 * inserting, removing or moving a node shifts keys that tests write as plain numbers. Some values
 * are chosen for their size or state: Count's maximum, 4294967301, does not fit in 32 bits, and M2
 * is not available yet keeps position 2.
 */
#pragma once

namespace tvn::advanced_test {

// Must equal the ID in cameraIds below, since the tests pass it to the simulator to say whose node
// they mean.
inline constexpr const char* kTreeCamera = "GigE::T1";
// Ends in the model and serial number from the JSON, T1 and S9, so a change to either has to be
// made here too. The doubled backslash is a single one in the string.
inline constexpr const char* kTreeSettingsKey = "JAI\\T1 S9";

// One camera whose "Root" mixes categories with a plain feature, and whose features show every
// node kind, access mode and the walk's edge cases. Keys: groups 0 ImageFormatControl,
// 2 Custom, 3 Nested, 4 LUT (1 is the plain TopLevel); Custom's features 1 to 9 (0 is a string,
// 10 a reserved name).
inline constexpr const char kTreeWorld[] = R"json({"cameras": [{"model": "T1",
  "serialNumber": "S9", "macAddress": "00-11-22-33-44-66", "cameraIds": ["GigE::T1"],
  "sensor": {"width": 64, "height": 48},
  "features": [
    {"name": "ImageFormatControl", "kind": "category", "features": [
      {"name": "Width", "kind": "integer", "min": 8, "max": 64, "value": 64},
      {"name": "Height", "kind": "integer", "min": 8, "max": 48, "value": 48},
      {"name": "OffsetX", "kind": "integer", "min": 0, "max": 56},
      {"name": "BinningVertical", "kind": "integer", "min": 1, "max": 2},
      {"name": "PixelFormat", "kind": "enumeration", "entries": [
        {"name": "Mono8", "value": "0x01080001", "displayName": "Mono 8"},
        {"name": "Mono16", "value": "0x01100007", "displayName": "Mono 16"}]}]},
    {"name": "TopLevel", "kind": "integer", "min": 0, "max": 9},
    {"name": "Custom", "kind": "category", "features": [
      {"name": "Text", "kind": "string", "value": "t"},
      {"name": "Count", "kind": "integer", "min": -5, "max": 4294967301, "value": 3},
      {"name": "Ratio", "kind": "float", "min": -3.5, "max": 2.5, "value": 0.25},
      {"name": "Flag", "kind": "boolean", "visibility": "expert"},
      {"name": "Mode", "kind": "enumeration", "visibility": "guru", "entries": [
        {"name": "M0", "value": 100, "access": "RO"},
        {"name": "M1", "value": 101, "displayName": "Mode One"},
        {"name": "M2", "value": 102, "access": "NA"},
        {"name": "M3", "value": 103, "displayName": "Mode Three"}], "value": "M1"},
      {"name": "Go", "kind": "command"},
      {"name": "Hidden", "kind": "integer", "visibility": "invisible", "min": 0, "max": 4294967295},
      {"name": "Locked", "kind": "integer", "access": "RO", "min": 0, "max": 9},
      {"name": "Blind", "kind": "integer", "access": "WO", "min": 0, "max": 9},
      {"name": "Fire", "kind": "command", "access": "WO"},
      {"name": "AcquisitionStart", "kind": "command"}]},
    {"name": "Nested", "kind": "category", "features": [
      {"name": "Inner", "kind": "category", "features": [
        {"name": "Deep", "kind": "integer", "min": 0, "max": 9}]}]},
    {"name": "LUT", "kind": "category", "features": [
      {"name": "LUTIndex", "kind": "integer", "min": 0, "max": 255},
      {"name": "LUTSub", "kind": "category", "features": [
        {"name": "LUTDeep", "kind": "integer", "min": 0, "max": 9}]}]}]}]})json";

}  // namespace tvn::advanced_test
