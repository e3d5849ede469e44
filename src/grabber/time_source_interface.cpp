#include "grabber/time_source_interface.h"

// Without a time-source plug-in the card stamps with the system clock, which reports no
// synchronisation and no GPS data.

HRESULT CTimeSourceInterface::QuerySyncStatus(LONG* status) {
    if (list_) *status = 0;
    return S_OK;
}

HRESULT CTimeSourceInterface::QueryGPSSupport(LONG* supported) {
    if (list_) *supported = 0;
    return S_OK;
}

HRESULT CTimeSourceInterface::RequestGPSData(LONG* /*value*/, LONG /*flag*/) {
    return S_OK;
}

HRESULT CTimeSourceInterface::StopGPSData() {
    return S_OK;
}
