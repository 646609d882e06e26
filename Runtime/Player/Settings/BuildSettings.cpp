#include "Runtime/Player/Settings/BuildSettings.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/EngineVersion.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"
#include "Runtime/Player/Settings/StoredGUID.h"

namespace
{
TypeRecord s_BuildSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;

void ExitIncompatible()
{
    std::exit(1);
}

IncompatibleBuildSettingsAction g_IncompatibleAction = &ExitIncompatible;

// A class is stored by its persistent type ID; -1 is no class.
struct StoredClassHash
{
    StoredClassHash() = default;
    static const char* GetTypeString() { return "pair"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(typeID, "first");
        transfer.Transfer(hash, "second");
    }
    int32_t typeID = -1;
    Hash128 hash;
};

struct StoredScriptHash
{
    StoredScriptHash() = default;
    static const char* GetTypeString() { return "pair"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.Transfer(key, "first");
        transfer.Transfer(value, "second");
    }
    Hash128 key;
    Hash128 value;
};

bool ClassHashLess(const BuildSettings::RuntimeClassHash& a, const BuildSettings::RuntimeClassHash& b)
{
    const uintptr_t left = reinterpret_cast<uintptr_t>(a.type);
    const uintptr_t right = reinterpret_cast<uintptr_t>(b.type);
    if (left != right)
        return left < right;
    if (a.hash.u64[0] != b.hash.u64[0])
        return a.hash.u64[0] < b.hash.u64[0];
    return a.hash.u64[1] < b.hash.u64[1];
}

} // namespace

bool IsCompatibleBuildVersion(const EngineString& version)
{
    EngineVersion stored;
    stored.Parse(version.c_str());
    EngineVersion oldest;
    oldest.Parse(kOldestCompatibleBuildVersion);
    if (!(stored < oldest))
        return true;
    LogMessage("Incompatible build settings.", 0, "", 0, kLogModeError, 0, 0, 0);
    return false;
}

void SetIncompatibleBuildSettingsAction(IncompatibleBuildSettingsAction action)
{
    g_IncompatibleAction = action != nullptr ? action : &ExitIncompatible;
}

namespace
{
// Installed by the plug-in loader, which builds above the settings.
PreloadedPluginLoader g_PreloadedPluginLoader = nullptr;
} // namespace

void SetPreloadedPluginLoader(PreloadedPluginLoader loader)
{
    g_PreloadedPluginLoader = loader;
}

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // Every construction asks, so a second manager does not register the loader twice.
    EngineCallbacks::EventList& managersLoaded = GetEngineCallbacks().engineInitializedNoGraphics;
    if (g_PreloadedPluginLoader != nullptr && managersLoaded.IndexOf(g_PreloadedPluginLoader) < 0)
        managersLoaded.Register(g_PreloadedPluginLoader);
}

BuildSettings::BuildSettings() : BuildSettings(kMemManager, kObjectCreateNormal) {}

BuildSettings::~BuildSettings()
{
    // A reader must not reach a manager that is gone.
    BuildSettings* self = this;
    g_BuildSettingsInstance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

const TypeRecord* BuildSettings::GetClassType()
{
    return &s_BuildSettingsType;
}

const TypeRecord* BuildSettings::GetType() const
{
    return &s_BuildSettingsType;
}

void BuildSettings::AwakeAfterLoad(int32_t mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    levelFileNames.clear();
    for (size_t i = 0; i < scenes.size(); ++i)
        levelFileNames.push_back(PrintfToString("level%d", static_cast<int>(i)));
    SetBuildSettingsInstance(this);
}

int32_t BuildSettings::GetSceneIndexOrLogError(const EngineString& name) const
{
    const int32_t index = GetSceneIndex(name);
    if (index == -1)
    {
        const EngineString message = PrintfToString(
            "Level %s couldn't be found because it has not been added to the build settings.\nTo add a level to the "
            "build settings use the menu File->Build Settings...",
            name.c_str());
        LogMessage(message.c_str(), 0, "", 0, kLogModeError, 0, 0, 0);
    }
    return index;
}

void BuildSettings::SortRuntimeClassHashes()
{
    std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(), &ClassHashLess);
}

void BuildSettings::SetExpectedClassHash(int32_t persistentTypeID, const Hash128& hash)
{
    for (RuntimeClassHash& entry : runtimeClassHashes)
    {
        if (entry.type != nullptr && entry.type->persistentTypeID == persistentTypeID)
        {
            entry.hash = hash;
            return;
        }
    }
    runtimeClassHashes.push_back(RuntimeClassHash{GetOrCreateTypeForPersistentTypeID(persistentTypeID), hash});
    SortRuntimeClassHashes();
}

