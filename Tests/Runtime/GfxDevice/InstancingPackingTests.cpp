#include "Runtime/GfxDevice/InstancingPacking.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/HalfFloat.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Rendering/2D/SpriteRenderNodeData.h"
#include "Runtime/Rendering/RenderNodeQueue.h"
#include "Tests/Runtime/GfxDevice/InstancingFixtures.h"
#include "Tests/Support/LogRecordCapture.h"

namespace
{
using namespace orvix::test;

InstancingMember MakeMember(int32_t name, InstancingBuiltin kind, InstancingDataType type, InstancingShape shape,
                            uint8_t components, uint16_t offset, uint16_t stride)
{
    return InstancingMember{name, 0, uint8_t(kind), uint8_t(type | (shape << 4)), components, offset, stride};
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

TEST(InstancingFloatToHalfTest, KeepsTheTruncatedBitsInRangeAndClampsOutside)
{
    struct Case
    {
        const char* name;
        float input;
        uint16_t expected;
    } cases[] = {
        {"one", 1.0f, 0x3C00},
        {"minus one", -1.0f, 0xBC00},
        {"largest half", 65504.0f, 0x7BFF},
        {"truncated below 65536", 65535.0f, 0x7BFF},
        {"mantissa truncated, not rounded", 1.0f + std::ldexp(1.0f, -11), 0x3C00},
        {"smallest normal", std::ldexp(1.0f, -14), 0x0400},
        {"zero", 0.0f, 0x0000},
        {"negative zero keeps its sign", -0.0f, 0x8000},
        {"below the normal range", 1e-8f, 0x0000},
        {"negative below the normal range", -1e-8f, 0x8000},
        {"just below the smallest normal", FromBits(0x387FFFFFu), 0x0000},
        {"65536", 65536.0f, 0x7BFF},
        {"100000", 100000.0f, 0x7BFF},
        {"minus 100000", -100000.0f, 0xFBFF},
        {"infinity", std::numeric_limits<float>::infinity(), 0x7BFF},
        {"negative infinity", -std::numeric_limits<float>::infinity(), 0xFBFF},
        {"quiet NaN", std::numeric_limits<float>::quiet_NaN(), 0x7E00},
        {"NaN with a low payload", FromBits(0xFF800001u), 0x7E00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, InstancingMemberList::FloatToHalf(c.input)) << c.name;
}

// In its range the conversion is the definition's exponent re-bias and truncation.
TEST(InstancingFloatToHalfTest, EveryNormalRangeFloatMatchesTheDefinition)
{
    for (uint32_t bits = 0x38800000u; bits < 0x47800000u; bits += 97)
    {
        for (uint32_t sign : {0u, 0x80000000u})
        {
            const uint32_t b = bits | sign;
            const uint16_t expected = uint16_t((b >> 16 & 0x8000) | (((b & 0x7f800000) - 0x38000000) >> 13 & 0x7c00) |
                                               (b >> 13 & 0x3ff));
            ASSERT_EQ(expected, InstancingMemberList::FloatToHalf(FromBits(b))) << std::hex << b;
        }
    }
}

// The rounding conversion of pixel and vertex data is a different function and keeps its answers.
TEST(InstancingFloatToHalfTest, TheRoundingConversionIsUnchanged)
{
    InitializeHalfConversionTable();
    EXPECT_EQ(0x7C00, FloatToHalf(65520.0f));
    EXPECT_EQ(0x8000, FloatToHalf(-0.0f));
    EXPECT_EQ(0x3C01, FloatToHalf(1.0f + std::ldexp(1.0f, -11)));
}

class InstancingPackingTest : public testing::Test
{
protected:
    void SetUp() override { InitInstancingNames(); }

    std::vector<uint8_t> buffer = std::vector<uint8_t>(8192, 0xCD);
    void* destinations[1] = {buffer.data()};
    ShaderValueBlock defaultSheet{kMemShader};
    RenderNodeQueue queue{kMemTempAlloc};
    std::vector<RenderNodeRunItem> items;

    void AddNode(const RenderNode& node)
    {
        const uint32_t index = queue.AddNode(node);
        items.push_back(RenderNodeRunItem{index, 0});
    }

    template<typename T> T At(size_t byteOffset) const
    {
        T value;
        std::memcpy(&value, buffer.data() + byteOffset, sizeof(T));
        return value;
    }
};

TEST_F(InstancingPackingTest, LODFadeIsQuantisedToSixteenths)
{
    const float fades[] = {0.5f, 0.99f, 1.0f, -0.25f, 0.0f};
    const float expected[] = {0.5f, 0.9375f, 0.9375f, 0.25f, -0.0f};
    for (float fade : fades)
    {
        RenderNode node;
        node.lodFade = fade;
        AddNode(node);
    }
    const InstancingMember member = MakeMember(kInstancingLODFadeArrayName.index, kInstancingLODFade,
                                               kInstancingDataFloat, kInstancingScalar, 1, 0, 16);
    InstancingMemberList::PackFromRenderNodes(&member, 1, destinations, 0, 5, defaultSheet,
                                              RenderNodeInstances{items.data(), &queue});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Bits(expected[i]), Bits(At<float>(i * 16))) << fades[i];
}

TEST_F(InstancingPackingTest, SpriteValuesComeFromTheSpriteData)
{
    SpriteRenderNodeData sprite = {{0.25f, 0.5f, 0.75f, 1.0f}, 1, 0};
    RenderNode node;
    node.rendererKind = kRenderNodeSpriteRenderer;
    node.customDrawData = &sprite;
    AddNode(node);
    const InstancingMember flip = MakeMember(kInstancingSpriteFlipArrayName.index, kInstancingSpriteFlip,
                                             kInstancingDataHalf, kInstancingVector, 2, 0, 32);
    const InstancingMember both =
        MakeMember(-1, kInstancingSpriteColorAndFlip, kInstancingDataFloat, kInstancingScalar, 6, 8, 32);
    const InstancingMember members[] = {flip, both};
    InstancingMemberList::PackFromRenderNodes(members, 2, destinations, 0, 1, defaultSheet,
                                              RenderNodeInstances{items.data(), &queue});
    EXPECT_EQ(0xBC00, At<uint16_t>(0));
    EXPECT_EQ(0x3C00, At<uint16_t>(2));
    const float expected[6] = {0.25f, 0.5f, 0.75f, 1.0f, -1.0f, 1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], At<float>(8 + 4 * i)) << i;
}

TEST_F(InstancingPackingTest, SpriteMembersOfMeshRenderersWarnOncePerPacking)
{
    for (int i = 0; i < 3; ++i)
    {
        RenderNode node;
        node.rendererKind = 1;
        node.rendererInstanceID = 4100 + i;
        AddNode(node);
    }
    const InstancingMember members[] = {
        MakeMember(kInstancingSpriteColorArrayName.index, kInstancingSpriteColor, kInstancingDataFloat,
                   kInstancingVector, 4, 0, 32),
        MakeMember(kInstancingSpriteFlipArrayName.index, kInstancingSpriteFlip, kInstancingDataFloat,
                   kInstancingVector, 2, 16, 32),
    };
    LogRecordCapture log;
    InstancingMemberList::PackFromRenderNodes(members, 2, destinations, 0, 3, defaultSheet,
                                              RenderNodeInstances{items.data(), &queue});
    const std::vector<LoggedRecord> records = log.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are "
              "undefined.",
              records[0].message);
    EXPECT_EQ(4100, records[0].instanceID);
    EXPECT_EQ(0xCDu, buffer[0]) << "the colour array stays unwritten";
}

