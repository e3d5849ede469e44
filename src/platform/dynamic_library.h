#pragma once

#include <memory>
#include <string>

namespace tvn::platform {

// A library loaded by path (LoadLibrary / dlopen); freed when destroyed.
class DynamicLibrary {
public:
    // nullptr when the library cannot be loaded.
    static std::unique_ptr<DynamicLibrary> Load(const std::string& path);
    // The same for a wide path (LoadLibraryW; UTF-8 on POSIX).
    static std::unique_ptr<DynamicLibrary> LoadWide(const std::u16string& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of an exported symbol; nullptr when there is none.
    void* FindSymbol(const std::string& name) const;

    template <typename Function>
    Function* Find(const std::string& name) const {
        return reinterpret_cast<Function*>(FindSymbol(name));
    }

private:
    struct Impl;
    explicit DynamicLibrary(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The full path of the loaded module (library or executable) that holds `address`, in UTF-16 so
// that no code page loses a character of it; empty when it cannot be told.
std::u16string LoadedModulePath(const void* address);

}  // namespace tvn::platform
