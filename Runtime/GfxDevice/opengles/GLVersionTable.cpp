#include "Runtime/GfxDevice/opengles/GLVersionTable.h"

namespace
{
// Entry 0 is unused.
constexpr GLVersionNumbers kGLVersions[] = {
    {0, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 1}, {3, 2}, {3, 3}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5},
};
static_assert(sizeof(kGLVersions) / sizeof(kGLVersions[0]) == kLastDesktopGLVersion + 1);
} // namespace

GLVersionNumbers GetGLVersionNumbers(int32_t index)
{
    if (index < kFirstESGLVersion || index > kLastDesktopGLVersion)
        return GLVersionNumbers{};
    return kGLVersions[index];
}

int32_t FindGLVersionIndex(int32_t major, int32_t minor, bool openGLES)
{
    const int32_t first = openGLES ? kFirstESGLVersion : kFirstDesktopGLVersion;
    const int32_t last = openGLES ? kLastESGLVersion : kLastDesktopGLVersion;
    for (int32_t index = first; index <= last; ++index)
    {
        if (kGLVersions[index].major == major && kGLVersions[index].minor == minor)
            return index;
    }
    return 0;
}
