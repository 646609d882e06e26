#include "Runtime/Serialization/SerializedFile/SerializedFileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "Runtime/Files/ChainFileSystemBackend.h"
#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/ResourceImage.h"

namespace
{
bool IsNamed(FileSystemBackend* handler, const char* name)
{
    return handler != nullptr && std::strcmp(handler->GetName(), name) == 0;
}

// Whether the local disk serves the path: directly, or as the member of a
// chain (the player's data archive in front of the disk) that holds it.
bool IsServedLocally(const FileSystemEntry& entry)
{
    FileSystemBackend* handler = entry.GetHandler();
    if (!IsNamed(handler, "Chain"))
        return IsNamed(handler, "Local");
    const dynamic_array<FileSystemBackend*>& members = static_cast<ChainFileSystemBackend*>(handler)->GetHandlers();
    for (size_t i = members.size(); i-- > 0;)
    {
        if (members[i]->Exists(entry))
            return IsNamed(members[i], "Local");
    }
    return false;
}

// Opened without blocking, then judged by the descriptor itself: a path
// swapped for a FIFO or a device after any earlier check is refused here.
int OpenRegularFileDescriptor(const char* path)
{
    int descriptor;
    do
        descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}
} // namespace

bool IsRegularSerializedFile(const EngineString& path)
{
    if (path.empty() || !FileExists(path))
        return false;
    FileSystemEntry entry(path);
    if (!IsServedLocally(entry))
        return !entry.IsDirectory();
    struct stat status;
    return ::stat(entry.GetPath(), &status) == 0 && S_ISREG(status.st_mode);
}

EngineString ResolveSerializedFilePath(const EngineString& path)
{
    return ResolvePath(path);
}

ResourceImage* LoadResourceImage(const EngineString& path)
{
    auto* image = new (kMemFile, 16, __FILE__, __LINE__) ResourceImage;
    // The handle judges a local file by the descriptor it reads: a FIFO put
    // at the path after the caller's check is refused, not waited on.
    SerializedFileHandle file;
    const uint64_t length = file.GetLength(path);
    bool complete = false;
    if (file.IsOpen() && length <= 0xFFFFFFFFull)
    {
        image->size = static_cast<uint32_t>(length);
        image->data = AllocateMemory(image->size != 0 ? image->size : 1, 16, kMemResource);
        uint64_t done = 0;
        auto* out = static_cast<uint8_t*>(image->data);
        while (out != nullptr && done < image->size)
        {
            const uint64_t read = file.ReadAt(path, done, image->size - done, out + done);
            if (read == 0)
                break;
            done += read;
        }
        complete = out != nullptr && done == image->size;
    }
    file.Close();
    if (!complete)
        LogMessage("Resource image couldn't be loaded completely", 0, "", __LINE__, kLogModeError, 0, 0, 0);
    return image;
}

SerializedFileHandle::SerializedFileHandle() = default;

SerializedFileHandle::~SerializedFileHandle()
{
    Close();
}

bool SerializedFileHandle::EnsureOpen(const EngineString& path)
{
    if (m_Access != nullptr || m_Descriptor >= 0)
        return true;
    if (m_OpenFailed || path.empty())
    {
        m_OpenFailed = true;
        return false;
    }
    FileSystemEntry entry(path);
    if (IsServedLocally(entry))
    {
        m_Descriptor = OpenRegularFileDescriptor(entry.GetPath());
        m_OpenFailed = m_Descriptor < 0;
        return !m_OpenFailed;
    }
    if (!IsRegularSerializedFile(path))
    {
        m_OpenFailed = true;
        return false;
    }
    m_Access = new (kMemFile, 8, __FILE__, __LINE__) OpenFileAccess;
    if (!m_Access->OpenPath(path.c_str(), kFileRead, 0))
    {
        DeleteLabelled(m_Access, kMemFile);
        m_Access = nullptr;
        m_OpenFailed = true;
        return false;
    }
    return true;
}

uint64_t SerializedFileHandle::GetLength(const EngineString& path)
{
    if (!EnsureOpen(path))
        return 0;
    if (m_Descriptor >= 0)
    {
        struct stat status;
        return ::fstat(m_Descriptor, &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
    }
    const uint64_t size = m_Access->Size();
    return size == static_cast<uint64_t>(-1) ? 0 : size;
}

uint64_t SerializedFileHandle::ReadAt(const EngineString& path, uint64_t position, uint64_t size, void* destination)
{
    if (size == 0 || !EnsureOpen(path))
        return 0;
    if (m_Descriptor >= 0)
    {
        uint64_t done = 0;
        auto* out = static_cast<uint8_t*>(destination);
        while (done < size)
        {
            const ssize_t got = ::pread(m_Descriptor, out + done, static_cast<size_t>(size - done),
                                        static_cast<off_t>(position + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<uint64_t>(got);
        }
        return done;
    }
    uint64_t read = 0;
    if (!m_Access->ReadAt(position, size, destination, &read))
        return 0;
    return read < size ? read : size;
}

void SerializedFileHandle::Close()
{
    if (m_Descriptor >= 0)
    {
        ::close(m_Descriptor);
        m_Descriptor = -1;
    }
    if (m_Access == nullptr)
        return;
    m_Access->Close();
    DeleteLabelled(m_Access, kMemFile);
    m_Access = nullptr;
}
