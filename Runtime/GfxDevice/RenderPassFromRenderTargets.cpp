// Turns a render-target setup into the one-sub-pass render pass that binds
// the same targets, for devices that render only inside passes.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"

namespace
{
// A multisampled surface that is not kept multisampled resolves at the end.
constexpr uint32_t kSurfaceKeepsSamples = 0x4000;

bool IsPlaceholder(const SurfaceRecord* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceNoStorage) != 0;
}
} // namespace

void MakeRenderPassFromRenderTargets(RenderPassSetup& out, const RenderTargetSetup& setup)
{
    out.subPasses.clear();
    out.attachments.clear();
    out.depthAttachment = -1;
    RenderSubPass* subPass = out.subPasses.emplace_back();
    if (subPass == nullptr)
        return;

    int32_t colors = setup.colorCount;
    if (colors < 0)
        colors = 0;
    if (colors > RenderTargetSetup::kMaxColorTargets)
        colors = RenderTargetSetup::kMaxColorTargets;
    if (colors == 1 && IsPlaceholder(setup.color[0]))
        colors = 0;
    const bool hasDepth = setup.depth != nullptr && !IsPlaceholder(setup.depth);
    const uint32_t target = PackRenderTargetWord(setup.mipLevel, setup.cubeFace, setup.depthSlice);

    for (int32_t i = 0; i < colors; ++i)
    {
        RenderPassAttachment attachment;
        attachment.surface = setup.color[i];
        attachment.loadAction = setup.colorLoadAction[i];
        attachment.storeAction = setup.colorStoreAction[i];
        attachment.target = target;
        if (!out.attachments.push_back(attachment) || !subPass->colors.push_back(i))
            return;
    }
    if (hasDepth)
    {
        RenderPassAttachment attachment;
        attachment.surface = setup.depth;
        attachment.loadAction = setup.depthLoadAction;
        attachment.storeAction = setup.depthStoreAction;
        attachment.target = target;
        if (!out.attachments.push_back(attachment))
            return;
        out.depthAttachment = colors;
        subPass->flags = static_cast<uint8_t>(setup.flags & kRenderTargetSubPassFlag);
    }
    for (RenderPassAttachment& attachment : out.attachments)
    {
        const SurfaceRecord* surface = attachment.surface;
        if (surface != nullptr && surface->samples > 1 && attachment.storeAction != kStoreActionDontCare &&
            (surface->flags & kSurfaceKeepsSamples) == 0)
            attachment.storeAction = kStoreActionResolve;
    }
}
