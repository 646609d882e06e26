#include "Runtime/Files/ChainFileSystemBackend.h"

#include <cstring>

#include "Runtime/Files/FileSystemEntry.h"

// Members are asked from the last added to the first; each loop below walks
// the array backwards.

ChainFileSystemBackend::ChainFileSystemBackend() : m_Handlers(kMemFile) {}

void ChainFileSystemBackend::AddHandler(FileSystemBackend* handler)
{
    m_Handlers.push_back(handler);
}

void ChainFileSystemBackend::RemoveHandler(FileSystemBackend* handler)
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Handlers.size(); ++i)
        if (m_Handlers[i] != handler)
            m_Handlers[kept++] = m_Handlers[i];
    while (m_Handlers.size() > kept)
        m_Handlers.pop_back();
}

void ChainFileSystemBackend::SetOnlyHandler(FileSystemBackend* handler)
{
    m_Handlers.clear();
    m_Handlers.push_back(handler);
}

FileSystemBackend* ChainFileSystemBackend::FindExisting(const FileSystemEntry& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    return nullptr;
}

bool ChainFileSystemBackend::Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->Open(entry, mode, flags))
            return true;
    return false;
}

uint64_t ChainFileSystemBackend::Size(FileSystemEntry& entry)
{
    FileSystemBackend* member = FindExisting(entry);
    return member != nullptr ? member->Size(entry) : 0;
}

bool ChainFileSystemBackend::OwnsPath(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->OwnsPath(path))
            return true;
    return false;
}

EngineString ChainFileSystemBackend::ToAbsolutePath(const char* path)
{
    const char* text = path != nullptr ? path : "";
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        EngineString made = m_Handlers[i]->ToAbsolutePath(text);
        if (made != text)
            return made;
    }
    return EngineString(text);
}

bool ChainFileSystemBackend::IsAbsolutePath(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->IsAbsolutePath(path))
            return true;
    return false;
}

void ChainFileSystemBackend::Bind(FileSystemEntry& entry)
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
}

bool ChainFileSystemBackend::GetParentPath(const char* path, EngineString& parent)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->GetParentPath(path, parent))
            return true;
    return false;
}

const char* ChainFileSystemBackend::GetFileName(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (const char* name = m_Handlers[i]->GetFileName(path))
            return name;
    return nullptr;
}

bool ChainFileSystemBackend::IsDirectory(const FileSystemEntry& entry)
{
    FileSystemBackend* member = FindExisting(entry);
    return member != nullptr && member->IsDirectory(entry);
}

bool ChainFileSystemBackend::IsMarked(const FileSystemEntry& entry)
{
    FileSystemBackend* member = FindExisting(entry);
    return member != nullptr && member->IsMarked(entry);
}

bool ChainFileSystemBackend::IsSymbolicLink(const FileSystemEntry& entry)
{
    FileSystemBackend* member = FindExisting(entry);
    return member != nullptr && member->IsSymbolicLink(entry);
}

DateTime ChainFileSystemBackend::GetLastModificationTime(const FileSystemEntry& entry)
{
    FileSystemBackend* member = FindExisting(entry);
    return member != nullptr ? member->GetLastModificationTime(entry) : DateTime();
}

#define ORVIX_CHAIN_FIRST_TRUE(call)                                                                                    \
    for (size_t i = m_Handlers.size(); i-- > 0;)                                                                       \
        if (m_Handlers[i]->call)                                                                                       \
            return true;                                                                                               \
    return false

bool ChainFileSystemBackend::IsInUse(const FileSystemEntry& entry)
{
    ORVIX_CHAIN_FIRST_TRUE(IsInUse(entry));
}

bool ChainFileSystemBackend::GetExtendedInfo(const FileSystemEntry& entry, FileExtendedInfo& info)
{
    ORVIX_CHAIN_FIRST_TRUE(GetExtendedInfo(entry, info));
}

bool ChainFileSystemBackend::SetFlags(const FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    ORVIX_CHAIN_FIRST_TRUE(SetFlags(entry, mask, values));
}

bool ChainFileSystemBackend::CreateEmptyFile(const FileSystemEntry& entry)
{
    ORVIX_CHAIN_FIRST_TRUE(CreateEmptyFile(entry));
}

bool ChainFileSystemBackend::CreateDirectory(const FileSystemEntry& entry)
{
    ORVIX_CHAIN_FIRST_TRUE(CreateDirectory(entry));
}

bool ChainFileSystemBackend::Delete(const FileSystemEntry& entry, bool recursive)
{
    ORVIX_CHAIN_FIRST_TRUE(Delete(entry, recursive));
}

bool ChainFileSystemBackend::DeleteTree(const FileSystemEntry& entry)
{
    return Delete(entry, true);
}

bool ChainFileSystemBackend::ResolveLink(const FileSystemEntry& entry, FileSystemEntry& target)
{
    ORVIX_CHAIN_FIRST_TRUE(ResolveLink(entry, target));
}

bool ChainFileSystemBackend::Lock(FileSystemEntry& entry, int32_t mode)
{
    ORVIX_CHAIN_FIRST_TRUE(Lock(entry, mode));
}

bool ChainFileSystemBackend::Copy(const FileSystemEntry& from, const FileSystemEntry& to)
{
    ORVIX_CHAIN_FIRST_TRUE(Copy(from, to));
}

bool ChainFileSystemBackend::Move(const FileSystemEntry& from, const FileSystemEntry& to)
{
    ORVIX_CHAIN_FIRST_TRUE(Move(from, to));
}

bool ChainFileSystemBackend::ExistsUnless(const FileSystemEntry& entry, bool option)
{
    ORVIX_CHAIN_FIRST_TRUE(ExistsUnless(entry, option));
}

bool ChainFileSystemBackend::Exists(const FileSystemEntry& entry)
{
    ORVIX_CHAIN_FIRST_TRUE(Exists(entry));
}

#undef ORVIX_CHAIN_FIRST_TRUE

FileExtendedInfo ChainFileSystemBackend::GetWideValue(const FileSystemEntry& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        const FileExtendedInfo value = m_Handlers[i]->GetWideValue(entry);
        if (value.words[0] != 0 || value.words[1] != 0)
            return value;
    }
    return FileExtendedInfo();
}

bool ChainFileSystemBackend::Enumerate(const FileSystemEntry& entry, FileEntryInfoList& out, bool recursive,
                                       uint64_t* context, uint32_t filter)
{
    bool any = false;
    for (size_t i = m_Handlers.size(); i-- > 0;)
        any = m_Handlers[i]->Enumerate(entry, out, recursive, context, filter) || any;
    return any;
}
