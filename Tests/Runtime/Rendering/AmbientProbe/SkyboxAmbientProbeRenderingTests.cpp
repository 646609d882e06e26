// The ambient probe rendered from a skybox material on a device that draws
// nothing itself: the fake fills each read-back face from a sky function of
// the face it is looking at, and remembers what it was asked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/AmbientProbe/SkyboxAmbientProbe.h"
#include "Runtime/Rendering/Image/Image.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Rendering/Material.h"
#include "Tests/Support/FreshObjectWorld.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Shader.h"
#include "Runtime/Rendering/Texture/RenderTexture.h"
#include "Runtime/Rendering/Texture/TemporaryRenderTexturePool.h"
#include "Tests/Support/NullGfxDeviceFixture.h"

namespace
{
using SkyFunction = std::function<float(int face, int column, int row, int channel)>;

// The face whose view matrix is set, or -1.
int FaceOfView(const Matrix4x4f& view)
{
    for (int face = 0; face < kCubeFaceCount; ++face)
    {
        const Matrix4x4f expected = CubeFaceViewMatrix(face);
        if (std::memcmp(expected.GetPtr(), view.GetPtr(), sizeof(float) * 16) == 0)
            return face;
    }
    return -1;
}

class SkyFillingDevice : public NullGfxDevice
{
public:
    void BeginFrame() override
    {
        ++beganFrames;
        NullGfxDevice::BeginFrame();
    }
    void EndFrame() override
    {
        ++endedFrames;
        NullGfxDevice::EndFrame();
    }
    bool IsValidState() override { return valid; }
    void SetInvertCulling(bool invert) override
    {
        invertCullingCalls.push_back(invert);
        NullGfxDevice::SetInvertCulling(invert);
    }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        currentFace = FaceOfView(matrix);
        NullGfxDevice::SetViewMatrix(matrix);
    }
    void Clear(uint32_t flags, const ColorRGBA& color, float depth, uint32_t stencil) override
    {
        clears.push_back({flags, color, depth, stencil});
    }
    void ImmediateBegin(GfxPrimitiveType, uint32_t) override { vertices.clear(); }
    void ImmediateVertex(float x, float y, float z) override { vertices.push_back(Vector3f(x, y, z)); }
    // Each quad is told by its outward direction: the mean of its corners.
    void ImmediateEnd() override
    {
        for (size_t quad = 0; quad + 4 <= vertices.size(); quad += 4)
        {
            const Vector3f centre =
                (vertices[quad] + vertices[quad + 1] + vertices[quad + 2] + vertices[quad + 3]) * 0.25f;
            drawnQuads.push_back({currentFace, centre});
        }
    }
    bool ReadbackImage(ImageReference& image, int32_t, int32_t, int32_t width, int32_t height, int32_t,
                       int32_t) override
    {
        readbackFormats.push_back(image.GetFormat());
        readbackFaces.push_back(currentFace);
        builtinsAtReadback = GetBuiltinValues();
        const bool isFloat = image.GetFormat() == kAmbientProbeReadbackARGBFloat;
        const int pixelBytes = isFloat ? 16 : 4;
        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < width; ++column)
            {
                uint8_t* pixel = image.GetImageData() + size_t(row) * image.GetRowBytes() + size_t(column) * pixelBytes;
                for (int channel = 0; channel < 3; ++channel)
                {
                    const float value = sky(currentFace, column, row, channel);
                    if (isFloat)
                        std::memcpy(pixel + 4 * (1 + channel), &value, 4);
                    else
                        pixel[1 + channel] = uint8_t(std::lround(std::fmin(value, 1.0f) * 255.0f));
                }
            }
        }
        return true;
    }

    struct ClearCall
    {
        uint32_t flags;
        ColorRGBA color;
        float depth;
        uint32_t stencil;
    };
    struct DrawnQuad
    {
        int face;
        Vector3f direction;
    };
    SkyFunction sky = [](int, int, int, int) { return 1.0f; };
    bool valid = true;
    int currentFace = -1;
    int beganFrames = 0;
    int endedFrames = 0;
    std::vector<bool> invertCullingCalls;
    std::vector<ClearCall> clears;
    std::vector<Vector3f> vertices;
    std::vector<DrawnQuad> drawnQuads;
    std::vector<int> readbackFormats;
    std::vector<int> readbackFaces;
    BuiltinValueBlock builtinsAtReadback;
};

