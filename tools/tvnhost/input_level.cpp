#include "input_level.h"

#include <cstring>

#include "com/com_ptr.h"
#include "host/input_support.h"

namespace tvnhost {
namespace {

// The input support's operations are a C++ table the host calls by slot: its first slot reads a
// level (source, line), 0 or 1, another value when the level cannot be told. On 32-bit Windows
// the table's functions take the object as a C++ compiler passes it there (__thiscall).
#if defined(_WIN32) && !defined(_WIN64)
#define TVNHOST_THISCALL __thiscall
#else
#define TVNHOST_THISCALL
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"  // __thiscall on a plain function type
#endif
using GetInputLevelSlot = int32_t(TVNHOST_THISCALL*)(void*, uint32_t, uint32_t);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

int32_t CallGetInputLevel(void* support, uint32_t source, uint32_t line) {
    void* const* table = nullptr;
    std::memcpy(&table, support, sizeof table);
    GetInputLevelSlot get_input_level = nullptr;
    std::memcpy(&get_input_level, &table[0], sizeof get_input_level);
    return get_input_level(support, source, line);
}

}  // namespace

InputLevel ReadInputLevel(const Grabber& grabber, uint32_t line_mask) {
    tvn::com::ComPtr<ITavrinInputSupport> input;
    CInputSupport* support = nullptr;
    if (FAILED(grabber.generic()->QueryInterface(IID_ITavrinInputSupport,
                                                 reinterpret_cast<void**>(input.Receive()))) ||
        !input || FAILED(input->GetInputSupport(&support)) || support == nullptr) {
        return InputLevel::kNoInputSupport;
    }
    const int32_t level = CallGetInputLevel(support, 0, line_mask);
    return level == 0 || level == 1 ? InputLevel::kRead : InputLevel::kUnreadable;
}

}  // namespace tvnhost
