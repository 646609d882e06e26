#pragma once
// The global manager that describes the built game: its scenes in build
// order, the plug-ins to preload, the VR devices, the build's tags and
// identifier, its feature flags, the engine version that made it, the class
// and script hashes bundles are checked against, and the preferred graphics
// APIs. Read once from the global game managers and constant afterwards.
//
// Libraries below the player read it (scripts, scenes, bundles, the device
// selection): the lookups they use are inline here, and the manager installs
// itself as the instance when it is awoken.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/GUID.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/TypeRegistry.h"

inline constexpr int32_t kBuildSettingsVersion = 2;
inline constexpr int32_t kBuildSettingsPersistentTypeID = 141;
// Builds older than this cannot be read by this player.
inline constexpr char kOldestCompatibleBuildVersion[] = "5.0.0a1";

class BuildSettings : public GlobalGameManager
{
public:
    // Constructors, not aggregates: the labelled array would otherwise take
    // its memory label for the first field.
    struct RuntimeClassHash
    {
        RuntimeClassHash() : type(nullptr) {}
        RuntimeClassHash(const TypeRecord* key, const Hash128& value) : type(key), hash(value) {}
        const TypeRecord* type;
        Hash128 hash;
    };
    struct ScriptHash
    {
        ScriptHash() = default;
        ScriptHash(const Hash128& id, const Hash128& value) : scriptID(id), hash(value) {}
        Hash128 scriptID;
        Hash128 hash;
    };

    BuildSettings(MemoryLabel label, ObjectCreationMode mode);
    BuildSettings();
    ~BuildSettings() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void AwakeAfterLoad(int32_t mode) override;
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // Scene paths in build order, as MakeScenePath gives them; the build index
    // of a scene is its position.
    dynamic_array<EngineString> scenes{kMemString};
    // Not serialized: "level%d" of each build index, rebuilt after each load.
    dynamic_array<EngineString> levelFileNames{kMemString};
    dynamic_array<EngineString> preloadedPlugins{kMemString};
    dynamic_array<EngineString> enabledVRDevices{kMemString};
    dynamic_array<EngineString> buildTags{kMemString};
    GUID buildGUID;
    // Sorted by the type record's address, then by the hash's words.
    dynamic_array<RuntimeClassHash> runtimeClassHashes{kMemManager};
    // In the order read; looked up as if ascending by key.
    dynamic_array<ScriptHash> scriptHashes{kMemManager};
    // Read and written back unchanged.
    bool reserved[7] = {false, false, false, false, false, false, false};
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    EngineString m_AuthToken{kMemString};
    EngineString m_Version{"1.6.0", 5, kMemString};
    // Serialized as "m_GraphicsAPIs": the renderers the build was made for, preferred first.
    dynamic_array<int32_t> graphicsAPIs{kMemDynamicArray};

