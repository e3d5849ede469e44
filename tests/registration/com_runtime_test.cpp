// The module under a real COM runtime (Wine's): registered by the system's regsvr32, found by
// ProgID through the registry and created, loaded and unloaded by the runtime itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com/com_ptr.h"
// After the Windows headers, which it builds on.
#include <sddl.h>

#include "com/scoped_bstr.h"
#include "host/host_interfaces.h"
#include "host/identifiers.h"
#include "host/tavrin_jai.h"
#include "platform/current_process.h"
#include "platform/event.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"

namespace tvn::registration_test {
namespace {

using platform::RegistryAccess;
using platform::RegistryKey;
using platform::RegistryRoot;

constexpr const char* kClassKey = "CLSID\\{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}";
constexpr const char* kTypeLibraryKey = "TypeLib\\{A10B361F-262C-4F74-AA59-30BB33CA1B4E}";
constexpr const char* kInterfaceKey = "Interface\\{E7ACA19C-53CA-4CE4-81A2-FF7959627469}";
// Used for loading the type library both while it is registered and after its removal, so the
// later failure cannot come from asking for another locale.
constexpr LCID kLibraryLocale = 0x409;

// Looks beside the running test executable, so the result does not depend on the working
// directory.
std::filesystem::path BuiltModule() {
    return std::filesystem::path(platform::CurrentExecutablePath()).parent_path() / "TvnJAI.dll";
}

// regsvr32's exit code for the module: 0 when the export succeeded.
int Regsvr32(std::vector<std::string> arguments, const std::filesystem::path& module) {
    // The narrow texts of the platform layer are in the ANSI code page, which path::string()
    // does not use.
    arguments.push_back(platform::Utf16ToAnsi(module.u16string()));
    // The module path comes last, after the switches: {"/u", "/s"} becomes /u /s and then the
    // path.
    const auto child = platform::ChildProcess::Spawn("C:\\windows\\system32\\regsvr32.exe",
                                                     {arguments, {}, {}, {}});
    // The negative results keep trouble with the process apart from regsvr32's own codes: -1 when
    // it could not be started, -2 when Wait gave no exit code within 60 seconds.
    if (!child) return -1;
    return child->Wait(60000).value_or(-2);
}

// A key counts as present when it can be opened for reading; the opened key is dropped at once.
bool ClassesRootHas(const std::string& path) {
    return RegistryKey::OpenExisting(RegistryRoot::kClassesRoot, path, RegistryAccess::kRead) !=
           nullptr;
}

// An empty name stands for the key's default value. A missing key gives nullopt, so comparing the
// result with a text simply fails.
std::optional<std::u16string> ClassesRootText(const std::string& path,
                                              const std::string& name = {}) {
    const auto key =
        RegistryKey::OpenExisting(RegistryRoot::kClassesRoot, path, RegistryAccess::kRead);
    if (!key) return std::nullopt;
    return key->ReadWideString(name);
}

// A copy of the module (and the camera SDK it loads) in a folder of the scratch directory.
std::filesystem::path CopiedModule(const std::u16string& folder_name) {
    const auto folder =
        std::filesystem::path(platform::AnsiToUtf16(test::ScratchDirectory())) / folder_name;
    std::filesystem::create_directories(folder);
    const auto built = BuiltModule().parent_path();
    for (const char* file : {"TvnJAI.dll", "Jai_Factory.dll"}) {
        std::filesystem::copy_file(built / file, folder / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return folder / "TvnJAI.dll";
}

// Ties the COM initialisation of the calling thread to a scope. Copying is off because a
// successful CoInitializeEx must be matched by exactly one CoUninitialize, and a copy would add a
// second.
class Apartment {
public:
    Apartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment() {
        // S_FALSE, for a thread that was already initialised in this mode, is a success too and
        // needs its own CoUninitialize. A failure such as RPC_E_CHANGED_MODE must not be balanced.
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

// Each test registers a module and leaves the prefix's registry as it found it.
class ComRuntimeTest : public ::testing::Test {
protected:
    // Stricter than SUCCEEDED: S_FALSE would mean that the thread had an apartment before this
    // fixture, and COM would then outlive the test.
    void SetUp() override { ASSERT_EQ(apartment_.result(), S_OK); }
    // Runs even after a fatal assertion in the test body. A test that has already unregistered its
    // module does so a second time here, which works because unregistering an absent module
    // succeeds.
    void TearDown() override {
        for (const auto& module : registered_) Regsvr32({"/u", "/s"}, module);
    }

    // The path is noted before the attempt, so TearDown also cleans up after a registration that
    // failed. The assertion returns from this helper only; the calling test goes on after it.
    void Register(const std::filesystem::path& module) {
        registered_.push_back(module);
        ASSERT_EQ(Regsvr32({"/s"}, module), 0) << module.string();
    }

    // Declared first and so destroyed last: COM stays initialised until the other members are
    // gone. Interface pointers local to a test are released earlier still, when its body returns.
    Apartment apartment_;
    sim::ScopedWorld world_;
    std::vector<std::filesystem::path> registered_;
};

TEST_F(ComRuntimeTest, Regsvr32WritesTheScriptAndTheTypeLibraryAndRemovesThem) {
    const auto module = BuiltModule();
    Register(module);
    const std::string class_key = kClassKey;
    EXPECT_EQ(ClassesRootText("JAI.TavrinJAI.1"), u"TavrinJAI Class");
    EXPECT_EQ(ClassesRootText("JAI.TavrinJAI.1\\CLSID"), u"{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}");
    EXPECT_EQ(ClassesRootText("JAI.TavrinJAI\\CurVer"), u"JAI.TavrinJAI.1");
    EXPECT_EQ(ClassesRootText(class_key + "\\ProgID"), u"JAI.TavrinJAI.1");
    EXPECT_EQ(ClassesRootText(class_key + "\\VersionIndependentProgID"), u"JAI.TavrinJAI");
    EXPECT_TRUE(ClassesRootHas(class_key + "\\Programmable"));
    EXPECT_EQ(ClassesRootText(class_key + "\\InprocServer32", "ThreadingModel"), u"Apartment");
    const auto path = ClassesRootText(class_key + "\\InprocServer32");
    ASSERT_TRUE(path.has_value());
    // Compared by file identity, since the registry may hold another spelling of the same path.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(*path), module));

    com::ComPtr<ITypeLib> library;
    ASSERT_EQ(LoadRegTypeLib(LIBID_JAILib, 1, 0, kLibraryLocale, library.Receive()), S_OK);
    BSTR name = nullptr;
    // Member -1 (MEMBERID_NIL) asks for the documentation of the library itself rather than of one
    // of its types.
    ASSERT_EQ(library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"JAILib");
    // The caller owns the returned name and has to free it.
    SysFreeString(name);
    com::ComPtr<ITypeInfo> info;
    ASSERT_EQ(library->GetTypeInfoOfGuid(IID_ITavrinJAI, info.Receive()), S_OK);
    // Both are released before unregistration, so the test itself holds nothing of the type
    // library then, and library is empty when it receives again at the end.
    library.Reset();
    info.Reset();

    ASSERT_EQ(Regsvr32({"/u", "/s"}, module), 0);
    EXPECT_FALSE(ClassesRootHas(kClassKey));
    EXPECT_FALSE(ClassesRootHas("JAI.TavrinJAI.1"));
    EXPECT_FALSE(ClassesRootHas("JAI.TavrinJAI"));
    // CLSID is the parent of every registered class, so removing this one must leave it in place.
    EXPECT_TRUE(ClassesRootHas("CLSID"));
    EXPECT_NE(LoadRegTypeLib(LIBID_JAILib, 1, 0, kLibraryLocale, library.Receive()), S_OK);
}

TEST_F(ComRuntimeTest, UnregisteringAModuleThatWasNeverRegisteredSucceedsAndChangesNothing) {
    // With a leftover registration this would be an ordinary unregistration and prove nothing
    // about the absent case.
    ASSERT_FALSE(ClassesRootHas(kClassKey));
    EXPECT_EQ(Regsvr32({"/u", "/s"}, BuiltModule()), 0);
    EXPECT_FALSE(ClassesRootHas(kClassKey));
    EXPECT_TRUE(ClassesRootHas("CLSID"));
}

// What a host does: find the class by ProgID (and by identifier), create it through the
// runtime, use every interface of its map and grab.
TEST_F(ComRuntimeTest, TheRegisteredClassIsCreatedByProgIdAndGrabs) {
    Register(BuiltModule());
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"JAI.TavrinJAI.1", &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TavrinJAI));
    // The ProgID without a version must lead to the same class as the versioned one.
    CLSID current{};
    ASSERT_EQ(CLSIDFromProgID(L"JAI.TavrinJAI", &current), S_OK);
    EXPECT_TRUE(IsEqualCLSID(current, CLSID_TavrinJAI));

    com::ComPtr<IUnknown> by_identifier;
    ASSERT_EQ(CoCreateInstance(CLSID_TavrinJAI, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(by_identifier.Receive())),
              S_OK);
    com::ComPtr<IUnknown> grabber;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(grabber.Receive())),
              S_OK);
    // Both objects are alive here, so different addresses show that each call made an object of
    // its own.
    EXPECT_NE(grabber.Get(), by_identifier.Get());

    const IID* const interface_map[] = {&IID_ITavrinJAI,
                                        &IID_IDispatch,
                                        &IID_ISupportErrorInfo,
                                        &IID_ISpecifyPropertyPages,
                                        &IID_ITavrinGenericGrabber,
                                        &IID_ITavrinImageProp,
                                        &IID_ITavrinBufferUsageProp,
                                        &IID_ITavrinTimeSourceProp,
                                        &IID_ITavrinAdjustment,
                                        &IID_ITavrinSettingsProp,
                                        &IID_ITavrinAdvanceSettingsProp,
                                        &IID_ITavrinInputSupport,
                                        &IID_ITavrinGrabberInput};
    // COM's identity rule: whichever interface an object is reached by, asking it for IUnknown
    // must give the same pointer. An interface served by a separate object with its own IUnknown
    // would fail here.
    for (const IID* iid : interface_map) {
        com::ComPtr<IUnknown> found;
        ASSERT_EQ(grabber->QueryInterface(*iid, reinterpret_cast<void**>(found.Receive())), S_OK);
        com::ComPtr<IUnknown> identity;
        ASSERT_EQ(found->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Receive())),
                  S_OK);
        EXPECT_EQ(identity.Get(), grabber.Get());
    }

