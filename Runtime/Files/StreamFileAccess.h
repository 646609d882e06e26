#pragma once
// The accessor of an entry made over a StreamFile: every file operation goes
// to the StreamFile operation of the same name. It lives for one opening:
// Close destroys it (and the file, when it owns the file).
#include "Runtime/Files/FileAccessInterface.h"
#include "Runtime/Memory/MemoryLabel.h"

class StreamFile;

class StreamFileAccess final : public FileAccessInterface
{
public:
    StreamFileAccess(StreamFile* file, MemoryLabel label, bool owning);

    // Stores the file as the entry's open data.
    bool Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                 uint64_t* bytesWritten) override;
    bool Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Clears the entry's accessor and open data and destroys this adapter.
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin) override;
    int64_t Position(FileSystemEntry& entry) override;
    bool SetLength(FileSystemEntry& entry, uint64_t length) override;
    uint64_t Size(FileSystemEntry& entry) override;

    StreamFile* GetFile() const { return m_File; }

private:
    StreamFile* m_File;
    MemoryLabel m_Label;
    MemoryLabel m_FileLabel;
    bool m_Owning;
};
