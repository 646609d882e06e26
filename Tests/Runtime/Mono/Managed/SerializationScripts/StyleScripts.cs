// Script classes whose fields are GUI styles, single and in collections, and
// a style that counts the calls made on it after it was read.
using System.Collections.Generic;
using OrvixEngine;

namespace Serial
{
    public class StyleFields : MonoBehaviour
    {
        public int head;
        public GUIStyle style;
        public GUIStyle[] styles;
        public List<GUIStyle> styleList;
        public int tail;
    }

    public class RecordingStyle : GUIStyle
    {
        static int s_Calls;
        public int afterDeserializeCalls;
        public int callIndex;

        void InternalOnAfterDeserialize()
        {
            ++afterDeserializeCalls;
            callIndex = ++s_Calls;
        }
    }

    public class RecordingStyleFields : MonoBehaviour
    {
        public int head;
        public RecordingStyle style;
        public RecordingStyle[] styles;
        public int tail;
    }
}
