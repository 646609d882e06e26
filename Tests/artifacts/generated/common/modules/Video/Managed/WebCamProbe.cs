using OrvixEngine;

namespace OrvixTests
{
    // The webcam calls as a game makes them; every answer is text, numbers
    // as integers.
    public static class WebCamProbe
    {
        static WebCamTexture s_Texture;

        public static string Devices()
        {
            WebCamDevice[] devices = WebCamTexture.devices;
            string text = devices.Length.ToString();
            foreach (WebCamDevice device in devices)
                text += "|" + device.name + (device.isFrontFacing ? " front" : " back");
            return text;
        }

        static string Describe(WebCamTexture texture)
        {
            return texture.deviceName + " " + texture.requestedWidth + "x" + texture.requestedHeight + "@" +
                   (int)texture.requestedFPS + (texture.isPlaying ? " playing" : " stopped");
        }

        public static string Created(string deviceName, int width, int height, int fps)
        {
            return Describe(new WebCamTexture(deviceName, width, height, fps));
        }

        public static string CreatedWithDefaults()
        {
            return Describe(new WebCamTexture());
        }

        public static string SettersStoreTheRequest()
        {
            var texture = new WebCamTexture("Cam");
            texture.deviceName = "Other";
            texture.requestedWidth = 64;
            texture.requestedHeight = 48;
            texture.requestedFPS = 15.9f;
            return Describe(texture);
        }

        static int Byte(float channel)
        {
            return (int)System.Math.Round(channel * 255.0f);
        }

        static string Text(Color color)
        {
            return Byte(color.r) + "," + Byte(color.g) + "," + Byte(color.b) + "," + Byte(color.a);
        }

        static string Text(Color32[] colors)
        {
            if (colors == null)
                return "null";
            string text = colors.Length.ToString();
            foreach (Color32 color in colors)
                text += "|" + color.r + "," + color.g + "," + color.b + "," + color.a;
            return text;
        }

        public static string PixelsOfAStoppedTexture()
        {
            var texture = new WebCamTexture("Cam");
            return Text(texture.GetPixel(0, 0)) + " " + texture.GetPixels32().Length + " " +
                   Text(texture.GetPixels(0, 0, 2, 1)[1]);
        }

        public static string Start(string deviceName)
        {
            s_Texture = new WebCamTexture(deviceName);
            s_Texture.Play();
            return Describe(s_Texture) + (s_Texture.didUpdateThisFrame ? " updated" : " not updated");
        }

        public static string Frame()
        {
            return (s_Texture.didUpdateThisFrame ? "updated " : "not updated ") + Text(s_Texture.GetPixels32());
        }

        public static string Pixel(int x, int y)
        {
            return Text(s_Texture.GetPixel(x, y));
        }

        public static string Block(int x, int y, int blockWidth, int blockHeight)
        {
            Color[] colors = s_Texture.GetPixels(x, y, blockWidth, blockHeight);
            if (colors == null)
                return "null";
            string text = colors.Length.ToString();
            foreach (Color color in colors)
                text += "|" + Text(color);
            return text;
        }

        public static string IntoArrayOfLength(int length)
        {
            Color32[] colors = new Color32[length];
            return Text(s_Texture.GetPixels32(colors));
        }

        public static string Stop()
        {
            s_Texture.Stop();
            return Describe(s_Texture) + " " + Text(s_Texture.GetPixel(0, 0));
        }

        // One letter per call: N for NullReferenceException, - for none.
        public static string CallsOnAWrapperWithoutATexture()
        {
            var texture = (WebCamTexture)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(
                typeof(WebCamTexture));
            System.Action[] calls = {
                () => texture.Play(),
                () => texture.Pause(),
                () => texture.Stop(),
                () => texture.isPlaying.ToString(),
                () => texture.deviceName.ToString(),
                () => texture.deviceName = "Cam",
                () => texture.requestedWidth.ToString(),
                () => texture.requestedHeight = 3,
                () => texture.requestedFPS.ToString(),
                () => texture.GetPixel(0, 0),
                () => texture.GetPixels(0, 0, 1, 1),
                () => texture.GetPixels32(),
                () => texture.didUpdateThisFrame.ToString(),
                () => texture.videoRotationAngle.ToString(),
            };
            string text = "";
            foreach (System.Action call in calls)
            {
                try { call(); text += "-"; }
                catch (System.NullReferenceException) { text += "N"; }
            }
            return text;
        }

        public static string Orientation()
        {
            return s_Texture.videoRotationAngle + (s_Texture.videoVerticallyMirrored ? " mirrored" : " upright");
        }
    }
}
