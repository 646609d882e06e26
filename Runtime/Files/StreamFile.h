#pragma once
// One open file with its own position: in-memory files, archive nodes and
// managed streams. A null bytesRead or bytesWritten is allowed.
#include <cstdint>

#include "Runtime/Files/FileAccessInterface.h"

class StreamFile
{
public:
    virtual ~StreamFile() = default;
    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    // ReadAt at the current position.
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    // WriteAt at the current position.
    virtual bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Position() = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
    // Whether any position can be reached without reading what lies before
    // it. No caller asks; each kind of file fixes its answer.
    virtual bool IsRandomAccess() = 0;
};
