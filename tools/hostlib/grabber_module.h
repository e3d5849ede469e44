#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "com/com.h"
#include "com/com_ptr.h"
#include "host/generic_grabber.h"
#include "platform/dynamic_library.h"

namespace tvnhost {

// The grabber module, loaded by path the way a host loads it, and the source of grabber objects
// (DllGetClassObject, then the class factory's CreateInstance). On Windows, with no path given,
// the grabber is created through COM when the class is registered. Objects made here must be
// released before the module goes.
class GrabberModule {
public:
    // Loads the module at path; with an empty path on Windows, uses the registered class and
    // falls back to `fallback_path` when it is not registered. Throws HostError (kModule).
    GrabberModule(const std::filesystem::path& path, const std::filesystem::path& fallback_path);
    ~GrabberModule();
    GrabberModule(const GrabberModule&) = delete;
    GrabberModule& operator=(const GrabberModule&) = delete;

    // A new grabber object; throws HostError (kModule) when the module refuses one.
    tvn::com::ComPtr<ITavrinGenericGrabber> CreateGrabber();

    // An export of the module by name (the I/O functions); nullptr when it has none, or when the
    // grabber comes from the registered class and the module was not loaded here.
    void* FindExport(const std::string& name) const;

    // Where the grabber comes from: the module's path, or the registered class.
    std::string description() const;

private:
    void LoadByPath(const std::filesystem::path& path);

    struct Apartment;
    std::unique_ptr<Apartment> apartment_;  // Windows: COM for this thread
    std::filesystem::path path_;
    std::unique_ptr<tvn::platform::DynamicLibrary> library_;
    using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    GetClassObjectFunction get_class_object_ = nullptr;
    CLSID registered_class_{};  // Windows: the class the ProgID names, when registered
};

// The module's file name on this system.
std::string ModuleFileName();
// The library at `path`, loaded by its wide name on Windows (no code page loses a letter of it);
// nullptr when it cannot be loaded.
std::unique_ptr<tvn::platform::DynamicLibrary> LoadLibraryAt(const std::filesystem::path& path);
// "the module PATH does not exist (--module gives another path)"
std::string MissingModuleMessage(const std::filesystem::path& path);
// The module file loaded by path; throws HostError (kModule) when it is missing or cannot be
// loaded.
std::unique_ptr<tvn::platform::DynamicLibrary> LoadModuleFile(const std::filesystem::path& path);

}  // namespace tvnhost
