#pragma once
// A StreamFile over memory file content, with its own position and an open
// mode: reads need mode 0 or 2, writes and SetLength need 1, 2 or 3.
#include "Runtime/Files/StreamFile.h"
#include "Runtime/Memory/MemoryLabel.h"

class MemoryFileData;

class InMemoryFile final : public StreamFile
{
public:
    // Adds a reference to the content; without content it makes its own
    // empty blocked content with 8192-byte blocks.
    InMemoryFile(MemoryLabel label, MemoryFileData* content, FilePermission mode);
    ~InMemoryFile() override;

    bool IsOpen() override { return m_Content != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Fails beyond the size, keeping the position; an unknown origin goes to 0.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    bool SetLength(uint64_t length) override;
    uint64_t Size() override;
    bool IsRandomAccess() override { return true; }

    MemoryFileData* GetContent() const { return m_Content; }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    MemoryFileData* m_Content;
    FilePermission m_Mode;
    MemoryLabel m_Label;
    uint64_t m_Position;
};
