// Script classes stored with their components: plain fields, a reference to
// an engine asset, and classes a component cannot run or build.
using OrvixEngine;

public class Unscoped : MonoBehaviour
{
    public int value;
}

namespace Stored
{
    public class Holder : MonoBehaviour
    {
        public int count = 3;
        public string label = "made";
        public TextAsset asset;
    }

    public class Settings : ScriptableObject
    {
        public int level;
    }

    public abstract class Base : MonoBehaviour {}

    public class Plain {}

    public class Refusing : MonoBehaviour
    {
        public Refusing() { throw new System.InvalidOperationException("refused"); }
    }

    // Its field's type lies in an assembly the data folder leaves out, so
    // the runtime cannot lay out an object of the class.
    public class Unbuildable : MonoBehaviour
    {
        public Absent.Payload payload;
    }
}
