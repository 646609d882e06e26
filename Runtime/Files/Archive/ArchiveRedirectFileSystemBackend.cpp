#include "Runtime/Files/Archive/ArchiveRedirectFileSystemBackend.h"

#include <cstring>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Files/Archive/ArchiveFileSystemBackend.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/LocalFileSystemBackend.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr const char* kArchiveRoot = "archive:/";

// Changed on one thread at a time: bundles are mounted and unmounted in turn.
ArchiveRedirectFileSystemBackend* g_ArchiveRedirect = nullptr;

void CleanupArchiveRedirect(void*)
{
    DestroyArchiveRedirectFileSystem();
}

RegisterRuntimeInitializeAndCleanup g_RegisterArchiveRedirectCleanup(nullptr, &CleanupArchiveRedirect, 0, nullptr);
} // namespace

ArchiveRedirectFileSystemBackend* GetArchiveRedirectFileSystem()
{
    if (g_ArchiveRedirect == nullptr)
        g_ArchiveRedirect = new (kMemFile, alignof(ArchiveRedirectFileSystemBackend), __FILE__, __LINE__)
            ArchiveRedirectFileSystemBackend();
    return g_ArchiveRedirect;
}

void DestroyArchiveRedirectFileSystem()
{
    ArchiveRedirectFileSystemBackend* instance = g_ArchiveRedirect;
    g_ArchiveRedirect = nullptr;
    if (instance != nullptr && instance->IsRegistered() && GetFileSystem() != nullptr)
        GetFileSystem()->Unmount(instance);
    DeleteLabelled(instance, kMemFile);
}

ArchiveRedirectFileSystemBackend::ArchiveRedirectFileSystemBackend()
    : m_InnerArchive(nullptr), m_Root(kArchiveRoot), m_Registered(false), m_Label(kMemFile)
{
}

ArchiveRedirectFileSystemBackend::~ArchiveRedirectFileSystemBackend()
{
    DeleteLabelled(m_InnerArchive, m_Label);
    m_InnerArchive = nullptr;
}

bool ArchiveRedirectFileSystemBackend::OwnsPath(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

bool ArchiveRedirectFileSystemBackend::IsAbsolutePath(const char* path)
{
    return OwnsPath(path);
}

EngineString ArchiveRedirectFileSystemBackend::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return EngineString(path);
    return JoinPath(m_Root, EngineString(path != nullptr ? path : ""));
}

const char* ArchiveRedirectFileSystemBackend::ToRelativePath(const char* path) const
{
    if (path == nullptr || std::strncmp(path, m_Root.c_str(), m_Root.size()) != 0)
        return path;
    path += m_Root.size();
    while (*path == '/')
        ++path;
    return path;
}

void ArchiveRedirectFileSystemBackend::Bind(FileSystemEntry& entry)
{
    const auto redirect = m_Redirects.find(EngineString::Reference(ToRelativePath(entry.GetPath())));
    if (redirect != m_Redirects.end())
    {
        // SetBoundPath keeps the first 1039 characters.
        entry.SetBoundPath(redirect->second.c_str());
        FileSystem* fileSystem = GetFileSystem();
        if (fileSystem != nullptr)
            fileSystem->FindHandler(entry.GetPath())->Bind(entry);
        return;
    }
    if (m_InnerArchive != nullptr)
    {
        m_InnerArchive->Bind(entry);
        return;
    }
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr && fileSystem->GetLocalBackend() != nullptr)
        fileSystem->GetLocalBackend()->Bind(entry);
}

void ArchiveRedirectFileSystemBackend::CreateInnerArchive()
{
    if (m_InnerArchive == nullptr)
        m_InnerArchive = new (m_Label, alignof(ArchiveFileSystemBackend), __FILE__, __LINE__)
            ArchiveFileSystemBackend(m_Label, m_Root.c_str());
}

void ArchiveRedirectFileSystemBackend::Register()
{
    if (m_Registered)
        return;
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr && fileSystem->Mount(this))
        m_Registered = true;
}

void ArchiveRedirectFileSystemBackend::UnregisterIfUnused()
{
    if (!m_Registered || !m_Redirects.empty() || m_InnerArchive == nullptr || m_InnerArchive->HasArchives())
        return;
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr)
        fileSystem->Unmount(this);
    m_Registered = false;
}

bool ArchiveRedirectFileSystemBackend::MountArchive(ArchiveReader* reader)
{
    Register();
    CreateInnerArchive();
    const bool mounted = m_InnerArchive != nullptr && m_InnerArchive->MountArchive(reader);
    if (!mounted)
        UnregisterIfUnused();
    return mounted;
}

void ArchiveRedirectFileSystemBackend::UnmountArchive(ArchiveReader* reader)
{
    if (m_InnerArchive == nullptr)
        return;
    m_InnerArchive->UnmountArchive(reader);
    UnregisterIfUnused();
}

bool ArchiveRedirectFileSystemBackend::MountArchiveFile(const char* path)
{
    Register();
    CreateInnerArchive();
    const bool mounted = m_InnerArchive != nullptr && m_InnerArchive->MountArchiveFile(path, nullptr);
    if (!mounted)
        UnregisterIfUnused();
    return mounted;
}

void ArchiveRedirectFileSystemBackend::UnmountArchiveFile(const char* path)
{
    if (m_InnerArchive == nullptr)
        return;
    m_InnerArchive->UnmountArchiveFile(path);
    UnregisterIfUnused();
}

void ArchiveRedirectFileSystemBackend::AddRedirect(const char* path, const char* target)
{
    Register();
    m_Redirects[EngineString(ToRelativePath(path))] = EngineString(target != nullptr ? target : "");
}

void ArchiveRedirectFileSystemBackend::RemoveRedirect(const char* path)
{
    m_Redirects.erase(EngineString(ToRelativePath(path)));
    UnregisterIfUnused();
}
