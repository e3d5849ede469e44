#pragma once

#include <arv.h>

#include <cstdint>

namespace tvn::aravis {

// The contract's codes for a GenICam node of Aravis's tree.
uint32_t NodeTypeCode(ArvGcNode* node);
// Not implemented and not available come first: Aravis reports them apart from the access
// mode; a locked node is read-only; an entry that is implemented and available is read-write.
uint32_t AccessModeCode(ArvGcNode* node);
uint32_t VisibilityCode(ArvGcNode* node);

// Whether the node's access mode lets it be read or written.
bool Readable(uint32_t access_mode);
bool Writable(uint32_t access_mode);

}  // namespace tvn::aravis
