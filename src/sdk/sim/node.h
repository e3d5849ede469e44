#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/jai_factory.h"

namespace tvn::sim {

enum class NodeKind {
    kCategory,
    kInteger,
    kFloat,
    kEnumeration,
    kEnumEntry,
    kBoolean,
    kCommand,
    kString
};

uint32_t NodeTypeCode(NodeKind kind);

// Whether value lies on a step of inc (1 or more) from min, for value >= min; in unsigned
// arithmetic, since a range may span all 64 bits.
inline bool OnStep(int64_t value, int64_t min, int64_t inc) {
    return (static_cast<uint64_t>(value) - static_cast<uint64_t>(min)) %
               static_cast<uint64_t>(inc) ==
           0;
}

// One node of a camera's feature tree: a category, a feature or an enumeration entry. Nodes
// live in one vector per camera and refer to each other by position.
struct Node {
    NodeKind kind = NodeKind::kCategory;
    std::string name;
    std::string display_name;
    std::string full_name;
    uint32_t access = J_ACCESS_READ_WRITE;
    uint32_t visibility = J_VISIBILITY_BEGINNER;
    int parent = -1;            // the category, or the enumeration of an entry
    std::vector<int> children;  // sub-features of a category; entries of an enumeration/boolean

    // Integer range and value; booleans hold 0 or 1; an enumeration holds its current entry's
    // value and an entry its own value.
    int64_t int_min = 0;
    int64_t int_max = 0;
    int64_t int_inc = 1;
    int64_t int_value = 0;

    double double_min = 0.0;
    double double_max = 0.0;
    double double_value = 0.0;

    std::string text;  // string nodes
    uint32_t max_length = 0;

    double frame_rate = 0.0;  // an entry of the frame rate node: frames per second

    uint64_t executions = 0;  // command nodes

    // A boolean driven by a time pattern of '0'/'1' steps; empty when none.
    std::string pattern;
    uint32_t pattern_step_ms = 0;
    int64_t pattern_start = 0;  // performance counter when the pattern was set
};

}  // namespace tvn::sim
