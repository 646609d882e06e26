namespace OrvixEngine
{
    // Run once by the player after the engine's assemblies are loaded.
    internal static class ClassLibraryInitializer
    {
        static int s_InitCount;

        static void Init()
        {
            s_InitCount++;
        }

        static int GetInitCount()
        {
            return s_InitCount;
        }
    }
}
