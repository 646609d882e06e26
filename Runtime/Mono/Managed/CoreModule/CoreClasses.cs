// The rest of the core module's classes and the engine's calls into them,
// present so that native code finds every class and method it looks up.
namespace OrvixEngine
{
    public class _AndroidJNIHelper {}

    public class AndroidJNIHelper {}

    // The native value lives behind the first field; serialization copies it.
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Sequential)]
    public class AnimationCurve
    {
        internal System.IntPtr m_Ptr;

        public AnimationCurve() { Init(null); }
        ~AnimationCurve() { Cleanup(); }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Init(Keyframe[] keys);
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    public sealed class AssemblyIsEditorAssembly : System.Attribute {}

    public class AssetBundleCreateRequest : AsyncOperation
    {
        public extern AssetBundle assetBundle
        {
            [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
            get;
        }
    }

    public class AssetBundleRequest : AsyncOperation {}

    public struct AtomicSafetyHandle {}

    public static class AttributeHelperEngine
    {
        internal static bool CheckIsEditorScript(System.Type klass) { return false; }
        internal static int GetDefaultExecutionOrderFor(System.Type klass)
        {
            DefaultExecutionOrder order =
                (DefaultExecutionOrder)System.Attribute.GetCustomAttribute(klass, typeof(DefaultExecutionOrder), true);
            return order != null ? order.order : 0;
        }
        internal static System.Type GetParentTypeDisallowingMultipleInclusion(System.Type klass) { return null; }
        internal static System.Type[] GetRequiredComponents(System.Type klass) { return null; }
    }

    public class BitStream {}

    public struct BoneWeight {}

    public struct Bounds
    {
        public Vector3 m_Center;
        public Vector3 m_Extents;
    }

    public struct BoundsInt
    {
        public Vector3Int m_Position;
        public Vector3Int m_Size;
    }

    public struct CachedAssetBundle {}

    // 16 bytes, as native code writes it.
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }

    public class Camera : Behaviour
    {
        internal static void FireOnPostRender(object p0) { }
        internal static void FireOnPreCull(object p0) { }
        internal static void FireOnPreRender(object p0) { }
    }

    public struct Color32
    {
        public byte r, g, b, a;
    }

    public enum ColorGamut {}

    public sealed class ContextMenu : System.Attribute {}

    // The handle of a native coroutine record, whose address it keeps in its
    // first field; the record lives at least as long as the handle.
    public sealed class Coroutine : YieldInstruction
    {
        internal System.IntPtr m_Ptr;

        private Coroutine() {}

        ~Coroutine()
        {
            ReleaseCoroutine(m_Ptr);
        }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void ReleaseCoroutine(System.IntPtr ptr);
    }

    public class CullingGroup
    {
        internal static void SendEvents(object p0, System.IntPtr p1, int p2) { }
    }

    public class CustomRenderTexture : RenderTexture {}

    public struct CustomRenderTextureUpdateZone {}

    [System.AttributeUsage(System.AttributeTargets.Class)]
    public sealed class DefaultExecutionOrder : System.Attribute
    {
        public DefaultExecutionOrder(int order)
        {
            this.order = order;
        }

        public int order { get; private set; }
    }

    public class DiagnosticSwitch
    {
        internal static void AppendDiagnosticSwitchToList(object p0, string p1, string p2, int p3, object p4, object p5, object p6, object p7, object p8) { }
    }

    public static class EnumInfo
    {
        internal static object CreateEnumInfoFromNativeEnum(object p0, object p1, object p2, bool p3) { return null; }
    }

    public struct ExposedReference<T> {}

    public class FailedToLoadScriptObject : Object {}

    // The native value lives behind the first field; serialization copies it.
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Sequential)]
    public class Gradient
    {
        internal System.IntPtr m_Ptr;

        public Gradient() { Init(); }
        ~Gradient() { Cleanup(); }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Init();
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    // A style of the immediate-mode GUI; the native style lives behind the
    // first field and is what serialization stores.
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Sequential)]
    public class GUIStyle
    {
        internal System.IntPtr m_Ptr;

        public GUIStyle() { Init(); }
        ~GUIStyle() { Cleanup(); }

        // Read styles hold new native values: nothing managed caches them yet.
        private void InternalOnAfterDeserialize() { }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Init();
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    // 16 bytes, as native code writes it.
    public struct Hash128
    {
        uint m_u32_0;
        uint m_u32_1;
        uint m_u32_2;
        uint m_u32_3;
    }

    public sealed class HelpURLAttribute : System.Attribute {}

    public sealed class HideInInspector : System.Attribute {}

    public class HostData {}

    public sealed class ImageEffectAfterScale : System.Attribute {}

    public sealed class ImageEffectOpaque : System.Attribute {}

    public sealed class ImageEffectTransformsToLDR : System.Attribute {}

    public interface ISerializationCallbackReceiver
    {
        void OnAfterDeserialize();
        void OnBeforeSerialize();
    }

    public struct LayerMask
    {
        public int m_Mask;
    }

    public class LightmapData {}

    public struct LOD {}

    // Column after column: m<row><column>.
    public struct Matrix4x4
    {
        public float m00, m10, m20, m30;
        public float m01, m11, m21, m31;
        public float m02, m12, m22, m32;
        public float m03, m13, m23, m33;
    }

    public struct NetworkMessageInfo {}

    public struct NetworkPlayer {}

    public struct NetworkViewID {}

    public struct Plane {}

    public sealed class PreferBinarySerialization : System.Attribute {}

    public class ProceduralPropertyDescription {}

    public struct PropertyName
    {
        public int id;
    }

    public struct Quaternion
    {
        public float x, y, z, w;
    }

    public struct Rect
    {
        public float m_XMin, m_YMin, m_Width, m_Height;
    }

    public struct RectInt
    {
        public int m_XMin, m_YMin, m_Width, m_Height;
    }

    // The native value lives behind the first field; serialization copies it.
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Sequential)]
    public class RectOffset
    {
        internal System.IntPtr m_Ptr;

        public RectOffset() { Init(); }
        ~RectOffset() { Cleanup(); }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Init();
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        private extern void Cleanup();
    }

    public class RectTransform : Component
    {
        internal static void SendReapplyDrivenProperties(object p0) { }
    }

    public class RenderTexture : Texture {}

    public struct Resolution {}

    public class ResourceRequest : AsyncOperation {}

    public sealed class RPC : System.Attribute {}

    public static class SendMouseEvents
    {
        internal static void DoSendMouseEvents(int p0) { }
        internal static void SetMouseMoved() { }
    }

    public sealed class SerializeField : System.Attribute {}

    public sealed class SerializePrivateVariables : System.Attribute {}

    public static class SetupCoroutine
    {
        internal static object InvokeMember(object p0, string p1, object p2) { return null; }
        // The engine reads MoveNext's answer as one byte at the address.
        internal static void InvokeMoveNext(object enumerator, System.IntPtr returnValueAddress)
        {
            if (returnValueAddress == System.IntPtr.Zero)
                throw new System.ArgumentException("Return value address cannot be 0.", "returnValueAddress");
            bool more = ((System.Collections.IEnumerator)enumerator).MoveNext();
            System.Runtime.InteropServices.Marshal.WriteByte(returnValueAddress, more ? (byte)1 : (byte)0);
        }
    }

    public class Texture : Object {}

    public class TrackedReference {}

    public struct Vector2
    {
        public float x, y;
    }

    public struct Vector2Int
    {
        public int m_X, m_Y;
    }

    public struct Vector3
    {
        public float x, y, z;
    }

    public struct Vector3Int
    {
        public int m_X, m_Y, m_Z;
    }

    public struct Vector4
    {
        public float x, y, z, w;
    }

    public sealed class WaitForEndOfFrame : YieldInstruction {}

    public sealed class WaitForFixedUpdate : YieldInstruction {}

    public sealed class WaitForSeconds : YieldInstruction
    {
        // Read by the engine as the first field.
        internal float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }
}

