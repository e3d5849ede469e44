/*
 * Sorts the GError of an Aravis call into the contract's status codes, and picks out the two
 * device errors that callers treat apart.
 */
#include "sdk/aravis/glib_ptr.h"

#include "platform/debug_log.h"
#include "sdk/aravis/aravis_texts.h"

namespace tvn::aravis {

J_Status GErrorSlot::status() const {
    if (error_ == nullptr) return J_OK;
    // Error codes count separately in each domain, so the domain is compared before the code.
    // Device errors, time-outs included, end at J_ERR_ERROR.
    if (error_->domain == arv_gc_error_quark()) {
        switch (error_->code) {
            case ARV_GC_ERROR_OUT_OF_RANGE:
            case ARV_GC_ERROR_ENUM_ENTRY_NOT_FOUND:
                return J_ERR_OUT_OF_RANGE;
            case ARV_GC_ERROR_READ_ONLY:
                return J_ERR_ACCESS_DENIED;
            case ARV_GC_ERROR_NODE_NOT_FOUND:
                return J_ERR_NODE_NOT_FOUND;
            default:
                break;
        }
    }
    return J_ERR_ERROR;
}

bool GErrorSlot::NotFound() const {
    return error_ != nullptr && error_->domain == arv_device_error_quark() &&
           error_->code == ARV_DEVICE_ERROR_NOT_FOUND;
}

bool GErrorSlot::TimedOut() const {
    return error_ != nullptr && error_->domain == arv_device_error_quark() &&
           error_->code == ARV_DEVICE_ERROR_TIMEOUT;
}

J_Status Report(const std::string& what, const GErrorSlot& error) {
    // Logs even when the slot holds no error: the message is then empty and the status J_OK.
    platform::LogFormatted(texts::kCallFailed, what.c_str(), error.message().c_str());
    return error.status();
}

}  // namespace tvn::aravis
