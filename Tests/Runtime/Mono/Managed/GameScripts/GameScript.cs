namespace Game
{
    public class GameScript
    {
    }
}

namespace Game
{
    public class Outer
    {
        public class Middle
        {
            public class Inner
            {
            }
        }
    }

    public class Base
    {
        public void Update()
        {
        }
    }

    public class Derived : Base
    {
    }
}

namespace Game
{
    public class Shell
    {
        public class Inner
        {
        }
    }
}

namespace Game
{
    public class Methods
    {
        public void M<U>()
        {
        }

        public int M()
        {
            return 1;
        }

        public static void Shared()
        {
        }

        public void Own()
        {
        }

        public void Pair(int a, int b)
        {
        }
    }
}