TEST_F(InstancingPackingTest, SheetValuesConvertToTheMemberType)
{
    const float vector[4] = {1.9f, -1.9f, 2.5f, 0.0f};
    ShaderValueBlock sheet(kMemShader);
    sheet.SetArray(Name("_Ints"), kShaderPropertyVector, vector, 1);
    sheet.SetArray(Name("_Halves"), kShaderPropertyVector, vector, 1);
    const InstancingMember members[] = {
        MakeMember(Name("_Ints"), kInstancingUserProperty, kInstancingDataInt, kInstancingVector, 4, 0, 64),
        MakeMember(Name("_Halves"), kInstancingUserProperty, kInstancingDataHalf, kInstancingVector, 4, 16, 64),
    };
    InstancingMemberList::PackFromPropertySheets(members, 2, destinations, 0, 1, defaultSheet,
                                                 PropertySheetInstances{nullptr, &sheet});
    const int32_t expected[4] = {1, -1, 2, 0};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i], At<int32_t>(4 * i)) << i;
        EXPECT_EQ(InstancingMemberList::FloatToHalf(vector[i]), At<uint16_t>(16 + 2 * i)) << i;
    }
}

// Four-component half members take a vector path; every lane must agree with
// the single conversion.
TEST_F(InstancingPackingTest, HalfVectorsAgreeWithTheSingleConversion)
{
    std::vector<float> values = {1.0f, -0.0f, 0.0f, 1e-8f, -1e-8f, 65504.0f, 65535.0f, 65536.0f,
                                 -100000.0f, std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                                 FromBits(0xFF800001u), std::ldexp(1.0f, -14), FromBits(0x387FFFFFu), -2.5f};
    uint32_t state = 12345;
    while (values.size() < 4 * 200)
    {
        state = state * 1664525u + 1013904223u;
        values.push_back(FromBits(state));
    }
    const int32_t count = int32_t(values.size() / 4);
    ShaderValueBlock sheet(kMemShader);
    sheet.SetArray(Name("_Halves"), kShaderPropertyVector, values.data(), count);
    const InstancingMember member =
        MakeMember(Name("_Halves"), kInstancingUserProperty, kInstancingDataHalf, kInstancingVector, 4, 0, 8);
    InstancingMemberList::PackFromPropertySheets(&member, 1, destinations, 0, uint32_t(count), defaultSheet,
                                                 PropertySheetInstances{nullptr, &sheet});
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(InstancingMemberList::FloatToHalf(values[i]), At<uint16_t>(2 * i)) << std::hex << Bits(values[i]);
}

