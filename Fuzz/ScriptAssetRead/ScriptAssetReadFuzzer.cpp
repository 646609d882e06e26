// First byte: bit 0 picks the reader (plain stream or reader with
// conversion), bit 1 the asset (text asset or script asset). The rest is the
// stored data. A bad length must leave the fields empty or whole and never
// read past the data.
#include "Fuzz/StoredObjectRead.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/Scripts/TextAsset.h"

#include <cstdint>
#include <cstring>

namespace
{
template<class Asset> void ReadAsset(uint8_t mode, dynamic_array<uint8_t>& bytes, const char* className)
{
    Asset asset(kMemBaseObject, kObjectCreateNormal);
    if ((mode & 1) == 0)
        stored_read::ReadBinary(asset, bytes, 0, kMemDefault);
    else
    {
        Asset prototype(kMemBaseObject, kObjectCreateNormal);
        TypeTree tree;
        stored_read::BuildStoredLayout(tree, prototype, className);
        stored_read::ReadSafe(asset, tree, className, bytes, 0);
    }
    // Every text is terminated and no longer than its stored length says.
    volatile size_t length = std::strlen(asset.GetName()) + std::strlen(asset.GetScript().c_str());
    (void)length;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t mode = 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!stored_read::TakeInput(data, size, mode, bytes))
        return 0;
    if ((mode & 2) == 0)
        ReadAsset<TextAsset>(mode, bytes, "TextAsset");
    else
        ReadAsset<MonoScript>(mode, bytes, "MonoScript");
    return 0;
}
