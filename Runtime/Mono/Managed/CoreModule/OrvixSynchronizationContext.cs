using System.Collections.Generic;
using System.Threading;

namespace OrvixEngine
{
    // Work posted from any thread runs on the main thread when the player
    // loop asks for it.
    public sealed class OrvixSynchronizationContext : SynchronizationContext
    {
        readonly List<KeyValuePair<SendOrPostCallback, object>> m_Queue = new List<KeyValuePair<SendOrPostCallback, object>>();

        public override void Post(SendOrPostCallback callback, object state)
        {
            lock (m_Queue)
                m_Queue.Add(new KeyValuePair<SendOrPostCallback, object>(callback, state));
        }

        public override SynchronizationContext CreateCopy()
        {
            return this;
        }

        void Run()
        {
            KeyValuePair<SendOrPostCallback, object>[] work;
            lock (m_Queue)
            {
                work = m_Queue.ToArray();
                m_Queue.Clear();
            }
            foreach (KeyValuePair<SendOrPostCallback, object> item in work)
                item.Key(item.Value);
        }

        internal static void InitializeSynchronizationContext()
        {
            if (!(Current is OrvixSynchronizationContext))
                SetSynchronizationContext(new OrvixSynchronizationContext());
        }

        internal static void ExecuteTasks()
        {
            OrvixSynchronizationContext context = Current as OrvixSynchronizationContext;
            if (context != null)
                context.Run();
        }
    }
}
