#include "Runtime/Files/File.h"

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threading/Thread.h"

namespace
{
constexpr int kRetryAttempts = 5;
constexpr double kRetryDelaySeconds = 0.2;
} // namespace

File::File() : m_Entry(nullptr), m_Access(nullptr), m_Position(0) {}

File::~File()
{
    Close();
}

void File::ReleaseOpen()
{
    if (m_Entry != nullptr)
    {
        DeleteLabelled(m_Entry, kMemResource);
        m_Entry = nullptr;
    }
    if (m_Access != nullptr)
    {
        m_Access->Close();
        DeleteLabelled(m_Access, kMemResource);
        m_Access = nullptr;
    }
    m_Position = 0;
}

bool File::Open(const EngineString& path, int32_t mode, int32_t flags)
{
    FileSystem* fileSystem = GetFileSystem();
    const FileSystemEntry entry(fileSystem != nullptr ? fileSystem->ToAbsolutePath(path) : path);
    return OpenEntry(entry, mode, flags);
}

bool File::OpenEntry(const FileSystemEntry& entry, int32_t mode, int32_t flags)
{
    ReleaseOpen();
    m_Entry = new (kMemResource, 16, "", __LINE__) FileSystemEntry(entry);
    m_Access = new (kMemResource, 16, "", __LINE__) OpenFileAccess();
    if (m_Entry == nullptr || m_Access == nullptr)
    {
        ReleaseOpen();
        return false;
    }
    const int attempts = (flags & kFileOpenRetry) != 0 ? kRetryAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            SleepSeconds(kRetryDelaySeconds);
        if (m_Access->Open(*m_Entry, static_cast<FilePermission>(mode), 0))
            return true;
    }
    Close();
    return false;
}

uint64_t File::Read(uint64_t position, void* buffer, uint64_t size)
{
    uint64_t read = 0;
    m_Access->ReadAt(position, size, buffer, &read);
    m_Position = position + read;
    return read;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    return Read(m_Position, buffer, size);
}

bool File::Write(const void* buffer, uint64_t size)
{
    return Write(m_Position, buffer, size);
}

bool File::Write(uint64_t position, const void* buffer, uint64_t size)
{
    uint64_t written = 0;
    const bool ok = m_Access->WriteAt(position, size, buffer, &written);
    m_Position = position + written;
    return ok && written == size;
}

bool File::Close()
{
    if (m_Access == nullptr)
        return true;
    const bool closed = m_Access->Close();
    if (!closed)
    {
        EngineString message("Closing file ");
        if (m_Entry != nullptr)
            message.append(m_Entry->GetPath());
        LogMessage(message.c_str(), 0, "", 477, kLogModeError, 0, 0, 0);
    }
    ReleaseOpen();
    return closed;
}

bool File::Lock(int32_t mode)
{
    // Through the open access's own entry, so the lock rides on its descriptor.
    if (m_Access == nullptr)
        return false;
    return m_Access->GetEntry().Lock(mode, nullptr);
}

uint64_t File::GetFileLength() const
{
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}

bool File::SetLength(uint64_t length)
{
    return m_Access != nullptr && m_Access->SetLength(length);
}
