namespace OrvixEngine
{
    // The engine's own exception, raised by native code for engine faults.
    public class OrvixException : System.Exception
    {
        public OrvixException() {}
        public OrvixException(string message) : base(message) {}
    }
}