    // The dual interface is described by the registered type library.
    com::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(grabber->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Receive())),
              S_OK);
    UINT count = 0;
    ASSERT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    // A count of 1 says that the object provides type information; 0 would say that it has none.
    EXPECT_EQ(count, 1u);
    com::ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0, info.Receive()), S_OK);
    BSTR name = nullptr;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"ITavrinJAI");
    SysFreeString(name);
    LPOLESTR member = const_cast<LPOLESTR>(L"Load");
    DISPID id = 0;
    // Load is a method of ITavrinGenericGrabber, called directly below; the dispatch interface
    // does not know the name.
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &member, 1, 0, &id), DISP_E_UNKNOWNNAME);

    com::ComPtr<ITavrinGenericGrabber> grab;
    ASSERT_EQ(grabber->QueryInterface(IID_ITavrinGenericGrabber,
                                      reinterpret_cast<void**>(grab.Receive())),
              S_OK);
    com::ScopedBstr path(platform::AnsiToUtf16(test::UniqueRegistryPath()));
    ASSERT_EQ(grab->Load(path.Get()), S_OK);
    ASSERT_EQ(grab->AllocateBuffers(4), S_OK);
    ASSERT_EQ(grab->StartGrab(), S_OK);
    // One call for each of the four allocated buffers, so all of them are queued before the first
    // image is fetched.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(grab->QueueNextBuffer(), S_OK);
    // Five images from four buffers: at least one buffer has to come round again, which depends on
    // each turn releasing its image and queuing a buffer.
    for (int frame = 0; frame < 5; ++frame) {
        ImageHeader* image = nullptr;
        ASSERT_TRUE(SUCCEEDED(grab->GetNextImage(&image)));
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->data, nullptr);
        EXPECT_EQ(grab->ReleaseCurrentImage(), S_OK);
        EXPECT_TRUE(SUCCEEDED(grab->QueueNextBuffer()));
    }
    EXPECT_EQ(grab->StopGrab(), S_OK);
    EXPECT_EQ(grab->FreeBuffers(), S_OK);
}

