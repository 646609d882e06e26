// Script classes holding every field kind that managed serialization stores
// or leaves out.
using System;
using System.Collections.Generic;
using OrvixEngine;

namespace Serial
{
    public enum SmallEnum { First = 1, Second = 2 }

    public enum WideEnum : long { First = 1 }

    public class Selection : MonoBehaviour
    {
        public int publicField;
        [SerializeField] private int privateSerialized;
        protected int protectedField;
        private int privateField;
        public static int staticField;
        public const int constField = 3;
        public readonly int readonlyField = 4;
        [NonSerialized] public int nonSerializedField;
        public Action callback;
        public Dictionary<int, int> map;
        public List<int> list;
        public int[] array;
        public SmallEnum smallEnum;
        public Selection other;
        public PlainSelf plain;

        public int Hidden() { return privateSerialized + protectedField + privateField; }
    }

    [SerializePrivateVariables]
    public class PrivateKept : MonoBehaviour
    {
        private int hidden;
        protected int guarded;

        public int Sum() { return hidden + guarded; }
    }

    public class BaseFields : MonoBehaviour
    {
        public int baseField;
    }

    public class DerivedFields : BaseFields
    {
        public int derivedField;
    }

    [Serializable]
    public class PlainSelf
    {
        public PlainSelf next;
        public int value;
    }

    public class WideEnumHolder : MonoBehaviour
    {
        public WideEnum wide;
        public int after;
    }

    public class Callbacks : MonoBehaviour, ISerializationCallbackReceiver
    {
        public int value;
        public int before;
        public int after;

        public void OnBeforeSerialize() { before++; }
        public void OnAfterDeserialize() { after++; }
    }

    [Serializable] public class Nest1 { public Nest2 n; }
    [Serializable] public class Nest2 { public Nest3 n; }
    [Serializable] public class Nest3 { public Nest4 n; }
    [Serializable] public class Nest4 { public Nest5 n; }
    [Serializable] public class Nest5 { public Nest6 n; }
    [Serializable] public class Nest6 { public Nest7 n; }
    [Serializable] public class Nest7 { public Nest8 n; }
    [Serializable] public class Nest8 { public Nest9 n; public int leaf; }
    [Serializable] public class Nest9 { public int v; }

    public class Deep : MonoBehaviour
    {
        public Nest1 n;
    }

    public class Values : MonoBehaviour
    {
        public bool flag;
        public char letter;
        public string text;
        public Matrix4x4 matrix;
        public float single;
        public Color32 color32;
        public LayerMask mask;
        public Vector3 position;
        public Vector2 planar;
        public Vector4 quad;
        public Quaternion rotation;
        public Color color;
        public Rect rect;
        public RectInt rectInt;
        public Vector2Int cell;
        public Vector3Int voxel;
        public Bounds bounds;
        public BoundsInt boundsInt;
        public PropertyName property;
        public byte octet;
        public sbyte signedOctet;
        public short shortValue;
        public ushort ushortValue;
        public uint uintValue;
        public long longValue;
        public ulong ulongValue;
        public double doubleValue;
        public int intValue;
        public SmallEnum smallEnum;
    }

    public class Collections : MonoBehaviour
    {
        public int[] ints;
        public List<int> intList;
        public string[] strings;
        public List<string> stringList;
        public Vector3[] vectors;
        public float[] floats;
        public bool[] flags;
        public short[] shorts;
        public Matrix4x4[] matrices;
        public Color32[] colors;
        public PropertyName[] properties;
    }

    public class BenchmarkFields : MonoBehaviour
    {
        public int i0, i1, i2, i3, i4, i5, i6, i7;
        public float f0, f1, f2, f3, f4, f5, f6, f7;
        public bool b0, b1, b2, b3;
        public long l0, l1;
        public double d0, d1;
        public Vector3 v0, v1, v2;
        public Quaternion q0;
        public Color c0;
        public string s0;
    }

    public class BigArrays : MonoBehaviour
    {
        public float[] floats;
        public Vector3[] vectors;
    }
}

namespace Serial
{
    public class SwapProbe : OrvixEngine.MonoBehaviour
    {
        public float single;
        public OrvixEngine.Color32 color;
        public short half;
        public long wide;
        public string text;
    }

    public static class Make
    {
        public static System.Collections.Generic.List<int> IntList(int size, int capacity)
        {
            var list = new System.Collections.Generic.List<int>(capacity);
            for (int i = 0; i < size; ++i)
                list.Add(100 + i);
            return list;
        }
    }
}
