// A stand-in for the managed input module: it records what the player hands
// it, so the native side's tests can read it back.
using System;
using System.Runtime.InteropServices;

namespace OrvixEngineInternal.Input
{
    public struct NativeInputDeviceInfo
    {
        public int deviceId;
        public string deviceDescriptor;
    }

    public static class NativeInputSystem
    {
        static string s_Log = "";

        public static void NotifyDeviceDiscovered(ref NativeInputDeviceInfo info)
        {
            s_Log += "device " + info.deviceId + " " + info.deviceDescriptor + ";";
        }

        public static void NotifyEvents(int eventCount, IntPtr eventData)
        {
            s_Log += "events " + eventCount + (eventData == IntPtr.Zero ? " null" : "");
            int offset = 0;
            for (int i = 0; i < eventCount; ++i)
            {
                uint type = (uint)Marshal.ReadInt32(eventData, offset);
                int size = Marshal.ReadInt32(eventData, offset + 4);
                int device = Marshal.ReadInt32(eventData, offset + 8);
                s_Log += " " + type + "/" + size + "/" + device;
                offset += size;
            }
            s_Log += ";";
        }

        public static void NotifyUpdate(int updateMode)
        {
            s_Log += "update " + updateMode + ";";
        }

        public static string TakeLog()
        {
            string log = s_Log;
            s_Log = "";
            return log;
        }
    }
}
