namespace Game
{
    public class OnlyOneParameterConstructor
    {
        public static int s_Constructed;

        public OnlyOneParameterConstructor(int value)
        {
            s_Constructed += value;
        }
    }

    // Compiled as "List`1" and "List`10", outside the core library.
    public class List<T>
    {
    }

    public class List<A, B, C, D, E, F, G, H, I, J>
    {
    }

    public class Queries
    {
        public static void NoParameters()
        {
        }

        public static System.Collections.Generic.List<int> MakeList()
        {
            return new System.Collections.Generic.List<int>();
        }

        public static object BoxedFloat()
        {
            return 1.5f;
        }
    }
}
