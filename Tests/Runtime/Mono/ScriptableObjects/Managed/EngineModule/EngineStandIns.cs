using System;
using System.Runtime.CompilerServices;

// Stand-ins for the engine module's script base classes and stack-trace
// utility, for the tests of wrappers, calls and scriptable objects.
namespace OrvixEngine
{
    public class Object
    {
        IntPtr m_CachedPtr;

        public IntPtr CachedPointer { get { return m_CachedPtr; } }
    }

    public class Component : Object
    {
    }

    public class Behaviour : Component
    {
    }

    public class MonoBehaviour : Behaviour
    {
    }

    public class ScriptableObject : Object
    {
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateScriptableObject(ScriptableObject self);
    }

    public static class StackTraceUtility
    {
        // The frames the tests expect: the engine's own utility reads them
        // from the debugging information, which these builds carry none of.
        static void ExtractStringFromExceptionInternal(object exception, out string message, out string stackTrace)
        {
            Exception e = (Exception)exception;
            message = e.GetType().Name + ": " + e.Message;
            stackTrace = "Game.Thrower.Throw () (at Assets/A.cs:7)\n";
        }

        static string PostprocessStacktrace(string oldString, bool strip)
        {
            return "processed: " + oldString;
        }
    }
}
