#include "artifacts/generated/common/runtime/RuntimeBindingsRegistration.h"

#include "Modules/AssetBundle/AssetBundleBindings.h"
#include "Modules/AssetBundle/AssetBundleManifestBindings.h"
#include "Modules/AssetBundle/CacheBindings.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/ModuleCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Profiling/Bindings/ProfilingBindings.h"
#include "artifacts/generated/common/runtime/AnimationCurveBindings.gen.h"
#include "artifacts/generated/common/runtime/ApplicationBindings.gen.h"
#include "artifacts/generated/common/runtime/AsyncOperationBindings.gen.h"
#include "artifacts/generated/common/runtime/BehaviourBindings.gen.h"
#include "artifacts/generated/common/runtime/BoundsBindings.gen.h"
#include "artifacts/generated/common/runtime/CachingBindings.gen.h"
#include "artifacts/generated/common/runtime/ColorUtilityBindings.gen.h"
#include "artifacts/generated/common/runtime/ComponentBindings.gen.h"
#include "artifacts/generated/common/runtime/DrivenPropertyManagerBindings.gen.h"
#include "artifacts/generated/common/runtime/DrivenRectTransformTrackerBindings.gen.h"
#include "artifacts/generated/common/runtime/GameObjectBindings.gen.h"
#include "artifacts/generated/common/runtime/GizmosBindings.gen.h"
#include "artifacts/generated/common/runtime/GradientBindings.gen.h"
#include "artifacts/generated/common/runtime/Hash128Bindings.gen.h"
#include "artifacts/generated/common/runtime/InputBindings.gen.h"
#include "artifacts/generated/common/runtime/LayerMaskBindings.gen.h"
#include "artifacts/generated/common/runtime/MathfBindings.gen.h"
#include "artifacts/generated/common/runtime/NativeInputSystemBindings.gen.h"
#include "artifacts/generated/common/runtime/Matrix4x4Bindings.gen.h"
#include "artifacts/generated/common/runtime/ObjectBindings.gen.h"
#include "artifacts/generated/common/runtime/OrvixEventQueueSystemBindings.gen.h"
#include "artifacts/generated/common/runtime/OrvixLogWriterBindings.gen.h"
#include "artifacts/generated/common/runtime/QuaternionBindings.gen.h"
#include "artifacts/generated/common/runtime/RandomBindings.gen.h"
#include "artifacts/generated/common/runtime/RectOffsetBindings.gen.h"
#include "artifacts/generated/common/runtime/RectTransformBindings.gen.h"
#include "artifacts/generated/common/runtime/ResourcesBindings.gen.h"
#include "artifacts/generated/common/runtime/RuntimeUndoBindings.gen.h"
#include "artifacts/generated/common/runtime/SceneBindings.gen.h"
#include "artifacts/generated/common/runtime/SceneManagerBindings.gen.h"
#include "artifacts/generated/common/runtime/SceneUtilityBindings.gen.h"
#include "artifacts/generated/common/runtime/ScriptingRuntimeBindings.gen.h"
#include "artifacts/generated/common/runtime/SortingLayerBindings.gen.h"
#include "artifacts/generated/common/runtime/SystemInfoBindings.gen.h"
#include "artifacts/generated/common/runtime/TextAssetBindings.gen.h"
#include "artifacts/generated/common/runtime/TimeBindings.gen.h"
#include "artifacts/generated/common/runtime/TransformBindings.gen.h"
#include "artifacts/generated/common/runtime/UnsafeUtilityBindings.gen.h"
#include "artifacts/generated/common/runtime/Vector3Bindings.gen.h"

namespace
{
void RegisterTable(const InternalCallEntry* entries, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        RegisterInternalCall(entries[i].managedName, entries[i].function);
}
} // namespace

