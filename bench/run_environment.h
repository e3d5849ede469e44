// A registry store and an object namespace of a benchmark run's own, so that runs side by side,
// and the tests, never share a store or a named object; the store is removed at the end.

#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/current_process.h"

namespace tvn::bench {

class ScopedRunEnvironment {
public:
    // `name` starts the store's file name and the namespace, with the process id after it.
    explicit ScopedRunEnvironment(const std::string& name) {
        const std::string prefix = name + "-" + std::to_string(platform::CurrentProcessId());
        registry_ = std::filesystem::temp_directory_path() / (prefix + ".reg");
        platform::SetEnvironment("TVN_REGISTRY", registry_.string());
        platform::SetEnvironment("TVN_OBJECT_NAMESPACE", prefix + "-");
    }
    ~ScopedRunEnvironment() {
        std::error_code ignored;
        std::filesystem::remove(registry_, ignored);
        std::filesystem::remove(registry_.string() + ".lock", ignored);
    }
    ScopedRunEnvironment(const ScopedRunEnvironment&) = delete;
    ScopedRunEnvironment& operator=(const ScopedRunEnvironment&) = delete;

private:
    std::filesystem::path registry_;
};

}  // namespace tvn::bench
