#include "platform/event.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "platform/posix/immortal.h"
#include "platform/posix/object_names.h"
#include "platform/spin_wait.h"

namespace tvn::platform {
namespace {

using Clock = std::chrono::steady_clock;

// As many events as one wait on Windows may cover.
constexpr std::size_t kMaxWaitEvents = 64;

// How long a waiter looks at its events again before it goes to sleep. In a busy pipeline the
// other side sets the event within microseconds; a waiter that is still running then sees it
// without a system call on either side. Each event learns how long its waits last, and a waiter
// whose events are expected to take longer than this sleeps at once: looking again would only
// burn a processor (a camera's frame period is mostly far longer).
constexpr std::chrono::nanoseconds kSpinTime = std::chrono::microseconds{50};

// How far one wait moves an event's expected wait (1/8 of the difference), and the longest wait
// it counts: one stall is forgotten after a few short waits.
constexpr int kExpectedWaitShift = 3;
constexpr std::chrono::nanoseconds kLongestCountedWait = 2 * kSpinTime;

int64_t Nanoseconds(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

// One thread asleep in Wait or WaitForAny: the events it waits on notify it when they are set.
struct Waiter {
    std::mutex mutex;
    std::condition_variable wake;
    bool notified = false;

    void Notify() {
        const std::lock_guard lock(mutex);
        notified = true;
        wake.notify_one();
    }
};

// One event's link to a sleeping waiter; it lives on the waiter's stack, so that waiting
// allocates nothing.
struct Registration {
    Waiter* waiter = nullptr;
    Registration* previous = nullptr;
    Registration* next = nullptr;
};

}  // namespace

struct EventObject;

namespace {

// The live events, so that a native handle is checked before it is followed. Setting and
// resetting through a handle only reads the set, and the readers do not exclude each other.
struct LiveEvents {
    std::shared_mutex mutex;
    std::set<EventObject*> objects;
    std::map<std::string, std::weak_ptr<EventObject>> named;
};

LiveEvents& Live() {
    return posix::Immortal<LiveEvents>();
}

}  // namespace

// The event object itself; its address is the native handle.
//
// Set costs one atomic exchange unless a waiter sleeps: a waiter first counts itself among the
// sleepers and then looks at the state, the setter first changes the state and then looks at
// the sleepers, so at least one of them sees the other (both sequentially consistent).
struct EventObject {
    EventObject(const EventObject&) = delete;
    EventObject& operator=(const EventObject&) = delete;
    // Registers itself among the live events; the caller holds Live().mutex exclusively.
    explicit EventObject(bool initially_set) : set(initially_set) { Live().objects.insert(this); }
    ~EventObject() {
        const std::unique_lock lock(Live().mutex);
        Live().objects.erase(this);
    }

    std::atomic<bool> set;
    std::atomic<uint32_t> sleepers{0};
    std::mutex mutex;  // guards the registrations
    Registration* registrations = nullptr;
    // When Set last woke sleepers, and how long a wait on this event is expected to last
    // (steady clock, nanoseconds): heuristics for the spin, so relaxed is enough.
    std::atomic<int64_t> woken_at{0};
    std::atomic<int64_t> expected_wait{0};

    void Set() {
        // Already set: every sleeper was notified when it became set.
        if (set.exchange(true)) return;
        if (sleepers.load() == 0) return;
        woken_at.store(Nanoseconds(Clock::now().time_since_epoch()), std::memory_order_relaxed);
        const std::lock_guard lock(mutex);
        for (Registration* link = registrations; link != nullptr; link = link->next) {
            link->waiter->Notify();
        }
    }
    void Reset() { set.store(false); }
    bool IsSet() const { return set.load(); }

    void CountWait(Clock::duration waited) {
        const int64_t counted = std::min(Nanoseconds(waited), Nanoseconds(kLongestCountedWait));
        const int64_t expected = expected_wait.load(std::memory_order_relaxed);
        expected_wait.store(
            expected + ((std::max<int64_t>(counted, 0) - expected) >> kExpectedWaitShift),
            std::memory_order_relaxed);
    }

