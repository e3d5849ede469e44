/*
 * Loads the grabber's shared library by path and reaches it as a COM client does, without looking
 * its class up in the registry. Load resolves the four COM entry points before it hands out a
 * module, so the forwarding methods call them without a check. CreateGrabber goes through the
 * class factory to a plain IUnknown, and GrabberInterfaces::Query gets the host interfaces from
 * that object. When a call has failed, TakeErrorInfo collects the error information set on the
 * same thread.
 */
#include "host_support/grabber_module.h"

#include <filesystem>

#include "com/scoped_bstr.h"
#include "platform/current_process.h"

namespace tvn::host_support {

std::string ModulePathNextToExecutable() {
#if defined(_WIN32)
    constexpr const char* kModuleFile = "TvnJAI.dll";
#else
    constexpr const char* kModuleFile = "libTvnJAI.so";
#endif
    const std::filesystem::path executable = platform::CurrentExecutablePath();
    // Built from the executable's own path, so the result does not depend on the working
    // directory.
    return (executable.parent_path() / kModuleFile).string();
}

GrabberModule::GrabberModule(std::unique_ptr<platform::DynamicLibrary> library)
    : library_(std::move(library)) {}

std::unique_ptr<GrabberModule> GrabberModule::Load(const std::string& path) {
    auto library = platform::DynamicLibrary::Load(path);
    if (!library) return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<GrabberModule> module(new GrabberModule(std::move(library)));
    const auto& found = *module->library_;
    module->get_class_object_ =
        reinterpret_cast<GetClassObjectFunction>(found.FindSymbol("DllGetClassObject"));
    module->can_unload_now_ = reinterpret_cast<PlainFunction>(found.FindSymbol("DllCanUnloadNow"));
    module->register_server_ =
        reinterpret_cast<PlainFunction>(found.FindSymbol("DllRegisterServer"));
    module->unregister_server_ =
        reinterpret_cast<PlainFunction>(found.FindSymbol("DllUnregisterServer"));
    // One missing export rejects the whole module: the partly filled object is destroyed here and
    // the caller gets nullptr.
    if (!module->get_class_object_ || !module->can_unload_now_ || !module->register_server_ ||
        !module->unregister_server_) {
        return nullptr;
    }
    return module;
}

HRESULT GrabberModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
    return get_class_object_(clsid, iid, object);
}

HRESULT GrabberModule::CanUnloadNow() const {
    return can_unload_now_();
}
HRESULT GrabberModule::RegisterServer() const {
    return register_server_();
}
HRESULT GrabberModule::UnregisterServer() const {
    return unregister_server_();
}

HRESULT GrabberModule::CreateGrabber(com::ComPtr<IUnknown>* grabber) const {
    com::ComPtr<IClassFactory> factory;
    const HRESULT found = GetClassObject(CLSID_TavrinJAI, IID_IClassFactory,
                                         reinterpret_cast<void**>(factory.Receive()));
    // Without a factory there is nothing to call, and the grabber pointer is left untouched.
    if (FAILED(found)) return found;
    return factory->CreateInstance(nullptr, IID_IUnknown,
                                   reinterpret_cast<void**>(grabber->Receive()));
}

void* GrabberModule::FindExport(const std::string& name) const {
    return library_->FindSymbol(name);
}

HRESULT GrabberInterfaces::Query(IUnknown* object, GrabberInterfaces* interfaces) {
    const com::ComPtr<IUnknown> unknown(object);
    // All queries run even if an early one fails, so after a failure some of the members may be
    // set. The order of this list decides which failure is returned.
    const HRESULT results[] = {
        unknown.As(IID_ITavrinGenericGrabber, &interfaces->grabber),
        unknown.As(IID_ITavrinImageProp, &interfaces->image),
        unknown.As(IID_ITavrinBufferUsageProp, &interfaces->buffer_usage),
        unknown.As(IID_ITavrinTimeSourceProp, &interfaces->time_source),
        unknown.As(IID_ITavrinAdjustment, &interfaces->adjustment),
        unknown.As(IID_ITavrinSettingsProp, &interfaces->settings),
        unknown.As(IID_ITavrinAdvanceSettingsProp, &interfaces->advanced),
        unknown.As(IID_ITavrinInputSupport, &interfaces->input_support),
        unknown.As(IID_ITavrinGrabberInput, &interfaces->input),
    };
    for (const HRESULT result : results) {
        if (FAILED(result)) return result;
    }
    return S_OK;
}

std::optional<ErrorRecord> TakeErrorInfo() {
    com::ComPtr<IErrorInfo> info;
    // GetErrorInfo answers S_FALSE, which is a success code, when there is no error object, so the
    // result is compared with S_OK. A second call without a new error gives nullopt.
    if (GetErrorInfo(0, info.Receive()) != S_OK || !info) return std::nullopt;
    ErrorRecord record;
    info->GetGUID(&record.guid);
    com::ScopedBstr source;
    // A text that cannot be read stays empty; the record is still returned.
    if (SUCCEEDED(info->GetSource(source.Receive()))) record.source = source.ToU16String();
    com::ScopedBstr description;
    if (SUCCEEDED(info->GetDescription(description.Receive()))) {
        record.description = description.ToU16String();
    }
    return record;
}

}  // namespace tvn::host_support
