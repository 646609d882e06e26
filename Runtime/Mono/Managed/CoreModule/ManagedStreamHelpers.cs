using System;
using System.IO;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // A script's stream read by native file code; results go to native memory.
    internal static class ManagedStreamHelpers
    {
        static Stream Checked(Stream stream)
        {
            if (stream == null)
                throw new ArgumentNullException("stream");
            return stream;
        }

        internal static void ManagedStreamRead(byte[] buffer, int offset, int count, Stream stream, IntPtr result)
        {
            Marshal.WriteInt32(result, Checked(stream).Read(buffer, offset, count));
        }

        internal static void ManagedStreamSeek(long offset, SeekOrigin origin, Stream stream, IntPtr result)
        {
            Marshal.WriteInt64(result, Checked(stream).Seek(offset, origin));
        }

        internal static void ManagedStreamLength(Stream stream, IntPtr result)
        {
            Marshal.WriteInt64(result, Checked(stream).Length);
        }
    }
}
