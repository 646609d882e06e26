// First byte: the reader (0 stream in memory, 1 stream from a file, 2
// converting over the current layout). The rest is the stored list. Whatever
// was read, handing out the list and writing it back must stay inside it.
#include <cstdint>

#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Assets/PreloadData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t first = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, first, bytes))
        return 0;
    const uint8_t mode = first % 3;
    PreloadData preload(kMemBaseObject, kObjectCreateNormal);
    if (mode == 2)
    {
        TypeTree tree;
        PreloadData prototype(kMemBaseObject, kObjectCreateNormal);
        stored_read::BuildStoredLayout(tree, prototype, "PreloadData");
        stored_read::ReadSafe(preload, tree, "PreloadData", bytes, kReadWriteFromSerializedFile);
    }
    else
    {
        stored_read::ReadBinary(preload, bytes, mode == 1 ? kReadWriteFromSerializedFile : kTransferInMemory,
                                kMemDefault);
    }

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    preload.GetAssets(ids);
    for (InstanceID id : ids)
    {
        volatile InstanceID seen = id;
        (void)seen;
    }
    for (const SharedConstString& name : preload.GetDependencies())
    {
        volatile char c = name.c_str()[0];
        (void)c;
    }
    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter cache(written);
    BinaryWriteTransfer writer(0);
    writer.GetCachedWriter().InitWrite(cache);
    preload.VirtualTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return 0;
}
