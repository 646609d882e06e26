// The validated render-target and render-pass members of the device, and the
// base emulation of render passes for devices without native ones.

#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Rendering/ShaderValueBlock.h"

namespace
{
void ReportTargetError(const char* message)
{
    LogMessage(message, 0, "", 0, kLogModeError, 0, 0, 0);
}

bool ValidateTargets(const RenderTargetSetup& setup)
{
    const int32_t count = setup.colorCount;
    if (count < 0 || count > RenderTargetSetup::kMaxColorTargets)
    {
        ReportTargetError("SetRenderTargets: Invalid color render target count");
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (setup.color[i] != nullptr && !setup.color[i]->colorSurface)
        {
            ReportTargetError("SetRenderTargets: Cannot set a depth surface as a color render target");
            return false;
        }
    }
    if (setup.depth != nullptr && setup.depth->colorSurface)
    {
        ReportTargetError("SetRenderTargets: Cannot set a color surface as a depth render target");
        return false;
    }
    return true;
}

bool CopyIndices(dynamic_array<int32_t>& destination, const dynamic_array<int32_t>& source)
{
    if (!destination.resize_uninitialized(source.size()))
        return false;
    if (!source.empty())
        std::memcpy(destination.data(), source.data(), source.size() * sizeof(int32_t));
    return true;
}

bool IndicesInside(const dynamic_array<int32_t>& indices, size_t attachmentCount)
{
    for (int32_t index : indices)
    {
        if (index < 0 || static_cast<size_t>(index) >= attachmentCount)
            return false;
    }
    return true;
}

bool SameColor(const float a[4], const float b[4])
{
    return std::memcmp(a, b, 4 * sizeof(float)) == 0;
}
} // namespace

bool CopyRenderPassSetup(RenderPassSetup& destination, const RenderPassSetup& source)
{
    destination.subPasses.clear();
    destination.attachments.clear();
    destination.depthAttachment = source.depthAttachment;
    bool ok = destination.attachments.resize_uninitialized(source.attachments.size());
    if (ok && !source.attachments.empty())
        std::memcpy(static_cast<void*>(destination.attachments.data()), source.attachments.data(),
                    source.attachments.size() * sizeof(RenderPassAttachment));
    for (size_t i = 0; ok && i < source.subPasses.size(); ++i)
    {
        RenderSubPass* copy = destination.subPasses.emplace_back();
        ok = copy != nullptr && CopyIndices(copy->inputs, source.subPasses[i].inputs) &&
             CopyIndices(copy->colors, source.subPasses[i].colors);
        if (copy != nullptr)
            copy->flags = source.subPasses[i].flags;
    }
    if (!ok)
    {
        destination.subPasses.clear();
        destination.attachments.clear();
        destination.depthAttachment = -1;
    }
    return ok;
}

void GfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    if (!ValidateTargets(setup))
        return;
    m_Context.activeMipLevel = setup.mipLevel;
    m_Context.activeCubeFace = setup.cubeFace;
    m_Context.activeDepthSlice = setup.depthSlice;
    m_Context.stateChanged = true;
    SetRenderTargetsImpl(setup);
}

void GfxDevice::BeginRenderPass(const RenderPassSetup& setup)
{
    const dynamic_array<RenderPassAttachment>& attachments = setup.attachments;
    if (attachments.empty())
    {
        ReportTargetError("BeginRenderPass: No attachments specified");
        return;
    }
    if (setup.subPasses.empty())
    {
        ReportTargetError("BeginRenderPass: No subpasses specified");
        return;
    }
    int32_t referenceWidth = 0, referenceHeight = 0, referenceSamples = 0;
    for (size_t i = 0; i < attachments.size(); ++i)
    {
        const SurfaceRecord* surface = attachments[i].surface;
        if (surface == nullptr)
        {
            ReportTargetError("BeginRenderPass: Attachment surface == NULL");
            return;
        }
        if (i == 0 || referenceWidth == 0 || referenceHeight == 0)
        {
            referenceWidth = surface->width;
            referenceHeight = surface->height;
            referenceSamples = surface->samples;
            continue;
        }
        if (surface->width == 0 || surface->height == 0)
            continue;
        if (surface->width != referenceWidth || surface->height != referenceHeight)
        {
            char message[160];
            std::snprintf(message, sizeof(message),
                          "BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in attachment %d",
                          referenceWidth, referenceHeight, surface->width, surface->height, static_cast<int>(i));
            ReportTargetError(message);
            return;
        }
        if (surface->samples != referenceSamples)
        {
            ReportTargetError("BeginRenderPass: Attachment AA sample counts must match");
            return;
        }
    }
    const int32_t depthIndex = setup.depthAttachment;
    // Indices that leave the attachment list, or more of them than a setup
    // can bind, would be read past the arrays: refused like the other checks.
    if (depthIndex < -1 || depthIndex >= static_cast<int32_t>(attachments.size()))
    {
        ReportTargetError("BeginRenderPass: Depth attachment index out of range");
        return;
    }
    if (depthIndex >= 0 && attachments[depthIndex].surface->colorSurface)
    {
        ReportTargetError("BeginRenderPass: Cannot use color surface as depth attachment");
        return;
    }
    for (const RenderSubPass& subPass : setup.subPasses)
    {
        if (subPass.colors.size() > RenderTargetSetup::kMaxColorTargets ||
            subPass.inputs.size() > static_cast<size_t>(kFramebufferInputCount))
        {
            ReportTargetError("BeginRenderPass: Too many attachments in a subpass");
            return;
        }
        if (!IndicesInside(subPass.colors, attachments.size()) || !IndicesInside(subPass.inputs, attachments.size()))
        {
            ReportTargetError("BeginRenderPass: Attachment index out of range");
            return;
        }
    }
    for (const RenderSubPass& subPass : setup.subPasses)
    {
        for (int32_t index : subPass.colors)
        {
            if (!attachments[index].surface->colorSurface)
            {
                ReportTargetError("BeginRenderPass: Cannot use depth surface as color attachment");
                return;
            }
        }
    }
    if (!CopyRenderPassSetup(m_CurrentRenderPass, setup))
    {
        ReportTargetError("BeginRenderPass: Out of memory");
        return;
    }
    m_CurrentSubPass = 0;
    BeginRenderPassImpl(setup);
}

