#include "camera/jai_card.h"

// Saved settings are not applied yet.
void CJAICard::LoadCameraSettings() {}