    int32_t GetSceneCount() const { return static_cast<int32_t>(scenes.size()); }
    // Callers check the index against the count.
    EngineString GetScenePath(int32_t index) const { return scenes[static_cast<size_t>(index)]; }
    // The last path component without its extension; empty out of range.
    EngineString GetSceneName(int32_t index) const
    {
        if (index < 0 || index >= GetSceneCount())
            return EngineString(kMemString);
        const EngineString& path = scenes[static_cast<size_t>(index)];
        const char* file = LastComponent(path.c_str());
        return EngineString(file, WithoutExtensionLength(file, std::strlen(file)), kMemString);
    }
    // The stored scene file name of a build index ("level%d"); empty out of range.
    EngineString GetLevelFileName(int32_t index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= levelFileNames.size())
            return EngineString(kMemString);
        return levelFileNames[static_cast<size_t>(index)];
    }

    // The first build scene the text names, or -1; ASCII case ignored. A text
    // with a '/' names a whole path, or one as StripScenePath gives it; one
    // without names a file without its extension.
    int32_t GetSceneIndex(const EngineString& name) const
    {
        if (std::strchr(name.c_str(), '/') != nullptr)
        {
            for (size_t i = 0; i < scenes.size(); ++i)
                if (EqualsIgnoringCase(scenes[i].c_str(), scenes[i].size(), name))
                    return static_cast<int32_t>(i);
            for (size_t i = 0; i < scenes.size(); ++i)
            {
                const EngineString stripped = StripScenePath(scenes[i]);
                if (EqualsIgnoringCase(stripped.c_str(), stripped.size(), name))
                    return static_cast<int32_t>(i);
            }
            return -1;
        }
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            const char* file = LastComponent(scenes[i].c_str());
            if (EqualsIgnoringCase(file, WithoutExtensionLength(file, std::strlen(file)), name))
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    int32_t GetBuildIndexOfScene(const EngineString& name) const { return GetSceneIndex(name); }
    // As GetSceneIndex; a scene not in the build is also reported.
    int32_t GetSceneIndexOrLogError(const EngineString& name) const;
    EngineString GetLevelFileNameForScene(const EngineString& name) const
    {
        return GetLevelFileName(GetSceneIndex(name));
    }

    // Without the extension and, past six characters, without a leading
    // "assets/" (ASCII case ignored).
    static EngineString StripScenePath(const EngineString& path)
    {
        const char* text = path.c_str();
        const char* file = LastComponent(text);
        size_t length = static_cast<size_t>(file - text) + WithoutExtensionLength(file, std::strlen(file));
        size_t start = 0;
        if (length > 6 && BeginsWithAssetsFolder(text))
            start = 7;
        return EngineString(text + start, length - start, path.GetMemoryLabel());
    }
    // "Assets/" in front and ".orvix" at the end unless already there (ASCII
    // case ignored for both); the name's memory label is kept.
    static EngineString MakeScenePath(const EngineString& name)
    {
        static constexpr char kFolder[] = "Assets/";
        static constexpr char kExtension[] = ".orvix";
        EngineString fullPath(name.GetMemoryLabel());
        if (!(name.size() > 6 && BeginsWithAssetsFolder(name.c_str())))
            fullPath.append(kFolder, sizeof(kFolder) - 1);
        fullPath.append(name);
        if (!HasSuffixNoCase(name.c_str(), name.size(), kExtension, sizeof(kExtension) - 1))
            fullPath.append(kExtension, sizeof(kExtension) - 1);
        return fullPath;
    }
    static EngineString MakeFullScenePath(const EngineString& name) { return MakeScenePath(name); }

    // The zero hash for a class or script the build does not list.
    Hash128 GetRuntimeClassHash(const TypeRecord* type) const
    {
        size_t low = 0;
        size_t high = runtimeClassHashes.size();
        while (low < high)
        {
            const size_t middle = (low + high) / 2;
            if (reinterpret_cast<uintptr_t>(runtimeClassHashes[middle].type) < reinterpret_cast<uintptr_t>(type))
                low = middle + 1;
            else
                high = middle;
        }
        if (low < runtimeClassHashes.size() && runtimeClassHashes[low].type == type)
            return runtimeClassHashes[low].hash;
        return Hash128();
    }
    Hash128 GetScriptHash(const Hash128& key) const
    {
        size_t low = 0;
        size_t high = scriptHashes.size();
        while (low < high)
        {
            const size_t middle = (low + high) / 2;
            if (KeyLess(scriptHashes[middle].scriptID, key))
                low = middle + 1;
            else
                high = middle;
        }
        if (low < scriptHashes.size() && scriptHashes[low].scriptID == key)
            return scriptHashes[low].hash;
        return Hash128();
    }

    // A class or script that is not listed matches no recorded hash.
    bool MatchesExpectedClassHash(int32_t persistentTypeID, const Hash128& recorded) const
    {
        for (const RuntimeClassHash& entry : runtimeClassHashes)
            if (entry.type != nullptr && entry.type->persistentTypeID == persistentTypeID)
                return entry.hash == recorded;
        return false;
    }
    bool MatchesExpectedScriptHash(const Hash128& scriptID, const Hash128& recorded) const
    {
        for (const ScriptHash& entry : scriptHashes)
            if (entry.scriptID == scriptID)
                return entry.hash == recorded;
        return false;
    }
    // Replace the hash of a class or script already listed; the class list
    // stays sorted, the script list ascending by key.
    void SetExpectedClassHash(int32_t persistentTypeID, const Hash128& hash);
    void SetExpectedScriptHash(const Hash128& scriptID, const Hash128& hash);

    static bool EqualsIgnoringCase(const char* text, size_t length, const EngineString& other)
    {
        return length == other.size() && CompareNoCaseN(text, other.c_str(), length) == 0;
    }

    void SortRuntimeClassHashes();

private:
    template<class Visitor> void TransferLayout(Visitor& transfer);

    static const char* LastComponent(const char* path)
    {
        const char* slash = std::strrchr(path, '/');
        return slash != nullptr ? slash + 1 : path;
    }
    static size_t WithoutExtensionLength(const char* file, size_t length)
    {
        const char* dot = std::strrchr(file, '.');
        return dot != nullptr ? static_cast<size_t>(dot - file) : length;
    }
    static bool BeginsWithAssetsFolder(const char* text)
    {
        return CompareNoCaseN(text, "assets/", 7) == 0;
    }
    static bool KeyLess(const Hash128& a, const Hash128& b)
    {
        return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
    }
};

// False, after "Incompatible build settings.", when the stored version is
// older than the oldest this player reads.
bool IsCompatibleBuildVersion(const EngineString& version);
// What a read of incompatible build settings does: the player ends with
// exit code 1. The fuzzing harness keeps its process.
using IncompatibleBuildSettingsAction = void (*)();
void SetIncompatibleBuildSettingsAction(IncompatibleBuildSettingsAction action);

// The loader of the preloaded plug-ins, which each constructed manager puts in
// the list that runs once the global game managers are read.
using PreloadedPluginLoader = void (*)();
void SetPreloadedPluginLoader(PreloadedPluginLoader loader);

// Registers the class (persistent type ID 141, module "Core").
void RegisterBuildSettingsClass();

inline std::atomic<BuildSettings*> g_BuildSettingsInstance{nullptr};

// The manager of manager-context slot 10 once the global game managers are
// loaded, else null.
inline BuildSettings* BuildSettingsInstance()
{
    // Acquire: readers on other threads see the fields the loader filled.
    return g_BuildSettingsInstance.load(std::memory_order_acquire);
}

inline BuildSettings* BuildSettingsInstanceOrNull()
{
    return BuildSettingsInstance();
}

inline void SetBuildSettingsInstance(BuildSettings* settings)
{
    g_BuildSettingsInstance.store(settings, std::memory_order_release);
}
