using OrvixEngine;

namespace OrvixTests
{
    // What a game's scripts keep between runs, through the managed class.
    public static class PlayerPrefsProbe
    {
        public static void Store(string key, int number, float fraction, string text)
        {
            PlayerPrefs.SetInt(key + ".int", number);
            PlayerPrefs.SetFloat(key + ".float", fraction);
            PlayerPrefs.SetString(key + ".text", text);
        }

        public static int Number(string key) { return PlayerPrefs.GetInt(key + ".int", -1); }
        public static float Fraction(string key) { return PlayerPrefs.GetFloat(key + ".float", -1.0f); }
        public static string Text(string key) { return PlayerPrefs.GetString(key + ".text", "none"); }
        public static bool Has(string key) { return PlayerPrefs.HasKey(key); }
        public static void Forget(string key) { PlayerPrefs.DeleteKey(key); }
        public static void DeleteAll() { PlayerPrefs.DeleteAll(); }
        public static void Save() { PlayerPrefs.Save(); }
    }
}
