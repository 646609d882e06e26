#pragma once
// Header-only: the scripting layer below the player reads the build settings.
// The global-game-managers loader installs the manager; it is null before.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/Hash128.h"
#include "Runtime/Core/StringComparison.h"

struct BuildSettings
{
    // Constructors, not aggregates: the labelled array would otherwise take
    // its memory label for the first field.
    struct ExpectedClassHash
    {
        ExpectedClassHash() : persistentTypeID(0) {}
        ExpectedClassHash(int32_t id, const Hash128& value) : persistentTypeID(id), hash(value) {}
        int32_t persistentTypeID;
        Hash128 hash;
    };
    struct ExpectedScriptHash
    {
        ExpectedScriptHash() = default;
        ExpectedScriptHash(const Hash128& id, const Hash128& value) : scriptID(id), hash(value) {}
        Hash128 scriptID;
        Hash128 hash;
    };

    // Serialized as "isDebugBuild": a development build.
    bool isDebugBuild = true;
    // Serialized as "hasShadows": the build draws shadows.
    bool hasShadows = true;
    // The version hashes this player has of its classes and scripts; files
    // written with other hashes cannot be read without their type trees.
    dynamic_array<ExpectedClassHash> classHashes{kMemManager};
    dynamic_array<ExpectedScriptHash> scriptHashes{kMemManager};
    // Serialized as "m_GraphicsAPIs": the renderers the build was made for, preferred first.
    dynamic_array<int32_t> graphicsAPIs{kMemManager};
    // The build list: scene paths by build index; scene i is stored as "level%d".
    dynamic_array<EngineString> scenes{kMemManager};

    static EngineString GetLevelFileName(int32_t buildIndex)
    {
        char text[24];
        const int length = std::snprintf(text, sizeof text, "level%d", buildIndex);
        return EngineString(text, static_cast<size_t>(length));
    }

    // The first build scene the text names, or -1; ASCII case ignored. A text
    // with a '/' names a whole path, or one without its extension (and
    // without a leading "Assets/"); one without names a file without extension.
    int32_t GetBuildIndexOfScene(const EngineString& text) const
    {
        const bool hasFolder = std::strchr(text.c_str(), '/') != nullptr;
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            const char* path = scenes[i].c_str();
            const size_t pathLength = scenes[i].size();
            if (hasFolder && EqualsIgnoringCase(path, pathLength, text))
                return static_cast<int32_t>(i);
        }
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            const char* path = scenes[i].c_str();
            size_t length = std::strlen(path);
            const char* dot = std::strrchr(path, '.');
            const char* slash = std::strrchr(path, '/');
            if (dot != nullptr && (slash == nullptr || dot > slash))
                length = static_cast<size_t>(dot - path);
            if (hasFolder)
            {
                if (EqualsIgnoringCase(path, length, text))
                    return static_cast<int32_t>(i);
                if (HasPrefixNoCase(path, "Assets/") && length >= 7 && EqualsIgnoringCase(path + 7, length - 7, text))
                    return static_cast<int32_t>(i);
            }
            else
            {
                const char* file = slash != nullptr ? slash + 1 : path;
                if (EqualsIgnoringCase(file, length - static_cast<size_t>(file - path), text))
                    return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    // "Assets/" in front and ".orvix" at the end unless already there (ASCII
    // case ignored for both).
    static EngineString MakeFullScenePath(const EngineString& scenePath)
    {
        static constexpr char kFolder[] = "Assets/";
        static constexpr char kExtension[] = ".orvix";
        EngineString fullPath(kMemString);
        if (!HasPrefixNoCase(scenePath.c_str(), kFolder))
            fullPath.append(kFolder, sizeof(kFolder) - 1);
        fullPath.append(scenePath);
        if (!HasSuffixNoCase(scenePath.c_str(), scenePath.size(), kExtension, sizeof(kExtension) - 1))
            fullPath.append(kExtension, sizeof(kExtension) - 1);
        return fullPath;
    }

    // A class or script that is not listed matches no recorded hash.
    static bool EqualsIgnoringCase(const char* text, size_t length, const EngineString& other)
    {
        return length == other.size() && CompareNoCaseN(text, other.c_str(), length) == 0;
    }

    bool MatchesExpectedClassHash(int32_t persistentTypeID, const Hash128& recorded) const
    {
        for (const ExpectedClassHash& entry : classHashes)
        {
            if (entry.persistentTypeID == persistentTypeID)
                return entry.hash == recorded;
        }
        return false;
    }
    bool MatchesExpectedScriptHash(const Hash128& scriptID, const Hash128& recorded) const
    {
        for (const ExpectedScriptHash& entry : scriptHashes)
        {
            if (entry.scriptID == scriptID)
                return entry.hash == recorded;
        }
        return false;
    }
    // Replaces the hash of a class or script already listed.
    void SetExpectedClassHash(int32_t persistentTypeID, const Hash128& hash)
    {
        for (ExpectedClassHash& entry : classHashes)
        {
            if (entry.persistentTypeID == persistentTypeID)
            {
                entry.hash = hash;
                return;
            }
        }
        classHashes.push_back(ExpectedClassHash{persistentTypeID, hash});
    }
    void SetExpectedScriptHash(const Hash128& scriptID, const Hash128& hash)
    {
        for (ExpectedScriptHash& entry : scriptHashes)
        {
            if (entry.scriptID == scriptID)
            {
                entry.hash = hash;
                return;
            }
        }
        scriptHashes.push_back(ExpectedScriptHash{scriptID, hash});
    }
};

inline std::atomic<BuildSettings*> g_BuildSettingsInstance{nullptr};

inline BuildSettings* BuildSettingsInstance()
{
    return g_BuildSettingsInstance.load(std::memory_order_acquire);
}

inline void SetBuildSettingsInstance(BuildSettings* settings)
{
    g_BuildSettingsInstance.store(settings, std::memory_order_release);
}
