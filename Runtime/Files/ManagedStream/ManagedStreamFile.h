#pragma once
// A script's managed stream read like a file. Reads go through one managed
// byte array that serves as a read-ahead window, so a reader going forward
// costs one managed read per buffer and no seeks; only a jump outside the
// window seeks. One thread at a time uses a file; it has no lock.
#include <cstdint>

#include "Runtime/Files/StreamFile.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedHandle.h"

class FileSystemEntry;
class ManagedStreamCalls;
struct MonoDomain;

constexpr int32_t kManagedStreamDefaultBufferSize = 32768;

class ManagedStreamFile final : public StreamFile
{
public:
    // Takes over the stream handle: Close frees it. A bufferSize of 0 (or
    // below) means the default.
    ManagedStreamFile(ManagedObjectRef stream, ManagedHandle streamHandle, MonoDomain* domain, int32_t bufferSize,
                      ManagedStreamCalls& calls);
    ~ManagedStreamFile() override;

    bool IsOpen() override;
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten) override;
    // Negative targets become 0; an unknown origin leaves the position.
    bool Seek(int64_t offset, FileOrigin origin) override;
    uint64_t Position() override;
    bool SetLength(uint64_t length) override;
    // The managed length, asked once it is known to be non-zero.
    uint64_t Size() override;
    bool IsRandomAccess() override;

    int32_t GetBufferSize() const { return m_BufferSize; }

private:
    // Fills the window from the stream's position; 0 when nothing came.
    uint64_t ReadWindow(int32_t count);
    bool SeekStream(int64_t offset, int32_t origin, int64_t& newPosition);
    uint64_t StreamLength();
    bool EnsureReadBuffer();

    ManagedStreamCalls& m_Calls;
    ManagedObjectRef m_Stream;
    ManagedHandle m_StreamHandle;
    ManagedArrayRef m_ReadBuffer = nullptr;
    ManagedHandle m_ReadBufferHandle;
    int32_t m_BufferSize;
    const uint8_t* m_Window = nullptr;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowLength = 0;
    uint64_t m_Position = 0;
    uint64_t m_StreamPosition = 0;
    uint64_t m_CachedSize = 0;
    MonoDomain* m_Domain;
};

// Makes `out` an entry over a new ManagedStreamFile (allocated with label)
// whose accessor owns it; the caller opens it with OpenFileAccess. Without
// calls the core module's are used.
bool MakeManagedStreamFileEntry(FileSystemEntry& out, MemoryLabel label, ManagedObjectRef stream, MonoDomain* domain,
                                int32_t bufferSize, ManagedHandle streamHandle, ManagedStreamCalls* calls = nullptr);
