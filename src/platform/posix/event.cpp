#include "platform/event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/posix/immortal.h"
#include "platform/posix/object_names.h"

namespace tvn::platform {
namespace {

using Clock = std::chrono::steady_clock;

// One WaitForAny call in progress: the events it waits on notify it when they are set.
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

// Waits on `wake` until `ready` holds or the time-out passes; false on time-out.
template <typename Predicate>
bool WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
               uint32_t timeout_ms, Predicate ready) {
    if (timeout_ms == kInfinite) {
        wake.wait(lock, ready);
        return true;
    }
    return wake.wait_until(lock, Clock::now() + std::chrono::milliseconds(timeout_ms), ready);
}

}  // namespace

struct EventObject;

namespace {

struct LiveEvents {
    std::mutex mutex;
    std::set<EventObject*> objects;
    std::map<std::string, std::weak_ptr<EventObject>> named;
};

LiveEvents& Live() {
    return posix::Immortal<LiveEvents>();
}

}  // namespace

// The event object itself. Its address is the native handle; the set of live objects lets
// SetNativeEvent refuse an address that is not (or no longer) an event.
struct EventObject {
    EventObject(const EventObject&) = delete;
    EventObject& operator=(const EventObject&) = delete;
    // Registers itself among the live events; the caller holds Live().mutex.
    explicit EventObject(bool initially_set) : set(initially_set) { Live().objects.insert(this); }
    ~EventObject() {
        const std::lock_guard lock(Live().mutex);
        Live().objects.erase(this);
    }

    std::mutex mutex;
    std::condition_variable wake;  // single waiters
    bool set = false;
    std::vector<Waiter*> waiters;  // WaitForAny calls in progress

    void Set() {
        const std::lock_guard lock(mutex);
        set = true;
        wake.notify_all();
        for (Waiter* waiter : waiters) waiter->Notify();
    }
    void Reset() {
        const std::lock_guard lock(mutex);
        set = false;
    }
    bool IsSet() {
        const std::lock_guard lock(mutex);
        return set;
    }
    // Registers a waiter and tells whether the event is set already, in one step, so that a Set
    // after the check always reaches the waiter.
    bool Register(Waiter* waiter) {
        const std::lock_guard lock(mutex);
        waiters.push_back(waiter);
        return set;
    }
    void Unregister(Waiter* waiter) {
        const std::lock_guard lock(mutex);
        waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
    }
};

namespace {

template <typename Action>
bool WithLiveEvent(NativeEventHandle handle, Action action) {
    const std::lock_guard lock(Live().mutex);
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
    const std::lock_guard lock(Live().mutex);
    impl_->event = std::make_shared<EventObject>(initially_set);
}

ManualResetEvent::ManualResetEvent(const std::string& name, bool initially_set)
    : impl_(std::make_unique<Impl>()) {
    const std::string qualified = posix::QualifiedObjectName(name);
    const std::lock_guard lock(Live().mutex);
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
    EventObject& event = *impl_->event;
    std::unique_lock lock(event.mutex);
    return WaitUntil(event.wake, lock, timeout_ms, [&event] { return event.set; });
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
    if (events.empty() || std::find(events.begin(), events.end(), nullptr) != events.end()) {
        return kWaitFailed;
    }
    std::vector<EventObject*> objects;
    objects.reserve(events.size());
    for (ManualResetEvent* event : events) {
        objects.push_back(static_cast<EventObject*>(event->native_handle()));
    }
    const auto lowest_set = [&objects] {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->IsSet()) return static_cast<int>(i);
        }
        return kWaitTimeout;
    };

    Waiter waiter;
    bool any_set = false;
    for (EventObject* object : objects) any_set = object->Register(&waiter) || any_set;
    int result = any_set ? lowest_set() : kWaitTimeout;
    if (result == kWaitTimeout) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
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
            result = lowest_set();
            if (result != kWaitTimeout) break;
        }
    }
    for (EventObject* object : objects) object->Unregister(&waiter);
    return result;
}

}  // namespace tvn::platform
