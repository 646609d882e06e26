// Large collections of nested structs and of engine-object references for
// the field-serialization benchmarks.
using System;
using OrvixEngine;

namespace Serial
{
    [Serializable]
    public struct Particle
    {
        public Vector3 position;
        public float size;
        public int id;
    }

    public class BigCollections : MonoBehaviour
    {
        public Particle[] particles;
        public TextAsset[] assets;
    }
}