TEST_F(InstancingPackingTest, ShortArraysFallBackToTheMaterialThenToZeros)
{
    std::vector<float> values(10);
    for (int i = 0; i < 10; ++i)
        values[i] = float(i + 1);
    ShaderValueBlock sheet(kMemShader);
    sheet.SetArray(Name("_Scale"), kShaderPropertyFloat, values.data(), 10);
    sheet.SetArray(Name("_Width"), kShaderPropertyFloat, values.data(), 10);
    defaultSheet.SetFloat(Name("_Scale"), 42.0f);
    const InstancingMember members[] = {
        MakeMember(Name("_Scale"), kInstancingUserProperty, kInstancingDataFloat, kInstancingScalar, 1, 0, 8),
        MakeMember(Name("_Width"), kInstancingUserProperty, kInstancingDataFloat, kInstancingScalar, 1, 4, 8),
    };
    InstancingMemberList::PackFromPropertySheets(members, 2, destinations, 0, 16, defaultSheet,
                                                 PropertySheetInstances{nullptr, &sheet});
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(i < 10 ? float(i + 1) : 42.0f, At<float>(i * 8)) << i;
        EXPECT_EQ(i < 10 ? float(i + 1) : 0.0f, At<float>(i * 8 + 4)) << i;
    }
    // A later chunk starts at its own first element.
    InstancingMemberList::PackFromPropertySheets(members, 1, destinations, 8, 4, defaultSheet,
                                                 PropertySheetInstances{nullptr, &sheet});
    EXPECT_EQ(9.0f, At<float>(0));
    EXPECT_EQ(10.0f, At<float>(8));
    EXPECT_EQ(42.0f, At<float>(16));
}

