// Every out-pointer of every host interface, before and after Load: a null one gives E_POINTER,
// and the call writes through none of the others.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "com/com_ptr.h"
#include "com/scoped_bstr.h"
#include "module_test_fixture.h"

namespace tvn::module_test {
namespace {

using host_support::GrabberInterfaces;

// The grabber object's interfaces: the host's, and the COM ones a host or a property frame uses.
struct Objects {
    // One grabber object seen through several interfaces; the members hold references, which keep
    // it alive through the calls.
    GrabberInterfaces host;
    com::ComPtr<IDispatch> dispatch;
    com::ComPtr<ISpecifyPropertyPages> pages;
};

// The out-arguments of one call, by position: each points at a slot of its own filled with a
// pattern, except the one passed as null.
class OutArguments {
public:
    explicit OutArguments(int null_position) : null_position_(null_position) {}

    // The position is given, not counted, because C++ leaves the order in which a call's arguments
    // are evaluated open. A slot is added for the null position too; nothing points at it, so it
    // keeps the pattern.
    template <typename T>
    T* At(int position) {
        // Refuses at compile time a type too large for a slot, which a correct call would overrun.
        static_assert(kFitsASlot<T>);
        Slot& slot = slots_.emplace_back();
        slot.bytes.fill(kPattern);
        return position == null_position_ ? nullptr : reinterpret_cast<T*>(slot.bytes.data());
    }
    // Compares whole slots, not just the T in them. For a 4-byte LONG the 12 bytes behind it are
    // checked too, so a write wider than the type shows up.
    bool Untouched() const {
        for (const Slot& slot : slots_) {
            for (const unsigned char byte : slot.bytes) {
                if (byte != kPattern) return false;
            }
        }
        return true;
    }

private:
    // Not zero, so that a call clearing its outputs to 0 or null before it refuses is noticed.
    static constexpr unsigned char kPattern = 0x5A;
    // The size is also the alignment, so a slot has no padding. The largest type used here is
    // CAUUID, a 32-bit count and a pointer, which takes 16 bytes in a 64-bit build and 8 in a
    // 32-bit one.
    static constexpr std::size_t kSlotSize = 16;
    struct alignas(kSlotSize) Slot {
        std::array<unsigned char, kSlotSize> bytes;
    };
    // A type's alignment divides its size, so one that fits is aligned too.
    template <typename T>
    static constexpr bool kFitsASlot = sizeof(T) <= kSlotSize;
    const int null_position_;
    std::deque<Slot> slots_;  // addresses stay put as slots are added
};

// Keys of things the loaded camera has, so that each call would answer if its pointers were
// sound; all 0 before Load.
struct Keys {
    LONG adjustment = 0;
    LONG setting = 0;
    LONG group = 0;
    // Has a meaning within `group` only: the calls pass both keys together.
    LONG feature = 0;
};

struct OutPointerCase {
    const char* interface_name;
    const char* method;
    // Has to equal the number of At calls in `call`, whose positions run from 0 to one less, as 0
    // to 10 for 11. Too low a number leaves the last pointers untested without a failure; too high
    // a number makes a call with no null pointer at all, which then fails the E_POINTER check.
    int out_arguments;
    // Takes the objects and keys when called, so the same entry serves before and after Load.
    std::function<HRESULT(const Objects&, const Keys&, OutArguments&)> call;
};

// The table is built on first use and lives until the program ends, so the returned reference
// stays valid. In each entry the numbers given to At start at 0 and count the out-pointers alone,
// not the arguments passed by value.
const std::vector<OutPointerCase>& Cases() {
    using I = const Objects&;
    using K = const Keys&;
    using O = OutArguments&;
    static const std::vector<OutPointerCase> cases{
        {"ITavrinGenericGrabber", "GetBufferCount", 1,
         [](I i, K, O o) { return i.host.grabber->GetBufferCount(o.At<SHORT>(0)); }},
        {"ITavrinGenericGrabber", "GetNextImage", 1,
         [](I i, K, O o) { return i.host.grabber->GetNextImage(o.At<ImageHeader*>(0)); }},
        {"ITavrinImageProp", "GetROI", 4,
         [](I i, K, O o) {
             // Run four times, with a different one of the four pointers null each time; the other
             // three must keep their pattern.
             return i.host.image->GetROI(o.At<LONG>(0), o.At<LONG>(1), o.At<LONG>(2),
                                         o.At<LONG>(3));
         }},
        {"ITavrinImageProp", "GetImageSize", 1,
         [](I i, K, O o) { return i.host.image->GetImageSize(o.At<LONG>(0)); }},
        {"ITavrinImageProp", "GetBitsPerPixel", 1,
         [](I i, K, O o) { return i.host.image->GetBitsPerPixel(o.At<LONG>(0)); }},
        {"ITavrinImageProp", "GetBitDepth", 1,
         [](I i, K, O o) { return i.host.image->GetBitDepth(o.At<LONG>(0)); }},
        {"ITavrinImageProp", "GetImageFormat", 1,
         [](I i, K, O o) { return i.host.image->GetImageFormat(o.At<LONG>(0)); }},
        {"ITavrinBufferUsageProp", "GetCurrentUsage", 1,
         [](I i, K, O o) { return i.host.buffer_usage->GetCurrentUsage(o.At<LONG>(0)); }},
        {"ITavrinBufferUsageProp", "GetMaximumUsage", 1,
         [](I i, K, O o) { return i.host.buffer_usage->GetMaximumUsage(o.At<LONG>(0)); }},
        {"ITavrinBufferUsageProp", "GetBufferTotal", 1,
         [](I i, K, O o) { return i.host.buffer_usage->GetBufferTotal(o.At<LONG>(0)); }},
        {"ITavrinTimeSourceProp", "QuerySyncStatus", 1,
         [](I i, K, O o) { return i.host.time_source->QuerySyncStatus(o.At<LONG>(0)); }},
        {"ITavrinTimeSourceProp", "QueryGPSSupport", 1,
         [](I i, K, O o) { return i.host.time_source->QueryGPSSupport(o.At<LONG>(0)); }},
        // Its argument is read, not written; a null one all the same gives E_POINTER.
        {"ITavrinTimeSourceProp", "RequestGPSData", 1,
         [](I i, K, O o) { return i.host.time_source->RequestGPSData(o.At<LONG>(0), 1); }},
        {"ITavrinAdjustment", "GetAdjustmentCount", 1,
         [](I i, K, O o) { return i.host.adjustment->GetAdjustmentCount(o.At<LONG>(0)); }},
        {"ITavrinAdjustment", "GetAdjustmentInfo", 11,
         [](I i, K, O o) {
             // The leading 0 is the index of the adjustment and no out-pointer, so position 0 is
             // the key that follows it. The types change from LONG to BSTR to double along the
             // list, and each At must name the one its parameter has or the call does not compile.
             return i.host.adjustment->GetAdjustmentInfo(
                 0, o.At<LONG>(0), o.At<BSTR>(1), o.At<LONG>(2), o.At<LONG>(3), o.At<double>(4),
                 o.At<double>(5), o.At<LONG>(6), o.At<LONG>(7), o.At<LONG>(8), o.At<LONG>(9),
                 o.At<LONG>(10));
         }},
        {"ITavrinAdjustment", "GetAdjustmentInt", 1,
         [](I i, K k, O o) {
             // Before Load the key is 0 and no camera is loaded, yet the null pointer must still
             // be reported as E_POINTER; its check has to come ahead of those for the key and the
             // camera.
             return i.host.adjustment->GetAdjustmentInt(k.adjustment, o.At<LONG>(0));
         }},
        {"ITavrinAdjustment", "GetAdjustmentDouble", 1,
         [](I i, K k, O o) {
             return i.host.adjustment->GetAdjustmentDouble(k.adjustment, o.At<double>(0));
         }},
        {"ITavrinAdjustment", "GetAdjustmentAux", 1,
         [](I i, K k, O o) {
             return i.host.adjustment->GetAdjustmentAux(k.adjustment, o.At<LONG>(0));
         }},
        {"ITavrinSettingsProp", "GetSettingCount", 1,
         [](I i, K, O o) { return i.host.settings->GetSettingCount(o.At<LONG>(0)); }},
        {"ITavrinSettingsProp", "GetChoiceCount", 1,
         [](I i, K k, O o) { return i.host.settings->GetChoiceCount(k.setting, o.At<LONG>(0)); }},
        {"ITavrinSettingsProp", "GetSettingInfo", 2,
         [](I i, K, O o) {
             return i.host.settings->GetSettingInfo(0, o.At<BSTR>(0), o.At<LONG>(1));
         }},
        {"ITavrinSettingsProp", "GetChoiceInfo", 2,
         [](I i, K k, O o) {
             return i.host.settings->GetChoiceInfo(k.setting, 0, o.At<BSTR>(0), o.At<LONG>(1));
         }},
        {"ITavrinSettingsProp", "GetCurrentChoice", 1,
         [](I i, K k, O o) { return i.host.settings->GetCurrentChoice(k.setting, o.At<LONG>(0)); }},
        {"ITavrinAdvanceSettingsProp", "GetGroupCount", 1,
         [](I i, K, O o) { return i.host.advanced->GetGroupCount(o.At<LONG>(0)); }},
        {"ITavrinAdvanceSettingsProp", "GetGroup", 2,
         [](I i, K, O o) { return i.host.advanced->GetGroup(0, o.At<LONG>(0), o.At<BSTR>(1)); }},
        {"ITavrinAdvanceSettingsProp", "GetFeatureCount", 1,
         [](I i, K k, O o) { return i.host.advanced->GetFeatureCount(k.group, o.At<LONG>(0)); }},
        {"ITavrinAdvanceSettingsProp", "GetFeature", 4,
         [](I i, K k, O o) {
             // Here the feature is chosen by index, which comes before the group's key; the calls
             // below use the feature's own key.
             return i.host.advanced->GetFeature(0, k.group, o.At<LONG>(0), o.At<BSTR>(1),
                                                o.At<LONG>(2), o.At<LONG>(3));
         }},
        {"ITavrinAdvanceSettingsProp", "IsFeatureWritable", 1,
         [](I i, K k, O o) {
             return i.host.advanced->IsFeatureWritable(k.group, k.feature, o.At<LONG>(0));
         }},
        {"ITavrinAdvanceSettingsProp", "GetEnumEntryCount", 1,
         [](I i, K k, O o) {
             return i.host.advanced->GetEnumEntryCount(k.group, k.feature, o.At<LONG>(0));
         }},
        {"ITavrinAdvanceSettingsProp", "GetEnumEntry", 2,
         [](I i, K k, O o) {
             return i.host.advanced->GetEnumEntry(0, k.group, k.feature, o.At<BSTR>(0),
                                                  o.At<LONG>(1));
         }},
        {"ITavrinAdvanceSettingsProp", "GetEnumValue", 1,
         [](I i, K k, O o) {
             // The enum, integer, double and bool getters are run on one and the same feature,
             // which need not have that type. The null pointer must be refused first, ahead of a
             // check of the type.
             return i.host.advanced->GetEnumValue(k.group, k.feature, o.At<LONG>(0));
         }},
        {"ITavrinAdvanceSettingsProp", "GetIntegerRange", 3,
         [](I i, K k, O o) {
             return i.host.advanced->GetIntegerRange(k.group, k.feature, o.At<LONG>(0),
                                                     o.At<LONG>(1), o.At<LONG>(2));
         }},
        {"ITavrinAdvanceSettingsProp", "GetIntegerValue", 1,
         [](I i, K k, O o) {
             return i.host.advanced->GetIntegerValue(k.group, k.feature, o.At<LONG>(0));
         }},
        {"ITavrinAdvanceSettingsProp", "GetDoubleRange", 3,
         [](I i, K k, O o) {
             return i.host.advanced->GetDoubleRange(k.group, k.feature, o.At<double>(0),
                                                    o.At<double>(1), o.At<LONG>(2));
         }},
        {"ITavrinAdvanceSettingsProp", "GetDoubleValue", 1,
         [](I i, K k, O o) {
             return i.host.advanced->GetDoubleValue(k.group, k.feature, o.At<double>(0));
         }},
        {"ITavrinAdvanceSettingsProp", "GetBoolValue", 1,
         [](I i, K k, O o) {
             return i.host.advanced->GetBoolValue(k.group, k.feature, o.At<LONG>(0));
         }},
        {"ITavrinAdvanceSettingsProp", "GetStoreName", 1,
         [](I i, K, O o) { return i.host.advanced->GetStoreName(o.At<BSTR>(0)); }},
        {"ITavrinInputSupport", "GetInputSupport", 1,
         [](I i, K, O o) {
             // The interface fills in a pointer, so T is itself a pointer type and At yields a
             // pointer to a pointer.
             return i.host.input_support->GetInputSupport(o.At<CInputSupport*>(0));
         }},
        {"IUnknown", "QueryInterface", 1,
         [](I i, K, O o) { return i.host.grabber->QueryInterface(IID_IUnknown, o.At<void*>(0)); }},
        {"IDispatch", "GetTypeInfoCount", 1,
         [](I i, K, O o) { return i.dispatch->GetTypeInfoCount(o.At<UINT>(0)); }},
        {"IDispatch", "GetTypeInfo", 1,
         [](I i, K, O o) { return i.dispatch->GetTypeInfo(0, 0, o.At<ITypeInfo*>(0)); }},
        {"IDispatch", "GetIDsOfNames", 1,
         [](I i, K, O o) {
             // An array of OLECHAR, spelled out letter by letter, because a wide literal has
             // wchar_t, which need not be the same type outside Windows. It is not const because
             // LPOLESTR points to writable characters.
             OLECHAR name[] = {'L', 'o', 'a', 'd', 0};
             LPOLESTR names[] = {name};
             return i.dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, o.At<DISPID>(0));
         }},
        {"ISpecifyPropertyPages", "GetPages", 1,
         [](I i, K, O o) { return i.pages->GetPages(o.At<CAUUID>(0)); }},
        {"ITavrinGrabberInput", "IsModulePresent", 1,
         [](I i, K, O o) { return i.host.input->IsModulePresent(o.At<LONG>(0)); }},
        {"ITavrinGrabberInput", "GetModuleCount", 1,
         [](I i, K, O o) { return i.host.input->GetModuleCount(o.At<LONG>(0)); }},
        {"ITavrinGrabberInput", "GetModuleName", 1,
         [](I i, K, O o) { return i.host.input->GetModuleName(o.At<BSTR>(0)); }},
        {"ITavrinGrabberInput", "GetModuleID", 1,
         [](I i, K, O o) { return i.host.input->GetModuleID(o.At<LONG>(0)); }},
        {"ITavrinGrabberInput", "GetInputDelay", 1,
         [](I i, K, O o) { return i.host.input->GetInputDelay(o.At<LONG>(0)); }},
        {"ITavrinGrabberInput", "GetStartInputCondition", 1,
         [](I i, K, O o) { return i.host.input->GetStartInputCondition(o.At<LONG>(0)); }},
        {"ITavrinGrabberInput", "GetStopInputCondition", 1,
         [](I i, K, O o) { return i.host.input->GetStopInputCondition(o.At<LONG>(0)); }},
        {"ITavrinGrabberInput", "GetStartInputLine", 1,
         [](I i, K, O o) { return i.host.input->GetStartInputLine(o.At<LONG>(0)); }},
        {"ITavrinGrabberInput", "GetStopInputLine", 1,
         [](I i, K, O o) { return i.host.input->GetStopInputLine(o.At<LONG>(0)); }},
        {"ITavrinGrabberInput", "GetInputLineCount", 1,
         [](I i, K, O o) { return i.host.input->GetInputLineCount(o.At<LONG>(0)); }},
        {"ITavrinGrabberInput", "GetInputLineInfo", 2,
         [](I i, K, O o) {
             return i.host.input->GetInputLineInfo(0, o.At<BSTR>(0), o.At<LONG>(1));
         }},
        {"ITavrinGrabberInput", "GetInputLineState", 1,
         [](I i, K, O o) { return i.host.input->GetInputLineState(1, o.At<LONG>(0)); }},
    };
    return cases;
}

// Every case with each of its out-pointers null in turn.
void ExpectEveryNullOutPointerRefused(const Objects& objects, const Keys& keys) {
    for (const OutPointerCase& test : Cases()) {
        // The number of calls per case equals its out_arguments: a single-pointer method is called
        // once, GetAdjustmentInfo 11 times.
        for (int position = 0; position < test.out_arguments; ++position) {
            SCOPED_TRACE(std::string(test.interface_name) + "::" + test.method + ", argument " +
                         std::to_string(position));
            // New for each call, so that a stray write is charged to the call that made it and
            // does not fail the next ones.
            OutArguments out(position);
            EXPECT_EQ(test.call(objects, keys, out), E_POINTER);
            EXPECT_TRUE(out.Untouched());
        }
    }
}

// Keys of the first adjustment, setting, group and the group's first feature.
Keys KeysOfTheCamera(const GrabberInterfaces& interfaces) {
    // The checks below are EXPECT because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    Keys keys;
    com::ScopedBstr name;
    // Takes several outputs of one call at once, as just the keys are kept.
    LONG unused = 0;
    double unused_double = 0.0;
    EXPECT_EQ(interfaces.adjustment->GetAdjustmentInfo(0, &keys.adjustment, name.Receive(), &unused,
                                                       &unused, &unused_double, &unused_double,
                                                       &unused, &unused, &unused, &unused, &unused),
              S_OK);
    EXPECT_EQ(interfaces.settings->GetSettingInfo(0, name.Receive(), &keys.setting), S_OK);
    // The group's key has to be read first, since GetFeature below takes it as input.
    EXPECT_EQ(interfaces.advanced->GetGroup(0, &keys.group, name.Receive()), S_OK);
    EXPECT_EQ(interfaces.advanced->GetFeature(0, keys.group, &keys.feature, name.Receive(), &unused,
                                              &unused),
              S_OK);
    return keys;
}

TEST_F(ModuleTest, EveryNullOutPointerGivesEPointerBeforeAndAfterLoad) {
    const auto grabber = NewGrabber();
    ASSERT_TRUE(grabber);
    Objects objects;
    ASSERT_EQ(GrabberInterfaces::Query(grabber.Get(), &objects.host), S_OK);
    ASSERT_EQ(grabber->QueryInterface(IID_IDispatch,
                                      reinterpret_cast<void**>(objects.dispatch.Receive())),
              S_OK);
    ASSERT_EQ(grabber->QueryInterface(IID_ISpecifyPropertyPages,
                                      reinterpret_cast<void**>(objects.pages.Receive())),
              S_OK);
    {
        SCOPED_TRACE("before Load");
        // Without a camera there are no keys to read, so zeros are passed.
        ExpectEveryNullOutPointerRefused(objects, Keys{});
    }
    com::ScopedBstr path(platform::AnsiToUtf16(registry_path_));
    // The same object goes from unloaded to loaded, so the interfaces obtained before stay in use.
    ASSERT_EQ(objects.host.grabber->Load(path.Get()), S_OK);
    SCOPED_TRACE("after Load");
    // The keys are read after Load, and reading them also shows that the four calls used for it
    // succeed with valid pointers.
    ExpectEveryNullOutPointerRefused(objects, KeysOfTheCamera(objects.host));
}

}  // namespace
}  // namespace tvn::module_test
