#include "Runtime/Rendering/LightmapSettings.h"

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/ModuleInterfaces.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GI/Enlighten/RealtimeGIModuleInterface.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_LightmapSettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;
constexpr int32_t kLightmapSettingsClassID = 157;
constexpr int32_t kLightmapSettingsVersion = 11;

void LightmapSceneRemoved(int)
{
    // The scene's lightmaps leave the current settings here once the settings
    // carry them.
}

void LightmapActiveSceneChanged(int, int)
{
    // The new active scene's lighting becomes current here once the settings
    // carry it.
}

const RegisterRuntimeInitializeAndCleanup s_LightmapCallbacksRegistration(&AddLightmapSettingsCallbacks,
                                                                          &RemoveLightmapSettingsCallbacks);
} // namespace

void AddLightmapSettingsCallbacks(void*)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.sceneRemoved.Register(&LightmapSceneRemoved);
    callbacks.activeSceneChanged.Register(&LightmapActiveSceneChanged);
}

void RemoveLightmapSettingsCallbacks(void*)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.sceneRemoved.Unregister(&LightmapSceneRemoved);
    callbacks.activeSceneChanged.Unregister(&LightmapActiveSceneChanged);
}

LightmapSettings::LightmapSettings(MemoryLabel label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

LightmapSettings::~LightmapSettings() = default;

const TypeRecord* LightmapSettings::GetType() const
{
    return &s_LightmapSettingsType;
}

const TypeRecord* LightmapSettings::GetClassType()
{
    return &s_LightmapSettingsType;
}

void LightmapSettings::Reset()
{
    LevelGameManager::Reset();
    m_GISettings = GISettings();
}

template<class Visitor> void LightmapSettings::Transfer(Visitor& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.SetVersion(kLightmapSettingsVersion);
    transfer.Transfer(m_GISettings, "m_GISettings");
}

void LightmapSettings::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}
void LightmapSettings::VirtualTransfer(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}
// No object references yet.
void LightmapSettings::VirtualTransfer(PPtrRemapTransfer&) {}
void LightmapSettings::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    Transfer(transfer);
}
void LightmapSettings::VirtualTransfer(SafeReadTransfer& transfer)
{
    Transfer(transfer);
}

void LightmapSettings::SceneLoaded(int32_t sceneHandle, const ObjectAwakeQueue&, int32_t loadMode)
{
    // The scene's lightmaps and light probes join the current settings here
    // once the settings carry them.
    if (GetLightmapSettings() == nullptr)
        return;
    if (RealtimeGIModuleInterface* gi = GetRealtimeGIInterface())
        gi->SceneLoaded(sceneHandle, loadMode);
}

LightmapSettings* GetLightmapSettings()
{
    Object* manager = GetGameManagerByIndex(kLightmapSettingsManager);
    if (manager == nullptr || !manager->IsDerivedFrom(LightmapSettings::GetClassType()))
        return nullptr;
    return static_cast<LightmapSettings*>(manager);
}

void RegisterLightmapSettingsClass()
{
    RegisterConcreteClass(s_LightmapSettingsType, "LightmapSettings", "Core", kLightmapSettingsClassID,
                          LevelGameManager::GetClassType(), static_cast<int32_t>(sizeof(LightmapSettings)),
                          &ProduceObjectOfClass<LightmapSettings>);
}
