using System.Runtime.InteropServices;

namespace OrvixTests
{
    // A script that calls into one of the game's native plug-ins by its bare
    // name, as games import theirs.
    public static class PluginProbe
    {
        [DllImport("fixtureCountingPlugin")]
        static extern int FixtureLoads();

        public static int LoadsSeenByThePlugin() { return FixtureLoads(); }
    }
}
