// First byte: bit 0 picks the reader (plain stream or reader with
// conversion); with the reader with conversion, bits 1 and 2 pick the stored
// layout (0 the current one, 1 version 4, 2 version 2 with version-1 levels).
// The rest is the stored data. Whatever it holds, the manager ends with at
// least one level and a current index among them, and never reads past the data.
#include <cstdint>
#include <cstdlib>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Player/QualitySettings.h"

namespace
{
struct VersionFourLayout
{
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(4);
        int32_t value = 0;
        transfer.Transfer(value, "m_CurrentQuality");
        dynamic_array<QualitySetting> levels(kMemTempAlloc);
        levels.push_back(QualitySetting());
        transfer.Transfer(levels, "m_QualitySettings");
        transfer.Transfer(value, "m_DefaultStandaloneQuality");
        transfer.Transfer(value, "m_DefaultMobileQuality");
        transfer.Transfer(value, "m_EditorQuality");
        transfer.Transfer(value, "m_StrippedMaximumLODLevel");
    }
};

struct VersionOneLevel
{
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(1);
        EngineString name(kMemString);
        transfer.Transfer(name, "name");
        int32_t count = 0;
        transfer.Transfer(count, "pixelLightCount");
        bool sync = false;
        transfer.Transfer(sync, "syncToVBL");
        transfer.Align();
    }
};

struct VersionTwoLayout
{
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(2);
        int32_t value = 0;
        transfer.Transfer(value, "m_CurrentQuality");
        transfer.Transfer(value, "m_DefaultStandaloneQuality");
        for (const char* field : {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"})
        {
            VersionOneLevel level;
            transfer.Transfer(level, field);
        }
    }
};

template<class Layout> TypeTree* BuildLayout()
{
    TypeTree* tree = new (kMemTypeTree, alignof(TypeTree), __FILE__, __LINE__) TypeTree(kMemTypeTree);
    TypeTreeBuildTransfer builder(*tree, 0, nullptr, 0);
    builder.BeginField("Base", "QualitySettings", nullptr, 0);
    Layout layout;
    layout.Transfer(builder);
    builder.EndField();
    return tree;
}

TypeTree* BuildCurrentLayout()
{
    TypeTree* tree = new (kMemTypeTree, alignof(TypeTree), __FILE__, __LINE__) TypeTree(kMemTypeTree);
    QualitySettings prototype(kMemBaseObject, kObjectCreateNormal);
    prototype.Reset();
    stored_read::BuildStoredLayout(*tree, prototype, "QualitySettings");
    return tree;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a home folder the saved level stays in memory: no file is read or made.
    static const bool s_NoHome = (unsetenv("HOME"), true);
    (void)s_NoHome;

    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    QualitySettings manager(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
    {
        stored_read::ReadBinary(manager, bytes, 0, kMemBaseObject);
    }
    else
    {
        // The stored layouts do not change between inputs: built once.
        static TypeTree* const s_Layouts[3] = {BuildCurrentLayout(), BuildLayout<VersionFourLayout>(),
                                               BuildLayout<VersionTwoLayout>()};
        stored_read::ReadSafe(manager, *s_Layouts[((mode >> 1) & 3) % 3], "QualitySettings", bytes, 0);
    }
    manager.CheckConsistency();
    manager.AwakeAfterLoad(3);
    if (manager.GetLevelCount() < 1 || manager.GetCurrentIndex() < 0 ||
        manager.GetCurrentIndex() >= manager.GetLevelCount())
        std::abort();
    const QualitySetting& current = manager.GetCurrent();
    if (current.vSyncCount < 0 || current.vSyncCount > 4 || !(current.lodBias >= 0.01f))
        std::abort();
    PlayerPrefsStore::Reset();
    return 0;
}
