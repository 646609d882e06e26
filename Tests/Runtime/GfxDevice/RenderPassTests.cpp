// Render targets, render passes and their emulation on the base device, and
// the pass made from a render-target setup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Tests/Support/EngineMessageCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Tests/Runtime/GfxDevice/StubGfxDevice.h"
#include "Tests/Support/NullGfxDeviceFixture.h"

namespace
{
struct ClearCall
{
    uint32_t flags;
    float color[4];
    float depth;
    uint32_t stencil;
    // The colour targets bound when it ran.
    std::vector<SurfaceRecord*> bound;
};

class PassDevice : public StubGfxDevice
{
public:
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
    {
        bound = setup;
        setups.push_back(setup);
    }
    void Clear(uint32_t flags, const ColorRGBA& color, float depth, uint32_t stencil) override
    {
        ClearCall call{flags, {color.r, color.g, color.b, color.a}, depth, stencil, {}};
        for (int32_t i = 0; i < bound.colorCount; ++i)
            call.bound.push_back(bound.color[i]);
        clears.push_back(call);
    }

    RenderTargetSetup bound;
    std::vector<RenderTargetSetup> setups;
    std::vector<ClearCall> clears;
};

SurfaceRecord MakeSurface(bool color, int32_t width, int32_t height, int32_t samples = 1, TextureID texture = 0,
                          uint32_t flags = 0)
{
    SurfaceRecord surface = {};
    surface.textureID = texture;
    surface.width = width;
    surface.height = height;
    surface.samples = samples;
    surface.flags = flags;
    surface.colorSurface = color;
    return surface;
}

void AddAttachment(RenderPassSetup& pass, SurfaceRecord* surface, int32_t load, int32_t store,
                   float red = 0.0f, uint32_t target = 0)
{
    RenderPassAttachment attachment;
    attachment.surface = surface;
    attachment.loadAction = load;
    attachment.storeAction = store;
    attachment.clearValue[0] = red;
    attachment.target = target;
    ASSERT_TRUE(pass.attachments.push_back(attachment));
}

void AddSubPass(RenderPassSetup& pass, std::vector<int32_t> colors, std::vector<int32_t> inputs = {},
                uint8_t flags = 0)
{
    RenderSubPass* subPass = pass.subPasses.emplace_back();
    ASSERT_NE(subPass, nullptr);
    for (int32_t index : colors)
        subPass->colors.push_back(index);
    for (int32_t index : inputs)
        subPass->inputs.push_back(index);
    subPass->flags = flags;
}

TEST(SetRenderTargetsTest, ADepthSurfaceInAColorSlotKeepsThePreviousTargetsAndMipLevel)
{
    PassDevice device;
    SurfaceRecord color = MakeSurface(true, 64, 64), depth = MakeSurface(false, 64, 64);
    RenderTargetSetup first;
    first.color[0] = &color;
    first.colorCount = 1;
    first.mipLevel = 3;
    device.SetRenderTargets(first);
    ASSERT_EQ(device.setups.size(), 1u);

    orvix::test::EngineMessageCapture capture;
    RenderTargetSetup wrong;
    wrong.color[0] = &color;
    wrong.color[1] = &depth;
    wrong.colorCount = 2;
    wrong.mipLevel = 1;
    device.SetRenderTargets(wrong);
    EXPECT_EQ(capture.CountStartingWith("SetRenderTargets: Cannot set a depth surface as a color render target"), 1);
    EXPECT_EQ(device.setups.size(), 1u);
    EXPECT_EQ(device.GetActiveMipLevel(), 3);

    RenderTargetSetup depthOnly;
    depthOnly.depth = &depth;
    depthOnly.mipLevel = 2;
    depthOnly.cubeFace = 4;
    depthOnly.depthSlice = 5;
    device.SetRenderTargets(depthOnly);
    EXPECT_EQ(device.setups.size(), 2u);
    EXPECT_EQ(device.GetActiveMipLevel(), 2);
    EXPECT_EQ(device.GetActiveCubeFace(), 4);
    EXPECT_EQ(device.GetActiveDepthSlice(), 5);

    RenderTargetSetup colorAsDepth;
    colorAsDepth.depth = &color;
    device.SetRenderTargets(colorAsDepth);
    EXPECT_EQ(capture.CountStartingWith("SetRenderTargets: Cannot set a color surface as a depth render target"), 1);
    RenderTargetSetup tooMany;
    tooMany.colorCount = 9;
    device.SetRenderTargets(tooMany);
    EXPECT_EQ(device.setups.size(), 2u);
}

// Every refusal of BeginRenderPass, in the order the checks run: each
// reports its message and leaves the device outside any pass.
TEST(BeginRenderPassTest, EveryCheckReportsItsMessageAndChangesNothing)
{
    SurfaceRecord empty = MakeSurface(true, 0, 0);
    SurfaceRecord big = MakeSurface(true, 512, 512);
    SurfaceRecord small = MakeSurface(true, 256, 256);
    SurfaceRecord multi = MakeSurface(true, 512, 512, 4);
    SurfaceRecord depth = MakeSurface(false, 512, 512);
    struct Case
    {
        const char* name;
        void (*build)(RenderPassSetup&, SurfaceRecord*[5]);
        const char* message;
    };
    const Case cases[] = {
        {"no attachments", [](RenderPassSetup& p, SurfaceRecord*[5]) { AddSubPass(p, {}); },
         "BeginRenderPass: No attachments specified"},
        {"no sub-passes", [](RenderPassSetup& p, SurfaceRecord* s[5]) { AddAttachment(p, s[1], 0, 0); },
         "BeginRenderPass: No subpasses specified"},
        {"null surface",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[1], 0, 0);
             AddAttachment(p, nullptr, 0, 0);
             AddSubPass(p, {0});
         },
         "BeginRenderPass: Attachment surface == NULL"},
        {"sizes",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[0], 0, 0);
             AddAttachment(p, s[1], 0, 0);
             AddAttachment(p, s[2], 0, 0);
             AddSubPass(p, {1});
         },
         "BeginRenderPass: Attachment resolutions must match: (512x512) vs (256x256) in attachment 2"},
        {"samples",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[1], 0, 0);
             AddAttachment(p, s[3], 0, 0);
             AddSubPass(p, {0});
         },
         "BeginRenderPass: Attachment AA sample counts must match"},
        {"depth index",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[1], 0, 0);
             AddSubPass(p, {0});
             p.depthAttachment = 1;
         },
         "BeginRenderPass: Depth attachment index out of range"},
        {"colour as depth",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[1], 0, 0);
             AddSubPass(p, {0});
             p.depthAttachment = 0;
         },
         "BeginRenderPass: Cannot use color surface as depth attachment"},
        {"nine colours",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[1], 0, 0);
             AddSubPass(p, {0, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         "BeginRenderPass: Too many attachments in a subpass"},
        {"nine inputs",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[1], 0, 0);
             AddSubPass(p, {0}, {0, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         "BeginRenderPass: Too many attachments in a subpass"},
        {"colour index",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[1], 0, 0);
             AddSubPass(p, {1});
         },
         "BeginRenderPass: Attachment index out of range"},
        {"input index",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[1], 0, 0);
             AddSubPass(p, {0}, {-1});
         },
         "BeginRenderPass: Attachment index out of range"},
        {"depth as colour",
         [](RenderPassSetup& p, SurfaceRecord* s[5]) {
             AddAttachment(p, s[1], 0, 0);
             AddAttachment(p, s[4], 0, 0);
             AddSubPass(p, {0});
             AddSubPass(p, {1});
         },
         "BeginRenderPass: Cannot use depth surface as color attachment"},
    };
    SurfaceRecord* surfaces[5] = {&empty, &big, &small, &multi, &depth};
    for (const Case& test : cases)
    {
        PassDevice device;
        RenderPassSetup pass;
        test.build(pass, surfaces);
        orvix::test::EngineMessageCapture capture;
        device.BeginRenderPass(pass);
        ASSERT_EQ(capture.Messages().size(), 1u) << test.name;
        EXPECT_EQ(capture.CountStartingWith(test.message), 1) << test.name;
        EXPECT_EQ(capture.Messages()[0].mode, kLogModeError) << test.name;
        EXPECT_EQ(device.GetCurrentSubPass(), -1) << test.name;
        EXPECT_TRUE(device.setups.empty()) << test.name;
        EXPECT_TRUE(device.GetCurrentRenderPass().attachments.empty()) << test.name;
    }
}

