#include "camera/jai_card.h"

// The camera's lines are not read yet: their level cannot be told.
int32_t CJAICard::GetInputLevel(uint32_t /*source*/, uint32_t /*line*/) {
    return 2;
}
