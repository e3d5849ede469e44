// The AddFeature value's parser on any bytes: no read past the input, and every pair it keeps
// is well formed (names not empty, no separator in them, no blank at either end).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "camera/added_features.h"

namespace {

bool IsWellFormedName(std::string_view name) {
    return !name.empty() && name.front() != ' ' && name.back() != ' ' &&
           name.find(';') == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's bytes, without a terminator, so that reading past it is seen.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    tvn::camera::AddedFeatures features;
    tvn::camera::ParseAddedFeatures(text, features);
    for (const auto& [category, names] : features) {
        if (!IsWellFormedName(category) || category.find('@') != std::string_view::npos) {
            std::abort();
        }
        for (const auto& name : names) {
            if (!IsWellFormedName(name)) std::abort();
        }
    }
    return 0;
}
