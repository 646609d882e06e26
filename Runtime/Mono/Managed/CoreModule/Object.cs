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

    public class MonoBehaviour : Behaviour {}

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
