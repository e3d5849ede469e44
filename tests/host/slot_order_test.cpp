/*
 * Checks that each host interface keeps its methods in the order and with the argument types that
 * a binary host relies on. Compile-time asserts first fix the shape of the interfaces. Each test
 * then makes a recorder whose methods note their own names, and hands it to ExpectSlots with a
 * table of names and callers. ExpectSlots calls the entries by number, bypassing the compiler's
 * own lookup, and compares the name the recorder noted with the name in the table. The first three
 * entries are shared, because each interface begins with IUnknown.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>
#include <vector>

#include "host/host_interfaces.h"
#include "slot_caller.h"

namespace {

using tvn::host::test::CallSlot;
using tvn::host::test::Recording;

// An interface is its method table and nothing else: no data, no destructor in the table.
template <typename Interface>
constexpr bool kIsPlainInterface =
    std::is_abstract_v<Interface> && !std::has_virtual_destructor_v<Interface> &&
    sizeof(Interface) == sizeof(void*) && std::is_base_of_v<IUnknown, Interface>;
// An interface of one pointer's size has a single method table, so the object's first bytes lead
// to every slot. Extra data or a second interface base would raise the size; a virtual destructor
// would take up table space of its own and push later methods down.
static_assert(kIsPlainInterface<ITavrinJAI>);
// kIsPlainInterface asks just for IUnknown; scripting clients also need the four IDispatch methods
// in the slots after it.
static_assert(std::is_base_of_v<IDispatch, ITavrinJAI>);
static_assert(kIsPlainInterface<ITavrinGenericGrabber>);
static_assert(kIsPlainInterface<ITavrinImageProp>);
static_assert(kIsPlainInterface<ITavrinBufferUsageProp>);
static_assert(kIsPlainInterface<ITavrinSettingsProp>);
static_assert(kIsPlainInterface<ITavrinAdjustment>);
static_assert(kIsPlainInterface<ITavrinAdvanceSettingsProp>);
static_assert(kIsPlainInterface<ITavrinTimeSourceProp>);
static_assert(kIsPlainInterface<ITavrinGrabberInput>);
static_assert(kIsPlainInterface<ITavrinInputSupport>);

// One expected table entry: the method's name, and a call through the slot with the argument
// types the host passes (all zero).
using Invoke = void (*)(void* object, std::size_t slot);
// One row pairs a name with a typed caller. The row's position, not a field, gives the slot
// number, so rows must stay in table order.
struct Slot {
    // Must equal the method's __func__, which is the bare name without class or arguments.
    const char* name;
    Invoke invoke;
};

// Makes a caller for one signature. Result and Arguments are given explicitly, not deduced, so a
// SHORT stays a SHORT. On 32-bit Windows the called method removes its own arguments from the
// stack, so a wrong list would leave the stack unbalanced.
template <typename Result, typename... Arguments>
constexpr Invoke Call() {
    // Captures nothing, so it converts to a plain function pointer. Arguments{} gives zero for
    // numbers and null for pointers: With<LONG, LONG*> passes 0 and nullptr. The result is
    // dropped, as the name noted by the recorder is what counts.
    return [](void* object, std::size_t slot) {
        CallSlot<Result, Arguments...>(object, slot, Arguments{}...);
    };
}
// Short form for the methods that return HRESULT; AddRef and Release return ULONG and use Call
// directly.
template <typename... Arguments>
constexpr Invoke With() {
    return Call<HRESULT, Arguments...>();
}

// Slots 0 to 2 of every table. The REFIID parameter is written as const IID*, because a reference
// is passed as an address; the null passed here is never read by the recorder. Calling Release
// frees nothing either, so the recorder can stay on the stack.
const std::vector<Slot> kUnknownSlots = {
    {"QueryInterface", With<const IID*, void**>()},
    {"AddRef", Call<ULONG>()},
    {"Release", Call<ULONG>()},
};

// Interface is named by the caller and decides whose table is walked; Recorder is deduced. Parts
// are joined end to end, so a derived interface can be written as its base's rows followed by its
// own.
template <typename Interface, typename Recorder>
void ExpectSlots(Recorder& recorder, const std::vector<std::vector<Slot>>& parts) {
    // Cast to the interface before the type is lost to void*, since CallSlot reads the table
    // pointer from the first bytes at this address.
    void* object = static_cast<Interface*>(&recorder);
    // Runs on across parts and is not reset: after the three IUnknown rows the next part starts at
    // slot 3.
    std::size_t index = 0;
    for (const std::vector<Slot>& part : parts) {
        for (const Slot& slot : part) {
            slot.invoke(object, index);
            // Names within a table are unique, so a name left over from the previous slot cannot
            // match. A swap of two methods shows up as two failures that give their slots; EXPECT
            // lets the walk go on to report both.
            EXPECT_EQ(recorder.last(), slot.name) << "slot " << index;
            ++index;
        }
    }
}

// Slot order comes from the interface's declaration, so the order of the overrides here has no
// effect. The override keyword ties each signature to the interface: a changed parameter stops the
// build.
class TavrinJai final : public Recording<ITavrinJAI> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return Hit(__func__);
    }
    // Inside this class the name means the IDispatch method and hides the function-pointer alias
    // Invoke declared above.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return Hit(__func__);
    }
};

// ITavrinJAI adds no methods of its own: IUnknown fills slots 0 to 2 and IDispatch 3 to 6, from
// GetTypeInfoCount to Invoke.
TEST(HostInterfaces, TavrinJaiIsIDispatchAlone) {
    TavrinJai recorder;
    ExpectSlots<ITavrinJAI>(
        recorder,
        {kUnknownSlots,
         {{"GetTypeInfoCount", With<UINT*>()},
          {"GetTypeInfo", With<UINT, LCID, ITypeInfo**>()},
          {"GetIDsOfNames", With<const IID*, LPOLESTR*, UINT, LCID, DISPID*>()},
          {"Invoke",
           With<DISPID, const IID*, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*>()}}});
}

// The test creates this class by value, so every pure method must be overridden: one added to the
// interface leaves the recorder abstract and stops the build. Such a method then needs a row in
// the test's table too.
class GenericGrabber final : public Recording<ITavrinGenericGrabber> {
public:
    HRESULT STDMETHODCALLTYPE Load(BSTR) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE ShowPropertyPages(HWND, LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE AllocateBuffers(SHORT) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE ReallocateBuffers() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE DeleteCurrentImage() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE FreeBuffers() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE ReleaseCurrentImage() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE ReleaseAllImages() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetBufferCount(SHORT*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE QueueNextBuffer() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetNextImage(ImageHeader**) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE StartGrab() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE StopGrab() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE WakeGrabber() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE WakeReader() override { return Hit(__func__); }
};

// Fifteen methods follow IUnknown, from Load in slot 3 to WakeReader in slot 17. Many take no
// arguments, so a swap such as StartGrab with StopGrab would still compile and run, and can be
// seen by name alone.
TEST(HostInterfaces, GenericGrabberSlots) {
    GenericGrabber recorder;
    ExpectSlots<ITavrinGenericGrabber>(recorder, {kUnknownSlots,
                                                  {{"Load", With<BSTR>()},
                                                   {"ShowPropertyPages", With<HWND, LONG>()},
                                                   {"AllocateBuffers", With<SHORT>()},
                                                   {"ReallocateBuffers", With<>()},
                                                   {"DeleteCurrentImage", With<>()},
                                                   {"FreeBuffers", With<>()},
                                                   {"ReleaseCurrentImage", With<>()},
                                                   {"ReleaseAllImages", With<>()},
                                                   {"GetBufferCount", With<SHORT*>()},
                                                   {"QueueNextBuffer", With<>()},
                                                   {"GetNextImage", With<ImageHeader**>()},
                                                   {"StartGrab", With<>()},
                                                   {"StopGrab", With<>()},
                                                   {"WakeGrabber", With<>()},
                                                   {"WakeReader", With<>()}}});
}

class ImageProp final : public Recording<ITavrinImageProp> {
public:
    HRESULT STDMETHODCALLTYPE GetROI(LONG*, LONG*, LONG*, LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetROI(LONG, LONG, LONG, LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetImageSize(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetBitsPerPixel(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetBitDepth(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetImageFormat(LONG*) override { return Hit(__func__); }
};

// Slots 3 to 8. The four getters at the end share one signature, so nothing but the noted name
// tells them apart.
TEST(HostInterfaces, ImagePropSlots) {
    ImageProp recorder;
    ExpectSlots<ITavrinImageProp>(recorder, {kUnknownSlots,
                                             {{"GetROI", With<LONG*, LONG*, LONG*, LONG*>()},
                                              {"SetROI", With<LONG, LONG, LONG, LONG>()},
                                              {"GetImageSize", With<LONG*>()},
                                              {"GetBitsPerPixel", With<LONG*>()},
                                              {"GetBitDepth", With<LONG*>()},
                                              {"GetImageFormat", With<LONG*>()}}});
}

class BufferUsageProp final : public Recording<ITavrinBufferUsageProp> {
public:
    HRESULT STDMETHODCALLTYPE GetCurrentUsage(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetMaximumUsage(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetBufferTotal(LONG*) override { return Hit(__func__); }
};

// Slots 3 to 5, with one signature for all three: a reordering would compile and give the host the
// wrong figure without any error, which is why the name is checked.
TEST(HostInterfaces, BufferUsagePropSlots) {
    BufferUsageProp recorder;
    ExpectSlots<ITavrinBufferUsageProp>(recorder, {kUnknownSlots,
                                                   {{"GetCurrentUsage", With<LONG*>()},
                                                    {"GetMaximumUsage", With<LONG*>()},
                                                    {"GetBufferTotal", With<LONG*>()}}});
}

class SettingsProp final : public Recording<ITavrinSettingsProp> {
public:
    HRESULT STDMETHODCALLTYPE GetSettingCount(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetChoiceCount(LONG, LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetSettingInfo(LONG, BSTR*, LONG*) override { return Hit(__func__); }
    // Two values come before the out pointers, one more than in GetSettingInfo; a host that mixed
    // up the two slots would pass a pointer where the second value belongs.
    HRESULT STDMETHODCALLTYPE GetChoiceInfo(LONG, LONG, BSTR*, LONG*) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE GetCurrentChoice(LONG, LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetCurrentChoice(LONG, LONG) override { return Hit(__func__); }
};

TEST(HostInterfaces, SettingsPropSlots) {
    SettingsProp recorder;
    ExpectSlots<ITavrinSettingsProp>(recorder,
                                     {kUnknownSlots,
                                      {{"GetSettingCount", With<LONG*>()},
                                       {"GetChoiceCount", With<LONG, LONG*>()},
                                       {"GetSettingInfo", With<LONG, BSTR*, LONG*>()},
                                       {"GetChoiceInfo", With<LONG, LONG, BSTR*, LONG*>()},
                                       {"GetCurrentChoice", With<LONG, LONG*>()},
                                       {"SetCurrentChoice", With<LONG, LONG>()}}});
}

class Adjustment final : public Recording<ITavrinAdjustment> {
public:
    HRESULT STDMETHODCALLTYPE GetAdjustmentCount(LONG*) override { return Hit(__func__); }
    // The longest argument list among these interfaces: one value and eleven pointers. The row in
    // the table must repeat all twelve in this order.
    HRESULT STDMETHODCALLTYPE GetAdjustmentInfo(LONG, LONG*, BSTR*, LONG*, LONG*, double*, double*,
                                                LONG*, LONG*, LONG*, LONG*, LONG*) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE GetAdjustmentInt(LONG, LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetAdjustmentInt(LONG, LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetAdjustmentDouble(LONG, double*) override { return Hit(__func__); }
    // A double by value is passed in a floating-point register on 64-bit builds and takes 8 bytes
    // of stack on 32-bit Windows, so its row must say double and not LONG.
    HRESULT STDMETHODCALLTYPE SetAdjustmentDouble(LONG, double) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetAdjustmentAux(LONG, LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetAdjustmentAux(LONG, LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE ExecuteAdjustment(LONG) override { return Hit(__func__); }
};

// Slots 3 to 11: the count, the description, then a getter and setter each for the int, double and
// aux forms, and ExecuteAdjustment last. The getter comes before the setter in every pair, for
// example 7 and 8 for double.
TEST(HostInterfaces, AdjustmentSlots) {
    Adjustment recorder;
    ExpectSlots<ITavrinAdjustment>(
        recorder, {kUnknownSlots,
                   {{"GetAdjustmentCount", With<LONG*>()},
                    {"GetAdjustmentInfo", With<LONG, LONG*, BSTR*, LONG*, LONG*, double*, double*,
                                               LONG*, LONG*, LONG*, LONG*, LONG*>()},
                    {"GetAdjustmentInt", With<LONG, LONG*>()},
                    {"SetAdjustmentInt", With<LONG, LONG>()},
                    {"GetAdjustmentDouble", With<LONG, double*>()},
                    {"SetAdjustmentDouble", With<LONG, double>()},
                    {"GetAdjustmentAux", With<LONG, LONG*>()},
                    {"SetAdjustmentAux", With<LONG, LONG>()},
                    {"ExecuteAdjustment", With<LONG>()}}});
}

class AdvanceSettingsProp final : public Recording<ITavrinAdvanceSettingsProp> {
public:
    HRESULT STDMETHODCALLTYPE GetGroupCount(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetGroup(LONG, LONG*, BSTR*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetFeatureCount(LONG, LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetFeature(LONG, LONG, LONG*, BSTR*, LONG*, LONG*) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE IsFeatureWritable(LONG, LONG, LONG*) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE GetEnumEntryCount(LONG, LONG, LONG*) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE GetEnumEntry(LONG, LONG, LONG, BSTR*, LONG*) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE GetEnumValue(LONG, LONG, LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetEnumValue(LONG, LONG, LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetIntegerRange(LONG, LONG, LONG*, LONG*, LONG*) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE GetIntegerValue(LONG, LONG, LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetIntegerValue(LONG, LONG, LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetDoubleRange(LONG, LONG, double*, double*, LONG*) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE GetDoubleValue(LONG, LONG, double*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetDoubleValue(LONG, LONG, double) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetBoolValue(LONG, LONG, LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetBoolValue(LONG, LONG, LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE ExecuteFeatureCommand(LONG, LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetStoreName(BSTR*) override { return Hit(__func__); }
};

// Nineteen methods in slots 3 to 21. For numbers the order is range, get, set: integers use 12 to
// 14 and doubles 15 to 17. GetEnumValue, GetIntegerValue and GetBoolValue share a signature, in
// slots 10, 13 and 18, so a mix-up among them would be caught by name and not by type.
TEST(HostInterfaces, AdvanceSettingsPropSlots) {
    AdvanceSettingsProp recorder;
    ExpectSlots<ITavrinAdvanceSettingsProp>(
        recorder, {kUnknownSlots,
                   {{"GetGroupCount", With<LONG*>()},
                    {"GetGroup", With<LONG, LONG*, BSTR*>()},
                    {"GetFeatureCount", With<LONG, LONG*>()},
                    {"GetFeature", With<LONG, LONG, LONG*, BSTR*, LONG*, LONG*>()},
                    {"IsFeatureWritable", With<LONG, LONG, LONG*>()},
                    {"GetEnumEntryCount", With<LONG, LONG, LONG*>()},
                    {"GetEnumEntry", With<LONG, LONG, LONG, BSTR*, LONG*>()},
                    {"GetEnumValue", With<LONG, LONG, LONG*>()},
                    {"SetEnumValue", With<LONG, LONG, LONG>()},
                    {"GetIntegerRange", With<LONG, LONG, LONG*, LONG*, LONG*>()},
                    {"GetIntegerValue", With<LONG, LONG, LONG*>()},
                    {"SetIntegerValue", With<LONG, LONG, LONG>()},
                    {"GetDoubleRange", With<LONG, LONG, double*, double*, LONG*>()},
                    {"GetDoubleValue", With<LONG, LONG, double*>()},
                    {"SetDoubleValue", With<LONG, LONG, double>()},
                    {"GetBoolValue", With<LONG, LONG, LONG*>()},
                    {"SetBoolValue", With<LONG, LONG, LONG>()},
                    {"ExecuteFeatureCommand", With<LONG, LONG>()},
                    {"GetStoreName", With<BSTR*>()}}});
}

class TimeSourceProp final : public Recording<ITavrinTimeSourceProp> {
public:
    HRESULT STDMETHODCALLTYPE QuerySyncStatus(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE QueryGPSSupport(LONG*) override { return Hit(__func__); }
    // The pointer comes first and the value second, the reverse of methods such as
    // GetAdjustmentInt; the row has to keep that order.
    HRESULT STDMETHODCALLTYPE RequestGPSData(LONG*, LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE StopGPSData() override { return Hit(__func__); }
};

TEST(HostInterfaces, TimeSourcePropSlots) {
    TimeSourceProp recorder;
    ExpectSlots<ITavrinTimeSourceProp>(recorder, {kUnknownSlots,
                                                  {{"QuerySyncStatus", With<LONG*>()},
                                                   {"QueryGPSSupport", With<LONG*>()},
                                                   {"RequestGPSData", With<LONG*, LONG>()},
                                                   {"StopGPSData", With<>()}}});
}

class GrabberInput final : public Recording<ITavrinGrabberInput> {
public:
    HRESULT STDMETHODCALLTYPE IsModulePresent(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetModuleCount(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetModuleName(BSTR*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetModuleID(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE InitModule(LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetInputCondition(LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetInputLine(LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetInputDelay(LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetInputDelay(LONG*) override { return Hit(__func__); }
    // The callback type and the two 32-bit values are spelled as in the interface. A zeroed
    // IOCallback is passed, and the recorder neither stores nor calls it.
    HRESULT STDMETHODCALLTYPE SetIOCallback(IOCallback, uint32_t, uint32_t) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE StartMonitoring() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE StopMonitoring() override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetStartInputCondition(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetStartInputCondition(LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetStopInputCondition(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetStopInputCondition(LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetStartInputLine(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetStartInputLine(LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetStopInputLine(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE SetStopInputLine(LONG) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetInputLineCount(LONG*) override { return Hit(__func__); }
    HRESULT STDMETHODCALLTYPE GetInputLineInfo(LONG, BSTR*, LONG*) override {
        return Hit(__func__);
    }
    HRESULT STDMETHODCALLTYPE GetInputLineState(LONG, LONG*) override { return Hit(__func__); }
};

// The longest table, slots 3 to 25. From slot 15 to 22 getters and setters alternate, conditions
// in 15 to 18 and lines in 19 to 22, start before stop in both. The input delay is the exception:
// its setter is in slot 10 and its getter in 11.
TEST(HostInterfaces, GrabberInputSlots) {
    GrabberInput recorder;
    ExpectSlots<ITavrinGrabberInput>(recorder,
                                     {kUnknownSlots,
                                      {{"IsModulePresent", With<LONG*>()},
                                       {"GetModuleCount", With<LONG*>()},
                                       {"GetModuleName", With<BSTR*>()},
                                       {"GetModuleID", With<LONG*>()},
                                       {"InitModule", With<LONG>()},
                                       {"SetInputCondition", With<LONG>()},
                                       {"SetInputLine", With<LONG>()},
                                       {"SetInputDelay", With<LONG>()},
                                       {"GetInputDelay", With<LONG*>()},
                                       {"SetIOCallback", With<IOCallback, uint32_t, uint32_t>()},
                                       {"StartMonitoring", With<>()},
                                       {"StopMonitoring", With<>()},
                                       {"GetStartInputCondition", With<LONG*>()},
                                       {"SetStartInputCondition", With<LONG>()},
                                       {"GetStopInputCondition", With<LONG*>()},
                                       {"SetStopInputCondition", With<LONG>()},
                                       {"GetStartInputLine", With<LONG*>()},
                                       {"SetStartInputLine", With<LONG>()},
                                       {"GetStopInputLine", With<LONG*>()},
                                       {"SetStopInputLine", With<LONG>()},
                                       {"GetInputLineCount", With<LONG*>()},
                                       {"GetInputLineInfo", With<LONG, BSTR*, LONG*>()},
                                       {"GetInputLineState", With<LONG, LONG*>()}}});
}

class InputSupport final : public Recording<ITavrinInputSupport> {
public:
    HRESULT STDMETHODCALLTYPE GetInputSupport(CInputSupport**) override { return Hit(__func__); }
};

// One method after IUnknown, in slot 3. Even so the shared rows are walked first, as they move the
// index from 0 to 3.
TEST(HostInterfaces, InputSupportSlots) {
    InputSupport recorder;
    ExpectSlots<ITavrinInputSupport>(
        recorder, {kUnknownSlots, {{"GetInputSupport", With<CInputSupport**>()}}});
}

}  // namespace
