#include "Runtime/Logging/NativeStackTrace.h"

#include <cstdio>

#define UNW_LOCAL_ONLY
#include <libunwind.h>

size_t CaptureNativeStackTrace(char* buffer, size_t capacity, int framesToSkip)
{
    if (buffer == nullptr || capacity == 0)
        return 0;
    buffer[0] = '\0';

    unw_context_t context;
    unw_cursor_t cursor;
    if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0)
        return 0;

    // This function's own frame is never part of the trace.
    int toSkip = framesToSkip < 0 ? 0 : framesToSkip;
    size_t length = 0;
    int frames = 0;
    while (frames < kMaxNativeStackFrames && unw_step(&cursor) > 0)
    {
        if (toSkip > 0)
        {
            --toSkip;
            continue;
        }
        unw_word_t address = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &address);
        char symbol[256];
        unw_word_t offset = 0;
        const bool named = unw_get_proc_name(&cursor, symbol, sizeof(symbol), &offset) == 0;

        char line[320];
        const int lineLength =
            named ? std::snprintf(line, sizeof(line), "#%02d 0x%016lx in %s + %lu\n", frames,
                                  static_cast<unsigned long>(address), symbol, static_cast<unsigned long>(offset))
                  : std::snprintf(line, sizeof(line), "#%02d 0x%016lx in (unknown)\n", frames,
                                  static_cast<unsigned long>(address));
        if (lineLength <= 0)
            break;
        size_t lineSize = static_cast<size_t>(lineLength);
        if (lineSize >= sizeof(line))
        {
            // A cut symbol keeps its line break.
            lineSize = sizeof(line) - 1;
            line[lineSize - 1] = '\n';
        }
        if (length + lineSize >= capacity)
            break;
        for (size_t i = 0; i < lineSize; ++i)
            buffer[length + i] = line[i];
        length += lineSize;
        buffer[length] = '\0';
        ++frames;
    }
    return length;
}
