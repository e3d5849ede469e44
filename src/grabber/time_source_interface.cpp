#include "grabber/time_source_interface.h"

#include "grabber/error_convention.h"

using tvn::grabber::AnyNull;

// Each call answers for the time source of the card's frame buffer list; before Load nothing
// is called and the caller's variables stay as they are. A null pointer gives E_POINTER, also
// RequestGPSData's, which is read.

HRESULT CTimeSourceInterface::QuerySyncStatus(LONG* status) {
    if (AnyNull(status)) return E_POINTER;
    if (sources_) *status = sources_->GetTimeSourceSyncStatus();
    return S_OK;
}

HRESULT CTimeSourceInterface::QueryGPSSupport(LONG* supported) {
    if (AnyNull(supported)) return E_POINTER;
    if (sources_) *supported = sources_->IsTimeSourceGPSSupported();
    return S_OK;
}

HRESULT CTimeSourceInterface::RequestGPSData(LONG* value, LONG flag) {
    if (AnyNull(value)) return E_POINTER;
    if (sources_) sources_->ReadTimeSourceGPSData(static_cast<int32_t>(*value), flag != 0);
    return S_OK;
}

HRESULT CTimeSourceInterface::StopGPSData() {
    if (sources_) sources_->StopTimeSourceGPSData();
    return S_OK;
}
