#include "Runtime/Mono/MonoManager/CoreManagedClassTable.h"

#include <cstring>

#include "Runtime/Mono/CoreManagedClasses.h"
#include "Runtime/Mono/MonoManager/ManagedLookup.h"

namespace
{
const CoreManagedClassRow kRows[] = {
    {"OrvixEngine", "_AndroidJNIHelper", nullptr, 'c', offsetof(CoreManagedClasses, androidJNIHelperInternal)},
    {"OrvixEngine", "AndroidJNIHelper", nullptr, 'c', offsetof(CoreManagedClasses, androidJNIHelper)},
    {"OrvixEngine", "AnimationCurve", nullptr, 'C', offsetof(CoreManagedClasses, animationCurve)},
    {"OrvixEngine", "Application", "CallLogCallback", 'm', offsetof(CoreManagedClasses, applicationCallLogCallback)},
    {"OrvixEngine", "Application", "CallLowMemory", 'm', offsetof(CoreManagedClasses, applicationCallLowMemory)},
    {"OrvixEngine", "Application", "InvokeOnBeforeRender", 'm', offsetof(CoreManagedClasses, applicationInvokeOnBeforeRender)},
    {"OrvixEngine", "AssemblyIsEditorAssembly", nullptr, 'C', offsetof(CoreManagedClasses, assemblyIsEditorAssembly)},
    {"OrvixEngine", "AssetBundleCreateRequest", nullptr, 'C', offsetof(CoreManagedClasses, assetBundleCreateRequest)},
    {"OrvixEngine", "AssetBundleRequest", nullptr, 'C', offsetof(CoreManagedClasses, assetBundleRequest)},
    {"OrvixEngine", "AsyncOperation", nullptr, 'C', offsetof(CoreManagedClasses, asyncOperation)},
    {"OrvixEngine", "AsyncOperation", "InvokeCompletionEvent", 'm', offsetof(CoreManagedClasses, asyncOperationInvokeCompletionEvent)},
    {"OrvixEngine", "AtomicSafetyHandle", nullptr, 'c', offsetof(CoreManagedClasses, atomicSafetyHandle)},
    {"OrvixEngine", "AttributeHelperEngine", "CheckIsEditorScript", 'm', offsetof(CoreManagedClasses, attributeHelperEngineCheckIsEditorScript)},
    {"OrvixEngine", "AttributeHelperEngine", "GetDefaultExecutionOrderFor", 'm', offsetof(CoreManagedClasses, attributeHelperEngineGetDefaultExecutionOrderFor)},
    {"OrvixEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion", 'm', offsetof(CoreManagedClasses, attributeHelperEngineGetParentTypeDisallowingMultipleInclusion)},
    {"OrvixEngine", "AttributeHelperEngine", "GetRequiredComponents", 'm', offsetof(CoreManagedClasses, attributeHelperEngineGetRequiredComponents)},
    {"OrvixEngine", "Behaviour", nullptr, 'c', offsetof(CoreManagedClasses, behaviour)},
    {"OrvixEngine", "BitStream", nullptr, 'c', offsetof(CoreManagedClasses, bitStream)},
    {"OrvixEngine", "BoneWeight", nullptr, 'c', offsetof(CoreManagedClasses, boneWeight)},
    {"OrvixEngine", "Bounds", nullptr, 'c', offsetof(CoreManagedClasses, bounds)},
    {"OrvixEngine", "BoundsInt", nullptr, 'c', offsetof(CoreManagedClasses, boundsInt)},
    {"OrvixEngine", "CachedAssetBundle", nullptr, 'c', offsetof(CoreManagedClasses, cachedAssetBundle)},
    {"OrvixEngine", "CacheIndex", nullptr, 'c', offsetof(CoreManagedClasses, cacheIndex)},
    {"OrvixEngine", "Camera", nullptr, 'c', offsetof(CoreManagedClasses, camera)},
    {"OrvixEngine", "Camera", "FireOnPostRender", 'm', offsetof(CoreManagedClasses, cameraFireOnPostRender)},
    {"OrvixEngine", "Camera", "FireOnPreCull", 'm', offsetof(CoreManagedClasses, cameraFireOnPreCull)},
    {"OrvixEngine", "Camera", "FireOnPreRender", 'm', offsetof(CoreManagedClasses, cameraFireOnPreRender)},
    {"OrvixEngine", "ClassLibraryInitializer", "Init", 'm', offsetof(CoreManagedClasses, classLibraryInitializerInit)},
    {"OrvixEngine.Collections", "Allocator", nullptr, 'c', offsetof(CoreManagedClasses, allocator)},
    {"OrvixEngine.Collections", "DeallocateOnJobCompletionAttribute", nullptr, 'C', offsetof(CoreManagedClasses, deallocateOnJobCompletionAttribute)},
    {"OrvixEngine.Collections", "NativeContainerAttribute", nullptr, 'C', offsetof(CoreManagedClasses, nativeContainerAttribute)},
    {"OrvixEngine.Collections", "NativeContainerIsAtomicWriteOnlyAttribute", nullptr, 'C', offsetof(CoreManagedClasses, nativeContainerIsAtomicWriteOnlyAttribute)},
    {"OrvixEngine.Collections", "NativeContainerSupportsDeallocateOnJobCompletionAttribute", nullptr, 'C', offsetof(CoreManagedClasses, nativeContainerSupportsDeallocateOnJobCompletionAttribute)},
    {"OrvixEngine.Collections", "NativeContainerSupportsMinMaxWriteRestrictionAttribute", nullptr, 'C', offsetof(CoreManagedClasses, nativeContainerSupportsMinMaxWriteRestrictionAttribute)},
    {"OrvixEngine.Collections", "NativeDisableParallelForRestrictionAttribute", nullptr, 'C', offsetof(CoreManagedClasses, nativeDisableParallelForRestrictionAttribute)},
    {"OrvixEngine.Collections", "NativeFixedLengthAttribute", nullptr, 'C', offsetof(CoreManagedClasses, nativeFixedLengthAttribute)},
    {"OrvixEngine.Collections", "NativeMatchesParallelForLengthAttribute", nullptr, 'C', offsetof(CoreManagedClasses, nativeMatchesParallelForLengthAttribute)},
    {"OrvixEngine.Collections", "ReadOnlyAttribute", nullptr, 'C', offsetof(CoreManagedClasses, readOnlyAttribute)},
    {"OrvixEngine.Collections", "WriteOnlyAttribute", nullptr, 'C', offsetof(CoreManagedClasses, writeOnlyAttribute)},
    {"OrvixEngine", "Color", nullptr, 'c', offsetof(CoreManagedClasses, color)},
    {"OrvixEngine", "Color32", nullptr, 'c', offsetof(CoreManagedClasses, color32)},
    {"OrvixEngine", "ColorGamut", nullptr, 'c', offsetof(CoreManagedClasses, colorGamut)},
    {"OrvixEngine", "Component", nullptr, 'C', offsetof(CoreManagedClasses, component)},
    {"OrvixEngine", "ContextMenu", nullptr, 'C', offsetof(CoreManagedClasses, contextMenu)},
    {"OrvixEngine", "Coroutine", nullptr, 'C', offsetof(CoreManagedClasses, coroutine)},
    {"OrvixEngine.CSSLayout", "Native", "CSSNodeMeasureInvoke", 'm', offsetof(CoreManagedClasses, nativeCSSNodeMeasureInvoke)},
    {"OrvixEngine", "CullingGroup", "SendEvents", 'm', offsetof(CoreManagedClasses, cullingGroupSendEvents)},
    {"OrvixEngine", "CustomRenderTexture", nullptr, 'c', offsetof(CoreManagedClasses, customRenderTexture)},
    {"OrvixEngine", "CustomRenderTextureUpdateZone", nullptr, 'c', offsetof(CoreManagedClasses, customRenderTextureUpdateZone)},
    {"OrvixEngine", "DefaultExecutionOrder", nullptr, 'c', offsetof(CoreManagedClasses, defaultExecutionOrder)},
    {"OrvixEngine", "DiagnosticSwitch", nullptr, 'c', offsetof(CoreManagedClasses, diagnosticSwitch)},
    {"OrvixEngine", "DiagnosticSwitch", "AppendDiagnosticSwitchToList", 'q', offsetof(CoreManagedClasses, diagnosticSwitchAppendDiagnosticSwitchToList)},
    {"OrvixEngine", "Display", nullptr, 'c', offsetof(CoreManagedClasses, display)},
    {"OrvixEngine", "Display", "FireDisplaysUpdated", 'm', offsetof(CoreManagedClasses, displayFireDisplaysUpdated)},
    {"OrvixEngine", "Display", "RecreateDisplayList", 'm', offsetof(CoreManagedClasses, displayRecreateDisplayList)},
    {"OrvixEngine", "EnumInfo", "CreateEnumInfoFromNativeEnum", 'q', offsetof(CoreManagedClasses, enumInfoCreateEnumInfoFromNativeEnum)},
    {"OrvixEngine.Events", "OrvixEventBase", nullptr, 'c', offsetof(CoreManagedClasses, orvixEventBase)},
    {"OrvixEngine.Experimental.Playables", "CameraPlayable", nullptr, 'C', offsetof(CoreManagedClasses, cameraPlayable)},
    {"OrvixEngine.Experimental.Playables", "MaterialEffectPlayable", nullptr, 'C', offsetof(CoreManagedClasses, materialEffectPlayable)},
    {"OrvixEngine.Experimental.Playables", "TextureMixerPlayable", nullptr, 'C', offsetof(CoreManagedClasses, textureMixerPlayable)},
    {"OrvixEngine.Experimental.Playables", "TexturePlayableOutput", nullptr, 'C', offsetof(CoreManagedClasses, texturePlayableOutput)},
    {"OrvixEngine.Experimental.Rendering", "CameraProperties", nullptr, 'c', offsetof(CoreManagedClasses, cameraProperties)},
    {"OrvixEngine.Experimental.Rendering", "CoreCameraValues", nullptr, 'c', offsetof(CoreManagedClasses, coreCameraValues)},
    {"OrvixEngine.Experimental.Rendering", "CullResults", nullptr, 'c', offsetof(CoreManagedClasses, cullResults)},
    {"OrvixEngine.Experimental.Rendering", "DrawShadowsSettings", nullptr, 'c', offsetof(CoreManagedClasses, drawShadowsSettings)},
    {"OrvixEngine.Experimental.Rendering", "RenderPipelineManager", "CleanupRenderPipeline", 'm', offsetof(CoreManagedClasses, renderPipelineManagerCleanupRenderPipeline)},
    {"OrvixEngine.Experimental.Rendering", "RenderPipelineManager", "DoRenderLoop_Internal", 'm', offsetof(CoreManagedClasses, renderPipelineManagerDoRenderLoopInternal)},
    {"OrvixEngine.Experimental.Rendering", "ScriptableCullingParameters", nullptr, 'c', offsetof(CoreManagedClasses, scriptableCullingParameters)},
    {"OrvixEngine.Experimental.Rendering", "ShadowSplitData", nullptr, 'c', offsetof(CoreManagedClasses, shadowSplitData)},
    {"OrvixEngine.Experimental.Rendering", "VisibleLight", nullptr, 'c', offsetof(CoreManagedClasses, visibleLight)},
    {"OrvixEngine.Experimental.Rendering", "VisibleReflectionProbe", nullptr, 'c', offsetof(CoreManagedClasses, visibleReflectionProbe)},
    {"OrvixEngine", "ExposedReference`1", nullptr, 'c', offsetof(CoreManagedClasses, exposedReference)},
    {"OrvixEngine", "FailedToLoadScriptObject", nullptr, 'C', offsetof(CoreManagedClasses, failedToLoadScriptObject)},
    {"OrvixEngine", "Gradient", nullptr, 'C', offsetof(CoreManagedClasses, gradient)},
    {"OrvixEngine", "GradientAlphaKey", nullptr, 'c', offsetof(CoreManagedClasses, gradientAlphaKey)},
    {"OrvixEngine", "GradientColorKey", nullptr, 'c', offsetof(CoreManagedClasses, gradientColorKey)},
    {"OrvixEngine", "Hash128", nullptr, 'c', offsetof(CoreManagedClasses, hash128)},
    {"OrvixEngine", "HelpURLAttribute", nullptr, 'c', offsetof(CoreManagedClasses, helpURLAttribute)},
    {"OrvixEngine", "HideInInspector", nullptr, 'c', offsetof(CoreManagedClasses, hideInInspector)},
    {"OrvixEngine", "HostData", nullptr, 'c', offsetof(CoreManagedClasses, hostData)},
    {"OrvixEngine", "ImageEffectAfterScale", nullptr, 'c', offsetof(CoreManagedClasses, imageEffectAfterScale)},
    {"OrvixEngine", "ImageEffectOpaque", nullptr, 'c', offsetof(CoreManagedClasses, imageEffectOpaque)},
    {"OrvixEngine", "ImageEffectTransformsToLDR", nullptr, 'c', offsetof(CoreManagedClasses, imageEffectTransformsToLDR)},
    {"OrvixEngine", "ISerializationCallbackReceiver", nullptr, 'C', offsetof(CoreManagedClasses, serializationCallbackReceiver)},
    {"OrvixEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize", 'm', offsetof(CoreManagedClasses, serializationCallbackReceiverOnAfterDeserialize)},
    {"OrvixEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", 'm', offsetof(CoreManagedClasses, serializationCallbackReceiverOnBeforeSerialize)},
    {"OrvixEngine", "Keyframe", nullptr, 'C', offsetof(CoreManagedClasses, keyframe)},
    {"OrvixEngine", "LayerMask", nullptr, 'c', offsetof(CoreManagedClasses, layerMask)},
    {"OrvixEngine", "LightmapData", nullptr, 'c', offsetof(CoreManagedClasses, lightmapData)},
    {"OrvixEngine", "LOD", nullptr, 'c', offsetof(CoreManagedClasses, lod)},
    {"OrvixEngine", "ManagedStreamHelpers", "ManagedStreamLength", 'm', offsetof(CoreManagedClasses, managedStreamHelpersManagedStreamLength)},
    {"OrvixEngine", "ManagedStreamHelpers", "ManagedStreamRead", 'm', offsetof(CoreManagedClasses, managedStreamHelpersManagedStreamRead)},
    {"OrvixEngine", "ManagedStreamHelpers", "ManagedStreamSeek", 'm', offsetof(CoreManagedClasses, managedStreamHelpersManagedStreamSeek)},
    {"OrvixEngine", "Matrix4x4", nullptr, 'c', offsetof(CoreManagedClasses, matrix4x4)},
    {"OrvixEngine", "MonoBehaviour", nullptr, 'C', offsetof(CoreManagedClasses, monoBehaviour)},
    {"OrvixEngine.Networking.PlayerConnection", "PlayerConnection", "ConnectedCallbackInternal", 'm', offsetof(CoreManagedClasses, playerConnectionConnectedCallbackInternal)},
    {"OrvixEngine.Networking.PlayerConnection", "PlayerConnection", "DisconnectedCallback", 'm', offsetof(CoreManagedClasses, playerConnectionDisconnectedCallback)},
    {"OrvixEngine.Networking.PlayerConnection", "PlayerConnection", "MessageCallbackInternal", 'm', offsetof(CoreManagedClasses, playerConnectionMessageCallbackInternal)},
    {"OrvixEngine", "NetworkMessageInfo", nullptr, 'c', offsetof(CoreManagedClasses, networkMessageInfo)},
    {"OrvixEngine", "NetworkPlayer", nullptr, 'c', offsetof(CoreManagedClasses, networkPlayer)},
    {"OrvixEngine", "NetworkViewID", nullptr, 'c', offsetof(CoreManagedClasses, networkViewID)},
    {"OrvixEngine", "Object", nullptr, 'C', offsetof(CoreManagedClasses, objectClass)},
    {"OrvixEngine", "Plane", nullptr, 'c', offsetof(CoreManagedClasses, plane)},
    {"OrvixEngine.Playables", "Playable", nullptr, 'C', offsetof(CoreManagedClasses, playable)},
    {"OrvixEngine.Playables", "PlayableAsset", nullptr, 'C', offsetof(CoreManagedClasses, playableAsset)},
    {"OrvixEngine.Playables", "PlayableAsset", "Internal_CreatePlayable", 'm', offsetof(CoreManagedClasses, playableAssetInternalCreatePlayable)},
    {"OrvixEngine.Playables", "PlayableAsset", "Internal_GetPlayableAssetDuration", 'm', offsetof(CoreManagedClasses, playableAssetInternalGetPlayableAssetDuration)},
    {"OrvixEngine.Playables", "PlayableBehaviour", nullptr, 'C', offsetof(CoreManagedClasses, playableBehaviour)},
    {"OrvixEngine.Playables", "PlayableGraph", nullptr, 'c', offsetof(CoreManagedClasses, playableGraph)},
    {"OrvixEngine.Playables", "PlayableHandle", nullptr, 'c', offsetof(CoreManagedClasses, playableHandle)},
    {"OrvixEngine.Playables", "PlayableOutput", nullptr, 'C', offsetof(CoreManagedClasses, playableOutput)},
    {"OrvixEngine.Playables", "PlayableOutputHandle", nullptr, 'c', offsetof(CoreManagedClasses, playableOutputHandle)},
    {"OrvixEngine.Playables", "ScriptPlayableOutput", nullptr, 'C', offsetof(CoreManagedClasses, scriptPlayableOutput)},
    {"OrvixEngine", "PreferBinarySerialization", nullptr, 'C', offsetof(CoreManagedClasses, preferBinarySerialization)},
    {"OrvixEngine", "ProceduralPropertyDescription", nullptr, 'c', offsetof(CoreManagedClasses, proceduralPropertyDescription)},
    {"OrvixEngine.Profiling", "CustomSampler", nullptr, 'c', offsetof(CoreManagedClasses, customSampler)},
    {"OrvixEngine.Profiling", "Profiler", nullptr, 'c', offsetof(CoreManagedClasses, profiler)},
    {"OrvixEngine.Profiling", "Recorder", nullptr, 'c', offsetof(CoreManagedClasses, recorder)},
    {"OrvixEngine.Profiling", "Sampler", nullptr, 'c', offsetof(CoreManagedClasses, sampler)},
    {"OrvixEngine", "PropertyName", nullptr, 'c', offsetof(CoreManagedClasses, propertyName)},
    {"OrvixEngine", "Quaternion", nullptr, 'c', offsetof(CoreManagedClasses, quaternion)},
    {"OrvixEngine", "Rect", nullptr, 'c', offsetof(CoreManagedClasses, rect)},
    {"OrvixEngine", "RectInt", nullptr, 'c', offsetof(CoreManagedClasses, rectInt)},
    {"OrvixEngine", "RectOffset", nullptr, 'c', offsetof(CoreManagedClasses, rectOffset)},
    {"OrvixEngine", "RectTransform", "SendReapplyDrivenProperties", 'm', offsetof(CoreManagedClasses, rectTransformSendReapplyDrivenProperties)},
    {"OrvixEngine.Rendering", "CommandBuffer", nullptr, 'c', offsetof(CoreManagedClasses, commandBuffer)},
    {"OrvixEngine.Rendering", "GPUFence", nullptr, 'c', offsetof(CoreManagedClasses, gpuFence)},
    {"OrvixEngine.Rendering", "GraphicsDeviceType", nullptr, 'c', offsetof(CoreManagedClasses, graphicsDeviceType)},
    {"OrvixEngine.Rendering", "ReflectionProbeBlendInfo", nullptr, 'c', offsetof(CoreManagedClasses, reflectionProbeBlendInfo)},
    {"OrvixEngine.Rendering", "SphericalHarmonicsL2", nullptr, 'c', offsetof(CoreManagedClasses, sphericalHarmonicsL2)},
    {"OrvixEngine", "RenderTexture", nullptr, 'c', offsetof(CoreManagedClasses, renderTexture)},
    {"OrvixEngine", "Resolution", nullptr, 'c', offsetof(CoreManagedClasses, resolution)},
    {"OrvixEngine", "ResourceRequest", nullptr, 'C', offsetof(CoreManagedClasses, resourceRequest)},
    {"OrvixEngine", "RPC", nullptr, 'c', offsetof(CoreManagedClasses, rpc)},
    {"OrvixEngine.SceneManagement", "SceneManager", nullptr, 'C', offsetof(CoreManagedClasses, sceneManager)},
    {"OrvixEngine.SceneManagement", "SceneManager", "Internal_ActiveSceneChanged", 'm', offsetof(CoreManagedClasses, sceneManagerInternalActiveSceneChanged)},
    {"OrvixEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded", 'm', offsetof(CoreManagedClasses, sceneManagerInternalSceneLoaded)},
    {"OrvixEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded", 'm', offsetof(CoreManagedClasses, sceneManagerInternalSceneUnloaded)},
    {"OrvixEngine", "ScriptableObject", nullptr, 'C', offsetof(CoreManagedClasses, scriptableObject)},
    {"OrvixEngine", "SendMouseEvents", "DoSendMouseEvents", 'm', offsetof(CoreManagedClasses, sendMouseEventsDoSendMouseEvents)},
    {"OrvixEngine", "SendMouseEvents", "SetMouseMoved", 'm', offsetof(CoreManagedClasses, sendMouseEventsSetMouseMoved)},
    {"OrvixEngine.Serialization", "FormerlySerializedAsAttribute", nullptr, 'C', offsetof(CoreManagedClasses, formerlySerializedAsAttribute)},
    {"OrvixEngine", "SerializeField", nullptr, 'C', offsetof(CoreManagedClasses, serializeField)},
    {"OrvixEngine", "SerializePrivateVariables", nullptr, 'C', offsetof(CoreManagedClasses, serializePrivateVariables)},
    {"OrvixEngine", "SetupCoroutine", nullptr, 'C', offsetof(CoreManagedClasses, setupCoroutine)},
    {"OrvixEngine", "SetupCoroutine", "InvokeMember", 'm', offsetof(CoreManagedClasses, setupCoroutineInvokeMember)},
    {"OrvixEngine", "SetupCoroutine", "InvokeMoveNext", 'm', offsetof(CoreManagedClasses, setupCoroutineInvokeMoveNext)},
    {"OrvixEngine", "StackTraceUtility", "ExtractStackTrace", 'm', offsetof(CoreManagedClasses, stackTraceUtilityExtractStackTrace)},
    {"OrvixEngine", "StackTraceUtility", "PostprocessStacktrace", 'm', offsetof(CoreManagedClasses, stackTraceUtilityPostprocessStacktrace)},
    {"OrvixEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", 'm', offsetof(CoreManagedClasses, stackTraceUtilityExtractStringFromExceptionInternal)},
    {"OrvixEngine", "StackTraceUtility", "SetProjectFolder", 'm', offsetof(CoreManagedClasses, stackTraceUtilitySetProjectFolder)},
    {"OrvixEngine", "Texture", nullptr, 'c', offsetof(CoreManagedClasses, texture)},
    {"OrvixEngine", "TrackedReference", nullptr, 'c', offsetof(CoreManagedClasses, trackedReference)},
    {"OrvixEngine.O2D", "SpriteAtlasManager", "RequestAtlas", 'm', offsetof(CoreManagedClasses, spriteAtlasManagerRequestAtlas)},
    {"OrvixEngine", "OrvixException", nullptr, 'C', offsetof(CoreManagedClasses, orvixException)},
    {"OrvixEngine", "OrvixSynchronizationContext", "ExecuteTasks", 'm', offsetof(CoreManagedClasses, orvixSynchronizationContextExecuteTasks)},
    {"OrvixEngine", "OrvixSynchronizationContext", "InitializeSynchronizationContext", 'm', offsetof(CoreManagedClasses, orvixSynchronizationContextInitializeSynchronizationContext)},
    {"OrvixEngine", "Vector2", nullptr, 'c', offsetof(CoreManagedClasses, vector2)},
    {"OrvixEngine", "Vector2Int", nullptr, 'c', offsetof(CoreManagedClasses, vector2Int)},
    {"OrvixEngine", "Vector3", nullptr, 'c', offsetof(CoreManagedClasses, vector3)},
    {"OrvixEngine", "Vector3Int", nullptr, 'c', offsetof(CoreManagedClasses, vector3Int)},
    {"OrvixEngine", "Vector4", nullptr, 'c', offsetof(CoreManagedClasses, vector4)},
    {"OrvixEngine", "WaitForEndOfFrame", nullptr, 'C', offsetof(CoreManagedClasses, waitForEndOfFrame)},
    {"OrvixEngine", "WaitForFixedUpdate", nullptr, 'C', offsetof(CoreManagedClasses, waitForFixedUpdate)},
    {"OrvixEngine", "WaitForSeconds", nullptr, 'C', offsetof(CoreManagedClasses, waitForSeconds)},
    {"OrvixEngine.Windows.Speech", "DictationRecognizer", "DictationRecognizer_InvokeCompletedEvent", 'm', offsetof(CoreManagedClasses, dictationRecognizerInvokeCompletedEvent)},
    {"OrvixEngine.Windows.Speech", "DictationRecognizer", "DictationRecognizer_InvokeErrorEvent", 'm', offsetof(CoreManagedClasses, dictationRecognizerInvokeErrorEvent)},
    {"OrvixEngine.Windows.Speech", "DictationRecognizer", "DictationRecognizer_InvokeHypothesisGeneratedEvent", 'm', offsetof(CoreManagedClasses, dictationRecognizerInvokeHypothesisGeneratedEvent)},
    {"OrvixEngine.Windows.Speech", "DictationRecognizer", "DictationRecognizer_InvokeResultGeneratedEvent", 'm', offsetof(CoreManagedClasses, dictationRecognizerInvokeResultGeneratedEvent)},
    {"OrvixEngine.Windows.Speech", "PhraseRecognitionSystem", "PhraseRecognitionSystem_InvokeErrorEvent", 'm', offsetof(CoreManagedClasses, phraseRecognitionSystemInvokeErrorEvent)},
    {"OrvixEngine.Windows.Speech", "PhraseRecognitionSystem", "PhraseRecognitionSystem_InvokeStatusChangedEvent", 'm', offsetof(CoreManagedClasses, phraseRecognitionSystemInvokeStatusChangedEvent)},
    {"OrvixEngine.Windows.Speech", "PhraseRecognizer", "InvokePhraseRecognizedEvent", 'm', offsetof(CoreManagedClasses, phraseRecognizerInvokePhraseRecognizedEvent)},
    {"OrvixEngine.Windows.Speech", "PhraseRecognizer", "MarshalSemanticMeaning", 'm', offsetof(CoreManagedClasses, phraseRecognizerMarshalSemanticMeaning)},
    {"OrvixEngine", "YieldInstruction", nullptr, 'c', offsetof(CoreManagedClasses, yieldInstruction)},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCoreManagedClassCount, "one row per entry");

void* LookUp(const CoreManagedClassRow& row)
{
    switch (row.code)
    {
    case 'c': return FindManagedClass(kCoreModuleAssembly, row.nameSpace, row.className);
    case 'C': return FindManagedClassOrLog(kCoreModuleAssembly, row.nameSpace, row.className);
    case 'm': return FindManagedMethod(kCoreModuleAssembly, row.nameSpace, row.className, row.methodName);
    default: return FindManagedMethodQuiet(kCoreModuleAssembly, row.nameSpace, row.className, row.methodName);
    }
}
} // namespace

const CoreManagedClassRow& GetCoreManagedClassRow(int position)
{
    return kRows[position];
}

void* GetCoreManagedClassEntry(const CoreManagedClasses& classes, int position)
{
    void* entry = nullptr;
    std::memcpy(&entry, reinterpret_cast<const char*>(&classes) + kRows[position].offset, sizeof entry);
    return entry;
}

void FillCoreManagedClassEntries(CoreManagedClasses& classes)
{
    for (const CoreManagedClassRow& row : kRows)
    {
        void* entry = LookUp(row);
        std::memcpy(reinterpret_cast<char*>(&classes) + row.offset, &entry, sizeof entry);
    }
}

void InstallCoreManagedClassTable()
{
    SetCoreManagedClassesFiller(&FillCoreManagedClassEntries);
    RegisterManagedClassCacheCallbacks(&FillCoreManagedClasses, &FreeCoreManagedClasses);
}
