using System;
using System.IO;

namespace OrvixEngine
{
    // A script's stream read by native file code; results go to native values.
    internal static class ManagedStreamHelpers
    {
        static Stream Checked(Stream stream)
        {
            if (stream == null)
                throw new ArgumentNullException("stream");
            return stream;
        }

        internal static void ManagedStreamRead(byte[] buffer, int offset, int count, Stream stream, out int result)
        {
            result = Checked(stream).Read(buffer, offset, count);
        }

        internal static void ManagedStreamSeek(long offset, SeekOrigin origin, Stream stream, out long result)
        {
            result = Checked(stream).Seek(offset, origin);
        }

        internal static void ManagedStreamLength(Stream stream, out long result)
        {
            result = Checked(stream).Length;
        }
    }
}
