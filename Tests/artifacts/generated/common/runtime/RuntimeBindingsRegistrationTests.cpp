#include "artifacts/generated/common/runtime/RuntimeBindingsRegistration.h"
#include "artifacts/generated/common/runtime/SceneBindings.gen.h"
#include "artifacts/generated/common/runtime/SceneManagerBindings.gen.h"
#include "artifacts/generated/common/runtime/SceneUtilityBindings.gen.h"

#include "Modules/AssetBundle/AssetBundleBindings.h"
#include "Modules/AssetBundle/AssetBundleManifestBindings.h"
#include "Modules/AssetBundle/CacheBindings.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Profiling/Bindings/ProfilingBindings.h"
#include "Tests/artifacts/generated/common/runtime/ObjectBindingsFixture.h"
#include "artifacts/generated/common/runtime/ColorUtilityBindings.gen.h"
#include "artifacts/generated/common/runtime/CachingBindings.gen.h"
#include "artifacts/generated/common/runtime/ResourcesBindings.gen.h"
#include "artifacts/generated/common/runtime/RuntimeUndoBindings.gen.h"
#include "artifacts/generated/common/runtime/TextAssetBindings.gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gRegisteredNames;
std::vector<const void*> gRegisteredFunctions;

void RecordInternalCall(const char* name, const void* function)
{
    gRegisteredNames.push_back(name);
    gRegisteredFunctions.push_back(function);
}

class RuntimeBindingsRegistration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gRegisteredNames.clear();
        gRegisteredFunctions.clear();
        SetScriptingAddInternalCall(&RecordInternalCall);
    }
    void TearDown() override { SetScriptingAddInternalCall(nullptr); }
};

// The managed names, class by class in registration order.
struct ClassCalls
{
    const char* className;
    std::vector<const char*> calls;
};

std::vector<std::string> FullNames(const std::vector<ClassCalls>& classes)
{
    std::vector<std::string> names;
    for (const ClassCalls& c : classes)
    {
        for (const char* call : c.calls)
            names.push_back(std::string("OrvixEngine.") + c.className + "::" + call);
    }
    return names;
}

TEST_F(RuntimeBindingsRegistration, MathTablesInOrder)
{
    RegisterMathBindings();
    const std::vector<ClassCalls> expected = {
        {"Mathf",
         {"ClosestPowerOfTwo", "IsPowerOfTwo", "NextPowerOfTwo", "HalfToFloat", "FloatToHalf", "GammaToLinearSpace",
          "LinearToGammaSpace", "INTERNAL_CALL_CorrelatedColorTemperatureToRGB", "PerlinNoise"}},
        {"Vector3",
         {"INTERNAL_CALL_Slerp", "INTERNAL_CALL_SlerpUnclamped", "INTERNAL_CALL_Internal_OrthoNormalize2",
          "INTERNAL_CALL_Internal_OrthoNormalize3", "INTERNAL_CALL_RotateTowards"}},
        {"Quaternion",
         {"INTERNAL_CALL_Inverse", "INTERNAL_CALL_Lerp", "INTERNAL_CALL_LerpUnclamped", "INTERNAL_CALL_Slerp",
          "INTERNAL_CALL_SlerpUnclamped", "INTERNAL_CALL_FromToRotation", "INTERNAL_CALL_LookRotation",
          "INTERNAL_CALL_Internal_FromEulerRad", "INTERNAL_CALL_Internal_ToEulerRad", "INTERNAL_CALL_AngleAxis",
          "INTERNAL_CALL_AxisAngle", "INTERNAL_CALL_Internal_ToAxisAngleRad"}},
        {"Matrix4x4",
         {"INTERNAL_CALL_Inverse", "INTERNAL_CALL_Invert", "INTERNAL_CALL_Transpose", "INTERNAL_get_rotation",
          "INTERNAL_get_lossyScale", "ValidTRS", "get_isIdentity", "INTERNAL_CALL_Determinant", "INTERNAL_CALL_TRS",
          "INTERNAL_CALL_Ortho", "INTERNAL_CALL_Perspective", "INTERNAL_CALL_LookAt",
          "INTERNAL_get_decomposeProjection", "INTERNAL_CALL_FrustumInternal"}},
        {"Bounds",
         {"INTERNAL_CALL_Internal_Contains", "INTERNAL_CALL_Internal_SqrDistance",
          "INTERNAL_CALL_Internal_IntersectRay", "INTERNAL_CALL_Internal_GetClosestPoint"}},
        {"AnimationCurve",
         {"Init", "Cleanup", "Evaluate", "get_length", "AddKey", "INTERNAL_CALL_AddKey_Internal",
          "INTERNAL_CALL_GetKey_Internal", "INTERNAL_CALL_MoveKey", "RemoveKey", "SmoothTangents", "GetKeys", "SetKeys",
          "get_preWrapMode", "set_preWrapMode", "get_postWrapMode", "set_postWrapMode"}},
    };
    EXPECT_EQ(gRegisteredNames, FullNames(expected));
    for (size_t i = 0; i < gRegisteredNames.size(); ++i)
        EXPECT_NE(gRegisteredFunctions[i], nullptr) << gRegisteredNames[i];
}

