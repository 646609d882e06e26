namespace OrvixEngine
{
    // Laid out as the native records the bindings copy element by element.
    public struct Color
    {
        public float r, g, b, a;
    }

    public struct Keyframe
    {
        public float time, value, inTangent, outTangent;
    }

    public struct GradientColorKey
    {
        public Color color;
        public float time;
    }

    public struct GradientAlphaKey
    {
        public float alpha;
        public float time;
    }
}
