#include "Runtime/Player/QualitySettings.h"

#include <algorithm>
#include <type_traits>

#include "Platform/Linux/ScreenManager.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerPrefsStore.h"
#include "Runtime/Rendering/LODManager.h"
#include "Runtime/Rendering/Texture/AsyncUploadManager.h"
#include "Runtime/Rendering/Texture/TextureSettings.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/TypeTreeBuildTransfer.h"

namespace
{
TypeRecord s_QualitySettingsType = ORVIX_UNREGISTERED_TYPE_RECORD;

// What a manager without levels answers until its consistency pass runs.
const QualitySetting& DefaultHighLevel()
{
    static const QualitySetting high = [] {
        QualitySetting levels[kDefaultQualityLevelCount];
        MakeDefaultQualityLevels(levels);
        return levels[3];
    }();
    return high;
}

// Version 3 and older kept the six levels as fields of these names.
constexpr const char* kOldLevelFields[kDefaultQualityLevelCount] = {"Fastest", "Fast",      "Simple",
                                                                    "Good",    "Beautiful", "Fantastic"};

// Before the managers load, the default level's.
AsyncUploadSettings CurrentAsyncUploadSettings()
{
    const QualitySettings* settings = QualitySettingsInstance();
    const QualitySetting& level = settings != nullptr ? settings->GetCurrent() : DefaultHighLevel();
    return {level.asyncUploadTimeSlice, level.asyncUploadBufferSize};
}

void ApplyCurrentQualityLevel(int32_t previousIndex, bool applyExpensiveChanges)
{
    if (QualitySettings* settings = QualitySettingsInstance())
        settings->ApplySettingsAndCompare(previousIndex, applyExpensiveChanges);
}
} // namespace

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QualitySettings(label)
{
}

const TypeRecord* QualitySettings::GetClassType()
{
    return &s_QualitySettingsType;
}

const TypeRecord* QualitySettings::GetType() const
{
    return &s_QualitySettingsType;
}

void QualitySettings::Reset()
{
    QualitySetting levels[kDefaultQualityLevelCount];
    MakeDefaultQualityLevels(levels);
    m_QualitySettings.clear();
    for (const QualitySetting& level : levels)
        m_QualitySettings.push_back(level);
    m_CurrentQuality = kDefaultQualityLevelCount - 1;
    m_StrippedMaximumLODLevel = 0;
}

void QualitySettings::CheckConsistency()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(DefaultHighLevel());
    for (QualitySetting& level : m_QualitySettings)
        MakeQualitySettingConsistent(level);
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
}

void QualitySettings::AwakeAfterLoad(int32_t mode)
{
    (void)mode;
    const int32_t saved = PlayerPrefsStore::GetInt(kQualityPreferenceKey, m_CurrentQuality);
    m_CurrentQuality = std::clamp(saved, 0, std::max(GetLevelCount() - 1, 0));
    ApplySettings();
}

const QualitySetting& QualitySettings::GetCurrent() const
{
    if (m_QualitySettings.empty())
        return DefaultHighLevel();
    const int32_t index = std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
    return m_QualitySettings[static_cast<size_t>(index)];
}

QualitySetting& QualitySettings::Current()
{
    if (m_QualitySettings.empty())
        CheckConsistency();
    return m_QualitySettings[static_cast<size_t>(std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1))];
}

void QualitySettings::SetCurrentIndex(int32_t index, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        CheckConsistency();
    const int32_t previous = m_CurrentQuality;
    m_CurrentQuality = std::clamp(index, 0, GetLevelCount() - 1);
    PlayerPrefsStore::SetInt(kQualityPreferenceKey, m_CurrentQuality);
    ApplySettingsAndCompare(previous, applyExpensiveChanges);
}

bool QualitySettings::SetCurrentByName(const EngineString& name, bool applyExpensiveChanges)
{
    for (int32_t i = 0; i < GetLevelCount(); ++i)
    {
        if (m_QualitySettings[static_cast<size_t>(i)].name == name)
        {
            SetCurrentIndex(i, applyExpensiveChanges);
            return true;
        }
    }
    return false;
}

void QualitySettings::ApplySettings()
{
    const QualitySetting& level = GetCurrent();
    SetGlobalAnisotropicMode(level.anisotropicTextures);
    SetMasterTextureLimit(level.textureQuality, true);
    if (LODManager* lod = GetLODManager())
    {
        lod->SetLODBias(level.lodBias);
        int32_t maximum = level.maximumLODLevel;
        if (IsPlayModeActive())
            maximum = std::max(maximum, m_StrippedMaximumLODLevel);
        lod->SetMaximumLOD(maximum);
    }
}

