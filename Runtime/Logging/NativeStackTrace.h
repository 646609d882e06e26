#pragma once
// The calling thread's call stack as text, one symbolised frame per line, at
// most 128 frames. Writes into the caller's buffer so that the message path
// stays free of allocation.

#include <cstddef>

inline constexpr int kMaxNativeStackFrames = 128;

// Returns the length written (the text is always NUL-terminated); 0 when the
// stack cannot be walked. Frames that do not fit the buffer are left out.
size_t CaptureNativeStackTrace(char* buffer, size_t capacity, int framesToSkip);
