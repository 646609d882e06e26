#pragma once
// The tables of managed classes and methods that native code reads by field
// instead of looking them up by name at every use: the engine core module's
// (174 entries, one block for the life of a domain) and the core library's
// standard classes. Both are filled after each assembly load and emptied
// before each unload; the scripting manager installs how the core table is
// filled.
struct ScriptingClass;
struct ScriptingMethod;
struct ScriptingImage;

// The positions are the entries' identities; every entry is null when its
// lookup found nothing.
struct CoreManagedClasses
{
    ScriptingClass* androidJNIHelperInternal = nullptr;
    ScriptingClass* androidJNIHelper = nullptr;
    ScriptingClass* animationCurve = nullptr;
    ScriptingMethod* applicationCallLogCallback = nullptr;
    ScriptingMethod* applicationCallLowMemory = nullptr;
    ScriptingMethod* applicationInvokeOnBeforeRender = nullptr;
    ScriptingClass* assemblyIsEditorAssembly = nullptr;
    ScriptingClass* assetBundleCreateRequest = nullptr;
    ScriptingClass* assetBundleRequest = nullptr;
    ScriptingClass* asyncOperation = nullptr;
    ScriptingMethod* asyncOperationInvokeCompletionEvent = nullptr;
    ScriptingClass* atomicSafetyHandle = nullptr;
    ScriptingMethod* attributeHelperEngineCheckIsEditorScript = nullptr;
    ScriptingMethod* attributeHelperEngineGetDefaultExecutionOrderFor = nullptr;
    ScriptingMethod* attributeHelperEngineGetParentTypeDisallowingMultipleInclusion = nullptr;
    ScriptingMethod* attributeHelperEngineGetRequiredComponents = nullptr;
    ScriptingClass* behaviour = nullptr;
    ScriptingClass* bitStream = nullptr;
    ScriptingClass* boneWeight = nullptr;
    ScriptingClass* bounds = nullptr;
    ScriptingClass* boundsInt = nullptr;
    ScriptingClass* cachedAssetBundle = nullptr;
    ScriptingClass* cacheIndex = nullptr;
    ScriptingClass* camera = nullptr;
    ScriptingMethod* cameraFireOnPostRender = nullptr;
    ScriptingMethod* cameraFireOnPreCull = nullptr;
    ScriptingMethod* cameraFireOnPreRender = nullptr;
    ScriptingMethod* classLibraryInitializerInit = nullptr;
    ScriptingClass* allocator = nullptr;
    ScriptingClass* deallocateOnJobCompletionAttribute = nullptr;
    ScriptingClass* nativeContainerAttribute = nullptr;
    ScriptingClass* nativeContainerIsAtomicWriteOnlyAttribute = nullptr;
    ScriptingClass* nativeContainerSupportsDeallocateOnJobCompletionAttribute = nullptr;
    ScriptingClass* nativeContainerSupportsMinMaxWriteRestrictionAttribute = nullptr;
    ScriptingClass* nativeDisableParallelForRestrictionAttribute = nullptr;
    ScriptingClass* nativeFixedLengthAttribute = nullptr;
    ScriptingClass* nativeMatchesParallelForLengthAttribute = nullptr;
    ScriptingClass* readOnlyAttribute = nullptr;
    ScriptingClass* writeOnlyAttribute = nullptr;
    ScriptingClass* color = nullptr;
    ScriptingClass* color32 = nullptr;
    ScriptingClass* colorGamut = nullptr;
    ScriptingClass* component = nullptr;
    ScriptingClass* contextMenu = nullptr;
    ScriptingClass* coroutine = nullptr;
    ScriptingMethod* nativeCSSNodeMeasureInvoke = nullptr;
    ScriptingMethod* cullingGroupSendEvents = nullptr;
    ScriptingClass* customRenderTexture = nullptr;
    ScriptingClass* customRenderTextureUpdateZone = nullptr;
    ScriptingClass* defaultExecutionOrder = nullptr;
    ScriptingClass* diagnosticSwitch = nullptr;
    ScriptingMethod* diagnosticSwitchAppendDiagnosticSwitchToList = nullptr;
    ScriptingClass* display = nullptr;
    ScriptingMethod* displayFireDisplaysUpdated = nullptr;
    ScriptingMethod* displayRecreateDisplayList = nullptr;
    ScriptingMethod* enumInfoCreateEnumInfoFromNativeEnum = nullptr;
    ScriptingClass* orvixEventBase = nullptr;
    ScriptingClass* cameraPlayable = nullptr;
    ScriptingClass* materialEffectPlayable = nullptr;
    ScriptingClass* textureMixerPlayable = nullptr;
    ScriptingClass* texturePlayableOutput = nullptr;
    ScriptingClass* cameraProperties = nullptr;
    ScriptingClass* coreCameraValues = nullptr;
    ScriptingClass* cullResults = nullptr;
    ScriptingClass* drawShadowsSettings = nullptr;
    ScriptingMethod* renderPipelineManagerCleanupRenderPipeline = nullptr;
    ScriptingMethod* renderPipelineManagerDoRenderLoopInternal = nullptr;
    ScriptingClass* scriptableCullingParameters = nullptr;
    ScriptingClass* shadowSplitData = nullptr;
    ScriptingClass* visibleLight = nullptr;
    ScriptingClass* visibleReflectionProbe = nullptr;
    ScriptingClass* exposedReference = nullptr;
    ScriptingClass* failedToLoadScriptObject = nullptr;
    ScriptingClass* gradient = nullptr;
    ScriptingClass* gradientAlphaKey = nullptr;
    ScriptingClass* gradientColorKey = nullptr;
    ScriptingClass* hash128 = nullptr;
    ScriptingClass* helpURLAttribute = nullptr;
    ScriptingClass* hideInInspector = nullptr;
    ScriptingClass* hostData = nullptr;
    ScriptingClass* imageEffectAfterScale = nullptr;
    ScriptingClass* imageEffectOpaque = nullptr;
    ScriptingClass* imageEffectTransformsToLDR = nullptr;
    ScriptingClass* serializationCallbackReceiver = nullptr;
    ScriptingMethod* serializationCallbackReceiverOnAfterDeserialize = nullptr;
    ScriptingMethod* serializationCallbackReceiverOnBeforeSerialize = nullptr;
    ScriptingClass* keyframe = nullptr;
    ScriptingClass* layerMask = nullptr;
    ScriptingClass* lightmapData = nullptr;
    ScriptingClass* lod = nullptr;
    ScriptingMethod* managedStreamHelpersManagedStreamLength = nullptr;
    ScriptingMethod* managedStreamHelpersManagedStreamRead = nullptr;
    ScriptingMethod* managedStreamHelpersManagedStreamSeek = nullptr;
    ScriptingClass* matrix4x4 = nullptr;
    ScriptingClass* monoBehaviour = nullptr;
    ScriptingMethod* playerConnectionConnectedCallbackInternal = nullptr;
    ScriptingMethod* playerConnectionDisconnectedCallback = nullptr;
    ScriptingMethod* playerConnectionMessageCallbackInternal = nullptr;
    ScriptingClass* networkMessageInfo = nullptr;
    ScriptingClass* networkPlayer = nullptr;
    ScriptingClass* networkViewID = nullptr;
    ScriptingClass* objectClass = nullptr;
    ScriptingClass* plane = nullptr;
    ScriptingClass* playable = nullptr;
    ScriptingClass* playableAsset = nullptr;
    ScriptingMethod* playableAssetInternalCreatePlayable = nullptr;
    ScriptingMethod* playableAssetInternalGetPlayableAssetDuration = nullptr;
    ScriptingClass* playableBehaviour = nullptr;
    ScriptingClass* playableGraph = nullptr;
    ScriptingClass* playableHandle = nullptr;
    ScriptingClass* playableOutput = nullptr;
    ScriptingClass* playableOutputHandle = nullptr;
    ScriptingClass* scriptPlayableOutput = nullptr;
    ScriptingClass* preferBinarySerialization = nullptr;
    ScriptingClass* proceduralPropertyDescription = nullptr;
    ScriptingClass* customSampler = nullptr;
    ScriptingClass* profiler = nullptr;
    ScriptingClass* recorder = nullptr;
    ScriptingClass* sampler = nullptr;
    ScriptingClass* propertyName = nullptr;
    ScriptingClass* quaternion = nullptr;
    ScriptingClass* rect = nullptr;
    ScriptingClass* rectInt = nullptr;
    ScriptingClass* rectOffset = nullptr;
    ScriptingMethod* rectTransformSendReapplyDrivenProperties = nullptr;
    ScriptingClass* commandBuffer = nullptr;
    ScriptingClass* gpuFence = nullptr;
    ScriptingClass* graphicsDeviceType = nullptr;
    ScriptingClass* reflectionProbeBlendInfo = nullptr;
    ScriptingClass* sphericalHarmonicsL2 = nullptr;
    ScriptingClass* renderTexture = nullptr;
    ScriptingClass* resolution = nullptr;
    ScriptingClass* resourceRequest = nullptr;
    ScriptingClass* rpc = nullptr;
    ScriptingClass* sceneManager = nullptr;
    ScriptingMethod* sceneManagerInternalActiveSceneChanged = nullptr;
    ScriptingMethod* sceneManagerInternalSceneLoaded = nullptr;
    ScriptingMethod* sceneManagerInternalSceneUnloaded = nullptr;
    ScriptingClass* scriptableObject = nullptr;
    ScriptingMethod* sendMouseEventsDoSendMouseEvents = nullptr;
    ScriptingMethod* sendMouseEventsSetMouseMoved = nullptr;
    ScriptingClass* formerlySerializedAsAttribute = nullptr;
    ScriptingClass* serializeField = nullptr;
    ScriptingClass* serializePrivateVariables = nullptr;
    ScriptingClass* setupCoroutine = nullptr;
    ScriptingMethod* setupCoroutineInvokeMember = nullptr;
    ScriptingMethod* setupCoroutineInvokeMoveNext = nullptr;
    ScriptingMethod* stackTraceUtilityExtractStackTrace = nullptr;
    ScriptingMethod* stackTraceUtilityPostprocessStacktrace = nullptr;
    ScriptingMethod* stackTraceUtilityExtractStringFromExceptionInternal = nullptr;
    ScriptingMethod* stackTraceUtilitySetProjectFolder = nullptr;
    ScriptingClass* texture = nullptr;
    ScriptingClass* trackedReference = nullptr;
    ScriptingMethod* spriteAtlasManagerRequestAtlas = nullptr;
    ScriptingClass* orvixException = nullptr;
    ScriptingMethod* orvixSynchronizationContextExecuteTasks = nullptr;
    ScriptingMethod* orvixSynchronizationContextInitializeSynchronizationContext = nullptr;
    ScriptingClass* vector2 = nullptr;
    ScriptingClass* vector2Int = nullptr;
    ScriptingClass* vector3 = nullptr;
    ScriptingClass* vector3Int = nullptr;
    ScriptingClass* vector4 = nullptr;
    ScriptingClass* waitForEndOfFrame = nullptr;
    ScriptingClass* waitForFixedUpdate = nullptr;
    ScriptingClass* waitForSeconds = nullptr;
    ScriptingMethod* dictationRecognizerInvokeCompletedEvent = nullptr;
    ScriptingMethod* dictationRecognizerInvokeErrorEvent = nullptr;
    ScriptingMethod* dictationRecognizerInvokeHypothesisGeneratedEvent = nullptr;
    ScriptingMethod* dictationRecognizerInvokeResultGeneratedEvent = nullptr;
    ScriptingMethod* phraseRecognitionSystemInvokeErrorEvent = nullptr;
    ScriptingMethod* phraseRecognitionSystemInvokeStatusChangedEvent = nullptr;
    ScriptingMethod* phraseRecognizerInvokePhraseRecognizedEvent = nullptr;
    ScriptingMethod* phraseRecognizerMarshalSemanticMeaning = nullptr;
    ScriptingClass* yieldInstruction = nullptr;
};
static_assert(sizeof(CoreManagedClasses) == 174 * sizeof(void*), "one pointer per entry, in position order");