void QualitySettings::ApplySettingsAndCompare(int32_t previousIndex, bool applyExpensiveChanges)
{
    ApplySettings();
    if (!applyExpensiveChanges)
        return;
    const QualitySetting& current = GetCurrent();
    const bool hadPrevious = previousIndex >= 0 && previousIndex < GetLevelCount();
    if (!hadPrevious)
        return;
    const QualitySetting& previous = m_QualitySettings[static_cast<size_t>(previousIndex)];
    if (previous.antiAliasing != current.antiAliasing || previous.vSyncCount != current.vSyncCount)
        ApplyExpensiveChanges();
}

void QualitySettings::ApplyExpensiveChanges()
{
    // Anti-aliasing and vsync live in the window's buffers. No VR module
    // interface exists in this build to be told as well.
    if (ScreenManagerLinux* screen = GetScreenManagerPtr())
        screen->ReapplyResolution();
}

void QualitySettings::SetVSyncCount(int32_t count)
{
    QualitySetting& level = Current();
    if (level.vSyncCount == count)
        return;
    level.vSyncCount = count;
    CheckConsistency();
    ApplyExpensiveChanges();
}

template<class Visitor> void QualitySettings::ReadOlderLayouts(Visitor& transfer)
{
    if constexpr (std::is_same_v<Visitor, SafeReadTransfer>)
    {
        if (transfer.StoredVersionAtMost(4))
        {
            int32_t standalone = 3;
            int32_t mobile = 2;
            int32_t editor = 3;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
            transfer.Transfer(mobile, "m_DefaultMobileQuality");
            transfer.Transfer(editor, "m_EditorQuality");
            m_CurrentQuality = standalone;
            if (GetLevelCount() == kDefaultQualityLevelCount)
                for (int32_t i = 0; i < kDefaultQualityLevelCount; ++i)
                {
                    const char* name = GetDefaultQualityLevelName(i);
                    m_QualitySettings[static_cast<size_t>(i)].name = EngineString(name);
                }
        }
        if (transfer.StoredVersionAtMost(3))
        {
            QualitySetting levels[kDefaultQualityLevelCount];
            MakeDefaultQualityLevels(levels);
            for (int32_t i = 0; i < kDefaultQualityLevelCount; ++i)
            {
                transfer.Transfer(levels[i], kOldLevelFields[i]);
                if (transfer.StoredVersionAtMost(2))
                    levels[i].shadowProjection = 0;
            }
            m_QualitySettings.clear();
            for (const QualitySetting& level : levels)
                m_QualitySettings.push_back(level);
        }
    }
    else
    {
        (void)transfer;
    }
}

template<class Visitor> void QualitySettings::TransferLayout(Visitor& transfer)
{
    transfer.SetVersion(kQualitySettingsVersion);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    ReadOlderLayouts(transfer);
    transfer.Align();
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

void QualitySettings::VirtualTransfer(BinaryWriteTransfer& transfer)
{
    TransferLayout(transfer);
}

void QualitySettings::VirtualTransfer(TypeTreeBuildTransfer& transfer)
{
    TransferLayout(transfer);
}

void QualitySettings::VirtualTransfer(BinaryReadTransfer& transfer)
{
    TransferLayout(transfer);
}

void QualitySettings::VirtualTransfer(SafeReadTransfer& transfer)
{
    TransferLayout(transfer);
}

void QualitySettings::VirtualTransfer(PPtrRemapTransfer& transfer)
{
    // Levels hold no references.
    (void)transfer;
}

void RegisterQualitySettingsClass()
{
    RegisterConcreteClass(s_QualitySettingsType, "QualitySettings", "Core", 47, GlobalGameManager::GetClassType(),
                          sizeof(QualitySettings), &ProduceObjectOfClass<QualitySettings>);
    GetEngineLifecycleHooks().applyCurrentQualityLevel = &ApplyCurrentQualityLevel;
    SetAsyncUploadSettingsSource(&CurrentAsyncUploadSettings);
}

QualitySettings* QualitySettingsInstance()
{
    Object* manager = GetGameManagerByIndex2(kQualitySettingsManager);
    if (manager == nullptr || !manager->IsDerivedFrom(&s_QualitySettingsType))
        return nullptr;
    return static_cast<QualitySettings*>(manager);
}

float GetCurrentShadowDistance()
{
    const QualitySettings* settings = QualitySettingsInstance();
    return settings != nullptr ? settings->GetCurrent().shadowDistance : DefaultHighLevel().shadowDistance;
}
