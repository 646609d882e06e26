// The demo's input module: it logs the devices the player reports and each
// key press and release it hands over ("KEYD 97"), so a run's log shows the
// native input reaching managed code.
using System;
using System.Runtime.InteropServices;
using OrvixEngine;

namespace OrvixEngineInternal.Input
{
    public struct NativeInputDeviceInfo
    {
        public int deviceId;
        public string deviceDescriptor;
    }

    public static class NativeInputSystem
    {
        // Each event starts with its type, its size, the device and the time;
        // a key event's key code follows.
        const int kValueOffset = 20;
        const uint kKeyDown = 0x4B455944; // "KEYD"
        const uint kKeyUp = 0x4B455955;   // "KEYU"

        public static void NotifyDeviceDiscovered(ref NativeInputDeviceInfo info)
        {
            Debug.Log("Input device " + info.deviceId);
        }

        public static void NotifyEvents(int eventCount, IntPtr eventData)
        {
            int offset = 0;
            for (int i = 0; i < eventCount; ++i)
            {
                uint type = (uint)Marshal.ReadInt32(eventData, offset);
                int size = Marshal.ReadInt32(eventData, offset + 4);
                if ((type == kKeyDown || type == kKeyUp) && size >= kValueOffset + 4)
                    Debug.Log((type == kKeyDown ? "KEYD " : "KEYU ") + Marshal.ReadInt32(eventData, offset + kValueOffset));
                if (size <= 0)
                    break;
                offset += size;
            }
        }

        public static void NotifyUpdate(int updateMode) { }
    }
}
