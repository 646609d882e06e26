// Writes the data folder of a small game for the player: every global
// manager this build has a class for, each written by its own transfer
// functions at the local identifier of its manager slot (the scripting
// manager naming the engine's two assemblies, the time manager with its
// default settings, the build settings naming one scene "level0" as made by
// a version this player reads, the player settings of the demo's company,
// product and 800 x 600 window), the manager assets file with
// its PreloadData, the first scene "level0" (a root "Demo" with one child,
// the root running the demo's script, which logs "Demo frame N" from every
// update) with its empty shared assets, and a boot.config that chooses the current
// scripting runtime. A damage mode
// breaks the managers file the ways a bad copy or a hostile file would.
//
//   OrvixDemoGameWriter <data folder> [good|no-managers|truncated|wrong-header|huge-count|old-build|no-scenes]
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Assets/PreloadData.h"
#include "Runtime/Core/BootConfigData.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/MonoBehaviour/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/EngineLifecycle/EngineInitialization.h"
#include "Runtime/Objects/EngineLifecycle/EngineShutdown.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/MainThreadID.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/PlayerShutdown.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"
#include "Tests/Support/SerializedFileWriter/FixtureScene.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr const char* kDemoScriptAssembly = "DemoScripts.dll";
constexpr const char* kDemoScriptClass = "DemoFrames";

// The engine assembly, its core module and the input module, and the
// game's own script assembly in the first game slot.
void NameDemoAssemblies(MonoManager& manager)
{
    for (int32_t i = 0; i <= MonoManager::kFirstGameAssembly; ++i)
    {
        const char* name = i == 0                                 ? "OrvixEngine.dll"
                           : i == 1                               ? "OrvixEngine.CoreModule.dll"
                           : i == 2                               ? "OrvixEngine.InputModule.dll"
                           : i == MonoManager::kFirstGameAssembly ? kDemoScriptAssembly
                                                                  : "";
        manager.m_AssemblyNames.push_back(EngineString(name));
        manager.m_AssemblyTypes.push_back(i >= MonoManager::kFirstGameAssembly ? 1 : 0);
    }
}

// The build the demo is: one scene, made by a version this player reads
// (or, for the old-build game, by one it refuses); the no-scenes game
// lists none.
bool g_OldBuild = false;
bool g_NoScenes = false;

void DescribeDemoBuild(BuildSettings& settings)
{
    settings.m_Version = EngineString(g_OldBuild ? "4.6.0f1" : kOldestCompatibleBuildVersion);
    if (!g_NoScenes)
        settings.scenes.push_back(BuildSettings::MakeScenePath(EngineString("level0")));
    // Built for OpenGL core, the one window renderer of this player.
    settings.graphicsAPIs.push_back(17);
}

// The demo's player settings: its names, an 800 x 600 window and the
// native input feed.
void DescribeDemoPlayer(PlayerSettings& settings)
{
    settings.companyName = EngineString("Orvix Demo");
    settings.productName = EngineString("Demo");
    settings.defaultScreenWidth = 800;
    settings.defaultScreenHeight = 600;
    settings.defaultIsFullScreen = false;
    settings.defaultIsNativeResolution = false;
    // Its input module is handed the native devices and their events.
    settings.enableNativePlatformBackendsForNewInputSystem = true;
}

// The first scene: one root with one child (local identifiers 1 to 4), the
// root running the demo's script; the script asset is stored after the
// component that runs it. The level managers are made when it loads.
FixtureFile FirstSceneFile()
{
    constexpr int64_t kBehaviourLocal = 5;
    constexpr int64_t kScriptLocal = 6;
    auto* behaviour = static_cast<MonoBehaviour*>(ProduceObject(MonoBehaviour::GetClassType(),
        MonoBehaviour::GetClassType(), static_cast<InstanceID>(kBehaviourLocal), kMemBaseObject,
        kObjectCreateDeferRegistration));
    auto* script = static_cast<MonoScript*>(ProduceObject(MonoScript::GetClassType(), MonoScript::GetClassType(),
        static_cast<InstanceID>(kScriptLocal), kMemBaseObject, kObjectCreateDeferRegistration));
    FixtureLevel level;
    level.roots = {{"Demo", 1}};
    if (behaviour != nullptr && script != nullptr)
    {
        script->Init(EngineString(kMemString), EngineString(kDemoScriptClass), EngineString(kMemString),
                     EngineString(kDemoScriptAssembly), false);
        script->SetName(kDemoScriptClass);
        behaviour->SetScriptInstanceID(static_cast<InstanceID>(kScriptLocal));
        FixtureLevelExtra component;
        component.object = behaviour;
        component.type.classID = MonoBehaviour::GetClassType()->persistentTypeID;
        component.type.scriptTypeIndex = 0;
        FixtureLevelExtra asset;
        asset.object = script;
        asset.type.classID = MonoScript::GetClassType()->persistentTypeID;
        level.extras = {component, asset};
        level.scriptTypes = {FixtureScriptType{0, kScriptLocal}};
    }
    return MakeFixtureLevelFile(level);
}

