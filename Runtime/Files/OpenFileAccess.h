#pragma once
// One open file of the virtual file system: modes 0 read, 1 write (created,
// truncated), 2 read and write, 3 append (created, positioned at the end).
#include <cstdint>

#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"

enum FileOpenMode : int32_t
{
    kFileRead = 0,
    kFileWrite = 1,
    kFileReadWrite = 2,
    kFileAppend = 3,
};

class OpenFileAccess
{
public:
    OpenFileAccess();
    ~OpenFileAccess();
    OpenFileAccess(const OpenFileAccess&) = delete;
    OpenFileAccess& operator=(const OpenFileAccess&) = delete;

    bool Open(const FileSystemEntry& entry, int32_t mode, int32_t flags);
    bool Read(uint64_t size, void* buffer, uint64_t* read);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* read);
    bool Write(uint64_t size, const void* data, uint64_t* written);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* written);
    bool SetLength(uint64_t length);
    uint64_t Size() const;
    // True when it was not open.
    bool Close();
    bool IsOpen() const { return m_Open; }
    bool Lock(int32_t mode);
    uint64_t GetPosition() const { return m_Position; }

private:
    FileSystemEntry m_Entry;
    FileHandle m_Handle;
    uint64_t m_Position;
    bool m_Open;
};
