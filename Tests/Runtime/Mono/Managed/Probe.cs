using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Managed callers of the internal calls the runtime tests register.
    public static class Probe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int NativeAdd(int a, int b);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int TableA();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int TableB();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int TableC();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int TableD();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void NativeRaise(int which);

        // An array made by managed code, handed to the native side.
        public static string[] MakeWords(int count)
        {
            string[] words = new string[count];
            for (int i = 0; i < count; ++i)
                words[i] = "word" + i;
            return words;
        }

        public static int CallNativeAdd()
        {
            return NativeAdd(40, 2);
        }

        // -1 when the call has no native function.
        public static int CallTable(int which)
        {
            try
            {
                switch (which)
                {
                    case 0: return TableA();
                    case 1: return TableB();
                    case 2: return TableC();
                    default: return TableD();
                }
            }
            catch (Exception)
            {
                return -1;
            }
        }

        public static int CallNested(int which)
        {
            try
            {
                return which == 0 ? Outer.Inner.Slashed() : Outer.Inner.Dotted();
            }
            catch (Exception)
            {
                return -1;
            }
        }

        // The class and message of what the native side raised.
        public static string CatchRaise(int which)
        {
            try
            {
                NativeRaise(which);
                return "returned";
            }
            catch (Exception e)
            {
                return e.GetType().FullName + "|" + e.Message;
            }
        }
    }

    public static class Outer
    {
        public static class Inner
        {
            [MethodImpl(MethodImplOptions.InternalCall)] public static extern int Slashed();
            [MethodImpl(MethodImplOptions.InternalCall)] public static extern int Dotted();
        }
    }
}
