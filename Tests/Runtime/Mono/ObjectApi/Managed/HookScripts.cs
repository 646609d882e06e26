// Scripts that take part in the GUI, the render manager's pass after the
// cameras and the camera's image filters; each call goes to the journal.
using OrvixEngine;

namespace ObjectApiTests
{
    public class GuiStarter : MonoBehaviour
    {
        void Start() { Journal.Add("start"); }
        void OnGUI() { Journal.Add("gui"); }
    }

    public class RenderObjectScript : MonoBehaviour
    {
        public string label = "";
        void Start() { Journal.Add(label + " start"); }
        void OnRenderObject() { Journal.Add(label + " render object"); }
    }

    public class OpaqueAfterScaleFilter : MonoBehaviour
    {
        [ImageEffectOpaque]
        [ImageEffectAfterScale]
        void OnRenderImage(RenderTexture source, RenderTexture destination) { Journal.Add("opaque"); }
    }

    public class AfterScaleLDRFilter : MonoBehaviour
    {
        [ImageEffectAfterScale]
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination) { Journal.Add("after scale"); }
    }

    public class PlainFilter : MonoBehaviour
    {
        void Start() { Journal.Add("filter start"); }
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Journal.Add(source == null && destination == null ? "filter" : "filter with textures");
        }
    }

    public class OpaqueOnlyFilter : MonoBehaviour
    {
        [ImageEffectOpaque]
        void OnRenderImage(RenderTexture source, RenderTexture destination) { Journal.Add("opaque only"); }
    }

    public class AudioFilterScript : MonoBehaviour
    {
        void OnAudioFilterRead(float[] data, int channels) {}
    }
}
