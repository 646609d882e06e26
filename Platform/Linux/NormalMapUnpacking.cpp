#include <cmath>
#include <cstdint>

#include "Runtime/Rendering/Image/Image.h"

void ImageReference::UnpackNormalMap()
{
    if (m_Image == nullptr || m_Width <= 0 || m_Height <= 0)
        return;
    const int64_t pixelCount = static_cast<int64_t>(m_Width) * m_Height;
    uint8_t* pixel = m_Image;
    for (int64_t i = 0; i < pixelCount; ++i, pixel += 4)
    {
        const uint8_t alpha = pixel[3];
        const uint8_t green = pixel[1];
        const float nx = (static_cast<float>(alpha) / 255.0f) * 2.0f - 1.0f;
        const float ny = (static_cast<float>(green) / 255.0f) * 2.0f - 1.0f;
        const float z = std::sqrt(1.0f - nx * nx - ny * ny);
        // Outside the unit circle the root is not a number: blue 0.
        uint8_t blue = 0;
        if (z == z)
        {
            const float scaled = z * 255.0f;
            blue = scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
        }
        pixel[0] = alpha;
        pixel[2] = blue;
        pixel[3] = 255;
    }
}
