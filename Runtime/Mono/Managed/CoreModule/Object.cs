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

    public class ScriptableObject : Object {}

    public class YieldInstruction {}
}
