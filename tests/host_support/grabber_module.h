#pragma once

#include <memory>
#include <optional>
#include <string>

#include "com/com.h"
#include "com/com_ptr.h"
#include "host/host_interfaces.h"
#include "platform/dynamic_library.h"

namespace tvn::host_support {

// The grabber module as a host uses it: loaded by path, the grabber created through the
// module's class factory, every interface reached by QueryInterface. Shared by the tests and the
// tools that stand in for a host.

// The module file beside the running executable: libTvnJAI.so, or TvnJAI.dll on Windows.
std::string ModulePathNextToExecutable();

class GrabberModule {
public:
    // nullptr when the library cannot be loaded or lacks one of the four COM exports.
    static std::unique_ptr<GrabberModule> Load(const std::string& path);

    HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) const;
    HRESULT CanUnloadNow() const;
    HRESULT RegisterServer() const;
    HRESULT UnregisterServer() const;
    // DllGetClassObject(CLSID_TavrinJAI, IID_IClassFactory), then CreateInstance without an
    // outer object; the factory is released again.
    HRESULT CreateGrabber(com::ComPtr<IUnknown>* grabber) const;
    // Any other export by name (the I/O module functions); nullptr when there is none.
    void* FindExport(const std::string& name) const;

private:
    using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    using PlainFunction = HRESULT(STDAPICALLTYPE*)();

    explicit GrabberModule(std::unique_ptr<platform::DynamicLibrary> library);

    std::unique_ptr<platform::DynamicLibrary> library_;
    GetClassObjectFunction get_class_object_ = nullptr;
    PlainFunction can_unload_now_ = nullptr;
    PlainFunction register_server_ = nullptr;
    PlainFunction unregister_server_ = nullptr;
};

// The host interfaces of one grabber object.
struct GrabberInterfaces {
    com::ComPtr<ITavrinGenericGrabber> grabber;
    com::ComPtr<ITavrinImageProp> image;
    com::ComPtr<ITavrinBufferUsageProp> buffer_usage;
    com::ComPtr<ITavrinTimeSourceProp> time_source;
    com::ComPtr<ITavrinAdjustment> adjustment;
    com::ComPtr<ITavrinSettingsProp> settings;
    com::ComPtr<ITavrinAdvanceSettingsProp> advanced;
    com::ComPtr<ITavrinInputSupport> input_support;
    com::ComPtr<ITavrinGrabberInput> input;

    // Queries every interface; S_OK when all were found, else the first failure.
    static HRESULT Query(IUnknown* object, GrabberInterfaces* interfaces);
};

// What the calling thread's current error information says; taking it empties the slot.
struct ErrorRecord {
    GUID guid{};
    std::u16string source;
    std::u16string description;
};
std::optional<ErrorRecord> TakeErrorInfo();

}  // namespace tvn::host_support