// The runtime unloads the module once DllCanUnloadNow says so: after the last grabber only.
TEST_F(ComRuntimeTest, CoFreeUnusedLibrariesUnloadsTheModuleOnlyAfterTheLastGrabber) {
    const auto module = BuiltModule();
    Register(module);
    // If the module were already loaded, finding it after the creations would say nothing.
    // GetModuleHandleW does not raise the module's reference count, so these lookups do not keep
    // it loaded.
    ASSERT_EQ(GetModuleHandleW(module.wstring().c_str()), nullptr);
    com::ComPtr<IUnknown> first;
    com::ComPtr<IUnknown> second;
    ASSERT_EQ(CoCreateInstance(CLSID_TavrinJAI, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(first.Receive())),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_TavrinJAI, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(second.Receive())),
              S_OK);
    EXPECT_NE(GetModuleHandleW(module.wstring().c_str()), nullptr);
    first.Reset();
    // A delay of 0 asks for unloading at once; with the default delay the module could still be
    // loaded when the last check looks.
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_NE(GetModuleHandleW(module.wstring().c_str()), nullptr);
    second.Reset();
    CoFreeUnusedLibrariesEx(0, 0);
    EXPECT_EQ(GetModuleHandleW(module.wstring().c_str()), nullptr);
}

// Registration from a folder whose name has blanks and letters beyond ASCII: the registry holds
// the path as it is, and the runtime loads the module (and its camera SDK beside it) from there.
TEST_F(ComRuntimeTest, AModulePathWithBlanksAndAccentsIsRegisteredAsItIs) {
    const auto module = CopiedModule(u"Zendrilux Pl\u00e4ne \u00e9t\u00e9");
    Register(module);
    const auto path = ClassesRootText(std::string(kClassKey) + "\\InprocServer32");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(std::filesystem::path(*path), module);
    com::ComPtr<IUnknown> grabber;
    ASSERT_EQ(CoCreateInstance(CLSID_TavrinJAI, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(grabber.Receive())),
              S_OK);
    EXPECT_NE(GetModuleHandleW(module.wstring().c_str()), nullptr);
}

