#pragma once
// One call per method of the core managed-class table, each made the same
// way: the table is made when none exists, the arguments follow the managed
// method's parameters in order (a target first for an instance method), and
// the last argument is an optional exception slot. Given one, a raised
// exception is left in it and not logged; without one it is logged. A method
// missing from the table runs nothing and answers false, 0, null or empty.
// A pointer argument is the address of a native value that the managed side
// takes by reference.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace CoreInvoker
{
void ApplicationCallLogCallback(const EngineString& a0, const EngineString& a1, int32_t a2, bool a3,
                                ScriptingException** exception = nullptr);
void ApplicationCallLowMemory(ScriptingException** exception = nullptr);
void ApplicationInvokeOnBeforeRender(ScriptingException** exception = nullptr);
void AsyncOperationInvokeCompletionEvent(ManagedObjectRef target, ScriptingException** exception = nullptr);
bool AttributeHelperEngineCheckIsEditorScript(ManagedObjectRef a0, ScriptingException** exception = nullptr);
int32_t AttributeHelperEngineGetDefaultExecutionOrderFor(ManagedObjectRef a0, ScriptingException** exception = nullptr);
ManagedObjectRef
AttributeHelperEngineGetParentTypeDisallowingMultipleInclusion(ManagedObjectRef a0,
                                                               ScriptingException** exception = nullptr);
ManagedObjectRef AttributeHelperEngineGetRequiredComponents(ManagedObjectRef a0,
                                                            ScriptingException** exception = nullptr);
void CameraFireOnPostRender(ManagedObjectRef a0, ScriptingException** exception = nullptr);
void CameraFireOnPreCull(ManagedObjectRef a0, ScriptingException** exception = nullptr);
void CameraFireOnPreRender(ManagedObjectRef a0, ScriptingException** exception = nullptr);
void ClassLibraryInitializerInit(ScriptingException** exception = nullptr);
void NativeCSSNodeMeasureInvoke(void* a0, float a1, int32_t a2, float a3, int32_t a4, void* a5,
                                ScriptingException** exception = nullptr);
void CullingGroupSendEvents(ManagedObjectRef a0, void* a1, int32_t a2, ScriptingException** exception = nullptr);
void DiagnosticSwitchAppendDiagnosticSwitchToList(ManagedObjectRef a0, const EngineString& a1, const EngineString& a2,
                                                  int32_t a3, ManagedObjectRef a4, ManagedObjectRef a5,
                                                  ManagedObjectRef a6, ManagedObjectRef a7, ManagedObjectRef a8,
                                                  ScriptingException** exception = nullptr);
void DisplayFireDisplaysUpdated(ScriptingException** exception = nullptr);
void DisplayRecreateDisplayList(ManagedObjectRef a0, ScriptingException** exception = nullptr);
ManagedObjectRef EnumInfoCreateEnumInfoFromNativeEnum(ManagedObjectRef a0, ManagedObjectRef a1, ManagedObjectRef a2,
                                                      bool a3, ScriptingException** exception = nullptr);
void RenderPipelineManagerCleanupRenderPipeline(ScriptingException** exception = nullptr);
void RenderPipelineManagerDoRenderLoopInternal(ManagedObjectRef a0, ManagedObjectRef a1, void* a2,
                                               ScriptingException** exception = nullptr);
void SerializationCallbackReceiverOnAfterDeserialize(ManagedObjectRef target, ScriptingException** exception = nullptr);
void SerializationCallbackReceiverOnBeforeSerialize(ManagedObjectRef target, ScriptingException** exception = nullptr);
void ManagedStreamHelpersManagedStreamLength(ManagedObjectRef a0, void* a1, ScriptingException** exception = nullptr);
void ManagedStreamHelpersManagedStreamRead(ManagedObjectRef a0, int32_t a1, int32_t a2, ManagedObjectRef a3, void* a4,
                                           ScriptingException** exception = nullptr);
void ManagedStreamHelpersManagedStreamSeek(int64_t a0, const void* a1, ManagedObjectRef a2, void* a3,
                                           ScriptingException** exception = nullptr);
void PlayerConnectionConnectedCallbackInternal(int32_t a0, ScriptingException** exception = nullptr);
void PlayerConnectionDisconnectedCallback(int32_t a0, ScriptingException** exception = nullptr);
void PlayerConnectionMessageCallbackInternal(void* a0, uint64_t a1, uint64_t a2, const EngineString& a3,
                                             ScriptingException** exception = nullptr);
void PlayableAssetInternalCreatePlayable(ManagedObjectRef a0, const void* a1, ManagedObjectRef a2, void* a3,
                                         ScriptingException** exception = nullptr);
void PlayableAssetInternalGetPlayableAssetDuration(ManagedObjectRef a0, void* a1,
                                                   ScriptingException** exception = nullptr);
void RectTransformSendReapplyDrivenProperties(ManagedObjectRef a0, ScriptingException** exception = nullptr);
void SceneManagerInternalActiveSceneChanged(const void* a0, const void* a1, ScriptingException** exception = nullptr);
void SceneManagerInternalSceneLoaded(const void* a0, int32_t a1, ScriptingException** exception = nullptr);
void SceneManagerInternalSceneUnloaded(const void* a0, ScriptingException** exception = nullptr);
void SendMouseEventsDoSendMouseEvents(int32_t a0, ScriptingException** exception = nullptr);
void SendMouseEventsSetMouseMoved(ScriptingException** exception = nullptr);
ManagedObjectRef SetupCoroutineInvokeMember(ManagedObjectRef a0, const EngineString& a1, ManagedObjectRef a2,
                                            ScriptingException** exception = nullptr);
void SetupCoroutineInvokeMoveNext(ManagedObjectRef a0, void* a1, ScriptingException** exception = nullptr);
EngineString StackTraceUtilityExtractStackTrace(ScriptingException** exception = nullptr);
EngineString StackTraceUtilityPostprocessStacktrace(const EngineString& a0, bool a1,
                                                    ScriptingException** exception = nullptr);
void StackTraceUtilityExtractStringFromExceptionInternal(ManagedObjectRef a0, ManagedObjectRef* a1,
                                                         ManagedObjectRef* a2,
                                                         ScriptingException** exception = nullptr);
void StackTraceUtilitySetProjectFolder(const EngineString& a0, ScriptingException** exception = nullptr);
bool SpriteAtlasManagerRequestAtlas(const EngineString& a0, ScriptingException** exception = nullptr);
void OrvixSynchronizationContextExecuteTasks(ScriptingException** exception = nullptr);
void OrvixSynchronizationContextInitializeSynchronizationContext(ScriptingException** exception = nullptr);
void DictationRecognizerInvokeCompletedEvent(ManagedObjectRef target, int32_t a0,
                                             ScriptingException** exception = nullptr);
void DictationRecognizerInvokeErrorEvent(ManagedObjectRef target, const EngineString& a0, int32_t a1,
                                         ScriptingException** exception = nullptr);
void DictationRecognizerInvokeHypothesisGeneratedEvent(ManagedObjectRef target, const EngineString& a0,
                                                       ScriptingException** exception = nullptr);
void DictationRecognizerInvokeResultGeneratedEvent(ManagedObjectRef target, const EngineString& a0, int32_t a1,
                                                   ScriptingException** exception = nullptr);
void PhraseRecognitionSystemInvokeErrorEvent(int32_t a0, ScriptingException** exception = nullptr);
void PhraseRecognitionSystemInvokeStatusChangedEvent(int32_t a0, ScriptingException** exception = nullptr);
void PhraseRecognizerInvokePhraseRecognizedEvent(ManagedObjectRef target, const EngineString& a0, int32_t a1,
                                                 ManagedObjectRef a2, int64_t a3, int64_t a4,
                                                 ScriptingException** exception = nullptr);
ManagedObjectRef PhraseRecognizerMarshalSemanticMeaning(void* a0, void* a1, void* a2, int32_t a3,
                                                        ScriptingException** exception = nullptr);
} // namespace CoreInvoker