// Object 1 is the PreloadData; this game has no manager or scene assets to
// list.
FixtureFile PreloadOnlyAssetsFile()
{
    FixtureFile file;
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    Object* preload = ProduceObject(PreloadData::GetClassType(), PreloadData::GetClassType(), 0, kMemBaseObject,
                                    kObjectCreateNormal);
    if (preload == nullptr)
        return file;
    FixtureTypeEntry typeEntry;
    typeEntry.classID = PreloadData::kPersistentTypeID;
    FixtureObjectEntry object;
    object.localIdentifier = 1;
    object.typeKey = 0;
    object.data = WriteObjectData(*preload);
    file.types.push_back(typeEntry);
    file.objects.push_back(object);
    DestroySingleObject(preload);
    return file;
}

FixtureFile ManagersFile()
{
    FixtureFile file;
    file.typeTreesEnabled = false;
    file.engineVersion = GetPlayerEngineVersionString();
    const ManagerContext& context = GetManagerContext();
    for (int32_t slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
    {
        const TypeRecord* type = context.managerTypes[slot];
        if (type == nullptr || type->isAbstract)
            continue;
        Object* manager = ProduceObject(type, type, 0, kMemBaseObject, kObjectCreateNormal);
        if (manager == nullptr)
            continue;
        // The default levels, the current one without vsync: the demo's
        // script asks for its 30 frames a second, which a level that syncs
        // to the display would override (and a virtual display never waits).
        if (slot == kQualitySettingsManager)
        {
            manager->Reset();
            static_cast<QualitySettings*>(manager)->SetVSyncCount(0);
        }
        if (slot == kMonoManager)
            NameDemoAssemblies(*static_cast<MonoManager*>(manager));
        if (slot == kTimeManager || slot == kBuildSettingsManager)
            manager->Reset();
        if (slot == kBuildSettingsManager)
            DescribeDemoBuild(*static_cast<BuildSettings*>(manager));
        if (slot == kPlayerSettingsManager)
            DescribeDemoPlayer(*static_cast<PlayerSettings*>(manager));
        FixtureTypeEntry typeEntry;
        typeEntry.classID = type->persistentTypeID;
        FixtureObjectEntry object;
        object.localIdentifier = slot + 1;
        object.typeKey = static_cast<int32_t>(file.types.size());
        object.data = WriteObjectData(*manager);
        file.types.push_back(typeEntry);
        file.objects.push_back(object);
        DestroySingleObject(manager);
    }
    return file;
}

// Empty when the mode is unknown.
std::vector<uint8_t> ManagersBytes(const std::string& mode)
{
    g_OldBuild = mode == "old-build";
    g_NoScenes = mode == "no-scenes";
    FixtureFile file = ManagersFile();
    if (mode == "no-managers")
    {
        file.types.clear();
        file.objects.clear();
    }
    else if (mode == "huge-count")
    {
        file.overrideObjectCount = true;
        file.objectCount = 0x7fffffff;
    }
    else if (mode == "wrong-header")
    {
        file.metadataSizeOverride = 0x7ffffff0;
    }
    else if (mode != "good" && mode != "truncated" && mode != "old-build" && mode != "no-scenes")
    {
        return {};
    }
    std::vector<uint8_t> bytes = WriteSerializedFixture(file);
    if (mode == "truncated")
        bytes.resize(bytes.size() / 2);
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(
            stderr,
            "usage: %s <data folder> [good|no-managers|truncated|wrong-header|huge-count|old-build|no-scenes]\n",
            argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string mode = argc > 2 ? argv[2] : "good";

    SetupCommandLine(1, argv);
    PlayerInitialize();
    InitializeEngine();

    const std::vector<uint8_t> managers = ManagersBytes(mode);
    bool written = !managers.empty() && CreateDirectoryRecursive(EngineString(folder.c_str()));
    written = written && WriteFixtureToDisk(folder + "/globalgamemanagers", managers);
    written = written && WriteFixtureToDisk(folder + "/globalgamemanagers.assets",
                                            WriteSerializedFixture(PreloadOnlyAssetsFile()));
    written = written && WriteFixtureToDisk(folder + "/level0", WriteSerializedFixture(FirstSceneFile()));
    written = written &&
              WriteFixtureToDisk(folder + "/sharedassets0.assets", WriteSerializedFixture(PreloadOnlyAssetsFile()));
    if (written)
    {
        BootConfigData bootConfig;
        bootConfig.Append("scripting-runtime-version", 25, "latest", 6);
        written = bootConfig.WriteToFile((folder + "/boot.config").c_str());
    }

    CleanupEngine();
    PlayerCleanup();
    if (!written)
        std::fprintf(stderr, "could not write the %s game into %s\n", mode.c_str(), folder.c_str());
    return written ? 0 : 1;
}
