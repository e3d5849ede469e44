// The node functions of the camera SDK contract over Aravis's GenICam nodes.

#include <arv.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "sdk/aravis/backend.h"
#include "sdk/aravis/camera.h"
#include "sdk/aravis/glib_ptr.h"
#include "sdk/aravis/node_traits.h"
#include "sdk/common/value_out.h"

using tvn::aravis::AccessModeCode;
using tvn::aravis::Backend;
using tvn::aravis::Camera;
using tvn::aravis::GErrorSlot;
using tvn::aravis::Guarded;
using tvn::aravis::NodeRef;
using tvn::aravis::NodeTypeCode;
using tvn::aravis::Readable;
using tvn::aravis::Writable;
using tvn::sdk::CopyText;
using tvn::sdk::HandleOf;
using tvn::sdk::IdOf;

namespace {

// Turns a node without a name into empty text, since std::string must not be built from null.
std::string NodeName(ArvGcNode* node) {
    const char* name = arv_gc_feature_node_get_name(ARV_GC_FEATURE_NODE(node));
    return name != nullptr ? name : "";
}

// The name a handle is known by: a stand-in's own, otherwise its node's.
std::string HandleName(const NodeRef& ref) {
    return ref.selector != nullptr ? ref.name : NodeName(static_cast<ArvGcNode*>(ref.node));
}

// Builds the call description for error reports, such as J_Node_GetMinInt64 "Width".
std::string CallText(const char* function, ArvGcNode* node) {
    return std::string(function) + " \"" + NodeName(node) + "\"";
}

// Sets a stand-in's selector for one call and puts the camera's own choice back after it.
class SelectedForCall {
public:
    explicit SelectedForCall(const NodeRef& ref) {
        if (ref.selector == nullptr) return;
        selector_ = ARV_GC_ENUMERATION(static_cast<ArvGcNode*>(ref.selector));
        GErrorSlot error;
        const char* current = arv_gc_enumeration_get_string_value(selector_, error.out());
        // The right choice is already active, so nothing is written and `previous_` stays empty,
        // which also spares the write back.
        if (current != nullptr && ref.selected == current) return;
        // Copied before the write below, because the text `current` points to belongs to Aravis
        // and need not survive a change of the selector.
        if (current != nullptr) previous_ = current;
        // Also reached when the current choice could not be read. `previous_` is then empty, and
        // the new choice stays after the call.
        arv_gc_enumeration_set_string_value(selector_, ref.selected.c_str(), error.out());
        if (error.failed()) {
            status_ = ref.camera->Failed("LineSelector \"" + ref.selected + "\"", error);
            // The selection failed, so there is no choice of ours to undo and the destructor must
            // not write to the selector.
            previous_.clear();
        }
    }
    ~SelectedForCall() {
        // Covers an ordinary handle, a choice that was already right and a failed selection.
        if (previous_.empty()) return;
        GErrorSlot error;
        // The body's result is already decided and a destructor cannot return a status, so an
        // error here is dropped.
        arv_gc_enumeration_set_string_value(selector_, previous_.c_str(), error.out());
    }
    // A copy would put the earlier choice back a second time, possibly in the middle of another
    // call.
    SelectedForCall(const SelectedForCall&) = delete;
    SelectedForCall& operator=(const SelectedForCall&) = delete;

