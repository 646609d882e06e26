// Coroutines started by the scripts themselves through the engine's calls,
// each step written to the journal.
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;

namespace ObjectApiTests
{
    public class Stepper : MonoBehaviour
    {
        static Stepper s_Kept;
        static Coroutine s_Inner;

        static void Try(System.Action action)
        {
            try
            {
                action();
                Journal.Add("ok");
            }
            catch (System.Exception e)
            {
                Journal.Add(e.GetType().Name + ":" + e.Message);
            }
        }

        IEnumerator Steps()
        {
            Journal.Add("step 1");
            yield return null;
            Journal.Add("step 2");
            yield return null;
            Journal.Add("step 3");
        }

        IEnumerator Seconds()
        {
            yield return new WaitForSeconds(1.0f);
            Journal.Add("after a second");
        }

        IEnumerator NaNSeconds()
        {
            yield return new WaitForSeconds(float.NaN);
            Journal.Add("never");
        }

        IEnumerator Fixed()
        {
            yield return new WaitForFixedUpdate();
            Journal.Add("fixed");
        }

        IEnumerator EndOfFrame()
        {
            yield return new WaitForEndOfFrame();
            Journal.Add("end of frame");
        }

        IEnumerator AtOnce()
        {
            Journal.Add("at once");
            yield break;
        }

        IEnumerator Throws()
        {
            throw new System.InvalidOperationException("step refused");
        }

        IEnumerator Inner()
        {
            Journal.Add("inner 1");
            yield return null;
            Journal.Add("inner 2");
        }

        IEnumerator Outer()
        {
            s_Inner = StartCoroutine(Inner());
            yield return s_Inner;
            Journal.Add("outer resumed");
        }

        IEnumerator SecondWaiter()
        {
            yield return s_Inner;
            Journal.Add("second resumed");
        }

        IEnumerator Nesting()
        {
            yield return Inner();
            Journal.Add("after nested");
        }

        // A coroutine that steps once per frame for as long as it runs.
        public IEnumerator Forever()
        {
            while (true)
                yield return null;
        }

        // Set by the test: the managed side of a native operation.
        public AsyncOperation operation;

        IEnumerator Operation()
        {
            Journal.Add("before operation");
            yield return operation;
            Journal.Add("after operation");
        }

        IEnumerator SecondOperationWaiter()
        {
            yield return operation;
            Journal.Add("second after operation");
        }

        IEnumerator Waiting()
        {
            yield return new WaitForSeconds(5.0f);
            Journal.Add("never");
        }

        // A typed iterator: its yielded field is of a class, not object.
        IEnumerator<WaitForSeconds> TypedSeconds()
        {
            yield return new WaitForSeconds(1.0f);
            Journal.Add("typed after a second");
        }

        // A typed iterator of a value: "Current" boxes the field.
        IEnumerator<int> Numbers()
        {
            yield return 1;
            Journal.Add("after 1");
            yield return 2;
            Journal.Add("after 2");
        }

        public void StartWrittenByHand()
        {
            StartCoroutine(new CountingSteps());
        }

        public void StartTypedIterators()
        {
            StartCoroutine(TypedSeconds());
            StartCoroutine(Numbers());
        }

        public void StartOuterAndSecondWaiter()
        {
            StartCoroutine(Outer());
            StartCoroutine(SecondWaiter());
        }

        public void StartByEnumerator(string which)
        {
            IEnumerator routine = which == "Steps" ? Steps() : which == "AtOnce" ? AtOnce() : Nesting();
            Journal.Add(StartCoroutine(routine) == null ? "no handle" : "handle");
        }

        public void StartTwoWaitingAndStopByName()
        {
            StartCoroutine("Waiting");
            StartCoroutine("Waiting");
            StopCoroutine("Waiting");
        }

        public void StartAndStopByEnumerator()
        {
            IEnumerator routine = Nesting();
            StartCoroutine(routine);
            StopCoroutine(routine);
        }

        public void ArgumentChecks()
        {
            Try(() => StartCoroutine((IEnumerator)null));
            Try(() => StartCoroutine((string)null, null));
            Try(() => StopCoroutine((IEnumerator)null));
            Try(() => StopCoroutine((Coroutine)null));
        }

        public void Keep()
        {
            s_Kept = this;
        }

        public static void CallsOnKept()
        {
            Try(() => s_Kept.StopAllCoroutines());
            Try(() => s_Kept.StartCoroutine(s_Kept.Steps()));
            Try(() => s_Kept.StartCoroutine("Steps"));
            Try(() => s_Kept.StopCoroutine("Steps"));
            Try(() => s_Kept.IsInvoking());
            Try(() => s_Kept.CancelInvoke());
            Try(() => { bool layout = s_Kept.useGUILayout; });
        }

        public void GUILayoutFlag()
        {
            Journal.Add(useGUILayout ? "layout" : "no layout");
            useGUILayout = false;
            Journal.Add(useGUILayout ? "layout" : "no layout");
        }
    }

    // An enumerator written by hand whose "Current" does work of its own:
    // each step asks it once.
    public class CountingSteps : IEnumerator
    {
        int m_Step;

        public bool MoveNext()
        {
            ++m_Step;
            Journal.Add("move " + m_Step);
            return m_Step < 3;
        }

        public object Current
        {
            get
            {
                Journal.Add("current " + m_Step);
                return m_Step == 2 ? new WaitForSeconds(1.0f) : null;
            }
        }

        public void Reset() {}
    }

    public class GuiScript : MonoBehaviour
    {
        void OnGUI() { Journal.Add("gui"); }
    }
}
