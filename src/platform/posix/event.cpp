#include "platform/event.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "platform/posix/futex.h"
#include "platform/posix/immortal.h"
#include "platform/posix/object_names.h"
#include "platform/spin_wait.h"

namespace tvn::platform {
namespace {

using Clock = std::chrono::steady_clock;

// As many events as one wait on Windows may cover.
constexpr std::size_t kMaxWaitEvents = 64;

// How long a waiter looks at its events again before it goes to sleep, unless an event is given
// a limit of its own. In a busy pipeline the other side sets the event within microseconds; a
// waiter that is still running then sees it without a system call on either side. Each event
// learns how long its waits last, and a waiter whose events are expected to take longer than
// their limit sleeps at once: looking again would only burn a processor (a camera's frame
// period is mostly far longer).
constexpr std::chrono::nanoseconds kSpinTime = std::chrono::microseconds{50};

// How far one wait moves an event's expected wait (1/8 of the difference), and the longest wait
// it counts: one stall is forgotten after a few short waits.
constexpr int kExpectedWaitShift = 3;
constexpr std::chrono::nanoseconds kLongestCountedWait = 2 * kSpinTime;

int64_t Nanoseconds(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

// The deadline of a wait on the monotonic clock (the futex's), or none.
struct Deadline {
    timespec at{};
    bool infinite = true;

    explicit Deadline(uint32_t timeout_ms) : infinite(timeout_ms == kInfinite) {
        if (infinite) return;
        clock_gettime(CLOCK_MONOTONIC, &at);
        constexpr long kNanosecondsPerSecond = 1'000'000'000;
        at.tv_sec += static_cast<time_t>(timeout_ms / 1000);
        at.tv_nsec += static_cast<long>(timeout_ms % 1000) * 1'000'000;
        if (at.tv_nsec >= kNanosecondsPerSecond) {
            at.tv_sec += 1;
            at.tv_nsec -= kNanosecondsPerSecond;
        }
    }
    const timespec* get() const { return infinite ? nullptr : &at; }
};

// One thread asleep in WaitForAny on several events: each of them wakes it through its word.
struct Waiter {
    std::atomic<uint32_t> notified{0};

    void Notify() {
        notified.store(1);
        posix::FutexWakeOne(notified);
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

// The event's word: bit 0 is its state; above it, the threads asleep on the word itself (a
// Wait) and, from bit 16, the waiters linked in (a WaitForAny of several events) are counted:
// up to 32,767 and 65,535 threads at once, far more than a process of this kind has.
constexpr uint32_t kSetBit = 1;
constexpr uint32_t kWordSleeper = 2;
constexpr uint32_t kWordSleepers = 0xFFFE;
constexpr uint32_t kLinkedWaiter = 0x10000;

}  // namespace

// The event object itself; its address is the native handle.
//
// Set and Reset are one atomic operation on the word unless a thread sleeps. Since the state
// and the sleepers share the word, a sleeper that counts itself in either finds the event set
// or is counted before the Set changes the word, and is woken by it.
struct EventObject {
    EventObject(const EventObject&) = delete;
    EventObject& operator=(const EventObject&) = delete;
    // Registers itself among the live events; the caller holds Live().mutex exclusively.
    explicit EventObject(bool initially_set) : word(initially_set ? kSetBit : 0) {
        Live().objects.insert(this);
    }
    ~EventObject() {
        const std::unique_lock lock(Live().mutex);
        Live().objects.erase(this);
    }

    std::atomic<uint32_t> word;
    std::mutex mutex;  // guards the registrations
    Registration* registrations = nullptr;
    // When Set last woke sleepers, and how long a wait on this event is expected to last
    // (steady clock, nanoseconds): heuristics for the spin, so relaxed is enough.
    std::atomic<int64_t> woken_at{0};
    std::atomic<int64_t> expected_wait{0};
    std::atomic<int64_t> spin_limit{Nanoseconds(kSpinTime)};

    void Set() {
        const uint32_t before = word.fetch_or(kSetBit);
        // Already set: every sleeper was woken when it became set.
        if ((before & kSetBit) != 0 || before == 0) return;
        woken_at.store(Nanoseconds(Clock::now().time_since_epoch()), std::memory_order_relaxed);
        if ((before & kWordSleepers) != 0) posix::FutexWakeAll(word);
        if (before >= kLinkedWaiter) {
            const std::lock_guard lock(mutex);
            for (Registration* link = registrations; link != nullptr; link = link->next) {
                link->waiter->Notify();
            }
        }
    }
    void Reset() { word.fetch_and(~kSetBit); }
    bool IsSet() const { return (word.load() & kSetBit) != 0; }

    void CountWait(Clock::duration waited) {
        const int64_t counted = std::min(Nanoseconds(waited), Nanoseconds(kLongestCountedWait));
        const int64_t expected = expected_wait.load(std::memory_order_relaxed);
        expected_wait.store(
            expected + ((std::max<int64_t>(counted, 0) - expected) >> kExpectedWaitShift),
            std::memory_order_relaxed);
    }

    // Sleeps on the word until the event is set or the deadline passes; true when it is set.
    bool SleepOnWord(const Deadline& deadline) {
        uint32_t seen = word.fetch_add(kWordSleeper) + kWordSleeper;
        while ((seen & kSetBit) == 0 && posix::FutexWait(word, seen, deadline.get())) {
            seen = word.load();
        }
        // Set at the last moment counts, as the caller would find it set.
        return (word.fetch_sub(kWordSleeper) & kSetBit) != 0;
    }

    void Register(Registration& link) {
        const std::lock_guard lock(mutex);
        link.previous = nullptr;
        link.next = registrations;
        if (registrations != nullptr) registrations->previous = &link;
        registrations = &link;
        word.fetch_add(kLinkedWaiter);
    }
    void Unregister(Registration& link) {
        const std::lock_guard lock(mutex);
        if (link.previous != nullptr) {
            link.previous->next = link.next;
        } else {
            registrations = link.next;
        }
        if (link.next != nullptr) link.next->previous = link.previous;
        word.fetch_sub(kLinkedWaiter);
    }
};

namespace {

int LowestSet(std::span<EventObject* const> objects) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->IsSet()) return static_cast<int>(i);
    }
    return kWaitTimeout;
}

// How long to look again before sleeping: the shortest of the events' limits, and not at all
// when some event's waits are expected to outlast its limit.
std::chrono::nanoseconds SpinTime(std::span<EventObject* const> objects) {
    int64_t spin = std::numeric_limits<int64_t>::max();
    for (const EventObject* object : objects) {
        const int64_t limit = object->spin_limit.load(std::memory_order_relaxed);
        if (object->expected_wait.load(std::memory_order_relaxed) > limit) return {};
        spin = std::min(spin, limit);
    }
    return std::chrono::nanoseconds(spin);
}

// Sleeps until one of several events is set: linked into every event, on the waiter's word.
int SleepLinked(std::span<EventObject* const> objects, const Deadline& deadline) {
    Waiter waiter;
    std::array<Registration, kMaxWaitEvents> links{};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        links[i].waiter = &waiter;
        objects[i]->Register(links[i]);
    }
    int result = LowestSet(objects);
    // A notified event may have been reset again before we look: keep waiting then.
    while (result == kWaitTimeout && posix::FutexWait(waiter.notified, 0, deadline.get())) {
        waiter.notified.store(0);
        result = LowestSet(objects);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->Unregister(links[i]);
    return result == kWaitTimeout ? LowestSet(objects) : result;
}

// Waits until one of the events is set: first looks again for a short while, then sleeps, on
// the event's own word when it is the only one. The event found set learns how long the wait
// lasted: until it was found while looking, or until its Set woke the sleepers; a time-out
// counts as long for every event.
int WaitOn(std::span<EventObject* const> objects, uint32_t timeout_ms) {
    int result = LowestSet(objects);
    if (result != kWaitTimeout || timeout_ms == 0) return result;
    const auto start = Clock::now();
    if (const auto spin = SpinTime(objects);
        spin > std::chrono::nanoseconds::zero() &&
        SpinUntil([&] { return (result = LowestSet(objects)) != kWaitTimeout; }, spin)) {
        objects[result]->CountWait(Clock::now() - start);
        return result;
    }

    const Deadline deadline(timeout_ms);
    if (objects.size() == 1) {
        result = objects[0]->SleepOnWord(deadline) ? 0 : kWaitTimeout;
    } else {
        result = SleepLinked(objects, deadline);
    }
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

void ManualResetEvent::SetSpinLimit(std::chrono::microseconds limit) {
    impl_->event->spin_limit.store(Nanoseconds(std::max(limit, std::chrono::microseconds::zero())),
                                   std::memory_order_relaxed);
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