    J_Status status() const { return status_; }

private:
    ArvGcEnumeration* selector_ = nullptr;
    std::string previous_;  // empty when nothing is to be put back
    J_Status status_ = J_OK;
};

// Runs `body(camera, node)` for a valid node handle under the camera's lock. A call that asks
// the camera (values, ranges, access, commands) is refused at once when the camera is gone, and
// a stand-in's selector is set around it.
template <bool kAsksCamera, typename Body>
J_Status OnNode(const char* function, J_NodeHandle handle, Body&& body) {
    // The common path of most node functions: handle lookup, camera lock, the optional camera
    // checks, then the body. The body must not take the camera's lock itself.
    return Guarded(function, [&](Backend& backend) -> J_Status {
        const auto ref = backend.nodes.Find(IdOf(handle));
        if (!ref) return J_ERR_INVALID_HANDLE;
        // `ref` is declared before the lock and so is destroyed after it: the mutex is released
        // while the reference to its camera still exists.
        std::lock_guard lock(ref->camera->mutex());
        auto* const node = static_cast<ArvGcNode*>(ref->node);
        if constexpr (kAsksCamera) {
            // Checked before the selector is touched, as setting the selector already talks to the
            // camera.
            if (J_Status s = ref->camera->RefuseIfGone(CallText(function, node))) return s;
            // Needs a name: an unnamed temporary would be destroyed at the end of this statement
            // and put the old choice back before the body runs.
            const SelectedForCall selected(*ref);
            // Without the right selection the body would read or write the value of another
            // choice, so it is not run.
            if (J_Status s = selected.status()) return s;
            // The result is computed first, then `selected` restores the selector, and the lock
            // goes last. Other calls never see the temporary choice.
            return body(*ref->camera, node);
        } else {
            return body(*ref->camera, node);
        }
    });
}

template <typename Body>
J_Status WithNode(const char* function, J_NodeHandle handle, Body&& body) {
    // For answers taken from the node description alone. The selector is left as it is and a lost
    // camera is not refused, so type and visibility stay available.
    return OnNode<false>(function, handle, std::forward<Body>(body));
}

template <typename Body>
J_Status WithCameraNode(const char* function, J_NodeHandle handle, Body&& body) {
    return OnNode<true>(function, handle, std::forward<Body>(body));
}

// An exposure time in floating point, which the integer calls read and write in whole
// microseconds (the unit of both standard names).
bool ExposureInMicroseconds(ArvGcNode* node) {
    // The type is tested first, so an integer node with one of these names takes the ordinary
    // integer path.
    if (!ARV_IS_GC_FLOAT(node)) return false;
    const std::string name = NodeName(node);
    // Exact, case-sensitive names: other floating-point features are refused by the integer calls
    // with J_ERR_WRONG_NODE_TYPE.
    return name == "ExposureTimeAbs" || name == "ExposureTime";
}

// The status of a finished Aravis call on `node`, reported with the node's name on failure.
J_Status Finish(Camera& camera, const char* function, ArvGcNode* node, const GErrorSlot& error) {
    // Aravis getters return a value even when they fail, so callers go through here before they
    // hand out what they read.
    if (!error.failed()) return J_OK;
    return camera.Failed(CallText(function, node), error);
}

// Gives J_ERR_ACCESS_DENIED before a value is asked for. Callers test the node type first, so a
// wrong type is not mistaken for missing access.
J_Status CheckReadable(ArvGcNode* node) {
    return Readable(AccessModeCode(node)) ? J_OK : J_ERR_ACCESS_DENIED;
}

// The counterpart for setters and for commands, which need write access to be executed.
J_Status CheckWritable(ArvGcNode* node) {
    return Writable(AccessModeCode(node)) ? J_OK : J_ERR_ACCESS_DENIED;
}

std::string DoubleText(double value) {
    char text[32] = {};
    // 17 significant digits are enough to get the same double back from the text, at the price of
    // forms like 0.10000000000000001 for 0.1. The longest result, with sign, point and exponent,
    // fits the 32 characters.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Accepts a text only when the number uses all of it. "12" is taken; "12 ", "+12", "0x10" and
// empty text are not, and a number too large for T fails as well. `text` must not be null.
template <typename T>
bool ParseWhole(const char* text, T& value) {
    const char* end = text + std::char_traits<char>::length(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    // `stop` is where parsing ended: for "12a" it points to the "a" and differs from `end`, though
    // from_chars itself reported success.
    return error == std::errc() && stop == end && stop != text;
}

// Reads any readable value node as text, in the contract's forms.
J_Status ReadText(ArvGcNode* node, std::string& text, GErrorSlot& error) {
    // Has to come before the integer test: Aravis enumerations also implement the integer
    // interface and would otherwise be given as numbers instead of entry names. The status
    // returned here covers only the node type; a failed read is left in `error`, which the caller
    // must check before using `text`.
    if (ARV_IS_GC_ENUMERATION(node)) {
        const char* entry =
            arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(node), error.out());
        text = entry != nullptr ? entry : "";
    } else if (ARV_IS_GC_BOOLEAN(node)) {
        // Booleans take the forms "1" and "0", the same two that WriteText accepts.
        text = arv_gc_boolean_get_value(ARV_GC_BOOLEAN(node), error.out()) ? "1" : "0";
    } else if (ARV_IS_GC_INTEGER(node)) {
        text = std::to_string(arv_gc_integer_get_value(ARV_GC_INTEGER(node), error.out()));
    } else if (ARV_IS_GC_FLOAT(node)) {
        text = DoubleText(arv_gc_float_get_value(ARV_GC_FLOAT(node), error.out()));
    } else if (ARV_IS_GC_STRING(node)) {
        const char* value = arv_gc_string_get_value(ARV_GC_STRING(node), error.out());
        text = value != nullptr ? value : "";
    } else {
        return J_ERR_WRONG_NODE_TYPE;
    }
    return J_OK;
}

// Writes any writable value node from its text form.
J_Status WriteText(ArvGcNode* node, const char* value, GErrorSlot& error) {
    // The same order of types as in ReadText, and for the same reason: the text for an enumeration
    // is an entry name, not a number. An error from Aravis stays in `error` for the caller.
    if (ARV_IS_GC_ENUMERATION(node)) {
        arv_gc_enumeration_set_string_value(ARV_GC_ENUMERATION(node), value, error.out());
    } else if (ARV_IS_GC_BOOLEAN(node)) {
        // Copied into a string so that the comparison is by content, not by pointer. Only "0" and
        // "1" count; "true" gives J_ERR_OUT_OF_RANGE.
        const std::string text = value;
        if (text != "0" && text != "1") return J_ERR_OUT_OF_RANGE;
        arv_gc_boolean_set_value(ARV_GC_BOOLEAN(node), text == "1", error.out());
    } else if (ARV_IS_GC_INTEGER(node)) {
        int64_t number = 0;
        // Text that is no whole number, such as "1.5", is refused before anything is sent to the
        // camera.
        if (!ParseWhole(value, number)) return J_ERR_INVALID_PARAMETER;
        arv_gc_integer_set_value(ARV_GC_INTEGER(node), number, error.out());
    } else if (ARV_IS_GC_FLOAT(node)) {
        double number = 0;
        // Exponent forms such as "1e3" are accepted here, so everything DoubleText produces for a
        // finite value can be read back.
        if (!ParseWhole(value, number)) return J_ERR_INVALID_PARAMETER;
        arv_gc_float_set_value(ARV_GC_FLOAT(node), number, error.out());
    } else if (ARV_IS_GC_STRING(node)) {
        arv_gc_string_set_value(ARV_GC_STRING(node), value, error.out());
    } else {
        return J_ERR_WRONG_NODE_TYPE;
    }
    return J_OK;
}

// Lets the two integer limit functions share one body.
enum class Bound { kMin, kMax };

// The lowest or highest value of an integer node; of a floating-point exposure time, the lowest
// or highest whole microseconds within its range.
J_Status IntegerBound(const char* function, J_NodeHandle node, Bound bound, int64_t* value) {
    return WithCameraNode(function, node, [&](Camera& camera, ArvGcNode* target) -> J_Status {
        if (value == nullptr) return J_ERR_INVALID_PARAMETER;
        const bool min = bound == Bound::kMin;
        GErrorSlot error;
        int64_t read = 0;
        // Goes by the contract's type code, because ARV_IS_GC_INTEGER would also accept
        // enumerations.
        if (NodeTypeCode(target) == J_NODE_INTEGER) {
            auto* const integer = ARV_GC_INTEGER(target);
            read = min ? arv_gc_integer_get_min(integer, error.out())
                       : arv_gc_integer_get_max(integer, error.out());
        } else if (ExposureInMicroseconds(target)) {
            auto* const exposure = ARV_GC_FLOAT(target);
            // Rounds inwards so that both limits can really be set: a range of 10.5 to 9999.7
            // gives 11 and 9999, while ordinary rounding would give 10000, which is above the
            // maximum.
            read =
                static_cast<int64_t>(min ? std::ceil(arv_gc_float_get_min(exposure, error.out()))
                                         : std::floor(arv_gc_float_get_max(exposure, error.out())));
        } else {
            return J_ERR_WRONG_NODE_TYPE;
        }
        // Both branches are checked here, before `*value` is touched, so the caller's variable
        // keeps its content on failure.
        if (J_Status s = Finish(camera, function, target, error)) return s;
        *value = read;
        return J_OK;
    });
}

}  // namespace

extern "C" {

// Needs nothing from the camera, so it also answers after the connection is lost.
J_EXPORT J_Status J_CALL J_Node_GetType(J_NodeHandle node, uint32_t* type) {
    return WithNode("J_Node_GetType", node, [&](Camera&, ArvGcNode* target) -> J_Status {
        if (type == nullptr) return J_ERR_INVALID_PARAMETER;
        *type = NodeTypeCode(target);
        return J_OK;
    });
}

// Access can change with the camera's state and with the selected choice, so this goes through the
// camera path, unlike the type. A lost camera gives an error instead of an outdated mode.
J_EXPORT J_Status J_CALL J_Node_GetAccessMode(J_NodeHandle node, uint32_t* access_mode) {
    return WithCameraNode("J_Node_GetAccessMode", node,
                          [&](Camera&, ArvGcNode* target) -> J_Status {
                              if (access_mode == nullptr) return J_ERR_INVALID_PARAMETER;
                              *access_mode = AccessModeCode(target);
                              return J_OK;
                          });
}

// Visibility belongs to the feature's description, so no selector is set and the camera is not
// asked.
J_EXPORT J_Status J_CALL J_Node_GetVisibility(J_NodeHandle node, uint32_t* visibility) {
    return WithNode("J_Node_GetVisibility", node, [&](Camera&, ArvGcNode* target) -> J_Status {
        if (visibility == nullptr) return J_ERR_INVALID_PARAMETER;
        *visibility = tvn::aravis::VisibilityCode(target);
        return J_OK;
    });
}

J_EXPORT J_Status J_CALL J_Node_GetName(J_NodeHandle node, char* buffer, uint32_t* size,
                                        uint32_t full_name) {
    return Guarded("J_Node_GetName", [&](Backend& backend) -> J_Status {
        const auto ref = backend.nodes.Find(IdOf(node));
        if (!ref) return J_ERR_INVALID_HANDLE;
        std::lock_guard lock(ref->camera->mutex());
        auto* const target = static_cast<ArvGcNode*>(ref->node);
        std::string name = HandleName(*ref);
        // GenICam names are unique in a tree; the qualified form adds the namespace.
        if (full_name != 0 && arv_gc_feature_node_get_name_space(ARV_GC_FEATURE_NODE(target)) ==
                                  ARV_GC_NAME_SPACE_STANDARD) {
            name = "Std::" + name;
        }
        return CopyText(name, buffer, size);
    });
}

// Uses the display name from the camera's description and falls back to the handle's name. Like
// J_Node_GetName it needs the NodeRef itself.
J_EXPORT J_Status J_CALL J_Node_GetDisplayName(J_NodeHandle node, char* buffer, uint32_t* size) {
    return Guarded("J_Node_GetDisplayName", [&](Backend& backend) -> J_Status {
        const auto ref = backend.nodes.Find(IdOf(node));
        if (!ref) return J_ERR_INVALID_HANDLE;
        std::lock_guard lock(ref->camera->mutex());
        const char* display = arv_gc_feature_node_get_display_name(
            ARV_GC_FEATURE_NODE(static_cast<ArvGcNode*>(ref->node)));
        if (ref->selector != nullptr || display == nullptr) display = nullptr;
        return CopyText(display != nullptr ? std::string(display) : HandleName(*ref), buffer, size);
    });
}

// Reads enumerations, booleans, integers and exposure times as a whole number. The `verify`
// argument is ignored: access is checked in each case.
J_EXPORT J_Status J_CALL J_Node_GetValueInt64(J_NodeHandle node, uint32_t /*verify*/,
                                              int64_t* value) {
    return WithCameraNode(
        "J_Node_GetValueInt64", node, [&](Camera& camera, ArvGcNode* target) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            GErrorSlot error;
            int64_t read = 0;
            // Tested first because an enumeration also passes the integer test. The number is the
            // value of the current entry, not its position in the list.
            if (ARV_IS_GC_ENUMERATION(target)) {
                // The access check is repeated inside each branch so that an unsupported type
                // reaches J_ERR_WRONG_NODE_TYPE whatever its access mode.
                if (J_Status s = CheckReadable(target)) return s;
                read = arv_gc_enumeration_get_int_value(ARV_GC_ENUMERATION(target), error.out());
            } else if (ARV_IS_GC_BOOLEAN(target)) {
                if (J_Status s = CheckReadable(target)) return s;
                read = arv_gc_boolean_get_value(ARV_GC_BOOLEAN(target), error.out()) ? 1 : 0;
            } else if (ARV_IS_GC_INTEGER(target)) {
                if (J_Status s = CheckReadable(target)) return s;
                read = arv_gc_integer_get_value(ARV_GC_INTEGER(target), error.out());
            } else if (ExposureInMicroseconds(target)) {
                if (J_Status s = CheckReadable(target)) return s;
                // Rounds to the nearest microsecond, halves away from zero: 99.6 reads as 100 and
                // 100.5 as 101.
                read = std::llround(arv_gc_float_get_value(ARV_GC_FLOAT(target), error.out()));
            } else {
                return J_ERR_WRONG_NODE_TYPE;
            }
            // A failed read leaves a meaningless number in `read`, so the error is checked before
            // the output is written.
            if (J_Status s = Finish(camera, "J_Node_GetValueInt64", target, error)) return s;
            *value = read;
            return J_OK;
        });
}

// Takes the same node types in the same order as J_Node_GetValueInt64. Limits of integers and
// exposure times are not tested here; what Aravis refuses comes back through Finish.
J_EXPORT J_Status J_CALL J_Node_SetValueInt64(J_NodeHandle node, uint32_t /*verify*/,
                                              int64_t value) {
    return WithCameraNode(
        "J_Node_SetValueInt64", node, [&](Camera& camera, ArvGcNode* target) -> J_Status {
            GErrorSlot error;
            if (ARV_IS_GC_ENUMERATION(target)) {
                if (J_Status s = CheckWritable(target)) return s;
                arv_gc_enumeration_set_int_value(ARV_GC_ENUMERATION(target), value, error.out());
            } else if (ARV_IS_GC_BOOLEAN(target)) {
                if (J_Status s = CheckWritable(target)) return s;
                // Only 0 and 1 are accepted; 2 is refused rather than taken as true.
                if (value != 0 && value != 1) return J_ERR_OUT_OF_RANGE;
                arv_gc_boolean_set_value(ARV_GC_BOOLEAN(target), value == 1, error.out());
            } else if (ARV_IS_GC_INTEGER(target)) {
                if (J_Status s = CheckWritable(target)) return s;
                arv_gc_integer_set_value(ARV_GC_INTEGER(target), value, error.out());
            } else if (ExposureInMicroseconds(target)) {
                if (J_Status s = CheckWritable(target)) return s;
                // A value of 5000 is sent as 5000.0 microseconds, without any conversion of units.
                arv_gc_float_set_value(ARV_GC_FLOAT(target), static_cast<double>(value),
                                       error.out());
            } else {
                return J_ERR_WRONG_NODE_TYPE;
            }
            return Finish(camera, "J_Node_SetValueInt64", target, error);
        });
}

// Serves floating-point nodes only. Integers are not converted, so their callers have to use the
// Int64 functions.
J_EXPORT J_Status J_CALL J_Node_GetValueDouble(J_NodeHandle node, uint32_t /*verify*/,
                                               double* value) {
    return WithCameraNode(
        "J_Node_GetValueDouble", node, [&](Camera& camera, ArvGcNode* target) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            if (NodeTypeCode(target) != J_NODE_FLOAT) return J_ERR_WRONG_NODE_TYPE;
            // Comes after the type test, so an integer node without read access still gives
            // J_ERR_WRONG_NODE_TYPE.
            if (J_Status s = CheckReadable(target)) return s;
            GErrorSlot error;
            const double read = arv_gc_float_get_value(ARV_GC_FLOAT(target), error.out());
            if (J_Status s = Finish(camera, "J_Node_GetValueDouble", target, error)) return s;
            *value = read;
            return J_OK;
        });
}

