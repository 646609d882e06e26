namespace OrvixEngine
{
    // The managed side of every engine object; native code keeps the object
    // pointer right after the header.
    public class Object
    {
        internal System.IntPtr m_CachedPtr;
    }

    public class Component : Object {}

    public class Behaviour : Component {}

    public class MonoBehaviour : Behaviour
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public extern void Invoke(string methodName, float time);

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public extern void CancelInvoke(string methodName);

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        extern void CancelInvokeAll();

        public void CancelInvoke()
        {
            CancelInvokeAll();
        }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        public extern bool IsInvoking(string methodName);

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        extern bool IsInvokingAll();

        public bool IsInvoking()
        {
            return IsInvokingAll();
        }
    }

    public class ScriptableObject : Object
    {
        // A script that runs the constructor itself gets its native object here.
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void Internal_CreateScriptableObject(ScriptableObject self);
    }

    public class YieldInstruction {}
}
