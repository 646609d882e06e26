// The frame's own harness: it checks its input against a short magic text and
// does nothing else, so a fuzzing run shows the tools and sanitizers work.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char kMagic[] = "ORVX";
    if (size >= 4 && std::memcmp(data, kMagic, 4) == 0)
    {
        volatile size_t length = size;
        (void)length;
    }
    return 0;
}