void RegisterMathBindings()
{
    RegisterTable(MathfBindings::kInternalCalls, MathfBindings::kInternalCallCount);
    RegisterTable(Vector3Bindings::kInternalCalls, Vector3Bindings::kInternalCallCount);
    RegisterTable(QuaternionBindings::kInternalCalls, QuaternionBindings::kInternalCallCount);
    RegisterTable(Matrix4x4Bindings::kInternalCalls, Matrix4x4Bindings::kInternalCallCount);
    RegisterTable(BoundsBindings::kInternalCalls, BoundsBindings::kInternalCallCount);
    RegisterTable(AnimationCurveBindings::kInternalCalls, AnimationCurveBindings::kInternalCallCount);
}

void RegisterGradientBindings()
{
    RegisterTable(GradientBindings::kInternalCalls, GradientBindings::kInternalCallCount);
}

void RegisterRectOffsetBindings()
{
    RegisterTable(RectOffsetBindings::kInternalCalls, RectOffsetBindings::kInternalCallCount);
}

void RegisterRandomBindings()
{
    RegisterTable(RandomBindings::kInternalCalls, RandomBindings::kInternalCallCount);
}

void RegisterColorUtilityBindings()
{
    RegisterTable(ColorUtilityBindings::kInternalCalls, ColorUtilityBindings::kInternalCallCount);
}

void RegisterTransformBindings()
{
    RegisterTable(TransformBindings::kInternalCalls, TransformBindings::kInternalCallCount);
}

void RegisterRectTransformBindings()
{
    RegisterTable(DrivenRectTransformTrackerBindings::kInternalCalls,
                  DrivenRectTransformTrackerBindings::kInternalCallCount);
    RegisterTable(RectTransformBindings::kInternalCalls, RectTransformBindings::kInternalCallCount);
}

void RegisterDrivenPropertyManagerBindings()
{
    RegisterTable(DrivenPropertyManagerBindings::kInternalCalls, DrivenPropertyManagerBindings::kInternalCallCount);
}

void RegisterBehaviourBindings()
{
    RegisterTable(BehaviourBindings::kInternalCalls, BehaviourBindings::kInternalCallCount);
}

void RegisterGameObjectBindings()
{
    RegisterTable(GameObjectBindings::kInternalCalls, GameObjectBindings::kInternalCallCount);
}

void RegisterComponentBindings()
{
    RegisterTable(ComponentBindings::kInternalCalls, ComponentBindings::kInternalCallCount);
}

void RegisterObjectBindings()
{
    RegisterTable(ObjectBindings::kInternalCalls, ObjectBindings::kInternalCallCount);
}

void RegisterSortingLayerBindings()
{
    RegisterTable(SortingLayerBindings::kInternalCalls, SortingLayerBindings::kInternalCallCount);
}

void RegisterLayerMaskBindings()
{
    RegisterTable(LayerMaskBindings::kInternalCalls, LayerMaskBindings::kInternalCallCount);
}

void RegisterAsyncOperationBindings()
{
    RegisterTable(AsyncOperationBindings::kInternalCalls, AsyncOperationBindings::kInternalCallCount);
}

void RegisterRuntimeUndoBindings()
{
    RegisterTable(RuntimeUndoBindings::kInternalCalls, RuntimeUndoBindings::kInternalCallCount);
}

void RegisterSystemInfoBindings()
{
    RegisterTable(SystemInfoBindings::kInternalCalls, SystemInfoBindings::kInternalCallCount);
}

void RegisterTimeBindings()
{
    RegisterTable(TimeBindings::kInternalCalls, TimeBindings::kInternalCallCount);
}

void RegisterHash128Bindings()
{
    RegisterTable(Hash128Bindings::kInternalCalls, Hash128Bindings::kInternalCallCount);
    RegisterTable(OrvixLogWriterBindings::kInternalCalls, OrvixLogWriterBindings::kInternalCallCount);
    RegisterTable(OrvixEventQueueSystemBindings::kInternalCalls, OrvixEventQueueSystemBindings::kInternalCallCount);
}

void RegisterGizmosBindings()
{
    RegisterTable(GizmosBindings::kInternalCalls, GizmosBindings::kInternalCallCount);
}

void RegisterScriptingRuntimeBindings()
{
    RegisterTable(ScriptingRuntimeBindings::kInternalCalls, ScriptingRuntimeBindings::kInternalCallCount);
}