int g_ColorSpace = -1;
int TestColorSpace()
{
    return g_ColorSpace;
}

// The null device made the player's way gives the capabilities; the fake
// stands in as the calling thread's device.
class SkyboxAmbientProbeRenderingTest : public orvix::test::NullGfxDeviceFixture
{
protected:
    void SetUp() override
    {
        orvix::test::NullGfxDeviceFixture::SetUp();
        // Materials are engine objects: a world with their class.
        orvix::test::BeginFreshObjectWorld();
        RegisterMaterialClass();
        orvix::test::FinishFreshObjectWorld();
        GraphicsCaps& caps = *GetGraphicsCaps();
        m_SavedFormat0 = caps.supportsRenderTextureFormat[0];
        m_SavedFormat2 = caps.supportsRenderTextureFormat[2];
        m_SavedTextureCoords = caps.usesOpenGLTextureCoords;
        caps.supportsRenderTextureFormat[0] = 1;
        caps.supportsRenderTextureFormat[2] = 1;
        caps.usesOpenGLTextureCoords = true;
        g_ColorSpace = -1;
        RegisterActiveColorSpaceQuery(&TestColorSpace);
        SetGfxDevice(&fake);
        CreateTemporaryRenderTexturePool();
    }
    void TearDown() override
    {
        DestroyTemporaryRenderTexturePool();
        SetGfxDevice(device);
        RegisterActiveColorSpaceQuery(nullptr);
        GraphicsCaps& caps = *GetGraphicsCaps();
        caps.supportsRenderTextureFormat[0] = m_SavedFormat0;
        caps.supportsRenderTextureFormat[2] = m_SavedFormat2;
        caps.usesOpenGLTextureCoords = m_SavedTextureCoords;
        orvix::test::EndFreshObjectWorld();
        orvix::test::NullGfxDeviceFixture::TearDown();
    }
    bool Compute(Material* material, SphericalHarmonicsL2& probe)
    {
        // Garbage in the output shows whether it was zeroed first.
        for (float& value : probe.sh)
            value = 7.0f;
        return ComputeSkyboxAmbientProbe(material, probe);
    }

    SkyFillingDevice fake;
    Shader onePass{1};
    Shader sixPasses{6};
    uint8_t m_SavedFormat0 = 0;
    uint8_t m_SavedFormat2 = 0;
    bool m_SavedTextureCoords = false;
};

void ExpectZero(const SphericalHarmonicsL2& probe)
{
    for (float value : probe.sh)
        EXPECT_EQ(value, 0.0f);
}

TEST_F(SkyboxAmbientProbeRenderingTest, ANullMaterialGivesAZeroProbeAndFalseWithoutTouchingTheDevice)
{
    SphericalHarmonicsL2 probe;
    EXPECT_FALSE(Compute(nullptr, probe));
    ExpectZero(probe);
    EXPECT_EQ(fake.beganFrames, 0);
    EXPECT_TRUE(fake.readbackFaces.empty());
}

