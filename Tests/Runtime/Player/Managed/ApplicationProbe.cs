using OrvixEngine;

namespace OrvixTests
{
    // What a game's scripts would ask of the player, one call per question.
    public static class ApplicationProbe
    {
        public static int logsSeen;
        public static string lastCondition = "";
        public static int lastType = -1;

        static void CountLog(string condition, string stackTrace, LogType type)
        {
            ++logsSeen;
            lastCondition = condition;
            lastType = (int)type;
        }

        static void AlsoCountLog(string condition, string stackTrace, LogType type) { ++logsSeen; }

        // What a behaviour's OnApplicationQuit does to stay running.
        public static void CancelFromQuitHandler() { Application.CancelQuit(); }
        public static void QuitNow() { Application.Quit(); }

        public static void Listen()
        {
            Application.logMessageReceived += CountLog;
            Application.logMessageReceived += AlsoCountLog;
        }

        public static void StopListening()
        {
            Application.logMessageReceived -= CountLog;
            Application.logMessageReceived -= AlsoCountLog;
        }

        public static int Platform() { return Application.platform; }
        public static int Reachability() { return Application.internetReachability; }
        public static bool AnyEditorOrWeb() { return Application.isEditor || Application.isWebPlayer || Application.webSecurityEnabled; }
        public static bool NoIdentity()
        {
            return Application.installerName == "" && Application.identifier == "" && Application.installMode == 0
                && Application.sandboxType == 0 && Application.webSecurityHostUrl == "" && Application.srcValue == null;
        }
        public static string Product() { return Application.companyName + "/" + Application.productName + "/" + Application.version; }
        public static string EngineVersion() { return Application.orvixVersion; }
        public static string Guid() { return Application.buildGUID; }
        public static float Progress(int index) { return Application.GetStreamProgressForLevel(index); }
        public static bool CanLoad(int index) { return Application.CanStreamedLevelBeLoaded(index); }
        public static bool CanLoadByName(string name) { return Application.CanStreamedLevelBeLoadedByName(name); }
        public static bool HasOption(string name) { return Application.HasARGV(name); }
        public static string OptionValue(string name) { return Application.GetValueForARGV(name); }
        public static string Tags()
        {
            Application.SetBuildTags(new string[] { "beta", "", "ünï" });
            return string.Join(",", Application.GetBuildTags());
        }
        public static int FrameRate(int rate) { Application.targetFrameRate = rate; return Application.targetFrameRate; }
        public static bool Background(bool run) { Application.runInBackground = run; return Application.runInBackground; }
        public static void Unload() { Application.Unload(); }
        public static void ExternalCall(string text) { Application.ExternalCall(text); }
        public static int TraceOfType(int logType, int mode)
        {
            Application.SetStackTraceLogType((LogType)logType, (StackTraceLogType)mode);
            return (int)Application.GetStackTraceLogType((LogType)logType);
        }
        public static int PlainTrace(int mode)
        {
            Application.stackTraceLogType = (StackTraceLogType)mode;
            return (int)Application.stackTraceLogType;
        }
        public static bool AuthorizationIsDone()
        {
            AsyncOperation operation = Application.RequestUserAuthorization(3);
            return operation != null && operation.isDone && Application.HasUserAuthorization(3);
        }
    }
}
