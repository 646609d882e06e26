using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The scripting class as scripts see it: every member an internal call.
    public sealed class Time
    {
        public static extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float timeSinceLevelLoad { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float deltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float smoothDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int frameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int renderedFrameCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fixedDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern float fixedTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float maximumDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern float maximumParticleDeltaTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern float unscaledTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float unscaledDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fixedUnscaledTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float fixedUnscaledDeltaTime { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float timeScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern bool inFixedTimeStep { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int captureFramerate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern float realtimeSinceStartup { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    // What a script would do with the clocks, one call per question.
    public static class TimeProbe
    {
        public static float FrameTime() { return Time.time; }
        public static float Delta() { return Time.deltaTime; }
        public static int Frames() { return Time.frameCount + 1000 * Time.renderedFrameCount; }
        public static float SceneTime() { return Time.timeSinceLevelLoad + Time.smoothDeltaTime * 0.0f; }
        public static float FixedTime() { return Time.fixedTime + Time.fixedUnscaledTime * 0.0f; }
        public static float Unscaled() { return Time.unscaledTime + Time.unscaledDeltaTime + Time.fixedUnscaledDeltaTime; }
        public static bool InFixedStep() { return Time.inFixedTimeStep; }
        public static float Realtime() { return Time.realtimeSinceStartup; }
        public static float SetScale(float scale) { Time.timeScale = scale; return Time.timeScale; }
        public static float SetFixedDelta(float delta) { Time.fixedDeltaTime = delta; return Time.fixedDeltaTime; }
        public static float SetMaximum(float maximum)
        {
            Time.maximumDeltaTime = maximum;
            Time.maximumParticleDeltaTime = maximum;
            return Time.maximumDeltaTime + Time.maximumParticleDeltaTime;
        }
        public static int SetCapture(int rate) { Time.captureFramerate = rate; return Time.captureFramerate; }
    }
}
