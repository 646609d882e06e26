#pragma once
// A null device that records what the splash screen asks of it: frames,
// clears, viewports and every immediate-mode quad with the texture the
// splash material held when the quad ended.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Player/SplashScreen.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/Material.h"

class Texture;

namespace orvix::test
{
struct RecordedCorner
{
    float u, v, x, y;
    ColorRGBA color;
};

struct RecordedQuad
{
    const Texture* texture = nullptr;
    std::vector<RecordedCorner> corners;
};

class SplashRecordingDevice : public NullGfxDevice
{
public:
    explicit SplashRecordingDevice(int32_t renderer = 17) { m_Renderer = renderer; }

    void Clear(uint32_t flags, const ColorRGBA& color, float, uint32_t) override
    {
        calls.push_back("clear " + std::to_string(flags));
        clearColor = color;
    }
    void BeginFrame() override
    {
        NullGfxDevice::BeginFrame();
        calls.push_back("begin");
    }
    void EndFrame() override
    {
        NullGfxDevice::EndFrame();
        calls.push_back("end");
    }
    void PresentFrame() override { calls.push_back("present"); }
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        calls.push_back("handle invalid");
        return false;
    }
    void SetViewport(const RectInt& rect) override { viewport = rect; }
    void ImmediateBegin(GfxPrimitiveType type, uint32_t) override
    {
        quads.emplace_back();
        primitiveTypes.push_back(type);
    }
    void ImmediateColor(float r, float g, float b, float a) override { color = ColorRGBA(r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float) override
    {
        u = x;
        v = y;
    }
    void ImmediateVertex(float x, float y, float) override { quads.back().corners.push_back({u, v, x, y, color}); }
    void ImmediateEnd() override
    {
        FastPropertyName mainTexture;
        mainTexture.Init("_MainTex");
        const Material* material = SplashScreen::GetMaterial();
        quads.back().texture = material != nullptr ? material->GetTexture(mainTexture) : nullptr;
    }

    std::vector<std::string> calls;
    std::vector<RecordedQuad> quads;
    std::vector<GfxPrimitiveType> primitiveTypes;
    ColorRGBA clearColor;
    RectInt viewport{0, 0, 0, 0};
    bool valid = true;

private:
    ColorRGBA color;
    float u = 0;
    float v = 0;
};
} // namespace orvix::test