TEST(BeginRenderPassTest, AZeroSizedFirstAttachmentGivesWayToTheNextAsReference)
{
    PassDevice device;
    SurfaceRecord empty = MakeSurface(true, 0, 0), big = MakeSurface(true, 512, 512);
    SurfaceRecord zeroLater = MakeSurface(true, 0, 0);
    RenderPassSetup pass;
    AddAttachment(pass, &empty, 0, 0);
    AddAttachment(pass, &big, 0, 0);
    AddAttachment(pass, &zeroLater, 0, 0);
    AddSubPass(pass, {1});
    orvix::test::EngineMessageCapture capture;
    device.BeginRenderPass(pass);
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(device.GetCurrentSubPass(), 0);
}

TEST(RenderPassEmulationTest, AClearedAttachmentWrittenAgainKeepsAndARedAttachmentStoresForItsReader)
{
    PassDevice device;
    SurfaceRecord first = MakeSurface(true, 64, 64, 1, 21), second = MakeSurface(true, 64, 64, 1, 22);
    RenderPassSetup pass;
    AddAttachment(pass, &first, kLoadActionClear, kStoreActionDontCare, 0.5f);
    AddAttachment(pass, &second, kLoadActionKeep, kStoreActionDontCare);
    AddSubPass(pass, {0, 1});
    AddSubPass(pass, {0}, {1});
    device.BeginRenderPass(pass);
    const dynamic_array<SubPassActions>& actions = device.GetSubPassActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].colorLoad[0], kLoadActionClear);
    EXPECT_EQ(actions[1].colorLoad[0], kLoadActionKeep);
    // Read in sub-pass 1, so stored in 0 whatever its own action.
    EXPECT_EQ(actions[0].colorStore[1], kStoreActionStore);
    // Used again later, so stored before the last use; the last use keeps its own action.
    EXPECT_EQ(actions[0].colorStore[0], kStoreActionStore);
    EXPECT_EQ(actions[1].colorStore[0], kStoreActionDontCare);

    device.NextSubPass();
    const ShaderTextureValue* input = GetGlobalShaderProperties().FindTexture(device.GetFramebufferInputName(0));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->texture, 22);
    EXPECT_EQ(input->dimension, 2);
    EXPECT_EQ(device.GetFramebufferInputName(0), MakePropertyNameHandle("_OrvixFBInput0"));
}

