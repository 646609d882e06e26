// A USB ID database, then a lookup of the IDs in the input's first 16 bytes
// taken as a joystick GUID: the lookup answers exactly when a vendor line was
// read, and no name holds a line feed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "Platform/Linux/UsbIdNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ClearUsbNames();
    ParseUsbIdDatabase(reinterpret_cast<const char*>(data), size);
    const bool anyVendor = GetUsbVendorNameCount() != 0;
    uint8_t guid[16] = {};
    if (size != 0)
        std::memcpy(guid, data, size < sizeof guid ? size : sizeof guid);
    EngineString manufacturer;
    EngineString product;
    EngineString version;
    if (LookUpUsbNamesIn(nullptr, 0, guid, manufacturer, product, version) != anyVendor)
        __builtin_trap();
    for (const EngineString* name : {&manufacturer, &product})
    {
        if (std::memchr(name->c_str(), '\n', name->size()) != nullptr)
            __builtin_trap();
    }
    ClearUsbNames();
    return 0;
}
