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
