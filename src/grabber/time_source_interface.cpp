#include "grabber/time_source_interface.h"

#include "grabber/error_convention.h"

using tvn::grabber::AnyNull;

// Each call answers for the time source of the card's frame buffer list; before Load nothing
// is called and the caller's variables stay as they are. A null pointer gives E_POINTER, also
// RequestGPSData's, which is read.

HRESULT CTimeSourceInterface::QuerySyncStatus(LONG* status) {
    if (AnyNull(status)) return E_POINTER;
    if (list_) *status = list_->GetTimeSourceSyncStatus();
    return S_OK;
}

HRESULT CTimeSourceInterface::QueryGPSSupport(LONG* supported) {
    if (AnyNull(supported)) return E_POINTER;
    if (list_) *supported = list_->IsTimeSourceGPSSupported();
    return S_OK;
}

HRESULT CTimeSourceInterface::RequestGPSData(LONG* value, LONG flag) {
    if (AnyNull(value)) return E_POINTER;
    if (list_) list_->ReadTimeSourceGPSData(static_cast<int32_t>(*value), flag != 0);
    return S_OK;
}

HRESULT CTimeSourceInterface::StopGPSData() {
    if (list_) list_->StopTimeSourceGPSData();
    return S_OK;
}