void RegisterUnsafeUtilityBindings()
{
    RegisterTable(UnsafeUtilityBindings::kInternalCalls, UnsafeUtilityBindings::kInternalCallCount);
}

void RegisterNativeInputSystemBindings()
{
    RegisterTable(NativeInputSystemBindings::kInternalCalls, NativeInputSystemBindings::kInternalCallCount);
}

void RegisterApplicationBindings()
{
    RegisterTable(ApplicationBindings::kInternalCalls, ApplicationBindings::kInternalCallCount);
}

void RegisterBootConfigDataBindings()
{
    RegisterTable(BootConfigDataBindings::kInternalCalls, BootConfigDataBindings::kInternalCallCount);
}

void RegisterInputBindings()
{
    RegisterTable(DisplayBindings::kInternalCalls, DisplayBindings::kInternalCallCount);
    RegisterTable(GyroscopeBindings::kInternalCalls, GyroscopeBindings::kInternalCallCount);
    RegisterTable(LocationServiceBindings::kInternalCalls, LocationServiceBindings::kInternalCallCount);
    RegisterTable(CompassBindings::kInternalCalls, CompassBindings::kInternalCallCount);
    RegisterTable(InputBindings::kInternalCalls, InputBindings::kInternalCallCount);
    RegisterTable(CursorBindings::kInternalCalls, CursorBindings::kInternalCallCount);
}

namespace
{
// The core module's registrars in registration order.
void (*const kCoreRegistrars[])() = {
    &RegisterMathBindings,         &RegisterGradientBindings,      &RegisterRandomBindings,
    &RegisterColorUtilityBindings, &RegisterBehaviourBindings,     &RegisterComponentBindings,
    &RegisterGameObjectBindings,   &RegisterLayerMaskBindings,     &RegisterObjectBindings,
    &RegisterResourcesBindings,    &RegisterRuntimeUndoBindings,   &RegisterSortingLayerBindings,
    &RegisterTransformBindings,    &RegisterRectTransformBindings, &RegisterDrivenPropertyManagerBindings,
    &RegisterCacheBindings,        &RegisterAssetBundleManifestBindings, &RegisterAsyncOperationBindings,
    &RegisterAssetBundleBindings,  &RegisterTextAssetBindings,     &RegisterCachingBindings,
    &RegisterSystemInfoBindings,   &RegisterSceneBindings,         &RegisterSceneManagerBindings,
    &RegisterSceneUtilityBindings,
    // The general scripting classes, one registrar per class group.
    &RegisterHash128Bindings, &RegisterGizmosBindings, &RegisterScriptingRuntimeBindings, &RegisterUnsafeUtilityBindings,
    // The profiling namespace and the player connection, one per binding file.
    &RegisterPlayerConnectionInternalBindings, &RegisterPlayerConnectionBindings, &RegisterSamplerBindings,
    &RegisterRecorderBindings, &RegisterProfilerBindings,
    // The rendering namespace's GPU fences.
    &RegisterGPUFenceBindings,
    &RegisterTimeBindings,
    &RegisterNativeInputSystemBindings,
    &RegisterRectOffsetBindings,
    &RegisterApplicationBindings, &RegisterBootConfigDataBindings, &RegisterInputBindings,
};
} // namespace

void RegisterCoreInternalCalls(ModuleCallbacks& registry)
{
    for (void (*registrar)() : kCoreRegistrars)
        registrar();
    RunModuleRegistrations(registry);
    registry.registerBindings.Invoke();
}

void RegisterCoreInternalCalls()
{
    RegisterCoreInternalCalls(GetModuleCallbacks());
}

void GetAllUserAssemblyNames(dynamic_array<EngineString>& out)
{
    const int32_t count = GetManagedAssemblySlotCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const char* name = "";
        int32_t kind = 0;
        GetManagedAssemblySlot(i, name, kind);
        if (kind == kManagedAssemblyUser && name[0] != '\0')
            out.push_back(EngineString(name));
    }
}
