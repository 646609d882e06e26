#include "Modules/Animation/ClipSamplingBindings.h"

namespace
{
RegisteredStaticObjectHolder<ClipSamplingBindings> g_ClipSamplingBindings(kMemAnimation);
} // namespace

ClipSamplingBindings* GetClipSamplingBindings()
{
    return g_ClipSamplingBindings.GetIfCreated();
}

const StaticObjectHolder<ClipSamplingBindings>& GetClipSamplingBindingsHolder()
{
    return g_ClipSamplingBindings;
}
