// A test game: its start-up methods and its handlers of the scene events
// record their calls in one log that the process tests read.
using OrvixEngine.SceneManagement;

public static class CallLog
{
    static string s_Text = "";

    public static void Add(string entry)
    {
        s_Text += s_Text.Length == 0 ? entry : " " + entry;
    }

    public static string Take()
    {
        string text = s_Text;
        s_Text = "";
        return text;
    }

    public static void ListenToScenes()
    {
        SceneManager.sceneLoaded += (scene, mode) => Add("loaded(" + scene.handle + "," + (int)mode + ")");
        SceneManager.sceneUnloaded += scene => Add("unloaded(" + scene.handle + ")");
        SceneManager.activeSceneChanged += (previous, next) => Add("active(" + previous.handle + "," + next.handle + ")");
    }
}

public class Boot
{
    static void Early() { CallLog.Add("Boot.Early"); }
    static void Late() { CallLog.Add("Boot.Late"); }
}

public class BaseOfGame
{
    static void Inherited() { CallLog.Add("BaseOfGame.Inherited"); }
}

public class Game : BaseOfGame
{
    static void Before() { CallLog.Add("Game.Before"); }
    static void Throws() { CallLog.Add("Game.Throws"); throw new System.InvalidOperationException("start-up failed"); }
    static void GenericOnly<T>() { CallLog.Add("Game.GenericOnly"); }
}