TEST(RenderPassEmulationTest, LaterUsesLoadWhatEarlierSubPassesWroteEvenWhenTheirContentsAreNotNeeded)
{
    PassDevice device;
    SurfaceRecord color = MakeSurface(true, 64, 64), depth = MakeSurface(false, 64, 64);
    RenderPassSetup pass;
    AddAttachment(pass, &color, kLoadActionDontCare, kStoreActionDontCare);
    AddAttachment(pass, &depth, kLoadActionDontCare, kStoreActionDontCare);
    pass.depthAttachment = 1;
    AddSubPass(pass, {0});
    AddSubPass(pass, {});
    AddSubPass(pass, {0});
    device.BeginRenderPass(pass);
    const dynamic_array<SubPassActions>& actions = device.GetSubPassActions();
    EXPECT_EQ(actions[0].colorLoad[0], kLoadActionDontCare);
    EXPECT_EQ(actions[0].colorStore[0], kStoreActionStore);
    EXPECT_EQ(actions[2].colorLoad[0], kLoadActionKeep);
    EXPECT_EQ(actions[2].colorStore[0], kStoreActionDontCare);
    EXPECT_EQ(actions[0].depthLoad, kLoadActionDontCare);
    EXPECT_EQ(actions[1].depthLoad, kLoadActionKeep);
    EXPECT_EQ(actions[1].depthStore, kStoreActionStore);
    EXPECT_EQ(actions[2].depthLoad, kLoadActionKeep);
    EXPECT_EQ(actions[2].depthStore, kStoreActionDontCare);
}