TEST_F(SkyboxAmbientProbeRenderingTest, AWhiteLinearSkyGivesOnlyTheConstantTermOfOne)
{
    Material* material = Material::CreateMaterial(&onePass, 0);
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(Compute(material, probe));
    for (int channel = 0; channel < 3; ++channel)
    {
        const float* c = probe.GetChannelCoefficients(channel);
        EXPECT_NEAR(c[0], 1.0f, 1e-4f) << "channel " << channel;
        for (int k = 1; k < 9; ++k)
            EXPECT_NEAR(c[k], 0.0f, 1e-5f) << "channel " << channel << " coefficient " << k;
    }
    // Each face in order: view set, cleared to black, depth 1, stencil 0, read back as floats.
    EXPECT_EQ(fake.readbackFaces, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(fake.readbackFormats, std::vector<int>(6, kAmbientProbeReadbackARGBFloat));
    ASSERT_EQ(fake.clears.size(), 6u);
    for (const auto& clear : fake.clears)
    {
        EXPECT_EQ(clear.flags, 7u);
        EXPECT_EQ(clear.color.r + clear.color.g + clear.color.b + clear.color.a, 0.0f);
        EXPECT_EQ(clear.depth, 1.0f);
        EXPECT_EQ(clear.stencil, 0u);
    }
    Material::DestroyMaterial(material);
}

TEST_F(SkyboxAmbientProbeRenderingTest, ASixPassSkyboxDrawsTheFacePassOfEachCubeFace)
{
    Material* material = Material::CreateMaterial(&sixPasses, 0);
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(Compute(material, probe));
    // Pass p of a six-sided skybox draws the cube face +Z, -Z, +X, -X, +Y, -Y for p = 0..5.
    const struct
    {
        int face;
        int pass;
        Vector3f direction;
    } expected[] = {{0, 2, Vector3f(1, 0, 0)},  {1, 3, Vector3f(-1, 0, 0)}, {2, 4, Vector3f(0, 1, 0)},
                    {3, 5, Vector3f(0, -1, 0)}, {4, 0, Vector3f(0, 0, 1)},  {5, 1, Vector3f(0, 0, -1)}};
    ASSERT_EQ(fake.drawnQuads.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(expected[i].face);
        EXPECT_EQ(fake.drawnQuads[i].face, expected[i].face);
        EXPECT_EQ(fake.drawnQuads[i].direction.x, expected[i].direction.x);
        EXPECT_EQ(fake.drawnQuads[i].direction.y, expected[i].direction.y);
        EXPECT_EQ(fake.drawnQuads[i].direction.z, expected[i].direction.z);
    }
    Material::DestroyMaterial(material);
}

TEST_F(SkyboxAmbientProbeRenderingTest, OtherSkyboxesDrawTheWholeCubeWithEveryPassForEachFace)
{
    Shader threePasses(3);
    Material* material = Material::CreateMaterial(&threePasses, 0);
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(Compute(material, probe));
    EXPECT_EQ(fake.drawnQuads.size(), 6u * 3u * 6u);
    Material::DestroyMaterial(material);
}

TEST_F(SkyboxAmbientProbeRenderingTest, TheDeviceStateIsRestoredAndTheTextureGoesBackToThePool)
{
    Material* material = Material::CreateMaterial(&onePass, 0);
    const Matrix4x4f view = Matrix4x4f::identity;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    fake.SetViewMatrix(view);
    fake.SetProjectionMatrix(projection);
    fake.invertCullingCalls.clear();

    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(Compute(material, probe));

    EXPECT_EQ(fake.invertCullingCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(std::memcmp(fake.GetViewMatrix().GetPtr(), view.GetPtr(), 64), 0);
    EXPECT_EQ(std::memcmp(fake.GetProjectionMatrix().GetPtr(), projection.GetPtr(), 64), 0);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the back buffer is active again";
    EXPECT_EQ(fake.beganFrames, 1);
    EXPECT_EQ(fake.endedFrames, 1);

    // The sun's place in the built-in values: straight ahead without a sun, no colour.
    const Vector4f& sun = fake.builtinsAtReadback.vectors[kBuiltinVectorWorldSpaceLightPos0];
    EXPECT_EQ(sun.x, 0.0f);
    EXPECT_EQ(sun.y, 0.0f);
    EXPECT_EQ(sun.z, -1.0f);
    EXPECT_EQ(sun.w, 0.0f);
    const Vector4f& color = fake.builtinsAtReadback.vectors[kBuiltinVectorMainLightColor];
    EXPECT_EQ(color.x + color.y + color.z + color.w, 0.0f);
    EXPECT_EQ(fake.builtinsAtReadback.changed, 1);

    // The one pooled texture is free again: a second run reuses it.
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    ASSERT_EQ(pool.GetTextureCount(), 1u);
    ASSERT_TRUE(Compute(material, probe));
    EXPECT_EQ(pool.GetTextureCount(), 1u);
    Material::DestroyMaterial(material);
}

TEST_F(SkyboxAmbientProbeRenderingTest, InsideAFrameNoFrameIsBegunOrEnded)
{
    Material* material = Material::CreateMaterial(&onePass, 0);
    fake.BeginFrame();
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(Compute(material, probe));
    EXPECT_EQ(fake.beganFrames, 1);
    EXPECT_EQ(fake.endedFrames, 0);
    fake.EndFrame();
    Material::DestroyMaterial(material);
}

TEST_F(SkyboxAmbientProbeRenderingTest, AnInvalidDeviceOrNoTextureGivesFalseAndAZeroProbe)
{
    Material* material = Material::CreateMaterial(&onePass, 0);
    SphericalHarmonicsL2 probe;
    fake.valid = false;
    EXPECT_FALSE(Compute(material, probe));
    ExpectZero(probe);
    EXPECT_EQ(fake.beganFrames, 1);
    EXPECT_EQ(fake.endedFrames, 1);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTextureCount(), 0u);

    // Neither format supported: nothing is granted.
    fake.valid = true;
    GetGraphicsCaps()->supportsRenderTextureFormat[0] = 0;
    GetGraphicsCaps()->supportsRenderTextureFormat[2] = 0;
    EXPECT_FALSE(Compute(material, probe));
    ExpectZero(probe);
    EXPECT_EQ(fake.endedFrames, 2);
    EXPECT_TRUE(fake.readbackFaces.empty());
    Material::DestroyMaterial(material);
}

TEST_F(SkyboxAmbientProbeRenderingTest, WithoutHalfFloatTargetsTheFacesAreReadBackInEightBits)
{
    GetGraphicsCaps()->supportsRenderTextureFormat[2] = 0;
    Material* material = Material::CreateMaterial(&onePass, 0);
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(Compute(material, probe));
    EXPECT_EQ(fake.readbackFormats, std::vector<int>(6, kAmbientProbeReadbackARGB32));
    EXPECT_NEAR(probe.GetChannelCoefficients(1)[0], 1.0f, 1e-4f);
    Material::DestroyMaterial(material);
}

TEST_F(SkyboxAmbientProbeRenderingTest, ColoursAreMadeLinearInGammaSpaceAndFromSRGBTargets)
{
    Material* material = Material::CreateMaterial(&onePass, 0);
    fake.sky = [](int, int, int, int) { return 2.0f; };
    const struct
    {
        int colorSpace;
        float expected;
    } cases[] = {
        {-1, 2.0f},                // no settings, plain target: read as it is
        {0, std::pow(2.0f, 2.2f)}, // gamma space: values above 1 take the 2.2 power
        {1, std::pow(2.0f, 2.2f)}, // linear space: the target is sRGB
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.colorSpace);
        g_ColorSpace = row.colorSpace;
        SphericalHarmonicsL2 probe;
        ASSERT_TRUE(Compute(material, probe));
        EXPECT_NEAR(probe.GetChannelCoefficients(0)[0], row.expected, 1e-3f);
    }
    Material::DestroyMaterial(material);
}