// Accepts the same nodes as J_Node_GetValueDouble. The value goes to Aravis unrounded, and a
// failed write is reported by Finish.
J_EXPORT J_Status J_CALL J_Node_SetValueDouble(J_NodeHandle node, uint32_t /*verify*/,
                                               double value) {
    return WithCameraNode("J_Node_SetValueDouble", node,
                          [&](Camera& camera, ArvGcNode* target) -> J_Status {
                              if (NodeTypeCode(target) != J_NODE_FLOAT)
                                  return J_ERR_WRONG_NODE_TYPE;
                              if (J_Status s = CheckWritable(target)) return s;
                              GErrorSlot error;
                              arv_gc_float_set_value(ARV_GC_FLOAT(target), value, error.out());
                              return Finish(camera, "J_Node_SetValueDouble", target, error);
                          });
}

// Reads a value node as text: ReadText picks the form by type, Finish reports a failed read, and
// CopyText hands over the result.
J_EXPORT J_Status J_CALL J_Node_GetValueString(J_NodeHandle node, uint32_t /*verify*/, char* buffer,
                                               uint32_t* size) {
    return WithCameraNode(
        "J_Node_GetValueString", node, [&](Camera& camera, ArvGcNode* target) -> J_Status {
            // Refused up front, so that no read from the camera is spent on a result that could
            // not be delivered.
            if (size == nullptr) return J_ERR_INVALID_PARAMETER;
            // These types have no value to give as text. Turning them away before the access check
            // makes the answer the wrong type and not denied access.
            if (NodeTypeCode(target) == J_NODE_CATEGORY || NodeTypeCode(target) == J_NODE_COMMAND ||
                NodeTypeCode(target) == J_NODE_ENUM_ENTRY) {
                return J_ERR_WRONG_NODE_TYPE;
            }
            if (J_Status s = CheckReadable(target)) return s;
            GErrorSlot error;
            std::string text;
            // Only a wrong type shows up in this status. An error from the camera is in `error`,
            // hence the Finish call that must follow before `text` is used.
            if (J_Status s = ReadText(target, text, error)) return s;
            if (J_Status s = Finish(camera, "J_Node_GetValueString", target, error)) return s;
            return CopyText(text, buffer, size);
        });
}

