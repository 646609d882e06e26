#pragma once
// The game's quality levels and the current one: the global manager of
// manager-context slot 11. The rest of the engine reads the current level's
// fields through GetCurrent.
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/QualitySetting.h"

inline constexpr int32_t kQualitySettingsVersion = 5;
// The player's last choice of level.
inline constexpr char kQualityPreferenceKey[] = "OrvixGraphicsQuality";

class QualitySettings : public GlobalGameManager
{
public:
    QualitySettings(MemoryLabel label, ObjectCreationMode mode);
    ~QualitySettings() override = default;

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void AwakeAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    // The six default levels, "Ultra" current.
    void Reset() override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    // The current level; a manager without levels answers a default "High".
    const QualitySetting& GetCurrent() const;
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    int32_t GetLevelCount() const { return static_cast<int32_t>(m_QualitySettings.size()); }
    const QualitySetting& GetLevel(int32_t index) const { return m_QualitySettings[static_cast<size_t>(index)]; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }

    // Clamped into the levels, stored as the player's preference, applied.
    void SetCurrentIndex(int32_t index, bool applyExpensiveChanges);
    // False, changing nothing, when no level has exactly that name.
    bool SetCurrentByName(const EngineString& name, bool applyExpensiveChanges);

    void ApplySettings();
    void ApplySettingsAndCompare(int32_t previousIndex, bool applyExpensiveChanges);
    void ApplyExpensiveChanges();

    // The current level's count, brought into 0 to 4; a change applies the
    // expensive settings.
    void SetVSyncCount(int32_t count);

private:
    template<class Visitor> void TransferLayout(Visitor& transfer);
    template<class Visitor> void ReadOlderLayouts(Visitor& transfer);
    QualitySetting& Current();

    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

// Registers the class (persistent type ID 47) and installs the scene-load
// step that applies the current level again.
void RegisterQualitySettingsClass();
// The manager of manager-context slot 11, or null.
QualitySettings* QualitySettingsInstance();
float GetCurrentShadowDistance();
