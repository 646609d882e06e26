#include "Runtime/Core/IntHashMap.h"

// 16-byte alignment covers every node shape; only the first word (the
// empty-node hash) is ever read.
alignas(16) const uint32_t kIntHashMapEmptyNodes[16] = {0xFFFFFFFFu};