J_EXPORT J_Status J_CALL J_Node_SetValueString(J_NodeHandle node, uint32_t /*verify*/,
                                               const char* value) {
    return WithCameraNode(
        "J_Node_SetValueString", node, [&](Camera& camera, ArvGcNode* target) -> J_Status {
            // WriteText builds a string from the value and measures its length, and neither works
            // with null.
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            if (NodeTypeCode(target) == J_NODE_CATEGORY || NodeTypeCode(target) == J_NODE_COMMAND ||
                NodeTypeCode(target) == J_NODE_ENUM_ENTRY) {
                return J_ERR_WRONG_NODE_TYPE;
            }
            if (J_Status s = CheckWritable(target)) return s;
            GErrorSlot error;
            // Unsuitable text ends the call here with nothing written, while an error from Aravis
            // itself is picked up by Finish.
            if (J_Status s = WriteText(target, value, error)) return s;
            return Finish(camera, "J_Node_SetValueString", target, error);
        });
}

// For a floating-point exposure time this is the lowest limit rounded up to whole microseconds.
J_EXPORT J_Status J_CALL J_Node_GetMinInt64(J_NodeHandle node, int64_t* value) {
    return IntegerBound("J_Node_GetMinInt64", node, Bound::kMin, value);
}

// For a floating-point exposure time this is the highest limit rounded down, so it can be passed
// to J_Node_SetValueInt64 without exceeding the range.
J_EXPORT J_Status J_CALL J_Node_GetMaxInt64(J_NodeHandle node, int64_t* value) {
    return IntegerBound("J_Node_GetMaxInt64", node, Bound::kMax, value);
}

