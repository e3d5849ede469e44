// The Linux registry store file, as any process of the user (or a damaged disk) may leave it:
// reading never fails, and what the store writes reads back unchanged. The first writing may
// change a text that holds a zero and bytes that are not UTF-8: such a text is kept as UTF-16,
// as Windows keeps every text value, and stays as it is from then on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/posix/registry_file_format.h"

namespace {

using tvn::platform::posix::RegistryNode;

bool SameNode(const RegistryNode& left, const RegistryNode& right) {
    if (left.values.size() != right.values.size() || left.subkeys.size() != right.subkeys.size()) {
        return false;
    }
    for (const auto& [name, value] : left.values) {
        const auto other = right.values.find(name);
        if (other == right.values.end() || other->first != name ||
            other->second.type != value.type || other->second.data != value.data) {
            return false;
        }
    }
    for (const auto& [name, subkey] : left.subkeys) {
        const auto other = right.subkeys.find(name);
        if (other == right.subkeys.end() || other->first != name ||
            !SameNode(*subkey, *other->second)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tvn::platform::posix;
    const ParsedRegistry read =
        ParseRegistryFile(std::string_view(reinterpret_cast<const char*>(data), size));
    const ParsedRegistry first = ParseRegistryFile(FormatRegistryFile(read.tree));
    const ParsedRegistry again = ParseRegistryFile(FormatRegistryFile(first.tree));
    if (first.damaged_lines != 0 || again.damaged_lines != 0 ||
        !SameNode(first.tree.current_user, again.tree.current_user) ||
        !SameNode(first.tree.classes_root, again.tree.classes_root)) {
        std::abort();
    }
    return 0;
}
