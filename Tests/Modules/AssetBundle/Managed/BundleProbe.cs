using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Threading;
using OrvixEngine;

// A game's calls into the bundle, text-asset and caching API, each returning
// what it saw as text for the native test to compare.
public static class BundleProbe
{
    static int s_MainThread;

    public static void Start()
    {
        s_MainThread = Thread.CurrentThread.ManagedThreadId;
    }

    // Each call of a registered name answers (a value or a script-visible
    // exception); an unregistered one throws MissingMethodException.
    public static string CallEveryName()
    {
        var missing = new List<string>();
        var bundle = new AssetBundle();
        Action[] calls = {
            () => AssetBundle.LoadFromMemory(null, 0),
            () => AssetBundle.LoadFromMemoryAsync(null, 0),
            () => AssetBundle.UnloadAllAssetBundles(false),
            () => AssetBundle.GetAllLoadedAssetBundles_Internal(),
            () => { var x = bundle.mainAsset; },
            () => { var x = bundle.isStreamedSceneAssetBundle; },
            () => bundle.Contains("a"),
            () => bundle.GetAllAssetNames(),
            () => bundle.GetAllScenePaths(),
            () => bundle.Unload(false),
            () => bundle.LoadAssetWithSubAssets_Internal("", typeof(OrvixEngine.Object)),
            () => AssetBundleUtility.PatchAssetBundles(new AssetBundle[0], new string[0]),
            () => Caching.GetCachedVersions("none"),
            () => { var x = Caching.index; },
        };
        for (int i = 0; i < calls.Length; ++i)
        {
            try { calls[i](); }
            catch (MissingMethodException) { missing.Add(i.ToString()); }
            catch (NullReferenceException) {}
        }
        return missing.Count == 0 ? "all" : "missing " + string.Join(",", missing.ToArray());
    }

    public static string NullSelfRaisesAnEmptyNullReference()
    {
        try { new AssetBundle().GetAllAssetNames(); }
        catch (NullReferenceException e) { return "NullReferenceException:" + e.Message; }
        return "nothing";
    }

    class RecordingStream : MemoryStream
    {
        public readonly List<int> threads = new List<int>();
        public RecordingStream(byte[] data) : base(data) {}
        public override int Read(byte[] buffer, int offset, int count)
        {
            lock (threads) threads.Add(Thread.CurrentThread.ManagedThreadId);
            return base.Read(buffer, offset, count);
        }
    }

    // The stream's reads run on a worker attached to this domain; a stream
    // that holds no bundle gives a null bundle once the request is done.
    public static string StreamReadsOffTheMainThread()
    {
        var stream = new RecordingStream(new byte[4096]);
        AssetBundleCreateRequest request = AssetBundle.LoadFromStreamAsyncInternal(stream, 0, 1024);
        if (request == null)
            return "no request";
        AssetBundle loaded = request.assetBundle;
        if (!request.isDone)
            return "not done";
        int off = 0, on = 0;
        lock (stream.threads)
        {
            foreach (int id in stream.threads)
            {
                if (id == s_MainThread)
                    ++on;
                else
                    ++off;
            }
        }
        return (loaded == null ? "null" : "bundle") + " off=" + (off > 0 ? "some" : "none") + " on=" + on;
    }

    public static string CompletionOfAFreshRequest()
    {
        var request = (AssetBundleCreateRequest)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(
            typeof(AssetBundleCreateRequest));
        typeof(AsyncOperation).GetMethod("InvokeCompletionEvent", BindingFlags.NonPublic | BindingFlags.Instance)
            .Invoke(request, null);
        return "completed";
    }

    public static string FailedFileRequestGivesNull()
    {
        AssetBundleCreateRequest request = AssetBundle.LoadFromFileAsync("missing.bundle", 0, 0);
        if (request == null)
            return "no request";
        AssetBundle loaded = request.assetBundle;
        return (request.isDone ? "done " : "pending ") + (loaded == null ? "null" : "bundle");
    }

    public static string ListKeepsALongEnoughArray()
    {
        var list = new List<Hash128>(8);
        FieldInfo items = typeof(List<Hash128>).GetField("_items", BindingFlags.NonPublic | BindingFlags.Instance);
        object before = items.GetValue(list);
        Caching.GetCachedVersionsInternal("none", list);
        return (ReferenceEquals(before, items.GetValue(list)) ? "kept" : "replaced") + " count=" + list.Count;
    }

    public static string TextAssetOfAScript()
    {
        var asset = new TextAsset();
        return "text=[" + asset.text + "] bytes=" + asset.bytes.Length;
    }
}