TEST_F(SkyboxAmbientProbeRenderingTest, WithoutOpenGLTextureCoordinatesTheRowsAreFlipped)
{
    Material* material = Material::CreateMaterial(&onePass, 0);
    // Bright in the first rows the device hands back.
    fake.sky = [](int, int, int row, int) { return row < kAmbientProbeFaceSize / 2 ? 1.0f : 0.0f; };
    SphericalHarmonicsL2 asRead;
    SphericalHarmonicsL2 flipped;
    GetGraphicsCaps()->usesOpenGLTextureCoords = true;
    ASSERT_TRUE(Compute(material, asRead));
    GetGraphicsCaps()->usesOpenGLTextureCoords = false;
    ASSERT_TRUE(Compute(material, flipped));
    const float* a = asRead.GetChannelCoefficients(0);
    const float* b = flipped.GetChannelCoefficients(0);
    EXPECT_NEAR(a[0], b[0], 1e-5f);
    // The linear terms follow the face's vertical axis: they change sign.
    bool anyLinear = false;
    for (int k : {1, 2, 3})
    {
        EXPECT_NEAR(a[k], -b[k], 1e-5f) << "coefficient " << k;
        anyLinear = anyLinear || std::fabs(a[k]) > 1e-3f;
    }
    EXPECT_TRUE(anyLinear);
    Material::DestroyMaterial(material);
}

