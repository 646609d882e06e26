// Types the test scripts are compiled against but that no test data folder
// holds: a class with a field of one of them cannot be laid out at run time.
namespace Absent
{
    public struct Payload
    {
        public int value;
    }
}
