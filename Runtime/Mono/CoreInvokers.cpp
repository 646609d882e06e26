#include "Runtime/Mono/CoreInvokers.h"

#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"

namespace
{
// Made when none exists; a missing entry is handed on as null, which the
// call record runs as nothing.
const CoreManagedClasses& Table()
{
    return GetCoreManagedClasses();
}

ManagedCall StaticCall(ScriptingMethod* method)
{
    ManagedCall call;
    call.InitForMethod(reinterpret_cast<MonoMethod*>(method));
    return call;
}

ManagedCall CallOn(ManagedObjectRef target, ScriptingMethod* method)
{
    ManagedCall call;
    call.InitForObject(target, reinterpret_cast<MonoMethod*>(method));
    return call;
}

// Given a slot, the caller takes the exception itself: it is not logged.
template<typename Result>
Result Run(ManagedCall& call, Result (ManagedCall::*invoke)(ScriptingException**, bool), ScriptingException** exception)
{
    ScriptingException* local = nullptr;
    if (exception != nullptr)
        call.SetLogExceptions(false);
    return (call.*invoke)(exception != nullptr ? exception : &local, false);
}
} // namespace

namespace CoreInvoker
{
void ApplicationCallLogCallback(const EngineString& a0, const EngineString& a1, int32_t a2, bool a3,
                                ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().applicationCallLogCallback);
    call.AddCString(a0.c_str());
    call.AddCString(a1.c_str());
    call.AddEnum(a2);
    call.AddBool(a3);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void ApplicationCallLowMemory(ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().applicationCallLowMemory);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void ApplicationInvokeOnBeforeRender(ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().applicationInvokeOnBeforeRender);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void AsyncOperationInvokeCompletionEvent(ManagedObjectRef target, ScriptingException** exception)
{
    ManagedCall call = CallOn(target, Table().asyncOperationInvokeCompletionEvent);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

bool AttributeHelperEngineCheckIsEditorScript(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().attributeHelperEngineCheckIsEditorScript);
    call.AddObject(a0);
    return Run(call, &ManagedCall::InvokeBool, exception);
}

int32_t AttributeHelperEngineGetDefaultExecutionOrderFor(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().attributeHelperEngineGetDefaultExecutionOrderFor);
    call.AddObject(a0);
    return Run(call, &ManagedCall::InvokeInt, exception);
}

ManagedObjectRef AttributeHelperEngineGetParentTypeDisallowingMultipleInclusion(ManagedObjectRef a0,
                                                                                ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().attributeHelperEngineGetParentTypeDisallowingMultipleInclusion);
    call.AddObject(a0);
    return Run(call, &ManagedCall::InvokeReturningObject, exception);
}

ManagedObjectRef AttributeHelperEngineGetRequiredComponents(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().attributeHelperEngineGetRequiredComponents);
    call.AddObject(a0);
    return Run(call, &ManagedCall::InvokeReturningObject, exception);
}

