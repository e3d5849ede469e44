#pragma once

// The advanced settings' fixed texts: the catalogue's name the host shows and the debug lines,
// which hosts and users' log tools match. They stay exactly as they have always been written,
// typos included: never correct one.
namespace tvn::advanced::texts {

// The name the host's advanced page shows for the catalogue.
inline constexpr char16_t kCatalogueName[] = u"JAI GigE Camera";

// Debug lines of the catalogue and of the advanced page's value operations, filled with the
// feature's name (or the SDK's result). A refused floating-point write is logged as its failure
// followed by the feature's name (prefixed).
inline constexpr char kCatalogueFilled[] = "FillGigEVisionStruct OK";
inline constexpr char kReadInteger[] = "GetAdvanceSettingsIntegerValue %s";
inline constexpr char kIntegerRead[] = "GetAdvanceSettingsIntegerValue %s,ok";
inline constexpr char kReadDouble[] = "GetAdvanceSettingsDoubleValue %s";
inline constexpr char kDoubleRead[] = "GetAdvanceSettingsDoubleValue %s,ok";
inline constexpr char kReadChoice[] = "GetAdvanceSettingsEnumValue %s";
inline constexpr char kChoiceRead[] = "GetAdvanceSettingsEnumValue %s,ok";
inline constexpr char kChoiceNotRead[] = "GetAdvanceSettingsEnumValue %s,Failed";
inline constexpr char kReadBoolean[] = "GetAdvanceSettingsBoolValue %s";
inline constexpr char kBooleanWriteFailed[] = "Fail to Set Bool Value %d";
inline constexpr char kDoubleWriteFailed[] = "Error =================";

}  // namespace tvn::advanced::texts
