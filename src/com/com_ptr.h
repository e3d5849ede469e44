#pragma once

#include <utility>

#include "com/com_base.h"

namespace tvn::com {

// Holds one reference to a COM object and releases it when it goes.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Shares the object: takes a reference of its own.
    explicit ComPtr(T* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    // Takes over a reference that the caller already holds.
    static ComPtr Adopt(T* object) {
        ComPtr holder;
        holder.object_ = object;
        return holder;
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    void Reset() {
        if (T* old = std::exchange(object_, nullptr)) old->Release();
    }
    // For an out-argument: drops the held reference and lets the callee store a new one.
    T** Receive() {
        Reset();
        return &object_;
    }
    // Hands the reference over to the caller.
    T* Detach() { return std::exchange(object_, nullptr); }

    // QueryInterface for the interface iid, which must be the identifier of U.
    template <typename U>
    HRESULT As(REFIID iid, ComPtr<U>* target) const {
        if (!object_) return E_POINTER;
        void* found = nullptr;
        const HRESULT result = object_->QueryInterface(iid, &found);
        *target = ComPtr<U>::Adopt(SUCCEEDED(result) ? static_cast<U*>(found) : nullptr);
        return result;
    }

private:
    T* object_ = nullptr;
};

}  // namespace tvn::com