TEST_F(RuntimeBindingsRegistration, GradientTableInOrder)
{
    RegisterGradientBindings();
    EXPECT_EQ(gRegisteredNames,
              FullNames({{"Gradient",
                          {"Init", "Cleanup", "get_mode", "set_mode", "get_colorKeys", "get_alphaKeys", "set_colorKeys",
                           "set_alphaKeys", "SetKeys", "INTERNAL_CALL_Evaluate"}}}));
    for (size_t i = 0; i < gRegisteredFunctions.size(); ++i)
    {
        EXPECT_NE(gRegisteredFunctions[i], nullptr) << gRegisteredNames[i];
        for (size_t j = i + 1; j < gRegisteredFunctions.size(); ++j)
            EXPECT_NE(gRegisteredFunctions[i], gRegisteredFunctions[j]) << gRegisteredNames[i];
    }
}

TEST_F(RuntimeBindingsRegistration, RandomAndColorUtility)
{
    RegisterRandomBindings();
    EXPECT_EQ(gRegisteredNames,
              FullNames({{"Random",
                          {"set_seed", "InitState", "get_seed", "INTERNAL_get_state", "INTERNAL_set_state", "get_value",
                           "Range", "RandomRangeInt", "INTERNAL_get_onUnitSphere", "INTERNAL_get_insideUnitSphere",
                           "GetRandomUnitCircle", "INTERNAL_get_rotation", "INTERNAL_get_rotationUniform"}}}));
    gRegisteredNames.clear();
    RegisterColorUtilityBindings();
    EXPECT_EQ(gRegisteredNames, FullNames({{"ColorUtility", {"DoTryParseHtmlColor"}}}));
}