// A scene with render settings whose sun is a light turned a quarter round
// the vertical axis.
class SkyboxAmbientProbeSunTest : public SkyboxAmbientProbeRenderingTest
{
protected:
    void SetUp() override
    {
        SkyboxAmbientProbeRenderingTest::SetUp();
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        orvix::test::BeginFreshObjectWorld();
        RegisterMaterialClass();
        RegisterComponentClass();
        RegisterBehaviourClass();
        RegisterGameObjectClass();
        RegisterTransformClass();
        RegisterGameManagerClasses();
        RegisterRenderSettingsClass();
        RegisterLightClass();
        orvix::test::FinishFreshObjectWorld();
        GetTypeRegistry()->CallInitializeCallbacks();
        m_SavedSettings = GetManagerContext().managers[kRenderSettingsManager];
    }
    void TearDown() override
    {
        GetManagerContext().managers[kRenderSettingsManager] = m_SavedSettings;
        // The class clean-ups run on a world without objects.
        for (const TypeRecord* type : {Transform::GetClassType(), Object::GetClassType()})
        {
            dynamic_array<Object*> left(kMemTempAlloc);
            FindObjectsOfType(type, left, false);
            for (Object* object : left)
                DestroySingleObject(object);
        }
        GetTypeRegistry()->CallCleanupCallbacks();
        SkyboxAmbientProbeRenderingTest::TearDown();
    }
    template<typename T> T& Produce()
    {
        return *static_cast<T*>(
            ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
    }

    Object* m_SavedSettings = nullptr;
};

TEST_F(SkyboxAmbientProbeSunTest, TheSunsDirectionIsItsTransformsForwardTurnedBack)
{
    RenderSettings& settings = Produce<RenderSettings>();
    GetManagerContext().managers[kRenderSettingsManager] = &settings;
    GameObject& gameObject = Produce<GameObject>();
    Transform& transform = Produce<Transform>();
    gameObject.AppendComponent(transform);
    Light& light = Produce<Light>();
    gameObject.AppendComponent(light);
    const float half = std::sqrt(0.5f);
    transform.SetRotation(Quaternionf(0.0f, half, 0.0f, half));
    settings.SetSun(&light);
    ASSERT_EQ(GetRenderSettings(), &settings);
    ASSERT_EQ(settings.GetSun(), &light);

    Material* material = Material::CreateMaterial(&onePass, 0);
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(Compute(material, probe));
    const Vector4f& sun = fake.builtinsAtReadback.vectors[kBuiltinVectorWorldSpaceLightPos0];
    EXPECT_NEAR(sun.x, -1.0f, 1e-5f);
    EXPECT_NEAR(sun.y, 0.0f, 1e-5f);
    EXPECT_NEAR(sun.z, 0.0f, 1e-5f);
    EXPECT_EQ(sun.w, 0.0f);

    // A destroyed sun is no sun: straight ahead again.
    DestroySingleObject(&light);
    EXPECT_EQ(settings.GetSun(), nullptr);
    ASSERT_TRUE(Compute(material, probe));
    EXPECT_EQ(fake.builtinsAtReadback.vectors[kBuiltinVectorWorldSpaceLightPos0].z, -1.0f);
    Material::DestroyMaterial(material);
}
} // namespace
