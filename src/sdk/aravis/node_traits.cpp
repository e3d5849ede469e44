#include "sdk/aravis/node_traits.h"

#include "sdk/aravis/glib_ptr.h"
#include "sdk/jai_factory.h"

namespace tvn::aravis {

uint32_t NodeTypeCode(ArvGcNode* node) {
    // The order matters: an Aravis enumeration also implements the integer and string interfaces,
    // so it would be reported as an integer if that test came first.
    if (ARV_IS_GC_CATEGORY(node)) return J_NODE_CATEGORY;
    if (ARV_IS_GC_ENUMERATION(node)) return J_NODE_ENUMERATION;
    if (ARV_IS_GC_ENUM_ENTRY(node)) return J_NODE_ENUM_ENTRY;
    if (ARV_IS_GC_COMMAND(node)) return J_NODE_COMMAND;
    if (ARV_IS_GC_BOOLEAN(node)) return J_NODE_BOOLEAN;
    if (ARV_IS_GC_INTEGER(node)) return J_NODE_INTEGER;
    if (ARV_IS_GC_FLOAT(node)) return J_NODE_FLOAT;
    if (ARV_IS_GC_STRING(node)) return J_NODE_STRING;
    return J_NODE_UNKNOWN;
}

uint32_t AccessModeCode(ArvGcNode* node) {
    if (!ARV_IS_GC_FEATURE_NODE(node)) return J_ACCESS_NOT_IMPLEMENTED;
    ArvGcFeatureNode* feature = ARV_GC_FEATURE_NODE(node);
    GErrorSlot error;
    if (!arv_gc_feature_node_is_implemented(feature, error.out()) || error.failed()) {
        return J_ACCESS_NOT_IMPLEMENTED;
    }
    if (!arv_gc_feature_node_is_available(feature, error.out()) || error.failed()) {
        return J_ACCESS_NOT_AVAILABLE;
    }
    // GenICam gives an entry no access mode of its own (Aravis reads it as read-only): one
    // that is implemented and available can be chosen, which the contract says as read-write.
    if (ARV_IS_GC_ENUM_ENTRY(node)) return J_ACCESS_READ_WRITE;
    const bool locked = arv_gc_feature_node_is_locked(feature, error.out()) && !error.failed();
    switch (arv_gc_feature_node_get_actual_access_mode(feature)) {
        case ARV_GC_ACCESS_MODE_RO:
            return J_ACCESS_READ_ONLY;
        case ARV_GC_ACCESS_MODE_WO:
            return locked ? J_ACCESS_NOT_AVAILABLE : J_ACCESS_WRITE_ONLY;
        case ARV_GC_ACCESS_MODE_RW:
            return locked ? J_ACCESS_READ_ONLY : J_ACCESS_READ_WRITE;
        default:
            // Categories carry no access mode of their own: they are read.
            return J_ACCESS_READ_ONLY;
    }
}

uint32_t VisibilityCode(ArvGcNode* node) {
    if (!ARV_IS_GC_FEATURE_NODE(node)) return J_VISIBILITY_INVISIBLE;
    // Aravis numbers the levels the other way round.
    switch (arv_gc_feature_node_get_visibility(ARV_GC_FEATURE_NODE(node))) {
        case ARV_GC_VISIBILITY_INVISIBLE:
            return J_VISIBILITY_INVISIBLE;
        case ARV_GC_VISIBILITY_GURU:
            return J_VISIBILITY_GURU;
        case ARV_GC_VISIBILITY_EXPERT:
            return J_VISIBILITY_EXPERT;
        // Any level not named above is shown to everyone as beginner.
        default:
            return J_VISIBILITY_BEGINNER;
    }
}

bool Readable(uint32_t access_mode) {
    return access_mode == J_ACCESS_READ_ONLY || access_mode == J_ACCESS_READ_WRITE;
}

bool Writable(uint32_t access_mode) {
    return access_mode == J_ACCESS_WRITE_ONLY || access_mode == J_ACCESS_READ_WRITE;
}

}  // namespace tvn::aravis
