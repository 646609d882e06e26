#pragma once
// Header-only: the modules fill the player loop's step slots when they start,
// whatever library they sit in, and write null when they stop. A slot number
// is a fixed identity; the order of the calls is PlayerLoop's, not the
// numbers'. Empty slots are skipped.
#include <cstdint>

using PlayerLoopStep = void (*)();
// The per-display sub-slots take the display index.
using PlayerLoopDisplayStep = void (*)(int32_t display);

inline constexpr int kPlayerLoopSlotCount = 128;

enum PlayerLoopSlot : int32_t
{
    kPlayerLoopUpdateFrameTimingSlot = 0,
    kPlayerLoopBeginAsyncUploadFrameSlot = 1,
    kPlayerLoopClusterRendererBeforeFrameSlot = 2,
    kPlayerLoopVRDeviceBeforeFrameSlot = 3,
    kPlayerLoopVRDeviceCreateOrUpdateSlot = 4,
    kPlayerLoopEmptyEarlyStepSlot = 8,
    kPlayerLoopAnalyticsSessionTickSlot = 9,
    kPlayerLoopCloudWebServicesUpdateSlot = 10,
    kPlayerLoopWebRequestPumpSlot = 11,
    kPlayerLoopDrainMainThreadQueueSlot = 12,
    kPlayerLoopUpdateScreenManagerSlot = 13,
    kPlayerLoopEmptyEarlyStep2Slot = 15,
    kPlayerLoopUpdateGraphicsDeviceStateSlot = 16,
    kPlayerLoopGraphicsDevicePreFrameSlot = 17,
    kPlayerLoopPreloadManagerUpdateSlot = 20,
    kPlayerLoopRenderListsFrameStartSlot = 21,
    kPlayerLoopTexturesFrameUpdateSlot = 22,
    kPlayerLoopCanvasesEarlyUpdateSlot = 24,
    kPlayerLoopInputUpdateSlot = 25,
    kPlayerLoopVRDeviceUpdateSlot = 27,
    kPlayerLoopDelayedCallsPass4Slot = 28,
    kPlayerLoopDirectorTimeUpdateSlot = 32,
    kPlayerLoopPhysicsPreFixedUpdateSlot = 33,
    kPlayerLoopNativeInputUpdateASlot = 34,
    kPlayerLoopSpriteAtlasRequestsSlot = 35,
    kPlayerLoopPerformanceReportingUpdateSlot = 37,
    kPlayerLoopFixedStepEmptySlot = 38,
    kPlayerLoopDirectorFixedUpdateSlot = 39,
    kPlayerLoopAudioFixedUpdateSlot = 40,
    kPlayerLoopBehaviourFixedUpdateSlot = 41,
    kPlayerLoopDirectorPhase0Slot = 42,
    kPlayerLoopAnimationFixedUpdateSlot = 43,
    kPlayerLoopVRFixedUpdateSlot = 44,
    kPlayerLoopPhysicsFixedUpdateSlot = 45,
    kPlayerLoopPhysics2DFixedUpdateSlot = 46,
    kPlayerLoopDirectorPhase1Slot = 47,
    kPlayerLoopDelayedCallsPass1Slot = 48,
    kPlayerLoopExecuteSyncContextTasksSlot = 49,
    kPlayerLoopNativeInputFixedStepEndSlot = 50,
    kPlayerLoopNativeInputFixedUpdateSlot = 51,
    kPlayerLoopPhysicsPostFixedUpdateSlot = 52,
    kPlayerLoopPhysics2DPostFixedUpdateSlot = 53,
    kPlayerLoopSampleInputManagerStateSlot = 54,
    kPlayerLoopGUIProcessInputEventsSlot = 55,
    kPlayerLoopSendMouseEventsSlot = 56,
    kPlayerLoopNavigationUpdateSlot = 57,
    kPlayerLoopWindZonesUpdateSlot = 58,
    kPlayerLoopVideoPlayersUpdateSlot = 59,
    kPlayerLoopNativeInputDynamicUpdateSlot = 60,
    kPlayerLoopBehaviourUpdateSlot = 61,
    kPlayerLoopDirectorPhase2Slot = 62,
    kPlayerLoopDelayedCallsPass2Slot = 63,
    kPlayerLoopCrowdUpdateSlot = 64,
    kPlayerLoopDirectorPhase3Slot = 65,
    kPlayerLoopAnimationUpdateSlot = 66,
    kPlayerLoopDirectorPhase4Slot = 67,
    kPlayerLoopDirectorProcessPendingSlot = 68,
    kPlayerLoopLegacyNetworkUpdateSlot = 69,
    kPlayerLoopMasterServerUpdateSlot = 70,
    kPlayerLoopNetworkTransportStaticUpdateSlot = 71,
    kPlayerLoopGfxDeviceUpdateSlot = 72,
    kPlayerLoopParticleSystemsUpdateSlot = 73,
    kPlayerLoopBehaviourLateUpdateSlot = 74,
    kPlayerLoopPreRenderHooksSlot = 75,
    kPlayerLoopCanvasesUpdateSlot = 76,
    kPlayerLoopCanvasWillRenderHooksSlot = 77,
    kPlayerLoopAudioUpdateSlot = 78,
    kPlayerLoopVideoRenderUpdateSlot = 79,
    kPlayerLoopDirectorPhase5Slot = 80,
    kPlayerLoopDelayedCallsPass2LateSlot = 81,
    kPlayerLoopTrailRenderersUpdateSlot = 82,
    kPlayerLoopParticleStopActionsSlot = 83,
    kPlayerLoopProceduralMaterialsUpdateSlot = 84,
    kPlayerLoopUpdateCustomRenderTexturesSlot = 85,
    kPlayerLoopCamerasPrepareFrameSlot = 86,
    kPlayerLoopGIAlbedoUpdateSlot = 87,
    kPlayerLoopSkinnedMeshesUpdateSlot = 88,
    kPlayerLoopSortingGroupsUpdateSlot = 90,
    kPlayerLoopAudioEndFrameUpdateSlot = 91,
    kPlayerLoopDirectorRenderPhaseSlot = 92,
    kPlayerLoopCanvasRenderHooksSlot = 93,
    kPlayerLoopRenderFrameSlot = 94,
    kPlayerLoopBatchModeRenderStepSlot = 95,
    kPlayerLoopEndOfFrameDelayedCallsSlot = 96,
    kPlayerLoopCaptureScreenshotsSlot = 97,
    kPlayerLoopPresentFrameSlot = 98,
    kPlayerLoopRenderListsFrameEndSlot = 99,
    kPlayerLoopVRPostPresentHookSlot = 100,
    kPlayerLoopScreenManagerPostFrameSlot = 101,
    kPlayerLoopResetInputFrameStateSlot = 102,
    kPlayerLoopClearInputEventQueueSlot = 103,
    kPlayerLoopShaderFrameCleanupSlot = 104,
    kPlayerLoopInputEndFrameSlot = 105,
    kPlayerLoopMemoryFrameMaintenanceSlot = 108,
    kPlayerLoopGraphicsDeviceEndFrameSlot = 110,
    kPlayerLoopVRPostPresentSlot = 111,
    kPlayerLoopClothSimulationStartSlot = 112,
    kPlayerLoopClothSimulationEndSlot = 113,
    kPlayerLoopRunPendingObjectTasksSlot = 114,
    kPlayerLoopCanvasWillRenderHook1Slot = 116,
    kPlayerLoopCanvasWillRenderHook2Slot = 117,
    kPlayerLoopCanvasRenderHook1Slot = 118,
    kPlayerLoopCanvasRenderHook2Slot = 119,
    kPlayerLoopDisplayCanvasRenderHookSlot = 120,
    kPlayerLoopDisplayGUIRenderHookSlot = 121,
    kPlayerLoopVRPreRenderHookSlot = 122,
    kPlayerLoopVREndOfFrameHookSlot = 123,
    kPlayerLoopNativeInputBeforeRenderHookSlot = 124,
    kPlayerLoopBeforeRenderScriptEventSlot = 125,
    kPlayerLoopReservedPreRenderHookSlot = 126,
    kPlayerLoopFontRebuildHookSlot = 127,
};

// Constant-initialised: static initialisers may fill it.
inline PlayerLoopStep g_PlayerLoopSlotTable[kPlayerLoopSlotCount] = {};

inline PlayerLoopStep* GetPlayerLoopSlotTable()
{
    return g_PlayerLoopSlotTable;
}

// Sub-slots 120 and 121 hold a display step in the same table; a function
// pointer converted to another function-pointer type and back is unchanged.
inline void SetPlayerLoopDisplaySlot(int32_t slot, PlayerLoopDisplayStep step)
{
    g_PlayerLoopSlotTable[slot] = reinterpret_cast<PlayerLoopStep>(step);
}

inline PlayerLoopDisplayStep GetPlayerLoopDisplaySlot(int32_t slot)
{
    return reinterpret_cast<PlayerLoopDisplayStep>(g_PlayerLoopSlotTable[slot]);
}
