#pragma once
// The one place where serialized files meet the file system: whether a path
// names a readable regular file, its length, and reads at an offset through
// one open access per reader.
#include <cstdint>

#include "Runtime/Core/EngineString.h"

class OpenFileAccess;
struct ResourceImage;

// True for an existing regular file. Devices, FIFOs and sockets answer false,
// so that opening never blocks on them or reads a stream as a file; paths of
// other handlers (archives, memory files) answer as their handler does.
bool IsRegularSerializedFile(const EngineString& path);
EngineString ResolveSerializedFilePath(const EngineString& path);

// The whole file at path read into a new image (memory label File) through
// the file system, so archives and memory files serve as well as the disk.
// A file that cannot be read whole logs and leaves the image's data as far
// as it was read.
ResourceImage* LoadResourceImage(const EngineString& path);

class SerializedFileHandle
{
public:
    SerializedFileHandle();
    ~SerializedFileHandle();
    SerializedFileHandle(const SerializedFileHandle&) = delete;
    SerializedFileHandle& operator=(const SerializedFileHandle&) = delete;

    // Opens on first use; the length of a file that cannot be opened is 0.
    uint64_t GetLength(const EngineString& path);
    // The bytes actually read (fewer at the end of the file or on failure).
    uint64_t ReadAt(const EngineString& path, uint64_t position, uint64_t size, void* destination);
    // Whether a file is open: after GetLength, whether opening succeeded.
    bool IsOpen() const { return m_Descriptor >= 0 || m_Access != nullptr; }
    void Close();

private:
    bool EnsureOpen(const EngineString& path);

    // Local files are read through their own descriptor, others through
    // their handler.
    int m_Descriptor = -1;
    OpenFileAccess* m_Access = nullptr;
    bool m_OpenFailed = false;
};
