#include "Runtime/Serialization/SerializedFile/SerializedFileAccess.h"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "Runtime/Files/FileSystemBackend.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/OpenFileAccess.h"
#include "Runtime/Memory/MemoryManager.h"

bool IsRegularSerializedFile(const EngineString& path)
{
    if (path.empty() || !FileExists(path))
        return false;
    FileSystemEntry entry(path);
    FileSystemBackend* handler = entry.GetHandler();
    if (handler == nullptr || std::strcmp(handler->GetName(), "Local") != 0)
        return !entry.IsDirectory();
    struct stat status;
    return ::stat(entry.GetPath(), &status) == 0 && S_ISREG(status.st_mode);
}

EngineString ResolveSerializedFilePath(const EngineString& path)
{
    return ResolvePath(path);
}

SerializedFileHandle::SerializedFileHandle() = default;

SerializedFileHandle::~SerializedFileHandle()
{
    Close();
}

bool SerializedFileHandle::EnsureOpen(const EngineString& path)
{
    if (m_Access != nullptr)
        return true;
    if (m_OpenFailed || !IsRegularSerializedFile(path))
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
    const uint64_t size = m_Access->Size();
    return size == static_cast<uint64_t>(-1) ? 0 : size;
}

uint64_t SerializedFileHandle::ReadAt(const EngineString& path, uint64_t position, uint64_t size, void* destination)
{
    if (size == 0 || !EnsureOpen(path))
        return 0;
    uint64_t read = 0;
    if (!m_Access->ReadAt(position, size, destination, &read))
        return 0;
    return read < size ? read : size;
}

void SerializedFileHandle::Close()
{
    if (m_Access == nullptr)
        return;
    m_Access->Close();
    DeleteLabelled(m_Access, kMemFile);
    m_Access = nullptr;
}
