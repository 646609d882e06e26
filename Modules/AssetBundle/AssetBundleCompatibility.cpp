#include "Modules/AssetBundle/AssetBundleCompatibility.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Serialization/PersistentStore/PersistentStore.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"

namespace
{
constexpr const char kRuntimeIncompatibleMessage[] =
    "The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of the Orvix "
    "runtime. Rebuild the AssetBundle to fix this error.";
constexpr const char kScriptsIncompatibleMessage[] =
    "The AssetBundle '%s' could not be loaded because it references scripts that are not compatible with the "
    "currently loaded ones. Rebuild the AssetBundle to fix this error.";
constexpr const char kClassesIncompatibleMessage[] =
    "The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible version. Rebuild "
    "the AssetBundle to fix this error.";

bool IsScriptEntry(const TypeRecord* type)
{
    const TypeRecord* script = MonoBehaviour::GetClassType();
    return type != nullptr && script->typeIndex != kNoTypeIndex && type->IsDerivedFrom(script);
}

// Without build settings nothing is listed, and nothing listed matches.
bool MatchesPlayer(const StoredTypeEntry& entry, bool script)
{
    const BuildSettings* settings = BuildSettingsInstance();
    if (settings == nullptr)
        return false;
    if (script)
        return settings->MatchesExpectedScriptHash(entry.scriptID, entry.typeHash);
    return entry.type != nullptr && settings->MatchesExpectedClassHash(entry.type->persistentTypeID, entry.typeHash);
}
} // namespace

bool AssetBundle::CheckRuntimeCompatibility(const EngineString& displayName, EngineString& message) const
{
    message.clear();
    if (m_RuntimeCompatibility != 0)
        return true;
    message = PrintfToString(kRuntimeIncompatibleMessage, displayName.c_str());
    return false;
}

bool CheckSerializedFileCompatibility(const EngineString& path, const EngineString& displayName, EngineString& message)
{
    PersistentStore* store = GetPersistentStore();
    if (store == nullptr)
        return true;
    store->Lock();
    const SerializedObjectFile* file = store->GetSerializedFileOfIndex(store->PathToFileIndex(path, false));
    bool compatible = true;
    // Files with their own type trees are read by field name: any version goes.
    if (file != nullptr && !file->AreTypeTreesEnabled())
    {
        for (const StoredTypeEntry& entry : file->GetTypes())
        {
            const bool script = IsScriptEntry(entry.type);
            if (MatchesPlayer(entry, script))
                continue;
            message =
                PrintfToString(script ? kScriptsIncompatibleMessage : kClassesIncompatibleMessage, displayName.c_str());
            compatible = false;
            break;
        }
    }
    store->Unlock();
    return compatible;
}
