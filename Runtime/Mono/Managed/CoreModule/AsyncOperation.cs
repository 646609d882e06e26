namespace OrvixEngine
{
    // Native code writes the operation into the first field: the runtime must
    // not move the event's reference field ahead of it.
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Sequential)]
    public class AsyncOperation : YieldInstruction
    {
        internal System.IntPtr m_Ptr;

        public event System.Action<AsyncOperation> completed;

        public extern bool isDone
        {
            [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.InternalCall)]
            get;
        }

        internal void InvokeCompletionEvent()
        {
            if (completed != null)
                completed(this);
        }
    }
}