void BuildSettings::SetExpectedScriptHash(const Hash128& scriptID, const Hash128& hash)
{
    for (ScriptHash& entry : scriptHashes)
    {
        if (entry.scriptID == scriptID)
        {
            entry.hash = hash;
            return;
        }
    }
    scriptHashes.push_back(ScriptHash{scriptID, hash});
    std::sort(scriptHashes.begin(), scriptHashes.end(),
              [](const ScriptHash& a, const ScriptHash& b) { return KeyLess(a.scriptID, b.scriptID); });
}

template<class Visitor> void BuildSettings::TransferLayout(Visitor& transfer)
{
    transfer.SetVersion(kBuildSettingsVersion);
    transfer.Transfer(scenes, "scenes");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Transfer(buildTags, "buildTags");

    StoredGUID guid;
    std::copy(buildGUID.data, buildGUID.data + 4, guid.data);
    transfer.Transfer(guid, "buildGUID");
    if constexpr (kIsReadingTransfer<Visitor>)
        buildGUID = GUID(guid.data[0], guid.data[1], guid.data[2], guid.data[3]);

    transfer.Transfer(reserved[0], "hasPROVersion");
    transfer.Transfer(reserved[1], "isNoWatermarkBuild");
    transfer.Transfer(reserved[2], "isPrototypingBuild");
    transfer.Transfer(reserved[3], "isEducationalBuild");
    transfer.Transfer(reserved[4], "isEmbedded");
    transfer.Transfer(reserved[5], "hasPublishingRights");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(reserved[6], "hasAdvancedVersion");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();

    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    if constexpr (kIsReadingTransfer<Visitor>)
    {
        // A stream that ran short has its own message; what it left in the
        // version says nothing of the build.
        bool streamFailed = false;
        if constexpr (std::is_same_v<Visitor, BinaryReadTransfer>)
            streamFailed = transfer.GetCachedReader().IsOutOfBounds();
        if (!streamFailed && !IsCompatibleBuildVersion(m_Version))
            g_IncompatibleAction();
    }

    dynamic_array<StoredClassHash> classes(kMemTempAlloc);
    if constexpr (!kIsReadingTransfer<Visitor>)
    {
        for (const RuntimeClassHash& entry : runtimeClassHashes)
        {
            StoredClassHash stored;
            stored.typeID = entry.type != nullptr ? entry.type->persistentTypeID : -1;
            stored.hash = entry.hash;
            classes.push_back(stored);
        }
    }
    transfer.TransferContainer(classes, "runtimeClassHashes", "map");
    if constexpr (kIsReadingTransfer<Visitor>)
    {
        runtimeClassHashes.clear();
        if (runtimeClassHashes.reserve(classes.size()))
        {
            for (const StoredClassHash& stored : classes)
            {
                const TypeRecord* type = nullptr;
                if (stored.typeID != -1)
                {
                    type = FindTypeByPersistentTypeID(stored.typeID);
                    if (type == nullptr)
                        type = GetOrCreateTypeForPersistentTypeID(stored.typeID);
                }
                runtimeClassHashes.push_back(RuntimeClassHash{type, stored.hash});
            }
        }
        SortRuntimeClassHashes();
    }

    dynamic_array<StoredScriptHash> scripts(kMemTempAlloc);
    if constexpr (!kIsReadingTransfer<Visitor>)
    {
        for (const ScriptHash& entry : scriptHashes)
        {
            StoredScriptHash stored;
            stored.key = entry.scriptID;
            stored.value = entry.hash;
            scripts.push_back(stored);
        }
    }
    transfer.TransferContainer(scripts, "scriptHashes", "map");
    if constexpr (kIsReadingTransfer<Visitor>)
    {
        scriptHashes.clear();
        if (scriptHashes.reserve(scripts.size()))
            for (const StoredScriptHash& stored : scripts)
                scriptHashes.push_back(ScriptHash{stored.key, stored.value});
    }

    transfer.Transfer(graphicsAPIs, "m_GraphicsAPIs");
}

void BuildSettings::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    TransferLayout(transfer);
}

void BuildSettings::VirtualTransfer(BinaryReadTransfer& transfer)
{
    TransferLayout(transfer);
}

void BuildSettings::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    TransferLayout(transfer);
}

void BuildSettings::VirtualTransfer(SafeReadTransfer& transfer)
{
    TransferLayout(transfer);
}

void RegisterBuildSettingsClass()
{
    RegisterConcreteClass(s_BuildSettingsType, "BuildSettings", "Core", kBuildSettingsPersistentTypeID,
                          GlobalGameManager::GetClassType(), sizeof(BuildSettings),
                          &ProduceObjectOfClass<BuildSettings>);
}
