using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public class AssetBundle : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle LoadFromFile(string path, uint crc, ulong offset);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest LoadFromFileAsync(string path, uint crc, ulong offset);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle LoadFromMemory(byte[] binary, uint crc);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest LoadFromMemoryAsync(byte[] binary, uint crc);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest LoadFromStreamAsyncInternal(Stream stream, uint crc,
                                                                                    uint managedReadBufferSize);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle LoadFromStreamInternal(Stream stream, uint crc, uint managedReadBufferSize);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAllAssetBundles(bool unloadAllObjects);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle[] GetAllLoadedAssetBundles_Internal();

        public extern Object mainAsset
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern bool isStreamedSceneAssetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetNames();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllScenePaths();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAssetWithSubAssets_Internal(string name, System.Type type);
    }

    public static class AssetBundleUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void PatchAssetBundles(AssetBundle[] bundles, string[] filenames);
    }

    public class TextAsset : Object
    {
        public TextAsset()
        {
            Internal_CreateTextAsset(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateTextAsset(TextAsset self);

        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }

    public static class Caching
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Hash128[] GetCachedVersions(string assetBundleName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void GetCachedVersionsInternal(string assetBundleName, List<Hash128> outCachedVersions);
        public static extern CacheIndex[] index
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
