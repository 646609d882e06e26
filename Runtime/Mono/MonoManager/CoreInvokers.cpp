#include "Runtime/Mono/MonoManager/CoreInvokers.h"

#include <bit>

#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/ManagedCall.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoApiTable.h"
#include "Runtime/Mono/MonoManager/CoreManagedClassTable.h"
#include "Runtime/Mono/Startup/ScriptingDomain.h"

namespace
{
bool HasMethod(int position)
{
    return GetCoreManagedClassEntry(GetCoreManagedClasses(), position) != nullptr;
}

// The call record names its method; it resolves to the table's entry.
ManagedCall StaticCall(int position)
{
    const CoreManagedClassRow& row = GetCoreManagedClassRow(position);
    ManagedCall call;
    call.InitForStaticMethod(kCoreModuleAssembly, row.nameSpace, row.className, row.methodName);
    return call;
}

ManagedCall CallOn(ManagedObjectRef target, int position)
{
    ManagedCall call;
    call.InitForObject(target, GetCoreManagedClassRow(position).methodName);
    return call;
}

// The runtime reads a float argument's four bytes from the int slot.
int32_t FloatBits(float value)
{
    return std::bit_cast<int32_t>(value);
}

// A missing entry runs nothing: the runtime cannot invoke a null method.
ManagedObjectRef Run(ManagedCall& call, int position, ScriptingException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (!HasMethod(position))
        return nullptr;
    ScriptingException* local = nullptr;
    if (exception != nullptr)
        call.SetLogExceptions(false);
    return call.Invoke(exception != nullptr ? exception : &local);
}

void* Unboxed(ManagedObjectRef result)
{
    return result != nullptr ? GetMonoApi().mono_object_unbox(reinterpret_cast<MonoObject*>(result)) : nullptr;
}

bool ResultBool(ManagedObjectRef result)
{
    const void* value = Unboxed(result);
    return value != nullptr && *static_cast<const bool*>(value);
}

int32_t ResultInt(ManagedObjectRef result)
{
    const void* value = Unboxed(result);
    return value != nullptr ? *static_cast<const int32_t*>(value) : 0;
}

EngineString ResultString(ManagedObjectRef result)
{
    return result != nullptr ? ReadManagedString(reinterpret_cast<ManagedStringRef>(result), kMemString)
                             : EngineString();
}
} // namespace

