// The card's input lines: two inputs read from the boolean status nodes "Line0Status" and
// "Line1Status", no outputs, and the fixed names and counts the host is shown.

#include <cstdlib>
#include <cstring>
#include <shared_mutex>

#include "camera/jai_card.h"
#include "com/scoped_bstr.h"
#include "platform/debug_log.h"
#include "platform/debug_output.h"

using tvn::platform::LogPlainFormatted;

namespace {

constexpr const char* kFirstLineNode = "Line0Status";
constexpr const char* kSecondLineNode = "Line1Status";
// The line numbers double as bit masks: GetInputLineInfo hands them out as masks and
// ReadInputState writes them into the state, so the two must stay distinct bits.
constexpr uint32_t kFirstLine = 1;
constexpr uint32_t kSecondLine = 2;
constexpr size_t kMessageSize = 512;
constexpr uint32_t kValueTextSize = 50;

// Copies a fixed text, terminator included, into the host's buffer.
template <typename Char, size_t size>
void WriteText(Char* buffer, const Char (&text)[size]) {
    // The size counts bytes, not characters: u"GPIO1" is six char16_t with its terminator, so 12
    // bytes are written. The buffer must have room for the whole text.
    std::memcpy(buffer, text, sizeof text);
}

}  // namespace

// Looks up the node, asks its type and reads its value as text. The type only has to be readable,
// its value is not used. Empty means that one of these calls failed, which callers must keep apart
// from false.
std::optional<bool> CJAICard::ReadBooleanNode(const char* name) {
    // Held until the function returns, so that the lookup and both reads through the node happen
    // under one lock.
    const auto in_use = session_.LockForUse();
    J_NodeHandle node = nullptr;
    uint32_t type = 0;
    J_Status result = J_Camera_GetNodeByName(session_.handle(), name, &node);
    if (result == J_OK) result = J_Node_GetType(node, &type);
    if (result != J_OK) {
        LogPlainFormatted(kMessageSize, "Fail to read Node %s %d", name, result);
        return std::nullopt;
    }
    char text[kValueTextSize] = {};
    uint32_t size = kValueTextSize;
    result = J_Node_GetValueString(node, 0, text, &size);
    if (result != J_OK) {
        LogPlainFormatted(kMessageSize, "Fail to Pin %s %d", name, result);
        return std::nullopt;
    }
    // Keeps strtol within the array even when the value fills all 50 bytes.
    text[kValueTextSize - 1] = '\0';
    // "1" gives true and "0" false; text that does not begin with a number converts to 0 and so
    // also gives false.
    return std::strtol(text, nullptr, 10) != 0;
}

// Returns 1 for a completed read and 0 for a failed one; the state is 0 in both cases unless the
// line is set.
int32_t CJAICard::ReadInputState(int32_t /*module*/, uint32_t* state) {
    *state = 0;
    const uint32_t line = InputLine();
    // With neither input selected no node is read: the call succeeds with an empty state.
    if (line != kFirstLine && line != kSecondLine) return 1;
    // An unreadable line is a failed read, not a low line.
    const auto set = ReadBooleanNode(line == kFirstLine ? kFirstLineNode : kSecondLineNode);
    if (!set) return 0;
    // The state carries the line's own bit: a set second line gives 2, not 1.
    if (*set) *state = line;
    return 1;
}

// Returns 0 for a set status, 1 for a clear one and 2 when the node cannot be read. Every line
// other than 2 reads the first node.
int32_t CJAICard::GetInputLevel(uint32_t /*source*/, uint32_t line) {
    const auto set = ReadBooleanNode(line == kSecondLine ? kSecondLineNode : kFirstLineNode);
    if (!set) return 2;
    // The opposite sense of ReadInputState: a set status is level 0.
    return *set ? 0 : 1;
}

int32_t CJAICard::GetModuleCount() {
    return 1;
}

int32_t CJAICard::GetModuleName(char* name) {
    WriteText(name, "Jai");
    return 1;
}

int32_t CJAICard::GetModuleID(int32_t* id) {
    *id = 0;
    return 1;
}

