#include "camera/jai_card.h"

// The settings lists are not built yet, and the mode settings do not reach the camera (the
// pixel format choice lives with the image geometry).

void CJAICard::RebuildSettings() {}

int32_t CJAICard::GetFramerateMode() {
    return 0;
}
void CJAICard::SetFramerateMode(int32_t /*position*/) {}
int32_t CJAICard::GetExposureMode() {
    return 0;
}
void CJAICard::SetExposureMode(int32_t /*position*/) {}
int32_t CJAICard::GetShutterMode() {
    return 0;
}
void CJAICard::SetShutterMode(int32_t /*position*/) {}
int32_t CJAICard::GetShutterPresetMode() {
    return 0;
}
void CJAICard::SetShutterPresetMode(int32_t /*position*/) {}
int32_t CJAICard::GetSmearlessMode() {
    return 0;
}
void CJAICard::SetSmearlessMode(int32_t /*position*/) {}
int32_t CJAICard::GetAccumulationMode() {
    return 0;
}
void CJAICard::SetAccumulationMode(int32_t /*position*/) {}
