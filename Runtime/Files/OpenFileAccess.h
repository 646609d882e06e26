#pragma once
// One open file of the virtual file system: its entry and whether an open
// was attempted. Every call goes to the entry's accessor.
#include <cstdint>

#include "Runtime/Files/FileAccessInterface.h"
#include "Runtime/Files/FileSystemEntry.h"

class OpenFileAccess
{
public:
    OpenFileAccess();
    // Closes through the accessor when an open was attempted, then unbinds.
    virtual ~OpenFileAccess();
    OpenFileAccess(const OpenFileAccess&) = delete;
    OpenFileAccess& operator=(const OpenFileAccess&) = delete;

    // Binds the path as FileSystemEntry::Set does and opens it.
    bool OpenPath(const char* path, FilePermission mode, uint32_t flags);
    bool Open(const FileSystemEntry& entry, FilePermission mode, uint32_t flags);
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, FileOrigin origin);
    int64_t Position();
    bool SetLength(uint64_t length);
    uint64_t Size();
    // True when no open was attempted; otherwise the accessor's answer.
    bool Close();

    bool IsOpen() const { return m_IsOpen; }
    FileSystemEntry& GetEntry() { return m_Entry; }
    const FileSystemEntry& GetEntry() const { return m_Entry; }
    // Lock hands a locked entry over; the holder does not count as opened.
    void TakeLockedEntry(FileSystemEntry& locked);

private:
    FileSystemEntry m_Entry;
    bool m_IsOpen;
};

// Copies the whole of an open source into an open target through one
// temporary buffer of at most 64 KiB, then closes the target: true when the
// close succeeds and every byte arrived.
bool CopyOpenFile(OpenFileAccess& source, OpenFileAccess& target);
