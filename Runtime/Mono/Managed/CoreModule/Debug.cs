// What scripts log through: the handler's two internal calls reach the
// engine's message entry point.
namespace OrvixEngine
{
    internal sealed class DebugLogHandler
    {
        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        internal static extern void Internal_Log(int logType, string message, Object context);

        [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
        internal static extern void Internal_LogException(System.Exception exception, Object context);
    }

    public static class Debug
    {
        // Log types of the handler: 0 error, 2 warning, 3 log.
        public static void Log(object message) { DebugLogHandler.Internal_Log(3, Text(message), null); }

        public static void LogWarning(object message) { DebugLogHandler.Internal_Log(2, Text(message), null); }

        public static void LogError(object message) { DebugLogHandler.Internal_Log(0, Text(message), null); }

        public static void LogException(System.Exception exception) { DebugLogHandler.Internal_LogException(exception, null); }

        static string Text(object message) { return message != null ? message.ToString() : "Null"; }
    }
}