namespace CoreInvoker
{
void ApplicationCallLogCallback(const EngineString& a0, const EngineString& a1, int32_t a2, bool a3,
                                ScriptingException** exception)
{
    ManagedCall call = StaticCall(3);
    call.AddCString(a0.c_str());
    call.AddCString(a1.c_str());
    call.AddEnum(a2);
    call.AddBool(a3);
    Run(call, 3, exception);
}

void ApplicationCallLowMemory(ScriptingException** exception)
{
    ManagedCall call = StaticCall(4);
    Run(call, 4, exception);
}

void ApplicationInvokeOnBeforeRender(ScriptingException** exception)
{
    ManagedCall call = StaticCall(5);
    Run(call, 5, exception);
}

void AsyncOperationInvokeCompletionEvent(ManagedObjectRef target, ScriptingException** exception)
{
    ManagedCall call = CallOn(target, 10);
    Run(call, 10, exception);
}

bool AttributeHelperEngineCheckIsEditorScript(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(12);
    call.AddObject(a0);
    return ResultBool(Run(call, 12, exception));
}

int32_t AttributeHelperEngineGetDefaultExecutionOrderFor(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(13);
    call.AddObject(a0);
    return ResultInt(Run(call, 13, exception));
}

ManagedObjectRef AttributeHelperEngineGetParentTypeDisallowingMultipleInclusion(ManagedObjectRef a0,
                                                                                ScriptingException** exception)
{
    ManagedCall call = StaticCall(14);
    call.AddObject(a0);
    return Run(call, 14, exception);
}

ManagedObjectRef AttributeHelperEngineGetRequiredComponents(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(15);
    call.AddObject(a0);
    return Run(call, 15, exception);
}

void CameraFireOnPostRender(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(24);
    call.AddObject(a0);
    Run(call, 24, exception);
}

void CameraFireOnPreCull(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(25);
    call.AddObject(a0);
    Run(call, 25, exception);
}

void CameraFireOnPreRender(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(26);
    call.AddObject(a0);
    Run(call, 26, exception);
}

void ClassLibraryInitializerInit(ScriptingException** exception)
{
    ManagedCall call = StaticCall(27);
    Run(call, 27, exception);
}

void NativeCSSNodeMeasureInvoke(void* a0, float a1, int32_t a2, float a3, int32_t a4, void* a5,
                                ScriptingException** exception)
{
    ManagedCall call = StaticCall(45);
    call.AddPointer(a0);
    call.AddInt(FloatBits(a1));
    call.AddEnum(a2);
    call.AddInt(FloatBits(a3));
    call.AddEnum(a4);
    call.AddPointer(a5);
    Run(call, 45, exception);
}

void CullingGroupSendEvents(ManagedObjectRef a0, void* a1, int32_t a2, ScriptingException** exception)
{
    ManagedCall call = StaticCall(46);
    call.AddObject(a0);
    call.AddPointer(a1);
    call.AddInt(a2);
    Run(call, 46, exception);
}

void DiagnosticSwitchAppendDiagnosticSwitchToList(ManagedObjectRef a0, const EngineString& a1, const EngineString& a2,
                                                  int32_t a3, ManagedObjectRef a4, ManagedObjectRef a5,
                                                  ManagedObjectRef a6, ManagedObjectRef a7, ManagedObjectRef a8,
                                                  ScriptingException** exception)
{
    ManagedCall call = StaticCall(51);
    call.AddObject(a0);
    call.AddCString(a1.c_str());
    call.AddCString(a2.c_str());
    call.AddEnum(a3);
    call.AddObject(a4);
    call.AddObject(a5);
    call.AddObject(a6);
    call.AddObject(a7);
    call.AddObject(a8);
    Run(call, 51, exception);
}

void DisplayFireDisplaysUpdated(ScriptingException** exception)
{
    ManagedCall call = StaticCall(53);
    Run(call, 53, exception);
}

void DisplayRecreateDisplayList(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(54);
    call.AddObject(a0);
    Run(call, 54, exception);
}

ManagedObjectRef EnumInfoCreateEnumInfoFromNativeEnum(ManagedObjectRef a0, ManagedObjectRef a1, ManagedObjectRef a2,
                                                      bool a3, ScriptingException** exception)
{
    ManagedCall call = StaticCall(55);
    call.AddObject(a0);
    call.AddObject(a1);
    call.AddObject(a2);
    call.AddBool(a3);
    return Run(call, 55, exception);
}

void RenderPipelineManagerCleanupRenderPipeline(ScriptingException** exception)
{
    ManagedCall call = StaticCall(65);
    Run(call, 65, exception);
}

void RenderPipelineManagerDoRenderLoopInternal(ManagedObjectRef a0, ManagedObjectRef a1, void* a2,
                                               ScriptingException** exception)
{
    ManagedCall call = StaticCall(66);
    call.AddObject(a0);
    call.AddObject(a1);
    call.AddPointer(a2);
    Run(call, 66, exception);
}

void SerializationCallbackReceiverOnAfterDeserialize(ManagedObjectRef target, ScriptingException** exception)
{
    ManagedCall call = CallOn(target, 84);
    Run(call, 84, exception);
}

void SerializationCallbackReceiverOnBeforeSerialize(ManagedObjectRef target, ScriptingException** exception)
{
    ManagedCall call = CallOn(target, 85);
    Run(call, 85, exception);
}

void ManagedStreamHelpersManagedStreamLength(ManagedObjectRef a0, void* a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(90);
    call.AddObject(a0);
    call.AddPointer(a1);
    Run(call, 90, exception);
}

void ManagedStreamHelpersManagedStreamRead(ManagedObjectRef a0, int32_t a1, int32_t a2, ManagedObjectRef a3, void* a4,
                                           ScriptingException** exception)
{
    ManagedCall call = StaticCall(91);
    call.AddObject(a0);
    call.AddInt(a1);
    call.AddInt(a2);
    call.AddObject(a3);
    call.AddPointer(a4);
    Run(call, 91, exception);
}

void ManagedStreamHelpersManagedStreamSeek(int64_t a0, const void* a1, ManagedObjectRef a2, void* a3,
                                           ScriptingException** exception)
{
    ManagedCall call = StaticCall(92);
    call.AddInt64(a0);
    call.AddPointer(const_cast<void*>(a1));
    call.AddObject(a2);
    call.AddPointer(a3);
    Run(call, 92, exception);
}

void PlayerConnectionConnectedCallbackInternal(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(95);
    call.AddInt(a0);
    Run(call, 95, exception);
}

void PlayerConnectionDisconnectedCallback(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(96);
    call.AddInt(a0);
    Run(call, 96, exception);
}

void PlayerConnectionMessageCallbackInternal(void* a0, uint64_t a1, uint64_t a2, const EngineString& a3,
                                             ScriptingException** exception)
{
    ManagedCall call = StaticCall(97);
    call.AddPointer(a0);
    call.AddInt64(static_cast<int64_t>(a1));
    call.AddInt64(static_cast<int64_t>(a2));
    call.AddCString(a3.c_str());
    Run(call, 97, exception);
}

void PlayableAssetInternalCreatePlayable(ManagedObjectRef a0, const void* a1, ManagedObjectRef a2, void* a3,
                                         ScriptingException** exception)
{
    ManagedCall call = StaticCall(105);
    call.AddObject(a0);
    call.AddPointer(const_cast<void*>(a1));
    call.AddObject(a2);
    call.AddPointer(a3);
    Run(call, 105, exception);
}

void PlayableAssetInternalGetPlayableAssetDuration(ManagedObjectRef a0, void* a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(106);
    call.AddObject(a0);
    call.AddPointer(a1);
    Run(call, 106, exception);
}

void RectTransformSendReapplyDrivenProperties(ManagedObjectRef a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(124);
    call.AddObject(a0);
    Run(call, 124, exception);
}

void SceneManagerInternalActiveSceneChanged(const void* a0, const void* a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(135);
    call.AddPointer(const_cast<void*>(a0));
    call.AddPointer(const_cast<void*>(a1));
    Run(call, 135, exception);
}

void SceneManagerInternalSceneLoaded(const void* a0, int32_t a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(136);
    call.AddPointer(const_cast<void*>(a0));
    call.AddEnum(a1);
    Run(call, 136, exception);
}

void SceneManagerInternalSceneUnloaded(const void* a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(137);
    call.AddPointer(const_cast<void*>(a0));
    Run(call, 137, exception);
}

void SendMouseEventsDoSendMouseEvents(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(139);
    call.AddInt(a0);
    Run(call, 139, exception);
}

void SendMouseEventsSetMouseMoved(ScriptingException** exception)
{
    ManagedCall call = StaticCall(140);
    Run(call, 140, exception);
}

ManagedObjectRef SetupCoroutineInvokeMember(ManagedObjectRef a0, const EngineString& a1, ManagedObjectRef a2,
                                            ScriptingException** exception)
{
    ManagedCall call = StaticCall(145);
    call.AddObject(a0);
    call.AddCString(a1.c_str());
    call.AddObject(a2);
    return Run(call, 145, exception);
}

void SetupCoroutineInvokeMoveNext(ManagedObjectRef a0, void* a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(146);
    call.AddObject(a0);
    call.AddPointer(a1);
    Run(call, 146, exception);
}

EngineString StackTraceUtilityExtractStackTrace(ScriptingException** exception)
{
    ManagedCall call = StaticCall(147);
    return ResultString(Run(call, 147, exception));
}

EngineString StackTraceUtilityPostprocessStacktrace(const EngineString& a0, bool a1, ScriptingException** exception)
{
    ManagedCall call = StaticCall(148);
    call.AddCString(a0.c_str());
    call.AddBool(a1);
    return ResultString(Run(call, 148, exception));
}

void StackTraceUtilityExtractStringFromExceptionInternal(ManagedObjectRef a0, ManagedObjectRef* a1,
                                                         ManagedObjectRef* a2, ScriptingException** exception)
{
    ManagedCall call = StaticCall(149);
    call.AddObject(a0);
    call.AddPointer(a1);
    call.AddPointer(a2);
    Run(call, 149, exception);
}

void StackTraceUtilitySetProjectFolder(const EngineString& a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(150);
    call.AddCString(a0.c_str());
    Run(call, 150, exception);
}

bool SpriteAtlasManagerRequestAtlas(const EngineString& a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(153);
    call.AddCString(a0.c_str());
    return ResultBool(Run(call, 153, exception));
}

void OrvixSynchronizationContextExecuteTasks(ScriptingException** exception)
{
    ManagedCall call = StaticCall(155);
    Run(call, 155, exception);
}

void OrvixSynchronizationContextInitializeSynchronizationContext(ScriptingException** exception)
{
    ManagedCall call = StaticCall(156);
    Run(call, 156, exception);
}

void DictationRecognizerInvokeCompletedEvent(ManagedObjectRef target, int32_t a0, ScriptingException** exception)
{
    ManagedCall call = CallOn(target, 165);
    call.AddEnum(a0);
    Run(call, 165, exception);
}

void DictationRecognizerInvokeErrorEvent(ManagedObjectRef target, const EngineString& a0, int32_t a1,
                                         ScriptingException** exception)
{
    ManagedCall call = CallOn(target, 166);
    call.AddCString(a0.c_str());
    call.AddInt(a1);
    Run(call, 166, exception);
}

void DictationRecognizerInvokeHypothesisGeneratedEvent(ManagedObjectRef target, const EngineString& a0,
                                                       ScriptingException** exception)
{
    ManagedCall call = CallOn(target, 167);
    call.AddCString(a0.c_str());
    Run(call, 167, exception);
}

void DictationRecognizerInvokeResultGeneratedEvent(ManagedObjectRef target, const EngineString& a0, int32_t a1,
                                                   ScriptingException** exception)
{
    ManagedCall call = CallOn(target, 168);
    call.AddCString(a0.c_str());
    call.AddEnum(a1);
    Run(call, 168, exception);
}

void PhraseRecognitionSystemInvokeErrorEvent(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(169);
    call.AddEnum(a0);
    Run(call, 169, exception);
}

void PhraseRecognitionSystemInvokeStatusChangedEvent(int32_t a0, ScriptingException** exception)
{
    ManagedCall call = StaticCall(170);
    call.AddEnum(a0);
    Run(call, 170, exception);
}

void PhraseRecognizerInvokePhraseRecognizedEvent(ManagedObjectRef target, const EngineString& a0, int32_t a1,
                                                 ManagedObjectRef a2, int64_t a3, int64_t a4,
                                                 ScriptingException** exception)
{
    ManagedCall call = CallOn(target, 171);
    call.AddCString(a0.c_str());
    call.AddEnum(a1);
    call.AddObject(a2);
    call.AddInt64(a3);
    call.AddInt64(a4);
    Run(call, 171, exception);
}

ManagedObjectRef PhraseRecognizerMarshalSemanticMeaning(void* a0, void* a1, void* a2, int32_t a3,
                                                        ScriptingException** exception)
{
    ManagedCall call = StaticCall(172);
    call.AddPointer(a0);
    call.AddPointer(a1);
    call.AddPointer(a2);
    call.AddInt(a3);
    return Run(call, 172, exception);
}
} // namespace CoreInvoker
