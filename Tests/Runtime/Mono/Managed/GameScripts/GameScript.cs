namespace Game
{
    public class GameScript
    {
    }
}