void CameraFireOnPostRender(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().cameraFireOnPostRender);
    call.AddObject(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void CameraFireOnPreCull(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().cameraFireOnPreCull);
    call.AddObject(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void CameraFireOnPreRender(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().cameraFireOnPreRender);
    call.AddObject(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void ClassLibraryInitializerInit(ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().classLibraryInitializerInit);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void NativeCSSNodeMeasureInvoke(void* a0, float a1, int32_t a2, float a3, int32_t a4, void* a5,
                                ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().nativeCSSNodeMeasureInvoke);
    call.AddPointer(a0);
    call.AddFloat(a1);
    call.AddEnum(a2);
    call.AddFloat(a3);
    call.AddEnum(a4);
    call.AddPointer(a5);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void CullingGroupSendEvents(ManagedObjectRef a0, void* a1, int32_t a2, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().cullingGroupSendEvents);
    call.AddObject(a0);
    call.AddPointer(a1);
    call.AddInt(a2);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void DiagnosticSwitchAppendDiagnosticSwitchToList(ManagedObjectRef a0, const EngineString& a1, const EngineString& a2,
                                                  int32_t a3, ManagedObjectRef a4, ManagedObjectRef a5,
                                                  ManagedObjectRef a6, ManagedObjectRef a7, ManagedObjectRef a8,
                                                  ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().diagnosticSwitchAppendDiagnosticSwitchToList);
    call.AddObject(a0);
    call.AddCString(a1.c_str());
    call.AddCString(a2.c_str());
    call.AddEnum(a3);
    call.AddObject(a4);
    call.AddObject(a5);
    call.AddObject(a6);
    call.AddObject(a7);
    call.AddObject(a8);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void DisplayFireDisplaysUpdated(ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().displayFireDisplaysUpdated);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void DisplayRecreateDisplayList(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().displayRecreateDisplayList);
    call.AddRawRef(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

ManagedObjectRef EnumInfoCreateEnumInfoFromNativeEnum(ManagedObjectRef a0, ManagedObjectRef a1, ManagedObjectRef a2,
                                                      bool a3, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().enumInfoCreateEnumInfoFromNativeEnum);
    call.AddRawRef(a0);
    call.AddRawRef(a1);
    call.AddRawRef(a2);
    call.AddBool(a3);
    return Run(call, &ManagedCall::InvokeReturningObject, exception);
}

void RenderPipelineManagerCleanupRenderPipeline(ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().renderPipelineManagerCleanupRenderPipeline);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void RenderPipelineManagerDoRenderLoopInternal(ManagedObjectRef a0, ManagedObjectRef a1, void* a2,
                                               ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().renderPipelineManagerDoRenderLoopInternal);
    call.AddObject(a0);
    call.AddRawRef(a1);
    call.AddPointer(a2);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void SerializationCallbackReceiverOnAfterDeserialize(ManagedObjectRef target, ScriptingException** exception)
{
    ManagedCall call = CallOn(target, Table().serializationCallbackReceiverOnAfterDeserialize);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void SerializationCallbackReceiverOnBeforeSerialize(ManagedObjectRef target, ScriptingException** exception)
{
    ManagedCall call = CallOn(target, Table().serializationCallbackReceiverOnBeforeSerialize);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void ManagedStreamHelpersManagedStreamLength(ManagedObjectRef a0, void* a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().managedStreamHelpersManagedStreamLength);
    call.AddObject(a0);
    call.AddValueRef(a1);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void ManagedStreamHelpersManagedStreamRead(ManagedObjectRef a0, int32_t a1, int32_t a2, ManagedObjectRef a3, void* a4,
                                           ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().managedStreamHelpersManagedStreamRead);
    call.AddRawRef(a0);
    call.AddInt(a1);
    call.AddInt(a2);
    call.AddObject(a3);
    call.AddValueRef(a4);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void ManagedStreamHelpersManagedStreamSeek(int64_t a0, const void* a1, ManagedObjectRef a2, void* a3,
                                           ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().managedStreamHelpersManagedStreamSeek);
    call.AddInt64(a0);
    call.AddValueRef(const_cast<void*>(a1));
    call.AddObject(a2);
    call.AddValueRef(a3);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void PlayerConnectionConnectedCallbackInternal(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().playerConnectionConnectedCallbackInternal);
    call.AddInt(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void PlayerConnectionDisconnectedCallback(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().playerConnectionDisconnectedCallback);
    call.AddInt(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void PlayerConnectionMessageCallbackInternal(void* a0, uint64_t a1, uint64_t a2, const EngineString& a3,
                                             ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().playerConnectionMessageCallbackInternal);
    call.AddPointer(a0);
    call.AddUInt64(a1);
    call.AddUInt64(a2);
    call.AddCString(a3.c_str());
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void PlayableAssetInternalCreatePlayable(ManagedObjectRef a0, const void* a1, ManagedObjectRef a2, void* a3,
                                         ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().playableAssetInternalCreatePlayable);
    call.AddObject(a0);
    call.AddValueRef(const_cast<void*>(a1));
    call.AddObject(a2);
    call.AddPointer(a3);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void PlayableAssetInternalGetPlayableAssetDuration(ManagedObjectRef a0, void* a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().playableAssetInternalGetPlayableAssetDuration);
    call.AddObject(a0);
    call.AddPointer(a1);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void RectTransformSendReapplyDrivenProperties(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().rectTransformSendReapplyDrivenProperties);
    call.AddObject(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void SceneManagerInternalActiveSceneChanged(const void* a0, const void* a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().sceneManagerInternalActiveSceneChanged);
    call.AddValueRef(const_cast<void*>(a0));
    call.AddValueRef(const_cast<void*>(a1));
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void SceneManagerInternalSceneLoaded(const void* a0, int32_t a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().sceneManagerInternalSceneLoaded);
    call.AddValueRef(const_cast<void*>(a0));
    call.AddEnum(a1);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void SceneManagerInternalSceneUnloaded(const void* a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().sceneManagerInternalSceneUnloaded);
    call.AddValueRef(const_cast<void*>(a0));
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void SendMouseEventsDoSendMouseEvents(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().sendMouseEventsDoSendMouseEvents);
    call.AddInt(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void SendMouseEventsSetMouseMoved(ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().sendMouseEventsSetMouseMoved);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

ManagedObjectRef SetupCoroutineInvokeMember(ManagedObjectRef a0, const EngineString& a1, ManagedObjectRef a2,
                                            ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().setupCoroutineInvokeMember);
    call.AddObject(a0);
    call.AddCString(a1.c_str());
    call.AddObject(a2);
    return Run(call, &ManagedCall::InvokeReturningObject, exception);
}

void SetupCoroutineInvokeMoveNext(ManagedObjectRef a0, void* a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().setupCoroutineInvokeMoveNext);
    call.AddObject(a0);
    call.AddPointer(a1);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

EngineString StackTraceUtilityExtractStackTrace(ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().stackTraceUtilityExtractStackTrace);
    return Run(call, &ManagedCall::InvokeReturningString, exception);
}

EngineString StackTraceUtilityPostprocessStacktrace(const EngineString& a0, bool a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().stackTraceUtilityPostprocessStacktrace);
    call.AddCString(a0.c_str());
    call.AddBool(a1);
    return Run(call, &ManagedCall::InvokeReturningString, exception);
}

void StackTraceUtilityExtractStringFromExceptionInternal(ManagedObjectRef a0, ManagedObjectRef* a1,
                                                         ManagedObjectRef* a2, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().stackTraceUtilityExtractStringFromExceptionInternal);
    call.AddObject(a0);
    call.AddOutArgument(a1);
    call.AddOutArgument(a2);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void StackTraceUtilitySetProjectFolder(const EngineString& a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().stackTraceUtilitySetProjectFolder);
    call.AddCString(a0.c_str());
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

bool SpriteAtlasManagerRequestAtlas(const EngineString& a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().spriteAtlasManagerRequestAtlas);
    call.AddCString(a0.c_str());
    return Run(call, &ManagedCall::InvokeBool, exception);
}

void OrvixSynchronizationContextExecuteTasks(ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().orvixSynchronizationContextExecuteTasks);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void OrvixSynchronizationContextInitializeSynchronizationContext(ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().orvixSynchronizationContextInitializeSynchronizationContext);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void DictationRecognizerInvokeCompletedEvent(ManagedObjectRef target, int32_t a0, ScriptingException** exception)
{
    ManagedCall call = CallOn(target, Table().dictationRecognizerInvokeCompletedEvent);
    call.AddEnum(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void DictationRecognizerInvokeErrorEvent(ManagedObjectRef target, const EngineString& a0, int32_t a1,
                                         ScriptingException** exception)
{
    ManagedCall call = CallOn(target, Table().dictationRecognizerInvokeErrorEvent);
    call.AddCString(a0.c_str());
    call.AddInt(a1);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void DictationRecognizerInvokeHypothesisGeneratedEvent(ManagedObjectRef target, const EngineString& a0,
                                                       ScriptingException** exception)
{
    ManagedCall call = CallOn(target, Table().dictationRecognizerInvokeHypothesisGeneratedEvent);
    call.AddCString(a0.c_str());
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void DictationRecognizerInvokeResultGeneratedEvent(ManagedObjectRef target, const EngineString& a0, int32_t a1,
                                                   ScriptingException** exception)
{
    ManagedCall call = CallOn(target, Table().dictationRecognizerInvokeResultGeneratedEvent);
    call.AddCString(a0.c_str());
    call.AddEnum(a1);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void PhraseRecognitionSystemInvokeErrorEvent(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().phraseRecognitionSystemInvokeErrorEvent);
    call.AddEnum(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void PhraseRecognitionSystemInvokeStatusChangedEvent(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().phraseRecognitionSystemInvokeStatusChangedEvent);
    call.AddEnum(a0);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

void PhraseRecognizerInvokePhraseRecognizedEvent(ManagedObjectRef target, const EngineString& a0, int32_t a1,
                                                 ManagedObjectRef a2, int64_t a3, int64_t a4,
                                                 ScriptingException** exception)
{
    ManagedCall call = CallOn(target, Table().phraseRecognizerInvokePhraseRecognizedEvent);
    call.AddCString(a0.c_str());
    call.AddEnum(a1);
    call.AddRawRef(a2);
    call.AddInt64(a3);
    call.AddInt64(a4);
    Run(call, &ManagedCall::InvokeNoResult, exception);
}

ManagedObjectRef PhraseRecognizerMarshalSemanticMeaning(void* a0, void* a1, void* a2, int32_t a3,
                                                        ScriptingException** exception)
{
    ManagedCall call = StaticCall(Table().phraseRecognizerMarshalSemanticMeaning);
    call.AddPointer(a0);
    call.AddPointer(a1);
    call.AddPointer(a2);
    call.AddInt(a3);
    return Run(call, &ManagedCall::InvokeReturningObject, exception);
}
} // namespace CoreInvoker
