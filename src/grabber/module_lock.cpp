#include "grabber/module_lock.h"

#include <atomic>

namespace tvn {
namespace {

// Grabbers are created and released on any of the host's threads.
std::atomic<LONG> lock_count{0};

}  // namespace

void LockModule() {
    lock_count.fetch_add(1);
}
void UnlockModule() {
    lock_count.fetch_sub(1);
}
LONG ModuleLockCount() {
    return lock_count.load();
}

}  // namespace tvn
