#pragma once

#include "com/com.h"

namespace tvn {

// The module's lock count: one lock per live grabber object, per outstanding reference to the
// class factory and per LockServer(TRUE). The module may be unloaded only while it is 0.
void LockModule();
void UnlockModule();
LONG ModuleLockCount();

// Holds one module lock for its lifetime.
class ModuleLockHolder {
public:
    ModuleLockHolder() { LockModule(); }
    ~ModuleLockHolder() { UnlockModule(); }
    ModuleLockHolder(const ModuleLockHolder&) = delete;
    ModuleLockHolder& operator=(const ModuleLockHolder&) = delete;
};

}  // namespace tvn
