using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using OrvixEngine;

namespace ObjectApiTests
{
    // What the receivers did, in order; the native side reads and clears it.
    public static class Journal
    {
        static List<string> s_Entries = new List<string>();

        public static void Add(string entry)
        {
            s_Entries.Add(entry);
        }

        public static string Text()
        {
            return string.Join(",", s_Entries.ToArray());
        }

        public static void Clear()
        {
            s_Entries.Clear();
        }
    }

    // The test's own hook into native code, run after a receiver wrote.
    public static class Hooks
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void AfterReceive(MonoBehaviour receiver);
    }

    public interface IHit
    {
    }

    public class Receiver : MonoBehaviour, IHit
    {
        public string label = "";

        void Ping()
        {
            Journal.Add(label);
            Hooks.AfterReceive(this);
        }

        void Tick()
        {
            Journal.Add("Tick:" + label);
        }

        void Tock()
        {
            Journal.Add("Tock:" + label);
        }

        void WithParameter(int value)
        {
            Journal.Add("WithParameter:" + value);
        }

        public string TryInvoke(string method, float delay, float rate)
        {
            try
            {
                InvokeRepeating(method, delay, rate);
                return "";
            }
            catch (System.Exception exception)
            {
                return exception.Message;
            }
        }

        public void InvokeOnce(string method, float delay)
        {
            Invoke(method, delay);
        }

        public void Cancel(string method)
        {
            CancelInvoke(method);
        }

        public bool Pending(string method)
        {
            return IsInvoking(method);
        }

        public bool AnyPending()
        {
            return IsInvoking();
        }
    }

    public class DerivedReceiver : Receiver
    {
    }

    public class OtherReceiver : MonoBehaviour
    {
        void Ping()
        {
            Journal.Add("other");
        }
    }

    public class StaticReceiver : MonoBehaviour
    {
        static void Ping()
        {
            Journal.Add("static");
        }
    }

    // An engine wrapper class that implements the interface.
    public class HitCamera : Camera, IHit
    {
    }

    public class Asset : ScriptableObject
    {
    }

    public class UnloadedAsset : ScriptableObject
    {
        void OnDisable()
        {
            Journal.Add("OnDisable");
        }
    }

    public class Player : MonoBehaviour
    {
        void Update()
        {
        }

        void BeginTurn()
        {
        }

        IEnumerator Start()
        {
            yield return null;
        }
    }

    public class EmptyIterator
    {
        public static IEnumerator Walk()
        {
            yield return null;
        }
    }
}

namespace ObjectApiTests
{
    public struct Pair
    {
        public int first;
        public float second;
    }

    public static class Lists
    {
        public static List<Component> WithCapacity(int capacity)
        {
            return new List<Component>(capacity);
        }

        public static int Capacity(List<Component> list)
        {
            return list.Capacity;
        }
    }

    public static class FakeProfilerApi
    {
        public static void BeginSample()
        {
        }
    }
}
