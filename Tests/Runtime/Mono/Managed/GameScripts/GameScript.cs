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

namespace Game
{
    public class GraphStop
    {
        public void OnGraphStart()
        {
        }
    }

    public class GraphBetween : GraphStop
    {
    }

    public class GraphStart : GraphBetween
    {
    }

    public class GraphOwn : GraphStop
    {
        public new void OnGraphStart()
        {
        }
    }

    public class Holder<T> : Base
    {
    }

    public class Closed : Holder<int>
    {
    }

    // Named as the core library's dictionary, outside it.
    public class Dictionary<K, V>
    {
    }

    [OrvixEngine.DefaultExecutionOrder(-7)]
    public class Script : OrvixEngine.MonoBehaviour
    {
    }

    public class LaterScript : Script
    {
    }
}
