#pragma once

#include "buffers/triple_list.h"
#include "com/com.h"
#include "host/time_source_prop.h"

// ITavrinTimeSourceProp for the grabber object: answers for the time source of the card's frame
// buffer list. Before Load there is no card; every call then leaves its arguments alone and
// returns S_OK. Its IUnknown is the grabber object's.
class CTimeSourceInterface : public ITavrinTimeSourceProp {
public:
    HRESULT STDMETHODCALLTYPE QuerySyncStatus(LONG* status) override;
    HRESULT STDMETHODCALLTYPE QueryGPSSupport(LONG* supported) override;
    HRESULT STDMETHODCALLTYPE RequestGPSData(LONG* value, LONG flag) override;
    HRESULT STDMETHODCALLTYPE StopGPSData() override;

    virtual ~CTimeSourceInterface() = default;

    void SetTimeSourceList(CTripleList* list) { list_ = list; }

protected:
    CTimeSourceInterface() = default;
    CTimeSourceInterface(const CTimeSourceInterface&) = delete;
    CTimeSourceInterface& operator=(const CTimeSourceInterface&) = delete;

private:
    CTripleList* list_ = nullptr;  // the card, not owned
};
