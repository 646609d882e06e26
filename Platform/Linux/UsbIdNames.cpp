#include "Platform/Linux/UsbIdNames.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <new>

#include "Runtime/Core/EngineStringVector.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/TextUtilities.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameManagerAllocator.h"

namespace
{
// Keyed by the four lower-case hex digits of the ID.
using UsbNameTable = std::map<EngineString, EngineString, std::less<EngineString>,
                              GameManagerAllocator<std::pair<const EngineString, EngineString>, kMemInput>>;

// Main thread only, like the event pump that adds the controllers.
UsbNameTable* g_VendorNames = nullptr;
UsbNameTable* g_ProductNames = nullptr;

void CreateTable(UsbNameTable*& table)
{
    if (table != nullptr)
        return;
    void* memory =
        AllocateMemory(sizeof(UsbNameTable), alignof(UsbNameTable), kMemInput, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory != nullptr)
        table = new (memory) UsbNameTable();
}

void DestroyTable(UsbNameTable*& table)
{
    if (table == nullptr)
        return;
    table->~UsbNameTable();
    FreeMemory(table, kMemInput);
    table = nullptr;
}

void CreateVendorNames(void*)
{
    CreateTable(g_VendorNames);
}
void DestroyVendorNames(void*)
{
    DestroyTable(g_VendorNames);
}
void CreateProductNames(void*)
{
    CreateTable(g_ProductNames);
}
void DestroyProductNames(void*)
{
    DestroyTable(g_ProductNames);
}

const RegisterRuntimeInitializeAndCleanup s_VendorNamesRegistration(&CreateVendorNames, &DestroyVendorNames, 0);
const RegisterRuntimeInitializeAndCleanup s_ProductNamesRegistration(&CreateProductNames, &DestroyProductNames, 0);

// Made on first use as well, for code that runs before the registry's initialisation.
UsbNameTable* VendorNames()
{
    CreateTable(g_VendorNames);
    return g_VendorNames;
}
UsbNameTable* ProductNames()
{
    CreateTable(g_ProductNames);
    return g_ProductNames;
}

void Store(UsbNameTable* table, const char* id, size_t idLength, const char* name, size_t nameLength)
{
    if (table == nullptr)
        return;
    (*table)[EngineString(id, idLength, kMemInput)] = EngineString(name, nameLength, kMemInput);
}

// The position of the first two consecutive spaces at or after from; npos when none.
size_t FindDoubleSpace(const EngineString& line, size_t from)
{
    const char* text = line.c_str();
    for (size_t i = from; i + 1 < line.size(); ++i)
    {
        if (text[i] == ' ' && text[i + 1] == ' ')
            return i;
    }
    return static_cast<size_t>(-1);
}

// A missing entry is added empty, as the table's lookup does.
EngineString NameOf(UsbNameTable* table, uint16_t id)
{
    if (table == nullptr)
        return EngineString(kMemInput);
    char key[8];
    std::snprintf(key, sizeof key, "%04x", id);
    return (*table)[EngineString(key, std::strlen(key), kMemInput)];
}
} // namespace

void ParseUsbIdDatabase(const char* text, size_t size)
{
    EngineStringVector lines;
    SplitString(EngineString(text, size, kMemTempAlloc), '\n', lines);
    constexpr size_t kNotFound = static_cast<size_t>(-1);
    for (const EngineString& line : lines)
    {
        const char* chars = line.c_str();
        const size_t length = line.size();
        if (chars[0] == '#' || (length >= 2 && chars[0] == '\t' && chars[1] == '\t'))
            continue;
        if (chars[0] == '\t' && length > 2)
        {
            const size_t spaces = FindDoubleSpace(line, 1);
            if (spaces != kNotFound)
                Store(ProductNames(), chars + 1, spaces - 1, chars + spaces + 2, length - spaces - 2);
            continue;
        }
        if (length < 2)
            continue;
        const size_t spaces = FindDoubleSpace(line, 0);
        if (spaces != kNotFound && spaces > 0)
            Store(VendorNames(), chars, spaces, chars + spaces + 2, length - spaces - 2);
    }
}

bool LoadUsbIdDatabase(const EngineString& path)
{
    EngineString text(kMemTempAlloc);
    if (!ReadFileToString(text, path))
        return false;
    ParseUsbIdDatabase(text.c_str(), text.size());
    return true;
}

bool LookUpUsbNames(const uint8_t (&guid)[16], EngineString& manufacturer, EngineString& product,
                    EngineString& version)
{
    return LookUpUsbNamesIn(kUsbIdDatabasePaths, std::size(kUsbIdDatabasePaths), guid, manufacturer, product,
                            version);
}

bool LookUpUsbNamesIn(const char* const* paths, size_t pathCount, const uint8_t (&guid)[16],
                      EngineString& manufacturer, EngineString& product, EngineString& version)
{
    UsbNameTable* vendors = VendorNames();
    if (vendors == nullptr || vendors->empty())
    {
        const char* found = nullptr;
        for (size_t i = 0; i < pathCount && found == nullptr; ++i)
        {
            if (FileExists(EngineString(paths[i])))
                found = paths[i];
        }
        if (found == nullptr || !LoadUsbIdDatabase(EngineString(found)))
            return false;
    }
    const uint16_t vendorId = static_cast<uint16_t>(guid[4] | guid[5] << 8);
    const uint16_t productId = static_cast<uint16_t>(guid[8] | guid[9] << 8);
    const uint16_t versionNumber = static_cast<uint16_t>(guid[12] | guid[13] << 8);
    manufacturer = NameOf(VendorNames(), vendorId);
    product = NameOf(ProductNames(), productId);
    char printed[8];
    std::snprintf(printed, sizeof printed, "%hd", static_cast<short>(versionNumber));
    version = EngineString(printed, std::strlen(printed), kMemInput);
    return true;
}

void ClearUsbNames()
{
    if (g_VendorNames != nullptr)
        g_VendorNames->clear();
    if (g_ProductNames != nullptr)
        g_ProductNames->clear();
}

size_t GetUsbVendorNameCount()
{
    return g_VendorNames != nullptr ? g_VendorNames->size() : 0;
}

size_t GetUsbProductNameCount()
{
    return g_ProductNames != nullptr ? g_ProductNames->size() : 0;
}
