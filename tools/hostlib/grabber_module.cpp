/*
 * Picks where grabber objects come from, a library loaded by path or, on Windows, a class
 * registered with COM, and creates them from there. The constructor makes that choice once, and
 * library_ records it: when set, CreateGrabber goes through the library's DllGetClassObject; when
 * null, through CoCreateInstance. FindExport and description branch on the same pointer. A load or
 * a creation that fails ends as a HostError with kModule.
 */
#include "grabber_module.h"

#include "host/identifiers.h"
#include "host_error.h"
#include "hresult_text.h"
#include "path_text.h"

namespace tvnhost {

std::string ModuleFileName() {
#if defined(_WIN32)
    return "TvnJAI.dll";
#else
    return "libTvnJAI.so";
#endif
}

#if defined(_WIN32)
struct GrabberModule::Apartment {
    // CoInitializeEx also succeeds, with S_FALSE, when the thread already has COM, and that call
    // needs its CoUninitialize too. A failed call must not be paired with one, hence the flag.
    Apartment() : initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~Apartment() {
        if (initialised) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    bool initialised;
};
#else
// The constructor makes an Apartment on every system, so the type has to be complete here as well.
struct GrabberModule::Apartment {};
#endif

std::unique_ptr<tvn::platform::DynamicLibrary> LoadLibraryAt(const std::filesystem::path& path) {
#if defined(_WIN32)
    return tvn::platform::DynamicLibrary::LoadWide(path.u16string());
#else
    return tvn::platform::DynamicLibrary::Load(path.string());
#endif
}

std::string MissingModuleMessage(const std::filesystem::path& path) {
    return "the module " + PathText(path) + " does not exist (--module gives another path)";
}

std::unique_ptr<tvn::platform::DynamicLibrary> LoadModuleFile(const std::filesystem::path& path) {
    auto library = LoadLibraryAt(path);
    if (!library) {
        // The file is looked for only after the load has failed, to tell a missing module from one
        // that is there but does not load.
        throw HostError(ExitCode::kModule, std::filesystem::exists(path)
                                               ? "cannot load the module " + PathText(path)
                                               : MissingModuleMessage(path));
    }
    return library;
}

GrabberModule::GrabberModule(const std::filesystem::path& path,
                             const std::filesystem::path& fallback_path)
    : apartment_(std::make_unique<Apartment>()) {
#if defined(_WIN32)
    if (path.empty()) {
        // A registered class is created through COM; its module is loaded by COM itself.
        if (SUCCEEDED(CLSIDFromProgID(L"JAI.TavrinJAI.1", &registered_class_))) return;
    }
#endif
    // A path that was given wins even over a registered class; the fallback serves only an empty
    // one.
    LoadByPath(path.empty() ? fallback_path : path);
}

// Apartment is complete only in this source file, so the destructor has to be defined here.
// Members go in reverse order of declaration: the library is unloaded before COM is uninitialised.
GrabberModule::~GrabberModule() = default;

void* GrabberModule::FindExport(const std::string& name) const {
    return library_ ? library_->FindSymbol(name) : nullptr;
}

void GrabberModule::LoadByPath(const std::filesystem::path& path) {
    path_ = path;
    library_ = LoadModuleFile(path);
    get_class_object_ =
        reinterpret_cast<GetClassObjectFunction>(library_->FindSymbol("DllGetClassObject"));
    if (get_class_object_ == nullptr) {
        throw HostError(ExitCode::kModule,
                        "the module " + PathText(path) + " exports no DllGetClassObject");
    }
}

tvn::com::ComPtr<ITavrinGenericGrabber> GrabberModule::CreateGrabber() {
    void* object = nullptr;
    HRESULT result = S_OK;
    if (library_) {
        tvn::com::ComPtr<IClassFactory> factory;
        result = get_class_object_(CLSID_TavrinJAI, IID_IClassFactory,
                                   reinterpret_cast<void**>(factory.Receive()));
        // A success without a factory becomes a failure here, because the factory is dereferenced
        // below.
        if (SUCCEEDED(result) && !factory) result = E_POINTER;
        if (FAILED(result)) {
            throw HostError(ExitCode::kModule,
                            "the module offers no grabber class (" + HresultText(result) + ")");
        }
        result = factory->CreateInstance(nullptr, IID_ITavrinGenericGrabber, &object);
    } else {
#if defined(_WIN32)
        result = CoCreateInstance(registered_class_, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ITavrinGenericGrabber, &object);
#endif
    }
    if (FAILED(result) || object == nullptr) {
        throw HostError(ExitCode::kModule,
                        "the module cannot create a grabber (" + HresultText(result) + ")");
    }
    // CreateInstance returns the object with a reference already counted for the caller, so it is
    // adopted.
    return tvn::com::ComPtr<ITavrinGenericGrabber>::Adopt(
        static_cast<ITavrinGenericGrabber*>(object));
}

std::string GrabberModule::description() const {
    return library_ ? PathText(path_) : std::string("the registered class JAI.TavrinJAI.1");
}

}  // namespace tvnhost
