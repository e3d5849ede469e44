/*
 * Exercises the module's COM surface from a host's side: which class objects it hands out, how
 * object identity and creation behave, when it may be unloaded, and how a load failure reaches the
 * caller. CanUnloadNow doubles as the leak probe, since it answers S_FALSE while a grabber, a
 * factory reference or a server lock is outstanding and S_OK once they are gone. Tests that end
 * with that probe must therefore drop their own references first. Camera calls are observed, and
 * made to fail, through the simulated SDK.
 */
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "module_test_fixture.h"

namespace tvn::module_test {
namespace {

using ModuleExportsTest = ModuleTest;

TEST_F(ModuleExportsTest, ClassObjectOnlyForTheGrabberClass) {
    // Starts as a non-null value, its own address, so the null checks below prove that the refused
    // calls cleared the out pointer.
    void* object = &object;
    EXPECT_EQ(module_->GetClassObject(CLSID_TavrinPropertyPage1, IID_IClassFactory, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // Here the class is known but its factory lacks the interface asked for, so the expected error
    // differs from the one for an unknown class.
    EXPECT_EQ(module_->GetClassObject(CLSID_TavrinJAI, IID_ITavrinGenericGrabber, &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ModuleExportsTest, OneClassFactoryPerProcess) {
    com::ComPtr<IClassFactory> first;
    com::ComPtr<IUnknown> second;
    ASSERT_EQ(module_->GetClassObject(CLSID_TavrinJAI, IID_IClassFactory,
                                      reinterpret_cast<void**>(first.Receive())),
              S_OK);
    ASSERT_EQ(module_->GetClassObject(CLSID_TavrinJAI, IID_IUnknown,
                                      reinterpret_cast<void**>(second.Receive())),
              S_OK);
    // Both references are still held at this point, so equal addresses cannot come from one object
    // being freed and another reusing its memory.
    EXPECT_EQ(static_cast<IUnknown*>(first.Get()), second.Get());
}

// Hosts ask for the class object from several threads at once: all get the one factory, and
// every reference they took is given back.
TEST_F(ModuleExportsTest, ThreadsAskingAtOnceShareOneClassFactory) {
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock.
    std::vector<void*> found(kThreads, nullptr);
    std::vector<HRESULT> results(kThreads, E_FAIL);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Blocks until all eight threads have arrived, so the calls overlap instead of one
            // thread finishing before the next is created.
            start.arrive_and_wait();
            results[i] = module_->GetClassObject(CLSID_TavrinJAI, IID_IClassFactory, &found[i]);
        });
    }
    // Joining comes before the ASSERT below: a failed ASSERT leaves the test at once, and
    // destroying a joinable std::thread terminates the process.
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_EQ(results[i], S_OK);
        EXPECT_EQ(found[i], found[0]);
    }
    EXPECT_EQ(module_->CanUnloadNow(), S_FALSE);
    // One Release for each of the eight successful calls, although the pointers are equal; a
    // missed one would keep the next check at S_FALSE.
    for (void* factory : found) static_cast<IClassFactory*>(factory)->Release();
    EXPECT_EQ(module_->CanUnloadNow(), S_OK);
}

TEST_F(ModuleExportsTest, CanUnloadNowFollowsTheLiveGrabbers) {
    EXPECT_EQ(module_->CanUnloadNow(), S_OK);
    auto first = NewGrabber();
    auto second = NewGrabber();
    EXPECT_EQ(module_->CanUnloadNow(), S_FALSE);
    first.Reset();
    // One of two grabbers is still alive, so a module that only noted "a grabber was released"
    // would fail here.
    EXPECT_EQ(module_->CanUnloadNow(), S_FALSE);
    second.Reset();
    EXPECT_EQ(module_->CanUnloadNow(), S_OK);
}

TEST_F(ModuleExportsTest, LockServerAndHeldFactoryKeepTheModule) {
    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(module_->GetClassObject(CLSID_TavrinJAI, IID_IClassFactory,
                                      reinterpret_cast<void**>(factory.Receive())),
              S_OK);
    EXPECT_EQ(module_->CanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    // From here only the server lock keeps the module in use, which shows that the lock counts
    // independently of factory references.
    factory.Reset();
    EXPECT_EQ(module_->CanUnloadNow(), S_FALSE);
    ASSERT_EQ(module_->GetClassObject(CLSID_TavrinJAI, IID_IClassFactory,
                                      reinterpret_cast<void**>(factory.Receive())),
              S_OK);
    // Balances the LockServer(TRUE) made through the earlier reference; the lock belongs to the
    // module, not to the pointer that took it.
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory.Reset();
    EXPECT_EQ(module_->CanUnloadNow(), S_OK);
}

TEST_F(ModuleExportsTest, AnOuterObjectMayOnlyAskForIUnknown) {
    com::ComPtr<IClassFactory> factory;
    ASSERT_EQ(module_->GetClassObject(CLSID_TavrinJAI, IID_IClassFactory,
                                      reinterpret_cast<void**>(factory.Receive())),
              S_OK);
    auto outer = NewGrabber();  // any object serves as the outer one for this refusal
    void* object = &object;
    // COM allows aggregation only when the new object is asked for IUnknown, because the outer
    // object needs the inner one's own IUnknown to control its lifetime.
    EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_ITavrinGenericGrabber, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ModuleExportsTest, HostInterfacesShareOneIdentity) {
    const auto grabber = NewGrabber();
    host_support::GrabberInterfaces interfaces;
    ASSERT_EQ(host_support::GrabberInterfaces::Query(grabber.Get(), &interfaces), S_OK);
    IUnknown* const interfaces_of_grabber[] = {
        interfaces.grabber.Get(),     interfaces.image.Get(),         interfaces.buffer_usage.Get(),
        interfaces.time_source.Get(), interfaces.adjustment.Get(),    interfaces.settings.Get(),
        interfaces.advanced.Get(),    interfaces.input_support.Get(), interfaces.input.Get()};
    for (IUnknown* found : interfaces_of_grabber) {
        com::ComPtr<IUnknown> identity;
        ASSERT_EQ(found->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.Receive())),
                  S_OK);
        // COM defines identity by the IUnknown pointer, so a query from whichever interface must
        // lead back to the pointer the grabber was created with.
        EXPECT_EQ(identity.Get(), grabber.Get());
    }
}

TEST_F(ModuleExportsTest, ALoadedGrabberGivesItsCameraBackWhenReleased) {
    auto interfaces = NewLoadedGrabber();
    ASSERT_TRUE(interfaces.grabber);
    // Taken after loading, so a close made while loading is not counted against the release.
    const uint64_t closed = sim::Control::Calls("J_Camera_Close");
    // Assigning an empty set drops the last references, as the helper's own one ended when it
    // returned.
    interfaces = {};
    EXPECT_EQ(sim::Control::Calls("J_Camera_Close"), closed + 1);
    EXPECT_EQ(module_->CanUnloadNow(), S_OK);
}

// The text thrown while the card is built reaches the host through Load: thrown on to a host
// that shares the module's C++ runtime, as error information where no exception can leave the
// DLL (a MinGW module links its runtime statically).
TEST_F(ModuleExportsTest, LoadHandsTheCardFailureTextToTheHost) {
    const auto grabber = NewGrabber();
    host_support::GrabberInterfaces interfaces;
    ASSERT_EQ(host_support::GrabberInterfaces::Query(grabber.Get(), &interfaces), S_OK);
    ASSERT_EQ(sim::Control::Fail("J_Factory_Open", J_ERR_ERROR), J_OK);
    com::ScopedBstr path(platform::AnsiToUtf16(registry_path_));
#if defined(__MINGW32__)
    EXPECT_EQ(interfaces.grabber->Load(path.Get()), DISP_E_EXCEPTION);
    const auto error = host_support::TakeErrorInfo();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->description, u"JAI Factory Initializztion Failed!");
    EXPECT_EQ(error->source, u"JAI.TavrinJAI.1");
#else
    // Stays empty if Load returns normally, so the comparison fails then too.
    std::string thrown;
    try {
        interfaces.grabber->Load(path.Get());
    } catch (const char* text) {
        thrown = text;
    }
    EXPECT_EQ(thrown, "JAI Factory Initializztion Failed!");
#endif
}

}  // namespace
}  // namespace tvn::module_test