// A key of the script that the registry refuses to change: registration fails and leaves none
// of its keys behind, the refusing one included.
TEST_F(ComRuntimeTest, AKeyThatRefusesWritesLeavesNoHalfRegistration) {
    // Creates one of the script's keys ahead of the registration. The script lists it after
    // JAI.TavrinJAI.1, so there can be earlier work to undo when the refusal comes.
    HKEY locked = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"JAI.TavrinJAI", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &locked, nullptr),
              ERROR_SUCCESS);
    // Everyone may do anything with the key but set its values and add subkeys.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // 0x6 is KEY_SET_VALUE (2) plus KEY_CREATE_SUB_KEY (4). The denial stands before the grant
    // because entries are checked in order, and a grant of all access placed first would win.
    // Reading and deleting stay allowed, so the key can still be removed.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:(D;;0x6;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_EQ(RegSetKeySecurity(locked, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
    // The conversion function allocates the descriptor, and LocalFree is the call that releases
    // it.
    LocalFree(descriptor);
    RegCloseKey(locked);

    // Noted by hand, as Register() would assert success and this registration is meant to fail.
    registered_.push_back(BuiltModule());
    EXPECT_NE(Regsvr32({"/s"}, BuiltModule()), 0);
    EXPECT_FALSE(ClassesRootHas("JAI.TavrinJAI.1"));
    EXPECT_FALSE(ClassesRootHas(kClassKey));
    com::ComPtr<ITypeLib> library;
    EXPECT_NE(LoadRegTypeLib(LIBID_JAILib, 1, 0, kLibraryLocale, library.Receive()), S_OK);
    EXPECT_FALSE(ClassesRootHas("JAI.TavrinJAI"));
    // Clears the key away should the check above have failed; normally it is gone already, so the
    // result is ignored.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"JAI.TavrinJAI");
}