int32_t CJAICard::InitModule(int32_t /*value*/) {
    return 1;
}

int32_t CJAICard::GetInputLineCount() {
    return 2;
}

// Indexes start at 0 and masks at 1: index 1 gives mask 2, and any other index, even one out of
// range, describes the first input.
int32_t CJAICard::GetInputLineInfo(int32_t index, char* name, uint32_t* line_mask) {
    if (index == 1) {
        WriteText(name, "Input 1");
        *line_mask = kSecondLine;
    } else {
        WriteText(name, "Input 0");
        *line_mask = kFirstLine;
    }
    return 1;
}

// Accepts any line without storing it; ReadInputState takes its line from InputLine().
int32_t CJAICard::ApplyInputLine(uint32_t /*line*/) {
    return 1;
}

int32_t CJAICard::ApplyOutputLine(uint32_t /*line*/) {
    return 1;
}

int32_t CJAICard::GetOutputLineCount() {
    return 0;
}

int32_t CJAICard::GetOutputLineInfo(int32_t /*first*/, int32_t /*second*/, int32_t /*third*/) {
    return 0;
}

// The slots are rotated against the arguments: an array holding {30, 10, 20} is returned as 10,
// 20, 30.
void CJAICard::GetStoredValuesA(int32_t* first, int32_t* second, int32_t* third) {
    *first = stored_values_a_[1];
    *second = stored_values_a_[2];
    *third = stored_values_a_[0];
}

// Must use the same rotation as GetStoredValuesA, or the values come back in another order.
void CJAICard::SetStoredValuesA(int32_t first, int32_t second, int32_t third) {
    stored_values_a_[1] = first;
    stored_values_a_[2] = second;
    stored_values_a_[0] = third;
}

void CJAICard::GetStoredValuesB(int32_t* first, int32_t* second, int32_t* third) {
    *first = stored_values_b_[1];
    *second = stored_values_b_[2];
    *third = stored_values_b_[0];
}

void CJAICard::SetStoredValuesB(int32_t first, int32_t second, int32_t third) {
    stored_values_b_[1] = first;
    stored_values_b_[2] = second;
    stored_values_b_[0] = third;
}

int32_t CJAICard::GetLevelCount() {
    return 2;
}

// Any index but 0 and 1 leaves both outputs untouched. The name is a newly allocated BSTR, which
// by COM convention the caller frees.
void CJAICard::GetLevelInfo(int32_t index, BSTR* name, int32_t* value) {
    if (index != 0 && index != 1) return;
    *name = tvn::com::AllocBstr(index == 0 ? u"Level Low" : u"Level High");
    *value = index;
}

TableBool CJAICard::IsInputSupportReady() {
    return 1;
}

TableBool CJAICard::GetInputSupportName(char16_t* name) {
    WriteText(name, u"JAI");
    return 1;
}

TableBool CJAICard::GetSourceName(int32_t /*index*/, char16_t* name) {
    WriteText(name, u"JAI");
    return 1;
}

int32_t CJAICard::GetSourceCount() {
    return 1;
}

TableBool CJAICard::OpenSource(int32_t /*value*/) {
    return 1;
}

TableBool CJAICard::CloseSource(int32_t /*value*/) {
    return 1;
}

int32_t CJAICard::GetLineCount(int32_t /*source*/) {
    return 2;
}

// Gives the same line numbers as GetInputLineInfo under other names; any index but 1 means the
// first line.
TableBool CJAICard::GetLineInfo(int32_t /*source*/, int32_t index, uint32_t* line, char16_t* name) {
    const bool second = index == 1;
    *line = second ? kSecondLine : kFirstLine;
    // The name is optional: a caller passing null still gets the line number.
    if (name != nullptr) WriteText(name, second ? u"GPIO2" : u"GPIO1");
    return 1;
}

int32_t CJAICard::GetInputLineState(int32_t /*line*/, int32_t* state) {
    tvn::platform::DebugOutput(
        "WARNING! CJAICard::GetInputLineState() - Add code to get the line state\n");
    *state = 0;
    return 0;
}
