// The scene events of the engine's core module as scripts receive them,
// recorded for the process tests; and two scene calls of scripts.
using System.Runtime.CompilerServices;

namespace OrvixEngine.SceneManagement
{
    public struct Scene
    {
        public int m_Handle;
    }

    public enum LoadSceneMode
    {
        Single = 0,
        Additive = 1
    }

    public static class CallLog
    {
        static string s_Text = "";

        public static void Add(string entry)
        {
            s_Text += s_Text.Length == 0 ? entry : " " + entry;
        }

        public static string Take()
        {
            string text = s_Text;
            s_Text = "";
            return text;
        }
    }

    public static class SceneManager
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int get_sceneCount();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetActiveScene(out Scene scene);

        public static int ActiveHandle()
        {
            Scene scene;
            INTERNAL_CALL_GetActiveScene(out scene);
            return scene.m_Handle;
        }

        static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
        {
            CallLog.Add("loaded(" + scene.m_Handle + "," + (int)mode + ")");
        }

        static void Internal_SceneUnloaded(Scene scene)
        {
            CallLog.Add("unloaded(" + scene.m_Handle + ")");
        }

        static void Internal_ActiveSceneChanged(Scene previous, Scene next)
        {
            CallLog.Add("active(" + previous.m_Handle + "," + next.m_Handle + ")");
            CallLog.Add("count=" + get_sceneCount() + " active=" + ActiveHandle());
        }
    }
}
