#include "Runtime/Files/MemoryFileEntry.h"

#include <new>

#include "Runtime/Files/ContiguousMemoryFileData.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/InMemoryFile.h"
#include "Runtime/Files/StreamFileAccess.h"
#include "Runtime/Memory/MemoryManager.h"

bool MakeStreamFileEntry(FileSystemEntry& entry, MemoryLabel label, StreamFile* file, bool owning)
{
    StreamFileAccess* access = new (label, 16, "", __LINE__) StreamFileAccess(file, label, owning);
    if (access == nullptr)
    {
        if (owning)
            DeleteLabelled(file, label);
        return false;
    }
    // The entry becomes a copy of one with no path, no handler and this accessor.
    FileSystemEntry bare;
    bare.SetAccessor(access);
    entry = bare;
    bare.SetAccessor(nullptr);
    return true;
}

bool MakeMemoryFileDataEntry(FileSystemEntry& entry, MemoryLabel label, FilePermission mode, MemoryFileData* data,
                             bool releaseCallerReference)
{
    InMemoryFile* file = new (label, 16, "", __LINE__) InMemoryFile(label, data, mode);
    if (releaseCallerReference && data != nullptr)
        data->Release();
    if (file == nullptr)
        return false;
    return MakeStreamFileEntry(entry, label, file, true);
}

bool MakeMemoryBufferEntry(FileSystemEntry& entry, MemoryLabel label, FilePermission mode, void* buffer, uint64_t size,
                           bool takeOwnership)
{
    ContiguousMemoryFileData* data =
        new (label, 16, "", __LINE__) ContiguousMemoryFileData(label, buffer, size, takeOwnership);
    if (data == nullptr)
        return false;
    // The file now holds the content; the creation reference goes.
    return MakeMemoryFileDataEntry(entry, label, mode, data, true);
}
