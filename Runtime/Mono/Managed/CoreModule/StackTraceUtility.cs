namespace OrvixEngine
{
    public static class StackTraceUtility
    {
        static string s_ProjectFolder = string.Empty;

        internal static void SetProjectFolder(string folder)
        {
            s_ProjectFolder = folder ?? string.Empty;
        }

        internal static string ExtractStackTrace()
        {
            return PostprocessStacktrace(new System.Diagnostics.StackTrace(1, true).ToString(), false);
        }

        // Paths under the project folder are shown relative to it.
        internal static string PostprocessStacktrace(string trace, bool stripEngineInternalInformation)
        {
            if (trace == null)
                return string.Empty;
            return s_ProjectFolder.Length > 0 ? trace.Replace(s_ProjectFolder, string.Empty) : trace;
        }

        internal static void ExtractStringFromExceptionInternal(object exception, out string message, out string stackTrace)
        {
            System.Exception e = exception as System.Exception;
            if (e == null)
            {
                message = string.Empty;
                stackTrace = string.Empty;
                return;
            }
            message = e.Message.Length > 0 ? e.GetType().Name + ": " + e.Message : e.GetType().Name;
            stackTrace = PostprocessStacktrace(e.StackTrace, false);
        }
    }
}
