using System;
using OrvixEngine;

namespace OrvixTests
{
    // What a game's scripts ask of the input: each call's answer, or the
    // message of the exception it raised.
    public static class InputProbe
    {
        static string Try(Func<bool> query)
        {
            try { return query() ? "true" : "false"; }
            catch (ArgumentException e) { return e.Message; }
        }

        public static string Key(int code) { return Try(() => Input.GetKey(code)); }
        public static string KeyDown(int code) { return Try(() => Input.GetKeyDown(code)); }
        public static string KeyUp(int code) { return Try(() => Input.GetKeyUp(code)); }
        public static string KeyNamed(string name) { return Try(() => Input.GetKey(name)); }
        public static string Mouse(int button) { return Try(() => Input.GetMouseButton(button)); }
        public static string Touch() { return Try(() => { Input.GetTouch(0); return true; }); }
        public static string Acceleration() { return Try(() => { Input.GetAccelerationEvent(0); return true; }); }

        static float Flag(bool value) { return value ? 1f : 0f; }

        // Numbers, not text: formatting them needs globalization data this
        // runtime folder does not carry.
        public static float[] Sensors()
        {
            Quaternion attitude = Input.gyro.attitude;
            LocationInfo last = Input.location.lastData;
            Input.location.Start();
            return new float[] {
                Input.touchCount, Flag(Input.touchSupported), Flag(Input.multiTouchEnabled),
                Flag(Input.isGyroAvailable), Flag(Input.gyro.enabled), attitude.w,
                Input.compass.trueHeading, (float)Input.compass.timestamp,
                Flag(Input.location.isEnabledByUser), Input.location.status,
                (float)last.timestamp, Flag(Input.mousePresent), Input.deviceOrientation };
        }

        public static float[] Pointer()
        {
            Vector3 mouse = Input.mousePosition;
            Input.compositionCursorPos = new Vector2 { x = 4, y = 5 };
            Input.imeCompositionMode = 2;
            return new float[] { mouse.x, mouse.y, mouse.z, Input.compositionCursorPos.y, Input.imeCompositionMode,
                Flag(Input.anyKey), Input.GetAxisRaw("NoSuchAxis") };
        }

        public static string Text() { return Input.inputString; }

        public static string JoystickNames() { return string.Join(";", Input.GetJoystickNames()); }

        // The count, then each display's system width and height.
        public static float[] DisplaySizes()
        {
            Display[] all = Display.displays;
            float[] sizes = new float[1 + 2 * all.Length];
            sizes[0] = all.Length;
            for (int i = 0; i < all.Length; ++i)
            {
                sizes[1 + 2 * i] = all[i].systemWidth;
                sizes[2 + 2 * i] = all[i].systemHeight;
            }
            return sizes;
        }

        public static string CursorStateWithoutAScreen()
        {
            Cursor.visible = false;
            Cursor.lockState = 1;
            return Cursor.visible + "," + Cursor.lockState;
        }
    }
}
