// Script classes whose method signatures the script class cache checks; each
// case's class is called Foo, in a namespace of its own.
using System.Collections;
using OrvixEngine;

namespace Kinds
{
    public class Behaviour : MonoBehaviour {}
    public class Scriptable : ScriptableObject {}
    public class Plain {}
    public abstract class Abstract : MonoBehaviour {}
    public class Generic<T> : MonoBehaviour {}
    public class Closed : Generic<int> {}
    [DefaultExecutionOrder(42)]
    public class Ordered : MonoBehaviour {}
}

namespace StartEnumerator
{
    public class Foo : MonoBehaviour { IEnumerator Start() { yield break; } }
}

namespace StartVoid
{
    public class Foo : MonoBehaviour { void Start() {} }
}

namespace UpdateCoroutine
{
    public class Foo : MonoBehaviour { IEnumerator Update() { yield break; } }
}

namespace UpdateParameter
{
    public class Foo : MonoBehaviour { void Update(int frame) {} }
}

namespace StaticUpdate
{
    public class Foo : MonoBehaviour { static void Update() {} }
}

namespace PrivateBaseAwake
{
    public class Base : MonoBehaviour { void Awake() {} }
    public class Foo : Base {}
}

namespace DerivedAwake
{
    public class Base : MonoBehaviour { void Awake() {} }
    public class Foo : Base { void Awake() {} }
}

namespace RenderImageOne
{
    public class Foo : MonoBehaviour { void OnRenderImage(RenderTexture source) {} }
}

namespace RenderImageTexture
{
    public class Foo : MonoBehaviour { void OnRenderImage(RenderTexture source, Texture destination) {} }
}

namespace RenderImageInt
{
    public class Foo : MonoBehaviour { void OnRenderImage(RenderTexture source, int destination) {} }
}

namespace CollisionTwo
{
    public class Foo : MonoBehaviour { void OnCollisionEnter(object a, object b) {} }
}

namespace CollisionObject
{
    public class Foo : MonoBehaviour { void OnCollisionEnter(object collision) {} }
}

namespace CollisionNone
{
    public class Foo : MonoBehaviour { void OnCollisionEnter() {} }
}

namespace ParameterlessWithData
{
    public class Foo : MonoBehaviour { void OnQuiet(int value) {} }
}

namespace LevelLoaded
{
    public class Foo : MonoBehaviour { void OnLevelWasLoaded() {} }
}

namespace N
{
    public class Outer
    {
        public class Inner : MonoBehaviour {}
    }
}

public class GlobalScript : MonoBehaviour {}
