#pragma once

#include <arv.h>

#include <memory>
#include <string>

#include "sdk/jai_factory.h"

namespace tvn::aravis {

// Owns one reference of a GObject.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// The error out parameter of one Aravis call, cleared when it goes.
class GErrorSlot {
public:
    GErrorSlot() = default;
    ~GErrorSlot() { g_clear_error(&error_); }
    GErrorSlot(const GErrorSlot&) = delete;
    GErrorSlot& operator=(const GErrorSlot&) = delete;

    GError** out() {
        g_clear_error(&error_);
        return &error_;
    }
    bool failed() const { return error_ != nullptr; }
    std::string message() const { return error_ != nullptr ? error_->message : ""; }
    // Aravis knows no device of the ID asked for.
    bool NotFound() const;
    // The camera did not answer in time.
    bool TimedOut() const;
    // The contract's status for the failure (J_OK when none).
    J_Status status() const;

private:
    GError* error_ = nullptr;
};

// Writes "TvnAravis: <what>: <Aravis's message>" to the debug output; returns the status.
J_Status Report(const std::string& what, const GErrorSlot& error);

}  // namespace tvn::aravis