// The exact lower limit, without the rounding of the integer call. Only the type is tested, so a
// limit can be asked for even when the value is not readable at the moment.
J_EXPORT J_Status J_CALL J_Node_GetMinDouble(J_NodeHandle node, double* value) {
    return WithCameraNode(
        "J_Node_GetMinDouble", node, [&](Camera& camera, ArvGcNode* target) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            if (NodeTypeCode(target) != J_NODE_FLOAT) return J_ERR_WRONG_NODE_TYPE;
            GErrorSlot error;
            const double read = arv_gc_float_get_min(ARV_GC_FLOAT(target), error.out());
            if (J_Status s = Finish(camera, "J_Node_GetMinDouble", target, error)) return s;
            *value = read;
            return J_OK;
        });
}

// The upper counterpart of J_Node_GetMinDouble, with the same rules. The limit is read anew on
// each call, as it may depend on other settings of the camera.
J_EXPORT J_Status J_CALL J_Node_GetMaxDouble(J_NodeHandle node, double* value) {
    return WithCameraNode(
        "J_Node_GetMaxDouble", node, [&](Camera& camera, ArvGcNode* target) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            if (NodeTypeCode(target) != J_NODE_FLOAT) return J_ERR_WRONG_NODE_TYPE;
            GErrorSlot error;
            const double read = arv_gc_float_get_max(ARV_GC_FLOAT(target), error.out());
            if (J_Status s = Finish(camera, "J_Node_GetMaxDouble", target, error)) return s;
            *value = read;
            return J_OK;
        });
}

