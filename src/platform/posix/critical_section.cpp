#include "platform/critical_section.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/spin_wait.h"

namespace tvn::platform {
namespace {

// How long Enter tries again before it sleeps: the sections guard a few pointer moves, so the
// owner usually leaves sooner than a sleep and a wake-up would take.
constexpr std::chrono::microseconds kSpinTime{20};

}  // namespace

struct CriticalSection::Impl {
    std::mutex mutex;
    // Set by the thread that holds the mutex: a thread finds its own id here only then.
    std::atomic<std::thread::id> owner{};
    uint32_t depth = 0;
};

CriticalSection::CriticalSection() : impl_(std::make_unique<Impl>()) {}
CriticalSection::~CriticalSection() = default;

void CriticalSection::Enter() {
    const std::thread::id self = std::this_thread::get_id();
    if (impl_->owner.load(std::memory_order_relaxed) == self) {
        ++impl_->depth;
        return;
    }
    if (!SpinUntil([this] { return impl_->mutex.try_lock(); }, kSpinTime)) {
        impl_->mutex.lock();
    }
    impl_->owner.store(self, std::memory_order_relaxed);
    impl_->depth = 1;
}

void CriticalSection::Leave() {
    if (--impl_->depth != 0) return;
    impl_->owner.store(std::thread::id(), std::memory_order_relaxed);
    impl_->mutex.unlock();
}

}  // namespace tvn::platform
