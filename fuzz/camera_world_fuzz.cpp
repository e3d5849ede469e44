// The simulated camera SDK's JSON camera file, as a user may write it: any text gives a world
// or one fault description, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdk/sim/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fault;
    const auto world =
        tvn::sim::ParseWorld(std::string_view(reinterpret_cast<const char*>(data), size), fault);
    if ((world == nullptr) == fault.empty()) std::abort();
    if (world) (void)world->ListedIds();
    return 0;
}
