#pragma once

// The camera subsystem's fixed texts. A host shows the errors to its user when Load fails and
// the line names in its I/O pages, and users' log tools match the errors and debug messages;
// other builds of the module read and write the registry values. They stay exactly as they have
// always been written, typos included: never correct one.
namespace tvn::camera::texts {

// Errors a card's construction throws, which reach the host's Load.
inline constexpr char kFactoryFailed[] = "JAI Factory Initializztion Failed!";
inline constexpr char kNoFreeCamera[] = "Could not find any free camera!";
inline constexpr char kCameraNotInitialised[] = "Fail to initialize camera!";
inline constexpr char kInUseTableFailed[] = "Failed to create Share memory.";

// Registry values of the module's key (the host's path + "JAI\") and of a camera's key.
inline constexpr char kSubKey[] = "JAI\\";
inline constexpr char kLastCameraValue[] = "LastCamera";
inline constexpr char kAddFeatureValue[] = "AddFeature";

// The camera lines' names as the host's I/O module and input support list them, the level
// names, and the lines' debug messages (plain; printf formats with the node's name and the
// SDK's result).
inline constexpr char kModuleName[] = "Jai";
inline constexpr char kFirstInputName[] = "Input 0";
inline constexpr char kSecondInputName[] = "Input 1";
inline constexpr char16_t kInputSupportName[] = u"JAI";
inline constexpr char16_t kSourceName[] = u"JAI";
inline constexpr char16_t kFirstLineName[] = u"GPIO1";
inline constexpr char16_t kSecondLineName[] = u"GPIO2";
inline constexpr char16_t kLevelLowName[] = u"Level Low";
inline constexpr char16_t kLevelHighName[] = u"Level High";
inline constexpr char kLineNodeNotRead[] = "Fail to read Node %s %d";
inline constexpr char kLineValueNotRead[] = "Fail to Pin %s %d";
inline constexpr char kLineStateNotRead[] =
    "WARNING! CJAICard::GetInputLineState() - Add code to get the line state\n";

}  // namespace tvn::camera::texts