void GfxDevice::NextSubPass()
{
    if (m_CurrentSubPass == -1)
    {
        ReportTargetError("NextSubPass: Not inside a renderpass");
        return;
    }
    if (static_cast<size_t>(m_CurrentSubPass) + 1 >= m_CurrentRenderPass.subPasses.size())
    {
        ReportTargetError("NextSubPass: Already at the last subpass");
        return;
    }
    ++m_CurrentSubPass;
    NextSubPassImpl();
}

void GfxDevice::EndRenderPass()
{
    if (m_CurrentSubPass == -1)
    {
        ReportTargetError("EndRenderPass: Not inside a renderpass");
        return;
    }
    EndRenderPassImpl();
    m_CurrentSubPass = -1;
}

void GfxDevice::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    const size_t attachmentCount = setup.attachments.size();
    const size_t subPassCount = setup.subPasses.size();
    // Per attachment: read as an input anywhere, the first and the last
    // sub-pass that uses it (as a colour target, or the depth in every one).
    dynamic_array<uint8_t> readAsInput(kMemTempAlloc);
    dynamic_array<int32_t> firstUse(kMemTempAlloc);
    dynamic_array<int32_t> lastUse(kMemTempAlloc);
    if (!readAsInput.ResizeInitialized(attachmentCount) || !firstUse.ResizeInitialized(attachmentCount) ||
        !lastUse.ResizeInitialized(attachmentCount))
        return;
    for (size_t a = 0; a < attachmentCount; ++a)
    {
        firstUse[a] = -1;
        lastUse[a] = -1;
    }
    for (size_t s = 0; s < subPassCount; ++s)
    {
        const RenderSubPass& subPass = setup.subPasses[s];
        for (int32_t index : subPass.inputs)
            readAsInput[index] = 1;
        for (int32_t index : subPass.colors)
        {
            if (firstUse[index] < 0)
                firstUse[index] = static_cast<int32_t>(s);
            lastUse[index] = static_cast<int32_t>(s);
        }
    }
    const int32_t depthIndex = setup.depthAttachment;
    if (depthIndex >= 0)
    {
        firstUse[depthIndex] = 0;
        lastUse[depthIndex] = static_cast<int32_t>(subPassCount) - 1;
    }

    // The first use loads as the attachment says; every later use keeps what
    // the earlier sub-passes wrote, and every use before the last stores it.
    auto loadFor = [&](int32_t index, size_t s) {
        return firstUse[index] == static_cast<int32_t>(s) ? setup.attachments[index].loadAction
                                                          : static_cast<int32_t>(kLoadActionKeep);
    };
    auto storeFor = [&](int32_t index, size_t s) {
        if (readAsInput[index] != 0 || lastUse[index] != static_cast<int32_t>(s))
            return static_cast<int32_t>(kStoreActionStore);
        return setup.attachments[index].storeAction;
    };

    while (m_SubPassActions.size() > subPassCount)
        m_SubPassActions.pop_back();
    while (m_SubPassActions.size() < subPassCount)
    {
        if (m_SubPassActions.emplace_back() == nullptr)
            return;
    }
    for (size_t s = 0; s < subPassCount; ++s)
    {
        const RenderSubPass& subPass = setup.subPasses[s];
        SubPassActions& actions = m_SubPassActions[s];
        if (!actions.colorLoad.resize_uninitialized(subPass.colors.size()) ||
            !actions.colorStore.resize_uninitialized(subPass.colors.size()))
            return;
        for (size_t c = 0; c < subPass.colors.size(); ++c)
        {
            actions.colorLoad[c] = loadFor(subPass.colors[c], s);
            actions.colorStore[c] = storeFor(subPass.colors[c], s);
        }
        actions.depthLoad = depthIndex >= 0 ? loadFor(depthIndex, s) : static_cast<int32_t>(kLoadActionKeep);
        actions.depthStore = depthIndex >= 0 ? storeFor(depthIndex, s) : static_cast<int32_t>(kStoreActionStore);
    }
    NextSubPassImpl();
}