TEST(RenderPassEmulationTest, ASubPassFlagByteSetsFlag64OnlyWithADepthAttachment)
{
    struct Case
    {
        bool withDepth;
        uint8_t flagByte;
        uint32_t flags;
    };
    const Case cases[] = {{true, 1, 64}, {true, 0, 0}, {false, 1, 0}};
    for (const Case& test : cases)
    {
        PassDevice device;
        SurfaceRecord color = MakeSurface(true, 64, 64), depth = MakeSurface(false, 64, 64);
        RenderPassSetup pass;
        AddAttachment(pass, &color, 0, 0);
        if (test.withDepth)
        {
            AddAttachment(pass, &depth, 0, 0);
            pass.depthAttachment = 1;
        }
        AddSubPass(pass, {0}, {}, test.flagByte);
        device.BeginRenderPass(pass);
        ASSERT_EQ(device.setups.size(), 1u);
        EXPECT_EQ(device.setups[0].flags, test.flags);
        EXPECT_EQ(device.setups[0].depth, test.withDepth ? &depth : nullptr);
    }
}

TEST(RenderPassEmulationTest, TheFirstColorAttachmentsWordGivesTheTargetsSliceMipAndFace)
{
    PassDevice device;
    SurfaceRecord color = MakeSurface(true, 64, 64);
    RenderPassSetup pass;
    AddAttachment(pass, &color, 0, 0, 0.0f, PackRenderTargetWord(-2, 5, -7));
    AddSubPass(pass, {0});
    device.BeginRenderPass(pass);
    ASSERT_EQ(device.setups.size(), 1u);
    EXPECT_EQ(device.setups[0].mipLevel, -2);
    EXPECT_EQ(device.setups[0].cubeFace, 5);
    EXPECT_EQ(device.setups[0].depthSlice, -7);
}

TEST(RenderPassEmulationTest, OneClearServesWhenEveryColorClearsToOneColor)
{
    PassDevice device;
    SurfaceRecord a = MakeSurface(true, 64, 64), b = MakeSurface(true, 64, 64), depth = MakeSurface(false, 64, 64);
    RenderPassSetup pass;
    AddAttachment(pass, &a, kLoadActionClear, 0, 0.25f);
    AddAttachment(pass, &b, kLoadActionClear, 0, 0.25f);
    AddAttachment(pass, &depth, kLoadActionClear, 0, 0.75f);
    uint32_t stencil = 9;
    std::memcpy(&pass.attachments[2].clearValue[1], &stencil, 4);
    pass.depthAttachment = 2;
    AddSubPass(pass, {0, 1});
    device.BeginRenderPass(pass);
    ASSERT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(device.clears[0].flags, kGfxClearColor | kGfxClearDepth | kGfxClearStencil);
    EXPECT_EQ(device.clears[0].color[0], 0.25f);
    EXPECT_EQ(device.clears[0].depth, 0.75f);
    EXPECT_EQ(device.clears[0].stencil, 9u);
}

// A kept attachment beside a cleared one, or two that clear to different
// colours: each clearing attachment is cleared alone, with its own colour,
// and the kept one is never bound while a colour clear runs.
TEST(RenderPassEmulationTest, EachClearingAttachmentIsClearedAloneWhenOneClearWouldNotServe)
{
    PassDevice device;
    SurfaceRecord kept = MakeSurface(true, 64, 64), red = MakeSurface(true, 64, 64), blue = MakeSurface(true, 64, 64);
    RenderPassSetup pass;
    AddAttachment(pass, &kept, kLoadActionKeep, 0);
    AddAttachment(pass, &red, kLoadActionClear, 0, 1.0f);
    AddAttachment(pass, &blue, kLoadActionClear, 0, 0.5f);
    AddSubPass(pass, {0, 1, 2});
    device.BeginRenderPass(pass);
    ASSERT_EQ(device.clears.size(), 2u);
    EXPECT_EQ(device.clears[0].bound, std::vector<SurfaceRecord*>{&red});
    EXPECT_EQ(device.clears[0].color[0], 1.0f);
    EXPECT_EQ(device.clears[0].flags, kGfxClearColor);
    EXPECT_EQ(device.clears[1].bound, std::vector<SurfaceRecord*>{&blue});
    EXPECT_EQ(device.clears[1].color[0], 0.5f);
    // Then the whole setup, with nothing left to clear.
    EXPECT_EQ(device.bound.colorCount, 3);
    EXPECT_EQ(device.bound.color[0], &kept);
    EXPECT_EQ(device.bound.colorLoadAction[1], kLoadActionKeep);
}

