namespace OrvixEngine
{
    public class AsyncOperation : YieldInstruction
    {
        internal System.IntPtr m_Ptr;

        public event System.Action<AsyncOperation> completed;

        internal void InvokeCompletionEvent()
        {
            if (completed != null)
                completed(this);
        }
    }
}
