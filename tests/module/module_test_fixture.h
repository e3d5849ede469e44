/*
 * Loads the grabber module for each test as a host would and offers two ways to get a grabber from
 * it, one bare and one queried for its interfaces and loaded.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "host_support/grabber_module.h"
#include "platform/text.h"
#include "sdk/sim/sim_control.h"
#include "support/test_environment.h"

namespace tvn::module_test {

// The module loaded by path, as a host loads it, on a fresh simulated world.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = host_support::GrabberModule::Load(host_support::ModulePathNextToExecutable());
        ASSERT_TRUE(module_) << host_support::ModulePathNextToExecutable();
    }

    com::ComPtr<IUnknown> NewGrabber() {
        com::ComPtr<IUnknown> grabber;
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(module_->CreateGrabber(&grabber), S_OK);
        return grabber;
    }

    // A new grabber, loaded, with every host interface.
    host_support::GrabberInterfaces NewLoadedGrabber() {
        host_support::GrabberInterfaces interfaces;
        const auto grabber = NewGrabber();
        // NewGrabber has already recorded the failure; callers get an empty set to check.
        if (!grabber) return interfaces;
        EXPECT_EQ(host_support::GrabberInterfaces::Query(grabber.Get(), &interfaces), S_OK);
        com::ScopedBstr path(platform::AnsiToUtf16(registry_path_));
        EXPECT_EQ(interfaces.grabber->Load(path.Get()), S_OK);
        return interfaces;
    }

    // Members are destroyed in reverse order, so the simulated world outlives module_.
    sim::ScopedWorld world_;
    std::string registry_path_ = test::UniqueRegistryPath();
    std::unique_ptr<host_support::GrabberModule> module_;
};

}  // namespace tvn::module_test