TEST_F(InstancingPackingTest, MatricesAndTheirInversesComeFromTheMatrixArray)
{
    Matrix4x4f matrices[2];
    matrices[0].SetIdentity();
    matrices[0].m_Data[12] = 3.0f;
    matrices[1].SetIdentity();
    matrices[1].m_Data[0] = 0.0f; // singular
    const InstancingMember combined = MakeMember(-1, kInstancingObjectAndWorldMatrices, kInstancingDataFloat,
                                                 kInstancingScalar, 32, 0, 128);
    InstancingMemberList::PackFromPropertySheets(&combined, 1, destinations, 0, 2, defaultSheet,
                                                 PropertySheetInstances{matrices, nullptr});
    EXPECT_EQ(3.0f, At<float>(48));
    EXPECT_EQ(-3.0f, At<float>(64 + 48));
    EXPECT_EQ(1.0f, At<float>(64));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(0.0f, At<float>(128 + 64 + 4 * i)) << "a singular matrix inverts to zeros";
}

TEST_F(InstancingPackingTest, UnhandledAndUnsupportedMembersWarnAndWriteNothing)
{
    struct Case
    {
        InstancingDataType type;
        InstancingBuiltin kind;
        uint8_t components;
        const char* message;
    } cases[] = {
        {kInstancingDataFloat, kInstancingUserProperty, 32, "Instancing: Unhandled property '_Odd'. Values are undefined."},
        {kInstancingDataHalf, kInstancingUserProperty, 32, "Instancing: Unhandled property '_Odd'. Values are undefined."},
        {kInstancingDataFloat, kInstancingUserProperty, 5,
         "Instancing: Ignore property '_Odd' because the data type is not supported. Values are undefined."},
        {kInstancingDataInt, kInstancingUserProperty, 6,
         "Instancing: Ignore property '_Odd' because the data type is not supported. Values are undefined."},
        {kInstancingDataFloat, kInstancingUserProperty, 0,
         "Instancing: Ignore property '_Odd' because the data type is not supported. Values are undefined."},
    };
    RenderNode node;
    node.rendererInstanceID = 77;
    AddNode(node);
    for (const Case& c : cases)
    {
        const InstancingMember member =
            MakeMember(Name("_Odd"), c.kind, c.type, kInstancingScalar, c.components, 0, 16);
        LogRecordCapture log;
        InstancingMemberList::PackFromPropertySheets(&member, 1, destinations, 0, 1, defaultSheet,
                                                     PropertySheetInstances{nullptr, nullptr});
        InstancingMemberList::PackFromRenderNodes(&member, 1, destinations, 0, 1, defaultSheet,
                                                  RenderNodeInstances{items.data(), &queue});
        EXPECT_EQ((std::vector<std::string>{c.message, c.message}), log.Messages()) << int(c.components);
        EXPECT_EQ(77, log.Records().back().instanceID);
        EXPECT_EQ(0xCDu, buffer[0]);
    }
}

TEST_F(InstancingPackingTest, NodesGroupByTheirSheetLayout)
{
    ShaderValueBlock first(kMemShader);
    ShaderValueBlock third(kMemShader);
    const float a[4] = {1, 2, 3, 4};
    const float c[4] = {5, 6, 7, 8};
    first.SetVector(Name("_Tint"), a);
    third.SetVector(Name("_Tint"), c);
    const float material[4] = {9, 9, 9, 9};
    defaultSheet.SetVector(Name("_Tint"), material);
    RenderNode withA;
    withA.customProperties = &first;
    withA.customPropertiesHash = 0x1234;
    RenderNode plain;
    RenderNode withC;
    withC.customProperties = &third;
    withC.customPropertiesHash = 0x1234;
    AddNode(withA);
    AddNode(plain);
    AddNode(withC);
    const InstancingMember member =
        MakeMember(Name("_Tint"), kInstancingUserProperty, kInstancingDataFloat, kInstancingVector, 4, 0, 16);
    InstancingMemberList::PackFromRenderNodes(&member, 1, destinations, 0, 3, defaultSheet,
                                              RenderNodeInstances{items.data(), &queue});
    EXPECT_EQ(1.0f, At<float>(0));
    EXPECT_EQ(9.0f, At<float>(16));
    EXPECT_EQ(5.0f, At<float>(32));
    EXPECT_EQ(8.0f, At<float>(44));
}
} // namespace