TEST(RenderPassStateTest, NextSubPassOnTheLastReportsAndEndStillEndsOnce)
{
    PassDevice device;
    SurfaceRecord color = MakeSurface(true, 64, 64);
    RenderPassSetup pass;
    AddAttachment(pass, &color, 0, 0);
    AddSubPass(pass, {0});
    AddSubPass(pass, {0});
    orvix::test::EngineMessageCapture capture;
    device.NextSubPass();
    EXPECT_EQ(capture.CountStartingWith("NextSubPass: Not inside a renderpass"), 1);
    device.BeginRenderPass(pass);
    device.NextSubPass();
    EXPECT_EQ(device.GetCurrentSubPass(), 1);
    device.NextSubPass();
    EXPECT_EQ(capture.CountStartingWith("NextSubPass: Already at the last subpass"), 1);
    EXPECT_EQ(device.GetCurrentSubPass(), 1);
    device.EndRenderPass();
    EXPECT_EQ(device.GetCurrentSubPass(), -1);
    EXPECT_EQ(capture.CountStartingWith("EndRenderPass"), 0);
    device.EndRenderPass();
    EXPECT_EQ(capture.CountStartingWith("EndRenderPass: Not inside a renderpass"), 1);
}

TEST(RenderPassFromTargetsTest, PlaceholdersAreLeftOut)
{
    SurfaceRecord placeholder = MakeSurface(true, 0, 0, 1, 0, kSurfaceNoStorage);
    SurfaceRecord placeholderDepth = MakeSurface(false, 0, 0, 1, 0, kSurfaceNoStorage);
    SurfaceRecord depth = MakeSurface(false, 64, 64);
    SurfaceRecord a = MakeSurface(true, 64, 64), b = MakeSurface(true, 64, 64);

    RenderTargetSetup onlyDepth;
    onlyDepth.color[0] = &placeholder;
    onlyDepth.colorCount = 1;
    onlyDepth.depth = &depth;
    onlyDepth.flags = 64;
    RenderPassSetup pass;
    MakeRenderPassFromRenderTargets(pass, onlyDepth);
    ASSERT_EQ(pass.attachments.size(), 1u);
    EXPECT_EQ(pass.attachments[0].surface, &depth);
    EXPECT_EQ(pass.depthAttachment, 0);
    ASSERT_EQ(pass.subPasses.size(), 1u);
    EXPECT_TRUE(pass.subPasses[0].colors.empty());
    EXPECT_EQ(pass.subPasses[0].flags, 64);

    RenderTargetSetup twoColors;
    twoColors.color[0] = &a;
    twoColors.color[1] = &b;
    twoColors.colorCount = 2;
    twoColors.depth = &placeholderDepth;
    twoColors.flags = 64;
    twoColors.colorLoadAction[1] = kLoadActionClear;
    MakeRenderPassFromRenderTargets(pass, twoColors);
    ASSERT_EQ(pass.attachments.size(), 2u);
    EXPECT_EQ(pass.depthAttachment, -1);
    ASSERT_EQ(pass.subPasses.size(), 1u);
    ASSERT_EQ(pass.subPasses[0].colors.size(), 2u);
    EXPECT_EQ(pass.subPasses[0].colors[1], 1);
    EXPECT_EQ(pass.subPasses[0].flags, 0);
    EXPECT_EQ(pass.attachments[1].loadAction, kLoadActionClear);
    EXPECT_EQ(pass.attachments[1].clearValue[0], 0.0f);
}

