// The demo's one script: it logs its awakening, each frame its object is
// updated in, the keys typed in that frame and the application's focus,
// pause and quit messages; it asks for 30 frames a second, and with the
// option "-frames N" it quits the application at frame N.
using OrvixEngine;

public class DemoFrames : MonoBehaviour
{
    int frame;
    int quitAtFrame;

    void Awake()
    {
        Application.targetFrameRate = 30;
        quitAtFrame = ParseFrameCount(Application.GetValueForARGV("frames"));
        Debug.Log("Demo awake");
    }

    void Update()
    {
        ++frame;
        Debug.Log("Demo frame " + frame);
        string typed = Input.inputString;
        if (typed.Length > 0)
            Debug.Log("Demo keys " + typed);
        if (frame == quitAtFrame)
            Application.Quit();
    }

    void OnApplicationFocus(bool focused) { Debug.Log("OnApplicationFocus " + (focused ? "true" : "false")); }

    void OnApplicationPause(bool paused) { Debug.Log("OnApplicationPause " + (paused ? "true" : "false")); }

    void OnApplicationQuit() { Debug.Log("OnApplicationQuit"); }

    // Digits only, by hand: no culture is needed to read the option; 0 for
    // anything else, which never quits.
    static int ParseFrameCount(string text)
    {
        int count = 0;
        if (text.Length == 0 || text.Length > 9)
            return 0;
        foreach (char c in text)
        {
            if (c < '0' || c > '9')
                return 0;
            count = count * 10 + (c - '0');
        }
        return count;
    }
}
