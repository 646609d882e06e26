#pragma once
// What every handler and every per-item accessor answers for an open file.
// Each call names the entry it works on; the accessor keeps its per-open
// state in the entry's open data and records failures in the entry's error.
#include <cstdint>

class FileSystemEntry;

// The mode argument of Open.
enum FilePermission : int32_t
{
    kFileRead = 0,
    // Created, truncated.
    kFileWrite = 1,
    // An existing file, else a new one.
    kFileReadWrite = 2,
    // Created when missing, positioned at the end.
    kFileAppend = 3,
};

// The origin argument of Seek.
enum FileOrigin : int32_t
{
    kFileOriginBegin = 1,
    kFileOriginCurrent = 2,
    kFileOriginEnd = 3,
};

class FileAccessInterface
{
public:
    virtual ~FileAccessInterface() = default;

    // The flag word is handed on unchanged; the local handler ignores it.
    virtual bool Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags) = 0;
    virtual bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                        uint64_t* bytesRead) = 0;
    // At the current position.
    virtual bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                         uint64_t* bytesWritten) = 0;
    virtual bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    // Must accept an entry whose open failed or that is closed already.
    virtual bool Close(FileSystemEntry& entry) = 0;
    virtual bool Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin) = 0;
    virtual int64_t Position(FileSystemEntry& entry) = 0;
    virtual bool SetLength(FileSystemEntry& entry, uint64_t length) = 0;
    virtual uint64_t Size(FileSystemEntry& entry) = 0;
};
