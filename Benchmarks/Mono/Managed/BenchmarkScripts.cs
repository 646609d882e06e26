namespace Bench
{
    public static class Calls
    {
        public static int Sum(int a, int b, int c)
        {
            return a + b + c;
        }
    }

    public class Wrapped
    {
        System.IntPtr m_CachedPtr;
    }
}