// Fills the entries of a table whose entries are all null.
using CoreManagedClassesFiller = void (*)(CoreManagedClasses& classes);
// Installing (or removing) the filler frees the current table: the next use
// makes a new one from it.
void SetCoreManagedClassesFiller(CoreManagedClassesFiller filler);
// The current table; when none exists, FillCoreManagedClasses first.
const CoreManagedClasses& GetCoreManagedClasses();
// Frees the current table, then makes a new one, all null, makes it current
// and fills it with the installed filler (without one it stays null).
void FillCoreManagedClasses();
// Frees the current table; none is current afterwards.
void FreeCoreManagedClasses();
bool HasCoreManagedClasses();

// The core library's classes the marshalling code compares against.
struct StandardManagedClasses
{
    // The image of the engine's managed "Object" class.
    ScriptingImage* engineModuleImage = nullptr;
    ScriptingClass* enumClass = nullptr;
    ScriptingClass* enumeratorClass = nullptr;
    ScriptingClass* objectClass = nullptr;
    ScriptingClass* typeClass = nullptr;
    ScriptingClass* valueTypeClass = nullptr;
    ScriptingClass* attributeClass = nullptr;
    ScriptingClass* fixedBufferAttributeClass = nullptr;
    ScriptingClass* intPtrClass = nullptr;
    ScriptingClass* uInt16Class = nullptr;
    ScriptingClass* uInt32Class = nullptr;
    ScriptingClass* uInt64Class = nullptr;
    ScriptingClass* int16Class = nullptr;
    ScriptingClass* int32Class = nullptr;
    ScriptingClass* int64Class = nullptr;
    ScriptingClass* booleanClass = nullptr;
    ScriptingClass* multicastDelegateClass = nullptr;
    ScriptingClass* attributeUsageAttributeClass = nullptr;
    ScriptingClass* hashtableClass = nullptr;
    ScriptingClass* arrayListClass = nullptr;
    ScriptingClass* dateTimeClass = nullptr;
    ScriptingClass* dictionaryInterfaceClass = nullptr;
    ScriptingClass* listInterfaceClass = nullptr;
    ScriptingClass* sByteClass = nullptr;
    ScriptingClass* byteClass = nullptr;
    ScriptingClass* charClass = nullptr;
    ScriptingClass* stringClass = nullptr;
    ScriptingClass* singleClass = nullptr;
    ScriptingClass* singleArrayClass = nullptr;
    ScriptingClass* doubleClass = nullptr;
    ScriptingMethod* enumeratorMoveNext = nullptr;
    ScriptingMethod* enumeratorGetCurrent = nullptr;
    ScriptingMethod* disposableDispose = nullptr;
};
static_assert(sizeof(StandardManagedClasses) == 33 * sizeof(void*), "33 references");

// The scripting manager fills it after the engine assemblies load and zeroes
// it before they unload; null fields until then.
StandardManagedClasses& GetStandardManagedClasses();
