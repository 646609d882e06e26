#pragma once
// Entries over memory: a caller's buffer, existing memory file content or
// any StreamFile becomes a FileSystemEntry that OpenFileAccess opens like a
// file on disk. Such an entry has no path and no handler, and is opened once:
// closing it destroys its accessor.
#include <cstdint>

#include "Runtime/Files/FileAccessInterface.h"
#include "Runtime/Memory/MemoryLabel.h"

class FileSystemEntry;
class MemoryFileData;
class StreamFile;

// Writes in a writing mode never run past the buffer unless it is owned.
bool MakeMemoryBufferEntry(FileSystemEntry& entry, MemoryLabel label, FilePermission mode, void* buffer, uint64_t size,
                           bool takeOwnership);
bool MakeMemoryFileDataEntry(FileSystemEntry& entry, MemoryLabel label, FilePermission mode, MemoryFileData* data,
                             bool releaseCallerReference);
// With `owning`, closing the entry closes and destroys the file.
bool MakeStreamFileEntry(FileSystemEntry& entry, MemoryLabel label, StreamFile* file, bool owning);
