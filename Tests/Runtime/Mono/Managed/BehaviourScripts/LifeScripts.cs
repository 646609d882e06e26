// Script components that report what the engine calls on them through an
// internal call the tests install.
using System.Collections;
using System.Runtime.CompilerServices;
using OrvixEngine;

namespace Life
{
    public static class Log
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Record(string text);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroySelf(Object target);
    }

    public class Recorder : MonoBehaviour
    {
        void Awake() { Log.Record("Awake"); }
        void OnEnable() { Log.Record("OnEnable"); }
        void Main() { Log.Record("Main"); }
        void Start() { Log.Record("Start"); }
        void Update() { Log.Record("Update"); }
        void LateUpdate() { Log.Record("LateUpdate"); }
        void OnDisable() { Log.Record("OnDisable"); }
        void OnDestroy() { Log.Record("OnDestroy"); }
    }

    public class ThrowingAwake : MonoBehaviour
    {
        void Awake() { throw new System.InvalidOperationException("awake refused"); }
        void OnEnable() { Log.Record("OnEnable"); }
        void Update() { Log.Record("Update"); }
    }

    public class DestroyedInAwake : MonoBehaviour
    {
        void Awake() { Log.Record("Awake"); Log.DestroySelf(this); }
        void OnEnable() { Log.Record("OnEnable"); }
    }

    public class DestroyedEverywhere : MonoBehaviour
    {
        void Awake() { Log.DestroySelf(this); }
        void OnEnable() { Log.DestroySelf(this); }
        void Start() { Log.DestroySelf(this); }
        void Update() { Log.DestroySelf(this); }
        void OnDisable() { Log.DestroySelf(this); }
        void OnDestroy() { Log.DestroySelf(this); }
    }

    public class Machine : MonoBehaviour
    {
        void Update() { Log.Record("Update"); }
        void OnQuiet() { Log.Record("OnQuiet"); }
    }

    public class Other {}

    public class Receiver : MonoBehaviour
    {
        void TakeInt(int value) { Log.Record("int " + value); }
        void TakeFloat(float value) { Log.Record("float tenths " + (int)(value * 10)); }
        void NoArgs() { Log.Record("NoArgs"); }
        void OnQuiet() { Log.Record("OnQuiet"); }
        void OnApplicationPause(bool paused) { Log.Record("pause " + paused); }
        void OnSkipWhenDisabled() { Log.Record("OnSkipWhenDisabled"); }
        void OnTexture(RenderTexture texture) { Log.Record("OnTexture"); }
        void Throws() { throw new System.InvalidOperationException("refused"); }
    }
}
