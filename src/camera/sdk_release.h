#pragma once

#include "sdk/jai_factory.h"

namespace tvn::camera {

// Reports an SDK call that failed: one debug line naming the call and its code. True when the
// call succeeded.
bool Succeeded(const char* call, J_Status status);

// Give back what the SDK handed out. A refusal is reported and the close tried once more: a
// handle the SDK does not take back stays open for the rest of the process. Null handles are
// left alone.
void CloseCamera(J_CameraHandle camera);
void CloseFactoryHandle(J_FactoryHandle factory);
void CloseEventCondition(J_EventHandle condition);

}  // namespace tvn::camera
