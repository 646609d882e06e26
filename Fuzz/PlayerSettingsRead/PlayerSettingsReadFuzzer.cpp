// First byte: bit 0 picks the reader (plain stream or reader with
// conversion over the current layout). The rest is the stored data. Whatever
// it holds, the read stays inside the data, allocates no more than the data
// can hold, and the consistency check leaves the invariants in place.
#include <cstdint>
#include <cstdlib>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
TypeTree* BuildCurrentLayout()
{
    TypeTree* tree = new (kMemTypeTree, alignof(TypeTree), __FILE__, __LINE__) TypeTree(kMemTypeTree);
    PlayerSettings prototype;
    stored_read::BuildStoredLayout(*tree, prototype, "PlayerSettings");
    return tree;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (TypeRegistry::CreateGlobal(), true);
    (void)s_Ready;

    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    PlayerSettings settings;
    if ((mode & 1) == 0)
    {
        stored_read::ReadBinary(settings, bytes, 0, kMemBaseObject);
    }
    else
    {
        static TypeTree* const s_Layout = BuildCurrentLayout();
        stored_read::ReadSafe(settings, *s_Layout, "PlayerSettings", bytes, 0);
    }
    settings.CheckConsistency();
    if (settings.m_StackTraceTypes.size() != 6 || settings.m_ActiveColorSpace < 0 || settings.m_ActiveColorSpace > 1 ||
        settings.targetPixelDensity < 30 || settings.targetPixelDensity > 1000 ||
        settings.xboxOnePresentImmediateThreshold > 100 || settings.macFullscreenMode == 0)
        std::abort();
    (void)settings.IsAspectRatioEnabled(settings.defaultScreenWidth, settings.defaultScreenHeight);
    return 0;
}
