// First byte: bit 0 picks the reader (plain stream or reader with
// conversion). The rest is the stored text asset. A text length that cannot
// fit must be refused by the readers; the text must then hold what was read.
#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Mono/Scripts/TextAsset.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    TextAsset asset(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
        stored_read::ReadBinary(asset, bytes, 0, kMemDefault);
    else
    {
        TypeTree tree;
        {
            TextAsset layout(kMemBaseObject, kObjectCreateNormal);
            TypeTreeBuildTransfer builder(tree, 0, &layout, static_cast<int32_t>(sizeof layout));
            builder.BeginField("Base", "TextAsset", &layout, 0);
            layout.VirtualTransfer(builder);
            builder.EndField();
        }
        stored_read::ReadSafe(asset, tree, "TextAsset", bytes, 0);
    }
    const EngineString& text = asset.GetScript();
    volatile size_t sum = 0;
    for (size_t i = 0; i < text.size(); ++i)
        sum = sum + static_cast<unsigned char>(text.c_str()[i]);
    return 0;
}