// Counts the entries in the node's description without asking the camera. The list belongs to
// Aravis and must not be freed; the cast is there because GLib's function takes a non-const list,
// though it only reads it.
J_EXPORT J_Status J_CALL J_Node_GetNumOfEnumEntries(J_NodeHandle node, uint32_t* count) {
    return WithNode(
        "J_Node_GetNumOfEnumEntries", node, [&](Camera&, ArvGcNode* target) -> J_Status {
            if (count == nullptr) return J_ERR_INVALID_PARAMETER;
            if (!ARV_IS_GC_ENUMERATION(target)) return J_ERR_WRONG_NODE_TYPE;
            *count = g_slist_length(
                const_cast<GSList*>(arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(target))));
            return J_OK;
        });
}

// Makes a handle for one entry of the list that J_Node_GetNumOfEnumEntries counts. It does its own
// lookup because HandleFor needs the shared camera pointer from the NodeRef.
J_EXPORT J_Status J_CALL J_Node_GetEnumEntryByIndex(J_NodeHandle node, uint32_t index,
                                                    J_NodeHandle* entry) {
    return Guarded("J_Node_GetEnumEntryByIndex", [&](Backend& backend) -> J_Status {
        const auto ref = backend.nodes.Find(IdOf(node));
        if (!ref) return J_ERR_INVALID_HANDLE;
        std::lock_guard lock(ref->camera->mutex());
        auto* target = static_cast<ArvGcNode*>(ref->node);
        if (entry == nullptr) return J_ERR_INVALID_PARAMETER;
        if (!ARV_IS_GC_ENUMERATION(target)) return J_ERR_WRONG_NODE_TYPE;
        const GSList* entries = arv_gc_enumeration_get_entries(ARV_GC_ENUMERATION(target));
        const GSList* item = g_slist_nth(const_cast<GSList*>(entries), index);
        // g_slist_nth returns null past the end, so with 4 entries index 3 is the last valid one,
        // and an empty list refuses index 0.
        if (item == nullptr) return J_ERR_INVALID_PARAMETER;
        *entry = HandleOf<J_NodeHandle>(
            ref->camera->HandleFor(ref->camera, static_cast<ArvGcNode*>(item->data)));
        return J_OK;
    });
}

