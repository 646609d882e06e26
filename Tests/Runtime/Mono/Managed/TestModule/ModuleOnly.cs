namespace OrvixEngine
{
    // A class only an engine module assembly defines.
    public class ModuleOnly
    {
    }
}
