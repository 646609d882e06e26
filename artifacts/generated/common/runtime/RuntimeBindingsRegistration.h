#pragma once
// Registrars of the runtime classes' internal calls, each walking its tables
// in order through RegisterInternalCall. The scripting start-up calls them once.

// OrvixEngine.Mathf, Vector3, Quaternion, Matrix4x4, Bounds, then the
// AnimationCurve calls, in that order.
void RegisterMathBindings();
void RegisterGradientBindings();
void RegisterRectOffsetBindings();
void RegisterRandomBindings();
void RegisterColorUtilityBindings();
// OrvixEngine.Transform; DrivenRectTransformTracker then RectTransform;
// DrivenPropertyManager.
void RegisterTransformBindings();
void RegisterRectTransformBindings();
void RegisterDrivenPropertyManagerBindings();
// OrvixEngine.Behaviour, GameObject and Component.
void RegisterBehaviourBindings();
void RegisterGameObjectBindings();
void RegisterComponentBindings();
// OrvixEngine.Object, SortingLayer, LayerMask and RuntimeUndo.
void RegisterObjectBindings();
void RegisterSortingLayerBindings();
void RegisterLayerMaskBindings();
void RegisterRuntimeUndoBindings();
// OrvixEngine.AsyncOperation: the loading queue's operations as scripts hold them.
void RegisterAsyncOperationBindings();
// OrvixEngine.SystemInfo.
void RegisterSystemInfoBindings();
// OrvixEngine.Time: the time manager's 23 calls.
void RegisterTimeBindings();
// OrvixEngine.Hash128, OrvixLogWriter and OrvixEventQueueSystem; Gizmos;
// ScriptingRuntime; UnsafeUtility.
void RegisterHash128Bindings();
void RegisterGizmosBindings();
void RegisterScriptingRuntimeBindings();
void RegisterUnsafeUtilityBindings();
// The native input system's calls for the managed input module.
void RegisterNativeInputSystemBindings();
// OrvixEngine.Application's 60 calls; OrvixEngine.BootConfigData's three.
void RegisterApplicationBindings();
void RegisterBootConfigDataBindings();
// OrvixEngine.Display; Gyroscope, LocationService, Compass and Input; Cursor.
void RegisterInputBindings();
// OrvixEngine.Resources: ResourcesBindings.gen.h. OrvixEngine.Cache and
// AssetBundleManifest: the asset-bundle library's CacheBindings.h and
// AssetBundleManifestBindings.h. The profiling and player-connection
// registrars: Runtime/Profiling/Bindings/ProfilingBindings.h.

struct ModuleCallbacks;
// Run when the scripting runtime sets up its domain: every registrar above
// in the order of the core registrar table, then the module registrations
// (once per registry), then the modules' binding registrars in list order.
void RegisterCoreInternalCalls(ModuleCallbacks& registry);
void RegisterCoreInternalCalls();

class EngineString;
template<typename T> class dynamic_array;
// The names of the loaded user assemblies, in slot order; for the scripting
// runtime's user-assembly query.
void GetAllUserAssemblyNames(dynamic_array<EngineString>& out);
