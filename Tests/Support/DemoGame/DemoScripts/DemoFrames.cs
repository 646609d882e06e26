// The demo's one script: it counts the frames its object is updated in and
// logs each one, so that a run of the player shows its scripts at work.
using OrvixEngine;

public class DemoFrames : MonoBehaviour
{
    int frame;

    void Update()
    {
        ++frame;
        Debug.Log("Demo frame " + frame);
    }
}
