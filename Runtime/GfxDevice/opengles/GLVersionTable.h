#pragma once
// The OpenGL versions the device knows, by index: 1 to 4 OpenGL ES (2.0,
// 3.0, 3.1, 3.1), 5 to 12 desktop core profiles (3.2, 3.3, 4.0 to 4.5).
#include <cstdint>

struct GLVersionNumbers
{
    int32_t major = 0;
    int32_t minor = 0;
};

inline constexpr int32_t kFirstESGLVersion = 1;
inline constexpr int32_t kLastESGLVersion = 4;
inline constexpr int32_t kFirstDesktopGLVersion = 5;
inline constexpr int32_t kLastDesktopGLVersion = 12;

// (0, 0) outside 1 to 12.
GLVersionNumbers GetGLVersionNumbers(int32_t index);
// The first index holding the pair among the ES or the desktop entries; 0
// when none does.
int32_t FindGLVersionIndex(int32_t major, int32_t minor, bool openGLES);