namespace OrvixEngine.Collections
{
    public enum Allocator {}

    public sealed class DeallocateOnJobCompletionAttribute : System.Attribute {}

    public sealed class NativeContainerAttribute : System.Attribute {}

    public sealed class NativeContainerIsAtomicWriteOnlyAttribute : System.Attribute {}

    public sealed class NativeContainerSupportsDeallocateOnJobCompletionAttribute : System.Attribute {}

    public sealed class NativeContainerSupportsMinMaxWriteRestrictionAttribute : System.Attribute {}

    public sealed class NativeDisableParallelForRestrictionAttribute : System.Attribute {}

    public sealed class NativeFixedLengthAttribute : System.Attribute {}

    public sealed class NativeMatchesParallelForLengthAttribute : System.Attribute {}

    public sealed class ReadOnlyAttribute : System.Attribute {}

    public sealed class WriteOnlyAttribute : System.Attribute {}
}

namespace OrvixEngine.CSSLayout
{
    public static class Native
    {
        internal static void CSSNodeMeasureInvoke(System.IntPtr p0, float p1, int p2, float p3, int p4, System.IntPtr p5) { }
    }
}

namespace OrvixEngine.Events
{
    public class OrvixEventBase {}
}

namespace OrvixEngine.Experimental.Playables
{
    public struct CameraPlayable {}

