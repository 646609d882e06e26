// Script classes whose fields are nested serializable classes and structs,
// references to engine objects, collections of both, and fixed-size buffers.
using System;
using System.Collections.Generic;
using OrvixEngine;

namespace Serial
{
    [Serializable]
    public struct Inner
    {
        public int a;
        public float b;
    }

    [Serializable]
    public struct Outer
    {
        public int before;
        public Inner inner;
        public int after;
    }

    [Serializable]
    public class Leaf
    {
        public int value = 7;
        public string label = "leaf";
    }

    [Serializable]
    public class Holder
    {
        public TextAsset asset;
        public int count;
    }

    public class NestedFields : MonoBehaviour
    {
        public int head;
        public Outer outer;
        public Leaf leaf;
        public int tail;
    }

    public class ReferenceFields : MonoBehaviour
    {
        public TextAsset asset;
        public Texture texture;
        public Holder holder;
        public int after;
    }

    // References whose objects may be of many classes, some no Behaviour.
    public class BehaviourReferences : MonoBehaviour
    {
        public Behaviour single;
        public Behaviour[] behaviours;
    }

    public class NestedCollections : MonoBehaviour
    {
        public Outer[] structs;
        public List<Leaf> leaves;
        public Leaf[] leafArray;
        public TextAsset[] assets;
        public List<TextAsset> assetList;
        public int after;
    }

    [Serializable]
    public unsafe struct Buffers
    {
        public fixed int wide[8];
        public fixed int narrow[4];
        public int between;
        public fixed bool flags[4];
        public fixed byte octets[4];
        public fixed char letters[2];
    }

    public class BufferFields : MonoBehaviour
    {
        public Buffers buffers;
        public int after;
    }

    public static class MakeNested
    {
        public static List<Leaf> Leaves(int count)
        {
            var list = new List<Leaf>();
            for (int i = 0; i < count; ++i)
                list.Add(new Leaf { value = 100 + i });
            return list;
        }
    }
}
