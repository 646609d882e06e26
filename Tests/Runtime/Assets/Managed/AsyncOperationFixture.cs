using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The managed side of a loading-queue operation as scripts hold it: the
    // native operation in the first field, the completion event counted.
    public class AsyncOperation
    {
        internal IntPtr m_Ptr;
        public static int completions;
        public static AsyncOperation lastCompleted;

        [MethodImpl(MethodImplOptions.InternalCall)] extern void InternalDestroy();
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern bool allowSceneActivation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public void Destroy()
        {
            InternalDestroy();
        }

        void InvokeCompletionEvent()
        {
            completions++;
            lastCompleted = this;
        }
    }

    public class ResourceRequest : AsyncOperation
    {
    }

    public static class AsyncProbe
    {
        public static int Completions() { return AsyncOperation.completions; }
        public static bool WasLastCompleted(AsyncOperation operation) { return AsyncOperation.lastCompleted == operation; }
        public static bool IsDone(AsyncOperation operation) { return operation.isDone; }
        public static bool IsResourceRequest(AsyncOperation operation) { return operation is ResourceRequest; }
        public static float Progress(AsyncOperation operation) { return operation.progress; }
        public static void Destroy(AsyncOperation operation) { operation.Destroy(); }

        public static int SetPriority(AsyncOperation operation, int value)
        {
            operation.priority = value;
            return operation.priority;
        }

        // The message of the exception every call but the destroy raises on
        // a wrapper without its operation; "" when none did.
        public static string CallsOnAnEmptyWrapper()
        {
            AsyncOperation empty = new AsyncOperation();
            empty.Destroy();
            string messages = "";
            try { bool done = empty.isDone; } catch (NullReferenceException e) { messages += e.Message + ";"; }
            try { float p = empty.progress; } catch (NullReferenceException e) { messages += e.Message + ";"; }
            try { int p = empty.priority; } catch (NullReferenceException e) { messages += e.Message + ";"; }
            try { empty.priority = 1; } catch (NullReferenceException e) { messages += e.Message + ";"; }
            try { bool a = empty.allowSceneActivation; } catch (NullReferenceException e) { messages += e.Message + ";"; }
            try { empty.allowSceneActivation = true; } catch (NullReferenceException e) { messages += e.Message + ";"; }
            return messages;
        }
    }
}