TEST(RenderPassFromTargetsTest, MultisampledSurfacesResolveUnlessKeptOrNotNeeded)
{
    struct Case
    {
        int32_t samples;
        uint32_t flags;
        uint8_t store;
        int32_t expected;
    };
    const Case cases[] = {
        {4, 0, 0, 1}, {4, 0, 2, 1}, {4, 0, 3, 3}, {4, 0x4000, 0, 0}, {4, 0x4000, 2, 2}, {1, 0, 0, 0}, {1, 0, 2, 2},
    };
    for (const Case& test : cases)
    {
        SurfaceRecord color = MakeSurface(true, 64, 64, test.samples, 0, test.flags);
        RenderTargetSetup setup;
        setup.color[0] = &color;
        setup.colorCount = 1;
        setup.colorStoreAction[0] = test.store;
        RenderPassSetup pass;
        MakeRenderPassFromRenderTargets(pass, setup);
        ASSERT_EQ(pass.attachments.size(), 1u);
        EXPECT_EQ(pass.attachments[0].storeAction, test.expected) << test.samples << " " << int(test.store);
    }
}

TEST(RenderPassFromTargetsTest, TheTargetWordPacksSliceMipAndFace)
{
    SurfaceRecord color = MakeSurface(true, 64, 64), depth = MakeSurface(false, 64, 64);
    RenderTargetSetup setup;
    setup.color[0] = &color;
    setup.colorCount = 1;
    setup.depth = &depth;
    setup.mipLevel = 2;
    setup.cubeFace = 5;
    setup.depthSlice = 7;
    RenderPassSetup pass;
    MakeRenderPassFromRenderTargets(pass, setup);
    ASSERT_EQ(pass.attachments.size(), 2u);
    EXPECT_EQ(pass.attachments[0].target, 0x50200007u);
    EXPECT_EQ(pass.attachments[1].target, 0x50200007u);
    EXPECT_EQ(pass.depthAttachment, 1);
}
} // namespace

namespace
{
using RenderPassOnTheNullDeviceTest = orvix::test::NullGfxDeviceFixture;

// The device the player makes with "-nographics": a two-sub-pass render pass
// binds its targets on it and leaves the first result as the second's input.
TEST_F(RenderPassOnTheNullDeviceTest, APassBindsEachSubPassesTargetsAndItsInputs)
{
    GfxDevice& current = GetGfxDevice();
    ASSERT_EQ(&current, device);
    SurfaceRecord* albedo = current.CreateRenderColorSurface(101, 128, 128, 1, 1, 2, 0, 0);
    SurfaceRecord* lit = current.CreateRenderColorSurface(102, 128, 128, 1, 1, 2, 0, 0);
    SurfaceRecord* depth = current.CreateRenderDepthSurface(103, 128, 128, 1, 1, 2, 0, 0);
    ASSERT_NE(albedo, nullptr);
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(depth, nullptr);
    RenderPassSetup pass;
    AddAttachment(pass, albedo, kLoadActionClear, kStoreActionDontCare);
    AddAttachment(pass, lit, kLoadActionDontCare, kStoreActionStore);
    AddAttachment(pass, depth, kLoadActionClear, kStoreActionDontCare);
    pass.depthAttachment = 2;
    AddSubPass(pass, {0});
    AddSubPass(pass, {1}, {0});

    orvix::test::EngineMessageCapture capture;
    current.BeginRenderPass(pass);
    EXPECT_EQ(current.GetActiveRenderColorSurface(0), albedo);
    EXPECT_EQ(current.GetActiveRenderDepthSurface(), depth);
    current.NextSubPass();
    EXPECT_EQ(current.GetActiveRenderColorSurface(0), lit);
    EXPECT_EQ(current.GetActiveRenderTargetCount(), 1);
    const ShaderTextureValue* input = GetGlobalShaderProperties().FindTexture(MakePropertyNameHandle("_OrvixFBInput0"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->texture, 101);
    current.EndRenderPass();
    EXPECT_EQ(current.GetCurrentSubPass(), -1);
    EXPECT_TRUE(capture.Messages().empty());
    // The albedo is read after its last write, so it was stored.
    EXPECT_EQ(current.GetSubPassActions()[0].colorStore[0], kStoreActionStore);

    current.DestroyRenderSurface(albedo);
    current.DestroyRenderSurface(lit);
    current.DestroyRenderSurface(depth);
}
} // namespace
