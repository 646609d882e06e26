#pragma once
// Path buffers of entries, enumeration results and the process-wide folders:
// 1039 characters and the NUL.
#include <cstddef>

inline constexpr size_t kMaxEnginePathLength = 1039;
inline constexpr size_t kEnginePathBufferSize = kMaxEnginePathLength + 1;
