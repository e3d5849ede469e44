// ITavrinBufferUsageProp of the grabber object: the frame buffer list's fill statistics, each a
// single read without a lock.

#include "grabber/tavrin_jai.h"

HRESULT CTavrinJAI::GetCurrentUsage(LONG* usage) {
    if (usage == nullptr) return E_POINTER;
    if (!card_) return E_FAIL;
    *usage = card_->GetCurrentUsage();
    return S_OK;
}

HRESULT CTavrinJAI::GetMaximumUsage(LONG* usage) {
    if (usage == nullptr) return E_POINTER;
    if (!card_) return E_FAIL;
    *usage = card_->GetMaximumUsage();
    return S_OK;
}

HRESULT CTavrinJAI::GetBufferTotal(LONG* total) {
    if (total == nullptr) return E_POINTER;
    if (!card_) return E_FAIL;
    *total = card_->GetBufferTotal();
    return S_OK;
}
