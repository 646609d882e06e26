// Start-up methods of a test game: each records its call.
using OrvixEngine.SceneManagement;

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
