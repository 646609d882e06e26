// Script classes whose fields are engine classes that wrap a native value:
// curves, gradients and rectangle offsets, single and in collections.
using System.Collections.Generic;
using OrvixEngine;

namespace Serial
{
    public class WrappedValueFields : MonoBehaviour
    {
        public int head;
        public AnimationCurve curve;
        public Gradient gradient;
        public RectOffset offset;
        public AnimationCurve[] curves;
        public List<Gradient> gradients;
        public RectOffset[] offsets;
        public int tail;
    }

    // Values without engine-object references only.
    public class ReferenceFreeWrappedFields : MonoBehaviour
    {
        public AnimationCurve curve;
        public Gradient[] gradients;
        public RectOffset offset;
    }
}
