#include "camera/jai_card.h"

// Switching cameras is not offered yet: the current camera is always position 0.
int32_t CJAICard::GetCameraIndex() {
    return 0;
}

void CJAICard::SetCameraIndex(int32_t /*position*/) {}