// Takes a handle of an entry, as given by J_Node_GetEnumEntryByIndex, not of the enumeration
// itself. The number is the one J_Node_GetValueInt64 returns while that entry is selected.
J_EXPORT J_Status J_CALL J_Node_GetEnumEntryValue(J_NodeHandle entry, int64_t* value) {
    return WithCameraNode(
        "J_Node_GetEnumEntryValue", entry, [&](Camera& camera, ArvGcNode* target) -> J_Status {
            if (value == nullptr) return J_ERR_INVALID_PARAMETER;
            if (!ARV_IS_GC_ENUM_ENTRY(target)) return J_ERR_WRONG_NODE_TYPE;
            GErrorSlot error;
            const int64_t read =
                arv_gc_enum_entry_get_value(ARV_GC_ENUM_ENTRY(target), error.out());
            if (J_Status s = Finish(camera, "J_Node_GetEnumEntryValue", target, error)) return s;
            *value = read;
            return J_OK;
        });
}

// Runs under the camera's lock, so other node calls on the same camera wait until Aravis has
// finished sending the command.
J_EXPORT J_Status J_CALL J_Node_ExecuteCommand(J_NodeHandle node) {
    return WithCameraNode("J_Node_ExecuteCommand", node,
                          [&](Camera& camera, ArvGcNode* target) -> J_Status {
                              if (!ARV_IS_GC_COMMAND(target)) return J_ERR_WRONG_NODE_TYPE;
                              // A command counts as a write, so one that is locked at the moment
                              // gives J_ERR_ACCESS_DENIED without being sent.
                              if (J_Status s = CheckWritable(target)) return s;
                              GErrorSlot error;
                              arv_gc_command_execute(ARV_GC_COMMAND(target), error.out());
                              // J_OK means that Aravis executed the command without an error;
                              // whether the camera has completed the action is not checked here.
                              return Finish(camera, "J_Node_ExecuteCommand", target, error);
                          });
}

}  // extern "C"
