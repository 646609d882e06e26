namespace OrvixEngine.SceneManagement
{
    public struct Scene
    {
        internal int m_Handle;

        public int handle { get { return m_Handle; } }
    }

    public enum LoadSceneMode
    {
        Single = 0,
        Additive = 1,
    }

    public static class SceneManager
    {
        public static event System.Action<Scene, LoadSceneMode> sceneLoaded;
        public static event System.Action<Scene> sceneUnloaded;
        public static event System.Action<Scene, Scene> activeSceneChanged;

        internal static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
        {
            if (sceneLoaded != null)
                sceneLoaded(scene, mode);
        }

        internal static void Internal_SceneUnloaded(Scene scene)
        {
            if (sceneUnloaded != null)
                sceneUnloaded(scene);
        }

        internal static void Internal_ActiveSceneChanged(Scene previous, Scene active)
        {
            if (activeSceneChanged != null)
                activeSceneChanged(previous, active);
        }
    }
}
