using System;

namespace Game
{
    public class MySO : OrvixEngine.ScriptableObject
    {
        public int constructed;

        public MySO()
        {
            constructed++;
        }

        public static MySO MakeWithNew()
        {
            return new MySO();
        }
    }

    public class Camera : OrvixEngine.MonoBehaviour
    {
    }

    public class PlainThing
    {
    }

    public class WrappedThing : OrvixEngine.Object
    {
    }
}

public class GlobalSO : OrvixEngine.ScriptableObject
{
    public static GlobalSO MakeWithNew()
    {
        return new GlobalSO();
    }
}
