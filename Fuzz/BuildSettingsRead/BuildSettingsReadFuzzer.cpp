// First byte: bit 0 picks the reader (plain stream or reader with
// conversion over the current layout). The rest is the stored data. Whatever
// it holds, the read stays inside the data, allocates no more than the data
// can hold, and leaves one level file name per scene and the class hashes
// sorted.
#include <cstdint>
#include <cstdlib>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
// An old version ends the player; here the harness goes on to the next input.
void KeepRunning() {}

TypeTree* BuildCurrentLayout()
{
    TypeTree* tree = new (kMemTypeTree, alignof(TypeTree), __FILE__, __LINE__) TypeTree(kMemTypeTree);
    BuildSettings prototype;
    stored_read::BuildStoredLayout(*tree, prototype, "BuildSettings");
    return tree;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetIncompatibleBuildSettingsAction(&KeepRunning), TypeRegistry::CreateGlobal(), true);
    (void)s_Ready;

    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    BuildSettings settings;
    if ((mode & 1) == 0)
    {
        stored_read::ReadBinary(settings, bytes, 0, kMemBaseObject);
    }
    else
    {
        static TypeTree* const s_Layout = BuildCurrentLayout();
        stored_read::ReadSafe(settings, *s_Layout, "BuildSettings", bytes, 0);
    }
    settings.AwakeAfterLoad(0);
    if (settings.levelFileNames.size() != settings.scenes.size())
        std::abort();
    for (size_t i = 1; i < settings.runtimeClassHashes.size(); ++i)
        if (reinterpret_cast<uintptr_t>(settings.runtimeClassHashes[i - 1].type) >
            reinterpret_cast<uintptr_t>(settings.runtimeClassHashes[i].type))
            std::abort();
    for (size_t i = 0; i < settings.scenes.size(); ++i)
        (void)settings.GetSceneIndex(settings.scenes[i]);
    SetBuildSettingsInstance(nullptr);
    return 0;
}
