using System;

namespace Game
{
    // These builds carry no debugging information, so a thrown exception has
    // no source lines of its own: this one names the frame a script build
    // would show.
    public class ScriptFailure : InvalidOperationException
    {
        public ScriptFailure(string message) : base(message) {}

        public override string StackTrace
        {
            get { return "Game.Thrower.Throw () (at Assets/A.cs:7)\n"; }
        }
    }

    public class Thrower
    {
        public int value = 3;

        public static void Throw()
        {
            throw new ScriptFailure("boom");
        }

        public static bool ThrowBool() { throw new ScriptFailure("boom"); }
        public static int ThrowInt() { throw new ScriptFailure("boom"); }
        public static float ThrowFloat() { throw new ScriptFailure("boom"); }
        public static string ThrowString() { throw new ScriptFailure("boom"); }

        public static int Sum(int a, int b, int c)
        {
            return a + b + c;
        }

        public static bool IsTrue(bool b) { return b; }
        public static float Half(float f) { return f / 2; }
        public static string Greet(string name) { return "hello " + name; }

        static int s_InstanceCalls;

        public int Instance()
        {
            s_InstanceCalls++;
            return value;
        }

        public static int GetInstanceCalls() { return s_InstanceCalls; }

        public static int TakesThing(PlainThing thing) { return 1; }

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        static extern void RaiseEngine();

        // Where the class of what the native side raised comes from.
        public static string CatchEngine()
        {
            try
            {
                RaiseEngine();
                return "returned";
            }
            catch (Exception e)
            {
                return e.GetType().Assembly.GetName().Name + "|" + e.GetType().FullName + "|" + e.Message;
            }
        }
    }
}