// The registered type library's own keys, which unregistration must remove.
void ExpectNoTypeLibraryKeys() {
    EXPECT_FALSE(ClassesRootHas(kTypeLibraryKey));
    EXPECT_FALSE(ClassesRootHas(kInterfaceKey));
    EXPECT_FALSE(ClassesRootHas(kClassKey));
    EXPECT_FALSE(ClassesRootHas("JAI.TavrinJAI.1"));
}

// Hand-made damage to the type library's registration: a locale key deleted, or the library
// registered from a file that has gone since (an earlier install). Unregistration removes the
// module's keys by their identifiers all the same, and a second run succeeds too.
TEST_F(ComRuntimeTest, UnregistrationRemovesTheTypeLibraryKeysOfADamagedRegistration) {
    struct Damage {
        const char* name;
        bool delete_locale_key;
        bool delete_registered_file;
    };
    for (const Damage damage : {Damage{"locale key deleted", true, false},
                                Damage{"registered file deleted", false, true}}) {
        SCOPED_TRACE(damage.name);
        const auto copy = CopiedModule(u"earlier install");
        Register(copy);
        registered_.push_back(BuiltModule());
        ASSERT_TRUE(ClassesRootHas(kInterfaceKey));
        if (damage.delete_locale_key) {
            ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT,
                                     L"TypeLib\\{A10B361F-262C-4F74-AA59-30BB33CA1B4E}\\1.0\\409"),
                      ERROR_SUCCESS);
        }
        if (damage.delete_registered_file) {
            ASSERT_TRUE(std::filesystem::remove(copy));
        }

        EXPECT_EQ(Regsvr32({"/u", "/s"}, BuiltModule()), 0);
        ExpectNoTypeLibraryKeys();
        EXPECT_EQ(Regsvr32({"/u", "/s"}, BuiltModule()), 0);
        ExpectNoTypeLibraryKeys();
    }
}

// Registering again from another folder (a moved install) points the type library and its help
// folder there; neither keeps naming the first folder.
TEST_F(ComRuntimeTest, RegisteringFromASecondFolderMovesTheTypeLibraryThere) {
    const auto first = CopiedModule(u"first install");
    const auto second = CopiedModule(u"second install");
    Register(first);
    Register(second);
    const std::string version_key = std::string(kTypeLibraryKey) + "\\1.0";
    const auto library = ClassesRootText(version_key + "\\409\\win32");
    const auto help = ClassesRootText(version_key + "\\HELPDIR");
    ASSERT_TRUE(library.has_value());
    ASSERT_TRUE(help.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(*library), second));
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::path(*help), second.parent_path()));
}

// A host whose thread is in the multithreaded apartment gets the apartment-threaded class through
// a proxy of the runtime: ITavrinJAI, marshalled by its type library, is reachable and callable.
TEST_F(ComRuntimeTest, TheDualInterfaceIsReachableFromTheMultithreadedApartment) {
    Register(BuiltModule());
    HRESULT apartment = E_FAIL;
    HRESULT created = E_FAIL;
    HRESULT queried = E_FAIL;
    HRESULT called = E_FAIL;
    UINT type_infos = 0;
    const auto host = platform::Thread::Create([&] {
        apartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (FAILED(apartment)) return;
        {
            com::ComPtr<IUnknown> grabber;
            created = CoCreateInstance(CLSID_TavrinJAI, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                       reinterpret_cast<void**>(grabber.Receive()));
            com::ComPtr<ITavrinJAI> jai;
            if (SUCCEEDED(created)) {
                queried = grabber->QueryInterface(IID_ITavrinJAI,
                                                  reinterpret_cast<void**>(jai.Receive()));
            }
            if (SUCCEEDED(queried)) called = jai->GetTypeInfoCount(&type_infos);
        }
        CoUninitialize();
    });
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->Join(platform::kInfinite));
    ASSERT_EQ(apartment, S_OK);
    ASSERT_EQ(created, S_OK);
    EXPECT_EQ(queried, S_OK);
    EXPECT_EQ(called, S_OK);
    EXPECT_EQ(type_infos, 1u);
}

}  // namespace
}  // namespace tvn::registration_test
