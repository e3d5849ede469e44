#include "camera/jai_card.h"

// The fixed adjustments do not reach the camera yet.

AdjustmentValue CJAICard::GetPacketSize() {
    return 0;
}
void CJAICard::SetPacketSize(AdjustmentValue /*value*/) {}
AdjustmentValue CJAICard::GetPacketInterval() {
    return 0;
}
void CJAICard::SetPacketInterval(AdjustmentValue /*value*/) {}
AdjustmentValue CJAICard::GetExposure() {
    return 0;
}
void CJAICard::SetExposure(AdjustmentValue /*value*/) {}
AdjustmentValue CJAICard::GetExposureTop() {
    return 0;
}
void CJAICard::SetExposureTop(AdjustmentValue /*value*/) {}
