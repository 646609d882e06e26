#pragma once
// One open file read or written in several steps: owns a bound entry and an
// open access, remembers a position, retries a failing open on request and
// reports a failing close.
#include <cstdint>

class EngineString;
class FileSystemEntry;
class OpenFileAccess;

enum FileOpenFlags : int32_t
{
    kFileOpenRetry = 2,
};

class File
{
public:
    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const EngineString& path, int32_t mode, int32_t flags);
    // With kFileOpenRetry: 5 attempts, 0.2 seconds apart.
    bool OpenEntry(const FileSystemEntry& entry, int32_t mode, int32_t flags);
    uint64_t Read(uint64_t position, void* buffer, uint64_t size);
    uint64_t Read(void* buffer, uint64_t size);
    bool Write(const void* buffer, uint64_t size);
    bool Write(uint64_t position, const void* buffer, uint64_t size);
    bool Close();
    bool Lock(int32_t mode);
    uint64_t GetFileLength() const;
    bool SetLength(uint64_t length);
    bool IsOpen() const { return m_Entry != nullptr && m_Access != nullptr; }
    uint64_t GetPosition() const { return m_Position; }

private:
    void ReleaseOpen();

    FileSystemEntry* m_Entry;
    OpenFileAccess* m_Access;
    uint64_t m_Position;
};