TEST_F(RuntimeBindingsRegistration, ObjectClassTablesInOrder)
{
    struct Case
    {
        void (*registrar)();
        const char* className;
        std::vector<const char*> calls;
    };
    const Case cases[] = {
        {&RegisterBehaviourBindings, "Behaviour", {"get_enabled", "set_enabled", "get_isActiveAndEnabled"}},
        {&RegisterGameObjectBindings,
         "GameObject",
         {"CreatePrimitive",
          "GetComponent",
          "GetComponentFastPath",
          "GetComponentByName",
          "GetComponentInChildren",
          "GetComponentInParent",
          "GetComponentsInternal",
          "AddComponentInternal",
          "get_transform",
          "get_layer",
          "set_layer",
          "get_active",
          "set_active",
          "SetActive",
          "get_activeSelf",
          "get_activeInHierarchy",
          "SetActiveRecursively",
          "get_isStatic",
          "set_isStatic",
          "get_isStaticBatchable",
          "get_tag",
          "set_tag",
          "CompareTag",
          "FindGameObjectWithTag",
          "FindGameObjectsWithTag",
          "SendMessageUpwards",
          "SendMessage",
          "BroadcastMessage",
          "Internal_AddComponentWithType",
          "Internal_CreateGameObject",
          "Find",
          "INTERNAL_get_scene"}},
        {&RegisterComponentBindings,
         "Component",
         {"get_transform", "get_gameObject", "GetComponentFastPath", "GetComponent", "GetComponentsForListInternal",
          "SendMessageUpwards", "SendMessage", "BroadcastMessage"}},
        {&RegisterObjectBindings,
         "Object",
         {"Internal_CloneSingle", "Internal_CloneSingleWithParent", "INTERNAL_CALL_Internal_InstantiateSingle",
          "INTERNAL_CALL_Internal_InstantiateSingleWithParent", "GetOffsetOfInstanceIDInCPlusPlusObject",
          "EnsureRunningOnMainThread", "Destroy", "DestroyImmediate", "FindObjectsOfType", "get_name", "set_name",
          "DontDestroyOnLoad", "get_hideFlags", "set_hideFlags", "DestroyObject", "FindSceneObjectsOfType",
          "FindObjectsOfTypeIncludingAssets", "ToString", "DoesObjectWithInstanceIDExist"}},
        {&RegisterSortingLayerBindings,
         "SortingLayer",
         {"GetSortingLayerIDsInternal", "GetLayerValueFromID", "GetLayerValueFromName", "NameToID", "IDToName",
          "IsValid"}},
        {&RegisterLayerMaskBindings, "LayerMask", {"LayerToName", "NameToLayer"}},
        {&RegisterRuntimeUndoBindings, "RuntimeUndo", {"SetTransformParent", "RecordObject", "RecordObjects"}},
        {&RegisterSceneBindings,
         "SceneManagement.Scene",
         {"IsValidInternal", "GetPathInternal", "GetNameInternal", "SetNameInternal", "GetGUIDInternal",
          "GetIsLoadedInternal", "GetLoadingStateInternal", "GetIsDirtyInternal", "GetBuildIndexInternal",
          "GetRootCountInternal", "GetRootGameObjectsInternal"}},
        {&RegisterSceneManagerBindings,
         "SceneManagement.SceneManager",
         {"get_sceneCount", "get_sceneCountInBuildSettings", "INTERNAL_CALL_GetActiveScene",
          "INTERNAL_CALL_SetActiveScene", "INTERNAL_CALL_GetSceneByPath", "INTERNAL_CALL_GetSceneByName",
          "INTERNAL_CALL_GetSceneByBuildIndex", "INTERNAL_CALL_GetSceneAt", "LoadSceneAsyncNameIndexInternal",
          "INTERNAL_CALL_CreateScene", "INTERNAL_CALL_UnloadSceneInternal", "INTERNAL_CALL_UnloadSceneAsyncInternal",
          "UnloadSceneNameIndexInternal", "INTERNAL_CALL_MergeScenes", "INTERNAL_CALL_MoveGameObjectToScene"}},
        {&RegisterSceneUtilityBindings,
         "SceneManagement.SceneUtility",
         {"GetScenePathByBuildIndex", "GetBuildIndexByScenePath"}},
        {&RegisterTimeBindings,
         "Time",
         {"get_time", "get_timeSinceLevelLoad", "get_deltaTime", "get_smoothDeltaTime", "get_frameCount",
          "get_renderedFrameCount", "get_fixedDeltaTime", "get_fixedTime", "get_maximumDeltaTime",
          "get_maximumParticleDeltaTime", "get_unscaledTime", "get_unscaledDeltaTime", "get_fixedUnscaledTime",
          "get_fixedUnscaledDeltaTime", "get_timeScale", "get_inFixedTimeStep", "get_captureFramerate",
          "set_captureFramerate", "set_fixedDeltaTime", "set_maximumDeltaTime", "set_maximumParticleDeltaTime",
          "set_timeScale", "get_realtimeSinceStartup"}},
        {&RegisterApplicationBindings,
         "Application",
         {"Quit", "CancelQuit", "Unload", "get_isPlaying", "get_isFocused", "get_runInBackground",
          "set_runInBackground", "get_targetFrameRate", "set_targetFrameRate", "get_isBatchmode", "get_isTestRun",
          "get_isHumanControllingUs", "ForceCrash", "get_isLoadingLevel", "GetStreamProgressForLevelByName",
          "GetStreamProgressForLevel", "get_streamedBytes", "CanStreamedLevelBeLoaded",
          "CanStreamedLevelBeLoadedByName", "DontDestroyOnLoad", "get_backgroundLoadingPriority",
          "set_backgroundLoadingPriority", "get_dataPath", "get_streamingAssetsPath", "get_persistentDataPath",
          "get_temporaryCachePath", "get_absoluteURL", "get_srcValue", "get_productName", "get_companyName",
          "get_cloudProjectId", "get_version", "get_installerName", "get_identifier", "get_installMode",
          "get_sandboxType", "get_orvixVersion", "get_platform", "get_isEditor", "get_isWebPlayer",
          "get_webSecurityEnabled", "get_webSecurityHostUrl", "get_internetReachability", "get_systemLanguage",
          "get_buildGUID", "GetBuildTags", "SetBuildTags", "get_submitAnalytics", "HasARGV", "GetValueForARGV",
          "OpenURL", "Internal_ExternalCall", "RequestAdvertisingIdentifierAsync", "RequestUserAuthorization",
          "HasUserAuthorization", "SetLogCallbackDefined", "get_stackTraceLogType", "set_stackTraceLogType",
          "GetStackTraceLogType", "SetStackTraceLogType"}},
        {&RegisterBootConfigDataBindings, "BootConfigData", {"Get", "Set", "Append"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.className);
        gRegisteredNames.clear();
        gRegisteredFunctions.clear();
        c.registrar();
        std::vector<std::string> expected;
        for (const char* call : c.calls)
            expected.push_back(std::string("OrvixEngine.") + c.className + "::" + call);
        EXPECT_EQ(gRegisteredNames, expected);
        for (size_t i = 0; i < gRegisteredFunctions.size(); ++i)
        {
            EXPECT_NE(gRegisteredFunctions[i], nullptr) << gRegisteredNames[i];
            // Calls that behave alike may share a function only where the
            // tables say they are the same.
            for (size_t j = i + 1; j < gRegisteredFunctions.size(); ++j)
                EXPECT_NE(gRegisteredFunctions[i], gRegisteredFunctions[j])
                    << gRegisteredNames[i] << " and " << gRegisteredNames[j];
        }
    }
}

void RegisterModuleCall()
{
    RegisterInternalCall("Module::Plain", nullptr);
}
void RegisterModuleCallWithUserData(const void* userData)
{
    RegisterInternalCall(static_cast<const char*>(userData), nullptr);
}

TEST_F(RuntimeBindingsRegistration, CoreRegistrarsRunBeforeTheModulesBindingRegistrars)
{
    // Module registrations already ran for this registry: only the lists remain.
    static ModuleCallbacks registry;
    registry.registrationsDone = true;
    registry.registerBindings.Clear();
    registry.registerBindings.Register(&RegisterModuleCall);
    registry.registerBindings.Register(&RegisterModuleCallWithUserData, "Module::WithUserData");

    RegisterCoreInternalCalls(registry);

    std::vector<std::string> each;
    size_t total = 0;
    for (void (*registrar)() :
         {&RegisterMathBindings, &RegisterGradientBindings, &RegisterRandomBindings, &RegisterColorUtilityBindings,
          &RegisterBehaviourBindings, &RegisterComponentBindings, &RegisterGameObjectBindings,
          &RegisterLayerMaskBindings, &RegisterObjectBindings, &RegisterResourcesBindings, &RegisterRuntimeUndoBindings,
          &RegisterSortingLayerBindings, &RegisterTransformBindings, &RegisterRectTransformBindings,
          &RegisterDrivenPropertyManagerBindings, &RegisterCacheBindings, &RegisterAssetBundleManifestBindings,
          &RegisterAsyncOperationBindings, &RegisterAssetBundleBindings, &RegisterTextAssetBindings,
          &RegisterCachingBindings, &RegisterSystemInfoBindings, &RegisterSceneBindings,
          &RegisterSceneManagerBindings, &RegisterSceneUtilityBindings, &RegisterHash128Bindings,
          &RegisterGizmosBindings, &RegisterScriptingRuntimeBindings, &RegisterUnsafeUtilityBindings,
          &RegisterPlayerConnectionInternalBindings,
          &RegisterPlayerConnectionBindings, &RegisterSamplerBindings,
          &RegisterRecorderBindings, &RegisterProfilerBindings, &RegisterGPUFenceBindings, &RegisterTimeBindings,
          &RegisterNativeInputSystemBindings, &RegisterRectOffsetBindings, &RegisterApplicationBindings,
          &RegisterBootConfigDataBindings, &RegisterInputBindings})
    {
        std::vector<std::string> all = gRegisteredNames;
        gRegisteredNames.clear();
        registrar();
        total += gRegisteredNames.size();
        each.insert(each.end(), gRegisteredNames.begin(), gRegisteredNames.end());
        gRegisteredNames = all;
    }
    ASSERT_EQ(gRegisteredNames.size(), total + 2);
    EXPECT_EQ(std::vector<std::string>(gRegisteredNames.begin(), gRegisteredNames.begin() + long(total)), each);
    EXPECT_EQ(gRegisteredNames[total], "Module::Plain");
    EXPECT_EQ(gRegisteredNames[total + 1], "Module::WithUserData");
    const auto position = [&](const std::string& name) {
        return std::find(gRegisteredNames.begin(), gRegisteredNames.end(), name) - gRegisteredNames.begin();
    };
    EXPECT_LT(position("OrvixEngine.Behaviour::get_enabled"), position("OrvixEngine.Component::get_transform"));
    EXPECT_LT(position("OrvixEngine.Component::BroadcastMessage"), position("OrvixEngine.GameObject::GetComponent"));
    EXPECT_LT(position("OrvixEngine.Rendering.GPUFence::HasFencePassed_Internal"),
              position("OrvixEngine.Rendering.GPUFence::GetVersionNumber"));
    EXPECT_LT(position("OrvixEngine.Rendering.GPUFence::GetVersionNumber"), static_cast<std::ptrdiff_t>(total));
    // Scripts reach caches by handle and the bundle manifest through the core registrars.
    for (const char* name : {"OrvixEngine.Cache::Cache_IsValid", "OrvixEngine.Cache::Cache_ClearCache_Expiration"})
        EXPECT_LT(position(name), static_cast<std::ptrdiff_t>(total)) << name;
    EXPECT_LT(position(AssetBundleManifestBindings::kInternalCalls[0].managedName), static_cast<std::ptrdiff_t>(total));
    EXPECT_LT(position("OrvixEngine.AsyncOperation::set_priority"), static_cast<std::ptrdiff_t>(total));
    // The bundle, request, text-asset and caching calls, each group in its table's order.
    EXPECT_LT(position("OrvixEngine.AssetBundleCreateRequest::get_assetBundle"),
              position("OrvixEngine.AssetBundle::GetAllScenePaths"));
    EXPECT_LT(position("OrvixEngine.AssetBundle::GetAllScenePaths"), position("OrvixEngine.TextAsset::get_text"));
    EXPECT_LT(position("OrvixEngine.TextAsset::Internal_CreateTextAsset"),
              position("OrvixEngine.Caching::GetCachedVersions"));
    EXPECT_LT(position("OrvixEngine.Caching::get_index"), static_cast<std::ptrdiff_t>(total));
    EXPECT_LT(position("OrvixEngine.SystemInfo::get_supportsGPUFence"), static_cast<std::ptrdiff_t>(total));
    // The general classes, one registrar per group, in their tables' order.
    EXPECT_LT(position("OrvixEngine.Hash128::INTERNAL_CALL_Parse"),
              position("OrvixEngine.OrvixLogWriter::WriteStringToOrvixLog"));
    EXPECT_LT(position("OrvixEngine.OrvixLogWriter::WriteStringToOrvixLog"),
              position("OrvixEngine.OrvixEventQueueSystem::INTERNAL_CALL_GetGlobalEventQueue"));
    for (const char* name : {"OrvixEngine.Gizmos::INTERNAL_get_color", "OrvixEngine.ScriptingRuntime::GetAllUserAssemblies",
                             "OrvixEngine.UnsafeUtility::SizeOfStruct"})
        EXPECT_LT(position(name), static_cast<std::ptrdiff_t>(total)) << name;
    EXPECT_LT(position("OrvixEngine.DrivenPropertyManager::RegisterPropertyInternal"),
              position("OrvixEngine.PlayerConnectionInternal::IsConnected"));
    EXPECT_LT(position("OrvixEngine.Profiling.Recorder::get_sampleBlockCount"),
              position("OrvixEngine.Profiling.Profiler::get_supported"));
}

// A managed string as the runtime lays it out, for the colour-utility call.
struct ManagedText
{
    explicit ManagedText(const std::u16string& text)
    {
        storage.resize(sizeof(ScriptingString) + text.size() * 2);
        ScriptingString* s = Get();
        s->length = int32_t(text.size());
        std::memcpy(s->characters, text.data(), text.size() * 2);
    }
    ScriptingString* Get() { return reinterpret_cast<ScriptingString*>(storage.data()); }
    std::vector<uint8_t> storage;
};

TEST(ColorUtilityBindings, DoTryParseHtmlColorFromManagedString)
{
    ManagedText empty(u"");
    ColorRGBA8 out(1, 2, 3, 4);
    EXPECT_FALSE(ColorUtilityBindings::DoTryParseHtmlColor(empty.Get(), &out));
    EXPECT_EQ(out.GetUInt32(), 0xFFFFFFFFu);
    ManagedText orange(u"#f80c");
    EXPECT_TRUE(ColorUtilityBindings::DoTryParseHtmlColor(orange.Get(), &out));
    EXPECT_EQ(out.GetUInt32(), ColorRGBA8(255, 136, 0, 204).GetUInt32());
    EXPECT_FALSE(ColorUtilityBindings::DoTryParseHtmlColor(nullptr, &out));
    EXPECT_EQ(out.GetUInt32(), 0xFFFFFFFFu);
}
} // namespace

namespace orvix::test
{
namespace
{
using UserAssemblyNamesTest = ObjectBindingsTest;

std::vector<std::string> Names()
{
    dynamic_array<EngineString> names(kMemTempAlloc);
    GetAllUserAssemblyNames(names);
    std::vector<std::string> out;
    for (const EngineString& name : names)
        out.push_back(name.c_str());
    return out;
}

TEST_F(UserAssemblyNamesTest, LoadedUserAssembliesInSlotOrder)
{
    EXPECT_TRUE(Names().empty());
    assemblySlots = {{"Engine.dll", 0},  {"Game.dll", 1},  {"", 1},          {nullptr, 1},
                     {"Plugins.dll", 2}, {"Tools.dll", 1}, {"Editor.dll", 3}};
    EXPECT_EQ(Names(), (std::vector<std::string>{"Game.dll", "Tools.dll"}));
}
} // namespace
} // namespace orvix::test
