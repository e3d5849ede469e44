#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "camera/jai_card.h"
#include "com/com.h"
#include "grabber/adjustment_support_interface.h"
#include "grabber/advance_settings_interface.h"
#include "grabber/module_lock.h"
#include "grabber/object_root.h"
#include "grabber/setting_interface.h"
#include "grabber/specify_property_pages.h"
#include "grabber/tavrin_jai_co_class.h"
#include "grabber/tavrin_jai_dispatch.h"
#include "grabber/time_source_interface.h"
#include "host/host_interfaces.h"

// The grabber object, the one COM class of the module and the only object the host creates.
// It owns the camera card, which Load creates, hands each interface implementation its base of
// the card, and turns failure texts thrown by the card into COM errors. Methods that act on the
// card return E_FAIL while no card is loaded.
class CTavrinJAI final : public CObjectRoot,
                         public CTavrinJAICoClass,
                         public ISupportErrorInfo,
                         public CTavrinJAIDispatch,
                         public CSpecifyPropertyPages,
                         public ITavrinGenericGrabber,
                         public ITavrinImageProp,
                         public ITavrinBufferUsageProp,
                         public CTimeSourceInterface,
                         public ITavrinInputSupport,
                         public ITavrinGrabberInput,
                         public CAdjustmentSupportInterface,
                         public CSettingInterface,
                         public CAdvanceSettingsInterface {
public:
    // Creates a grabber object and queries it for iid. With an outer object it is aggregated:
    // iid must then be IID_IUnknown, and *object receives the inner unknown.
    static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object);

    // IUnknown, for every interface of the object.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ISupportErrorInfo: S_OK for ITavrinJAI only, although the host interfaces set error
    // information all the same.
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override;

    // ITavrinGenericGrabber (generic_grabber.cpp). Load lets a message text thrown while the
    // card is built pass to the caller unchanged; in a MinGW build, where no exception may leave
    // the DLL, the text becomes error information instead.
    HRESULT STDMETHODCALLTYPE Load(BSTR registry_path) override;
    HRESULT STDMETHODCALLTYPE ShowPropertyPages(HWND parent, LONG mode) override;
    HRESULT STDMETHODCALLTYPE AllocateBuffers(SHORT count) override;
    HRESULT STDMETHODCALLTYPE ReallocateBuffers() override;
    HRESULT STDMETHODCALLTYPE DeleteCurrentImage() override;
    HRESULT STDMETHODCALLTYPE FreeBuffers() override;
    HRESULT STDMETHODCALLTYPE ReleaseCurrentImage() override;
    HRESULT STDMETHODCALLTYPE ReleaseAllImages() override;
    HRESULT STDMETHODCALLTYPE GetBufferCount(SHORT* count) override;
    HRESULT STDMETHODCALLTYPE QueueNextBuffer() override;
    // The oldest filled image; waits when there is none. Null only when WakeReader ended the
    // wait. S_FALSE with "overrun" when it had to wait.
    HRESULT STDMETHODCALLTYPE GetNextImage(ImageHeader** image) override;
    HRESULT STDMETHODCALLTYPE StartGrab() override;
    HRESULT STDMETHODCALLTYPE StopGrab() override;
    HRESULT STDMETHODCALLTYPE WakeGrabber() override;
    HRESULT STDMETHODCALLTYPE WakeReader() override;

    // ITavrinImageProp (image_prop.cpp).
    HRESULT STDMETHODCALLTYPE GetROI(LONG* width, LONG* height, LONG* x_offset,
                                     LONG* y_offset) override;
    HRESULT STDMETHODCALLTYPE SetROI(LONG width, LONG height, LONG x_offset,
                                     LONG y_offset) override;
    HRESULT STDMETHODCALLTYPE GetImageSize(LONG* byte_count) override;
    HRESULT STDMETHODCALLTYPE GetBitsPerPixel(LONG* bits) override;
    HRESULT STDMETHODCALLTYPE GetBitDepth(LONG* bits) override;
    HRESULT STDMETHODCALLTYPE GetImageFormat(LONG* format) override;

    // ITavrinBufferUsageProp (buffer_usage_prop.cpp).
    HRESULT STDMETHODCALLTYPE GetCurrentUsage(LONG* usage) override;
    HRESULT STDMETHODCALLTYPE GetMaximumUsage(LONG* usage) override;
    HRESULT STDMETHODCALLTYPE GetBufferTotal(LONG* total) override;

    // ITavrinInputSupport and ITavrinGrabberInput (grabber_input.cpp).
    HRESULT STDMETHODCALLTYPE GetInputSupport(CInputSupport** support) override;
    HRESULT STDMETHODCALLTYPE IsModulePresent(LONG* present) override;
    HRESULT STDMETHODCALLTYPE GetModuleCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetModuleName(BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetModuleID(LONG* id) override;
    HRESULT STDMETHODCALLTYPE InitModule(LONG value) override;
    HRESULT STDMETHODCALLTYPE SetInputCondition(LONG condition) override;
    HRESULT STDMETHODCALLTYPE SetInputLine(LONG line_mask) override;
    HRESULT STDMETHODCALLTYPE SetInputDelay(LONG milliseconds) override;
    HRESULT STDMETHODCALLTYPE GetInputDelay(LONG* milliseconds) override;
    HRESULT STDMETHODCALLTYPE SetIOCallback(IOCallback callback, uint32_t first_context,
                                            uint32_t second_context) override;
    HRESULT STDMETHODCALLTYPE StartMonitoring() override;
    HRESULT STDMETHODCALLTYPE StopMonitoring() override;
    HRESULT STDMETHODCALLTYPE GetStartInputCondition(LONG* condition) override;
    HRESULT STDMETHODCALLTYPE SetStartInputCondition(LONG condition) override;
    HRESULT STDMETHODCALLTYPE GetStopInputCondition(LONG* condition) override;
    HRESULT STDMETHODCALLTYPE SetStopInputCondition(LONG condition) override;
    HRESULT STDMETHODCALLTYPE GetStartInputLine(LONG* line) override;
    HRESULT STDMETHODCALLTYPE SetStartInputLine(LONG line) override;
    HRESULT STDMETHODCALLTYPE GetStopInputLine(LONG* line) override;
    HRESULT STDMETHODCALLTYPE SetStopInputLine(LONG line) override;
    HRESULT STDMETHODCALLTYPE GetInputLineCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetInputLineInfo(LONG index, BSTR* name, LONG* line_mask) override;
    HRESULT STDMETHODCALLTYPE GetInputLineState(LONG line, LONG* state) override;

    // Takes the card over and hands each interface implementation its base: the last step of
    // Load, also used by white-box tests with cards of their own.
    void AttachCard(std::unique_ptr<CJAICard> card);
    CJAICard* card() const { return card_.get(); }

private:
    // The non-delegating unknown of an aggregated object, which the outer object holds.
    class CInnerUnknown final : public IUnknown {
    public:
        explicit CInnerUnknown(CTavrinJAI& owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return owner_.InternalAddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return owner_.InternalRelease(); }

    private:
        CTavrinJAI& owner_;
    };

    explicit CTavrinJAI(IUnknown* outer);
    // The card goes first (its destructor closes the camera), the module lock last.
    ~CTavrinJAI() override = default;
    CTavrinJAI(const CTavrinJAI&) = delete;
    CTavrinJAI& operator=(const CTavrinJAI&) = delete;

    // Searches the interface map from the top; IUnknown is answered by its first entry.
    HRESULT InternalQueryInterface(REFIID iid, void** object);
    ULONG InternalRelease();

    tvn::ModuleLockHolder module_lock_;
    CInnerUnknown inner_unknown_{*this};
    std::unique_ptr<CJAICard> card_;
    // WakeReader calls, which tell a wait that WakeReader ended from one that ended early.
    std::atomic<uint32_t> reader_wakes_{0};
};