void GfxDevice::NextSubPassImpl()
{
    const RenderPassSetup& pass = m_CurrentRenderPass;
    if (m_CurrentSubPass < 0 || static_cast<size_t>(m_CurrentSubPass) >= pass.subPasses.size() ||
        static_cast<size_t>(m_CurrentSubPass) >= m_SubPassActions.size())
        return;
    const RenderSubPass& subPass = pass.subPasses[m_CurrentSubPass];
    const SubPassActions& actions = m_SubPassActions[m_CurrentSubPass];

    RenderTargetSetup setup;
    setup.cubeFace = 0;
    ColorRGBA clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    bool colorClear = false;
    // One Clear covers every bound colour target: it serves only when all of
    // them clear, to one colour. Otherwise each clearing target is cleared
    // on its own first, so kept targets keep their contents.
    bool oneClearServes = true;
    int clearing = 0;
    const int32_t colorCount = static_cast<int32_t>(subPass.colors.size());
    for (int32_t c = 0; c < colorCount; ++c)
    {
        const RenderPassAttachment& attachment = pass.attachments[subPass.colors[c]];
        setup.color[c] = attachment.surface;
        setup.colorLoadAction[c] = static_cast<uint8_t>(actions.colorLoad[c]);
        setup.colorStoreAction[c] = static_cast<uint8_t>(actions.colorStore[c]);
        if (actions.colorLoad[c] == kLoadActionClear)
        {
            if (clearing > 0 && !SameColor(attachment.clearValue, &clearColor.r))
                oneClearServes = false;
            clearColor = ColorRGBA(attachment.clearValue[0], attachment.clearValue[1], attachment.clearValue[2],
                                   attachment.clearValue[3]);
            colorClear = true;
            ++clearing;
        }
        else
            oneClearServes = false;
    }
    setup.colorCount = colorCount;
    if (colorCount > 0)
    {
        const uint32_t word = pass.attachments[subPass.colors[0]].target;
        setup.depthSlice = TargetDepthSlice(word);
        setup.mipLevel = TargetMipLevel(word);
        setup.cubeFace = TargetCubeFace(word);
    }

    bool depthClear = false;
    float clearDepth = 1.0f;
    uint32_t clearStencil = 0;
    if (pass.depthAttachment >= 0)
    {
        const RenderPassAttachment& depth = pass.attachments[pass.depthAttachment];
        setup.depth = depth.surface;
        setup.depthLoadAction = static_cast<uint8_t>(actions.depthLoad);
        setup.depthStoreAction = static_cast<uint8_t>(actions.depthStore);
        if (actions.depthLoad == kLoadActionClear)
        {
            depthClear = true;
            clearDepth = depth.clearValue[0];
            std::memcpy(&clearStencil, &depth.clearValue[1], sizeof(clearStencil));
        }
        if (subPass.flags != 0)
            setup.flags = kRenderTargetSubPassFlag;
    }

    if (colorClear && !oneClearServes)
    {
        for (int32_t c = 0; c < colorCount; ++c)
        {
            if (setup.colorLoadAction[c] != kLoadActionClear)
                continue;
            const RenderPassAttachment& attachment = pass.attachments[subPass.colors[c]];
            RenderTargetSetup single;
            single.color[0] = attachment.surface;
            single.colorCount = 1;
            single.depthSlice = TargetDepthSlice(attachment.target);
            single.mipLevel = TargetMipLevel(attachment.target);
            single.cubeFace = TargetCubeFace(attachment.target);
            single.colorLoadAction[0] = kLoadActionClear;
            single.colorStoreAction[0] = kStoreActionStore;
            SetRenderTargets(single);
            Clear(kGfxClearColor,
                  ColorRGBA(attachment.clearValue[0], attachment.clearValue[1], attachment.clearValue[2],
                            attachment.clearValue[3]),
                  clearDepth, clearStencil);
            // Cleared already: the whole setup keeps it.
            setup.colorLoadAction[c] = kLoadActionKeep;
        }
        colorClear = false;
    }

    SetRenderTargets(setup);
    if (colorClear || depthClear)
    {
        const uint32_t flags =
            (depthClear ? (kGfxClearDepth | kGfxClearStencil) : 0u) | (colorClear ? kGfxClearColor : 0u);
        Clear(flags, clearColor, clearDepth, clearStencil);
    }

    ShaderValueBlock& globals = GetGlobalShaderProperties();
    for (size_t j = 0; j < subPass.inputs.size() && j < static_cast<size_t>(kFramebufferInputCount); ++j)
    {
        const SurfaceRecord* surface = pass.attachments[subPass.inputs[j]].surface;
        globals.SetTextureWithDimension(m_FramebufferInputNames[j], surface->textureID, 2, 0);
    }
}
