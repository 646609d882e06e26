// The engine's own steps of the player loop and the one place that stores
// them into their slots. The modules store theirs when they start.
#include "Platform/Linux/ScreenManager.h"
#include "Platform/Linux/Input/InputEventQueue.h"
#include "Platform/Linux/Input/InputManager.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Core/CommandLine.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/CoreInvokers.h"
#include "Runtime/Objects/EngineLifecycle/EngineLifecycleHooks.h"
#include "Runtime/Player/BehaviourPlayerLoopSteps.h"
#include "Runtime/Player/DelayedCallPlayerLoopSteps.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayingThisFrame.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Rendering/Texture/AsyncUploadManager.h"
#include "Runtime/Threading/BackgroundJobQueue.h"

namespace
{
constexpr int32_t kUnusedRenderTextureFrames = 15;

void BeginAsyncUploadFrame()
{
    const AsyncUploadSettings settings = GetCurrentAsyncUploadSettings();
    GetAsyncUploadManager().FrameStep(settings.timeSliceMs, settings.bufferSizeMB);
}

void EmptyStep() {}

void DrainMainThreadQueue()
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ExecuteMainThreadJobs();
}

void InputUpdate()
{
    if (!IsPlayingThisFrame())
        return;
    InputManager* input = InputManagerInstance();
    const TimeManager* time = TimeManagerInstanceOrNull();
    if (input != nullptr)
        input->ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

// After the fixed-step loop: whether a text field had the keyboard then.
void SampleInputManagerState()
{
    const InputManager* input = InputManagerInstance();
    SetTextFieldInputAtFrameStart(input != nullptr && input->GetTextFieldInput());
}

void ResetInputFrameState()
{
    if (InputManager* input = InputManagerInstance())
        input->ResetFrameState();
}

void ClearInputEventQueue()
{
    if (InputEventQueue* queue = InputEventQueueInstance())
        queue->Clear();
}

// A text field that took the keyboard during the frame drops every held key,
// so those keys stop driving the game.
void InputEndFrame()
{
    InputManager* input = InputManagerInstance();
    if (input != nullptr && input->GetTextFieldInput() && !GetTextFieldInputAtFrameStart())
        input->ResetInputAxes();
}

void UpdateScreenManager()
{
    if (IsBatchMode())
        return;
    if (ScreenManagerLinux* screen = GetScreenManagerPtr())
        screen->UpdateCursorOverWindow();
}

// The resolution requests scripts queued during the frame.
void ScreenManagerPostFrame()
{
    if (ScreenManagerLinux* screen = GetScreenManagerPtr())
        screen->ApplyRequestedResolution();
}

void UpdateGraphicsDeviceStateStep()
{
    if (!IsBatchMode())
        UpdateGraphicsDeviceState();
}

void GraphicsDevicePreFrame()
{
    ResetFrameStatisticsInMode(0);
}

void PreloadManagerUpdate()
{
    GetPreloadManager().UpdatePreloading();
}

void TexturesFrameUpdate()
{
    CallHook(GetEngineLifecycleHooks().garbageCollectTemporaryRenderTextures, kUnusedRenderTextureFrames);
    if (PlayerLoopStep step = GetPlayerLoopSlotTable()[kPlayerLoopFontRebuildHookSlot])
        step();
}

void PreRenderHooks()
{
    const PlayerLoopStep* table = GetPlayerLoopSlotTable();
    for (int32_t slot : {kPlayerLoopVRPreRenderHookSlot, kPlayerLoopReservedPreRenderHookSlot,
                         kPlayerLoopNativeInputBeforeRenderHookSlot, kPlayerLoopBeforeRenderScriptEventSlot})
    {
        if (PlayerLoopStep step = table[slot])
            step();
    }
}

// The managed calls below run as nothing while the engine's assembly lacks
// their method.
void ExecuteSyncContextTasks()
{
    CoreInvoker::OrvixSynchronizationContextExecuteTasks();
}

void SendMouseEvents()
{
    if (!IsPlayingThisFrame())
        return;
    const BuildSettings* settings = BuildSettingsInstanceOrNull();
    if (settings != nullptr && settings->usesOnMouseEvents)
        CoreInvoker::SendMouseEventsDoSendMouseEvents(1);
}

void BeforeRenderScriptEvent()
{
    CoreInvoker::ApplicationInvokeOnBeforeRender();
}

void ProceduralMaterialsUpdate()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->UpdateMainThread(false);
}

void CamerasPrepareFrame()
{
    CallHook(GetEngineLifecycleHooks().updateAllRenderersAndLights);
}

void RenderFrameStep()
{
    if (IsFrameRenderingEnabled() && !IsBatchMode())
        RenderFrame(false);
}

void BatchModeRenderStep()
{
    // The render manager's discard of unconsumed scene render lists comes
    // with the render manager; in batch mode nothing else is drawn.
}

void EndOfFrameDelayedCallsStep()
{
    if (!IsFrameRenderingEnabled())
        return;
    EndOfFrameDelayedCalls();
    if (PlayerLoopStep step = GetPlayerLoopSlotTable()[kPlayerLoopVREndOfFrameHookSlot])
        step();
}

