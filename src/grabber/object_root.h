#pragma once

#include <atomic>

#include "com/com.h"

// The reference count of a COM object, and the outer object when it is aggregated: then every
// IUnknown call on one of its interfaces goes to the outer object, and only the inner unknown
// counts references here.
class CObjectRoot {
public:
    IUnknown* OuterUnknown() const { return outer_; }

protected:
    explicit CObjectRoot(IUnknown* outer) : outer_(outer) {}
    ~CObjectRoot() = default;
    CObjectRoot(const CObjectRoot&) = delete;
    CObjectRoot& operator=(const CObjectRoot&) = delete;

    ULONG InternalAddRef() { return static_cast<ULONG>(reference_count_.fetch_add(1) + 1); }
    // The count after the release; the caller destroys the object at 0.
    LONG InternalDecrement() { return reference_count_.fetch_sub(1) - 1; }

private:
    // Atomic although the object declares the apartment model: the host queues and reads on
    // two threads of its own and may take references on either.
    std::atomic<LONG> reference_count_{0};
    IUnknown* const outer_;
};
