#pragma once
// The scene's baked and real-time lighting settings, one per scene; the
// current one sits in its manager-context slot. So far it carries the
// global-illumination switches that a scene load reads; the lightmaps, light
// probes and the real-time GI scene mapping come with the lighting subsystem.
#include <cstdint>

#include "Runtime/Objects/GameManager.h"

class ObjectAwakeQueue;

struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    // 0 real-time, 1 baked environment lighting.
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static const char* GetTypeString() { return "GISettings"; }
    template<class Visitor> void Transfer(Visitor& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_BounceScale, "m_BounceScale");
        transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
        transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
        transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
        transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
        transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
        transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
        transfer.Align();
    }
};

class LightmapSettings : public LevelGameManager
{
public:
    LightmapSettings(MemoryLabel label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    // The switches go back to their defaults.
    void Reset() override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;
    template<class Visitor> void Transfer(Visitor& transfer);

    const GISettings& GetGISettings() const { return m_GISettings; }
    GISettings& GetGISettings() { return m_GISettings; }

    // Main thread, at the end of a scene load's activation: the current
    // settings take in the scene, then the real-time GI module hears of it.
    // Nothing happens without current settings.
    static void SceneLoaded(int32_t sceneHandle, const ObjectAwakeQueue& loadedObjects, int32_t loadMode);

private:
    GISettings m_GISettings;
};

// The current settings (manager-context slot 26), or null.
LightmapSettings* GetLightmapSettings();

// Class "LightmapSettings", type ID 157, base LevelGameManager.
void RegisterLightmapSettingsClass();

// The runtime entry's pair: the settings follow scene removal and the active
// scene through two engine callback lists; the clean-up takes out exactly
// these two callbacks.
void AddLightmapSettingsCallbacks(void*);
void RemoveLightmapSettingsCallbacks(void*);