void PresentFrameStep()
{
    if (IsFrameRenderingEnabled() && !IsBatchMode())
        PresentFrameAtEndOfFrame();
}

void RenderListsFrameEnd()
{
    CallHook(GetEngineLifecycleHooks().clearSceneRenderers);
}

void VRPostPresent()
{
    if (!IsFrameRenderingEnabled())
        return;
    if (PlayerLoopStep step = GetPlayerLoopSlotTable()[kPlayerLoopVRPostPresentHookSlot])
        step();
}

void MemoryFrameMaintenance()
{
    GetMemoryManager().FrameMaintenance(false);
}

void GraphicsDeviceEndFrame()
{
    ResetFrameStatisticsInMode(1);
}
} // namespace

void RegisterEnginePlayerLoopSteps()
{
    PlayerLoopStep* table = GetPlayerLoopSlotTable();
    table[kPlayerLoopUpdateFrameTimingSlot] = &UpdateFrameTiming;
    table[kPlayerLoopBeginAsyncUploadFrameSlot] = &BeginAsyncUploadFrame;
    table[kPlayerLoopEmptyEarlyStepSlot] = &EmptyStep;
    table[kPlayerLoopDrainMainThreadQueueSlot] = &DrainMainThreadQueue;
    table[kPlayerLoopUpdateScreenManagerSlot] = &UpdateScreenManager;
    table[kPlayerLoopScreenManagerPostFrameSlot] = &ScreenManagerPostFrame;
    table[kPlayerLoopInputUpdateSlot] = &InputUpdate;
    table[kPlayerLoopSampleInputManagerStateSlot] = &SampleInputManagerState;
    table[kPlayerLoopResetInputFrameStateSlot] = &ResetInputFrameState;
    table[kPlayerLoopClearInputEventQueueSlot] = &ClearInputEventQueue;
    table[kPlayerLoopInputEndFrameSlot] = &InputEndFrame;
    table[kPlayerLoopEmptyEarlyStep2Slot] = &EmptyStep;
    table[kPlayerLoopUpdateGraphicsDeviceStateSlot] = &UpdateGraphicsDeviceStateStep;
    table[kPlayerLoopGraphicsDevicePreFrameSlot] = &GraphicsDevicePreFrame;
    table[kPlayerLoopPreloadManagerUpdateSlot] = &PreloadManagerUpdate;
    table[kPlayerLoopTexturesFrameUpdateSlot] = &TexturesFrameUpdate;
    table[kPlayerLoopDelayedCallsPass4Slot] = &DelayedCallsPass4;
    table[kPlayerLoopFixedStepEmptySlot] = &EmptyStep;
    table[kPlayerLoopBehaviourFixedUpdateSlot] = &BehaviourFixedUpdate;
    table[kPlayerLoopDelayedCallsPass1Slot] = &DelayedCallsPass1;
    table[kPlayerLoopExecuteSyncContextTasksSlot] = &ExecuteSyncContextTasks;
    table[kPlayerLoopSendMouseEventsSlot] = &SendMouseEvents;
    table[kPlayerLoopBehaviourUpdateSlot] = &BehaviourUpdate;
    table[kPlayerLoopDelayedCallsPass2Slot] = &DelayedCallsPass2;
    table[kPlayerLoopBehaviourLateUpdateSlot] = &BehaviourLateUpdate;
    table[kPlayerLoopPreRenderHooksSlot] = &PreRenderHooks;
    table[kPlayerLoopDelayedCallsPass2LateSlot] = &DelayedCallsPass2Late;
    table[kPlayerLoopCanvasWillRenderHooksSlot] = &RunCanvasWillRenderHooks;
    table[kPlayerLoopProceduralMaterialsUpdateSlot] = &ProceduralMaterialsUpdate;
    table[kPlayerLoopCamerasPrepareFrameSlot] = &CamerasPrepareFrame;
    table[kPlayerLoopCanvasRenderHooksSlot] = &RunCanvasRenderHooks;
    table[kPlayerLoopRenderFrameSlot] = &RenderFrameStep;
    table[kPlayerLoopBatchModeRenderStepSlot] = &BatchModeRenderStep;
    table[kPlayerLoopEndOfFrameDelayedCallsSlot] = &EndOfFrameDelayedCallsStep;
    table[kPlayerLoopPresentFrameSlot] = &PresentFrameStep;
    table[kPlayerLoopRenderListsFrameEndSlot] = &RenderListsFrameEnd;
    table[kPlayerLoopVRPostPresentSlot] = &VRPostPresent;
    table[kPlayerLoopMemoryFrameMaintenanceSlot] = &MemoryFrameMaintenance;
    table[kPlayerLoopGraphicsDeviceEndFrameSlot] = &GraphicsDeviceEndFrame;
    table[kPlayerLoopBeforeRenderScriptEventSlot] = &BeforeRenderScriptEvent;
}