    void Register(Registration& link) {
        const std::lock_guard lock(mutex);
        link.previous = nullptr;
        link.next = registrations;
        if (registrations != nullptr) registrations->previous = &link;
        registrations = &link;
        sleepers.fetch_add(1);
    }
    void Unregister(Registration& link) {
        const std::lock_guard lock(mutex);
        if (link.previous != nullptr) {
            link.previous->next = link.next;
        } else {
            registrations = link.next;
        }
        if (link.next != nullptr) link.next->previous = link.previous;
        sleepers.fetch_sub(1);
    }
};

namespace {

int LowestSet(std::span<EventObject* const> objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->IsSet()) return static_cast<int>(i);
    }
    return kWaitTimeout;
}

// Whether to look again before sleeping: not when some event's waits are expected to outlast
// the spin.
bool WorthSpinning(std::span<EventObject* const> objects) {
    for (const EventObject* object : objects) {
        if (object->expected_wait.load(std::memory_order_relaxed) > Nanoseconds(kSpinTime)) {
            return false;
        }
    }
    return true;
}

// Waits until one of the events is set: first looks again for a short while, then sleeps,
// registered with every event. The event found set learns how long the wait lasted: until it
// was found while looking, or until its Set woke the sleepers; a time-out counts as long for
// every event.
int WaitOn(std::span<EventObject* const> objects, uint32_t timeout_ms) {
    int result = LowestSet(objects);
    if (result != kWaitTimeout || timeout_ms == 0) return result;
    const auto start = Clock::now();
    const auto deadline = timeout_ms == kInfinite ? Clock::time_point::max()
                                                  : start + std::chrono::milliseconds(timeout_ms);
    if (WorthSpinning(objects) &&
        SpinUntil([&] { return (result = LowestSet(objects)) != kWaitTimeout; }, kSpinTime)) {
        objects[result]->CountWait(Clock::now() - start);
        return result;
    }

    Waiter waiter;
    std::array<Registration, kMaxWaitEvents> links{};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        links[i].waiter = &waiter;
        objects[i]->Register(links[i]);
    }
    result = LowestSet(objects);
    while (result == kWaitTimeout) {
        {
            std::unique_lock lock(waiter.mutex);
            const auto notified = [&waiter] { return waiter.notified; };
            if (timeout_ms == kInfinite) {
                waiter.wake.wait(lock, notified);
            } else if (!waiter.wake.wait_until(lock, deadline, notified)) {
                break;
            }
            waiter.notified = false;
        }
        // A notified event may have been reset again before we look: keep waiting then.
        result = LowestSet(objects);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->Unregister(links[i]);
    if (result == kWaitTimeout) {
        // A poll with a time-out gains nothing by looking again first.
        for (EventObject* object : objects) object->CountWait(kLongestCountedWait);
    } else {
        // Until the Set that woke us, not until we ran again: the wake-up's own delay says
        // nothing about how soon the event comes.
        const auto woken_at = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::nanoseconds(objects[result]->woken_at.load(std::memory_order_relaxed))));
        objects[result]->CountWait((woken_at >= start ? woken_at : Clock::now()) - start);
    }
    return result;
}

template <typename Action>
bool WithLiveEvent(NativeEventHandle handle, Action action) {
    const std::shared_lock lock(Live().mutex);
    const auto found = Live().objects.find(static_cast<EventObject*>(handle));
    if (found == Live().objects.end()) return false;
    action(**found);
    return true;
}

}  // namespace

struct ManualResetEvent::Impl {
    std::shared_ptr<EventObject> event;
};

ManualResetEvent::ManualResetEvent(bool initially_set) : impl_(std::make_unique<Impl>()) {
    const std::unique_lock lock(Live().mutex);
    impl_->event = std::make_shared<EventObject>(initially_set);
}

ManualResetEvent::ManualResetEvent(const std::string& name, bool initially_set)
    : impl_(std::make_unique<Impl>()) {
    const std::string qualified = posix::QualifiedObjectName(name);
    const std::unique_lock lock(Live().mutex);
    std::erase_if(Live().named, [](const auto& entry) { return entry.second.expired(); });
    auto& entry = Live().named[qualified];
    impl_->event = entry.lock();
    if (!impl_->event) {
        impl_->event = std::make_shared<EventObject>(initially_set);
        entry = impl_->event;
    }
}

ManualResetEvent::~ManualResetEvent() = default;

void ManualResetEvent::Set() {
    impl_->event->Set();
}
void ManualResetEvent::Reset() {
    impl_->event->Reset();
}

bool ManualResetEvent::Wait(uint32_t timeout_ms) {
    EventObject* const object = impl_->event.get();
    return WaitOn(std::span(&object, 1), timeout_ms) == 0;
}

NativeEventHandle ManualResetEvent::native_handle() const {
    return impl_->event.get();
}

bool SetNativeEvent(NativeEventHandle handle) {
    return WithLiveEvent(handle, [](EventObject& event) { event.Set(); });
}

bool ResetNativeEvent(NativeEventHandle handle) {
    return WithLiveEvent(handle, [](EventObject& event) { event.Reset(); });
}

int WaitForAny(std::span<ManualResetEvent* const> events, uint32_t timeout_ms) {
    if (events.empty() || events.size() > kMaxWaitEvents) return kWaitFailed;
    std::array<EventObject*, kMaxWaitEvents> objects{};
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i] == nullptr) return kWaitFailed;
        objects[i] = static_cast<EventObject*>(events[i]->native_handle());
    }
    return WaitOn(std::span(objects.data(), events.size()), timeout_ms);
}

}  // namespace tvn::platform