    public struct MaterialEffectPlayable {}

    public struct TextureMixerPlayable {}

    public struct TexturePlayableOutput {}
}

namespace OrvixEngine.Experimental.Rendering
{
    public struct CameraProperties {}

    public struct CoreCameraValues {}

    public struct CullResults {}

    public struct DrawShadowsSettings {}

    public static class RenderPipelineManager
    {
        internal static void CleanupRenderPipeline() { }
        internal static void DoRenderLoop_Internal(object p0, object p1, System.IntPtr p2) { }
    }

    public struct ScriptableCullingParameters {}

    public struct ShadowSplitData {}

    public struct VisibleLight {}

    public struct VisibleReflectionProbe {}
}

namespace OrvixEngine.Networking.PlayerConnection
{
    public static class PlayerConnection
    {
        internal static void ConnectedCallbackInternal(int p0) { }
        internal static void DisconnectedCallback(int p0) { }
        internal static void MessageCallbackInternal(System.IntPtr p0, ulong p1, ulong p2, string p3) { }
    }
}

namespace OrvixEngine.Playables
{
    public struct Playable {}

    public class PlayableAsset : ScriptableObject
    {
        internal static void Internal_CreatePlayable(object p0, int p1, object p2, System.IntPtr p3) { }
        internal static void Internal_GetPlayableAssetDuration(object p0, System.IntPtr p1) { }
    }

    public class PlayableBehaviour {}

    public struct PlayableGraph {}

    public struct PlayableHandle {}

    public struct PlayableOutput {}

    public struct PlayableOutputHandle {}

    public struct ScriptPlayableOutput {}
}

namespace OrvixEngine.Profiling
{
    public class CustomSampler {}

    public static class Profiler {}

    public class Recorder {}

    public class Sampler {}
}

namespace OrvixEngine.Rendering
{
    public class CommandBuffer {}

    public struct GPUFence {}

    public enum GraphicsDeviceType {}

    public struct ReflectionProbeBlendInfo {}

    public struct SphericalHarmonicsL2 {}
}

namespace OrvixEngine.Serialization
{
    public sealed class FormerlySerializedAsAttribute : System.Attribute {}
}

namespace OrvixEngine.O2D
{
    public static class SpriteAtlasManager
    {
        internal static bool RequestAtlas(string p0) { return false; }
    }
}

namespace OrvixEngine.Windows.Speech
{
    public class DictationRecognizer
    {
        internal void DictationRecognizer_InvokeCompletedEvent(int p0) { }
        internal void DictationRecognizer_InvokeErrorEvent(string p0, int p1) { }
        internal void DictationRecognizer_InvokeHypothesisGeneratedEvent(string p0) { }
        internal void DictationRecognizer_InvokeResultGeneratedEvent(string p0, int p1) { }
    }

    public static class PhraseRecognitionSystem
    {
        internal static void PhraseRecognitionSystem_InvokeErrorEvent(int p0) { }
        internal static void PhraseRecognitionSystem_InvokeStatusChangedEvent(int p0) { }
    }

    public class PhraseRecognizer
    {
        internal void InvokePhraseRecognizedEvent(string p0, int p1, object p2, long p3, long p4) { }
        internal static object MarshalSemanticMeaning(System.IntPtr p0, System.IntPtr p1, System.IntPtr p2, int p3) { return null; }
    }
}
