#include "Runtime/Files/MemoryFileSystemBackend.h"

#include <cstring>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringComparison.h"
#include "Runtime/Files/BlockedMemoryFileData.h"
#include "Runtime/Files/ContiguousMemoryFileData.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandlerHelpers.h"
#include "Runtime/Files/InMemoryFile.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr uint64_t kNewFileBlockSize = 8192;

MemoryFileData* NewEmptyContent()
{
    return new (kMemFile, alignof(BlockedMemoryFileData), __FILE__, __LINE__)
        BlockedMemoryFileData(kMemFile, kNewFileBlockSize);
}

InMemoryFile* OpenedFile(const FileSystemEntry& entry)
{
    return static_cast<InMemoryFile*>(entry.GetOpenData());
}

// The filters of enumeration on an item's last path component.
bool PassesFilter(const char* name, bool isFolder, uint32_t filter)
{
    if (filter == 0)
        return true;
    if (isFolder && (filter & 0x10) != 0)
        return false;
    if (!isFolder && (filter & 0x8) != 0)
        return false;
    return !IsLeftOutByNameFilter(name, isFolder, filter);
}
} // namespace

MemoryFileSystemBackend::MemoryFileSystemBackend(const char* root) : m_Root(kMemString)
{
    if (root != nullptr)
    {
        size_t length = std::strlen(root);
        if (length > 0 && root[length - 1] == '/')
            --length;
        m_Root.Assign(root, length);
    }
    Mutex::AutoLock lock(m_Mutex);
    FindOrCreateNode("", true);
}

MemoryFileSystemBackend::~MemoryFileSystemBackend()
{
    Mutex::AutoLock lock(m_Mutex);
    while (!m_Tree.empty())
        DestroyNode(m_Tree.begin());
}

EngineString MemoryFileSystemBackend::MakeName(const char* path) const
{
    if (path == nullptr)
        path = "";
    if (!m_Root.empty())
    {
        const char* found = std::strstr(path, m_Root.c_str());
        if (found != nullptr)
            path = found + m_Root.size();
    }
    while (*path == '/')
        ++path;
    size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '/')
        --length;
    return EngineString(path, length, kMemString);
}

EngineString MemoryFileSystemBackend::MakeKey(const char* path) const
{
    EngineString key = MakeName(path);
    char* text = key.GetMutableData();
    if (text != nullptr)
        for (size_t i = 0; i < key.size(); ++i)
            text[i] = static_cast<char>(FoldAsciiCase(static_cast<unsigned char>(text[i])));
    return key;
}

bool MemoryFileSystemBackend::IsInsideFolder(const EngineString& key, const EngineString& folder)
{
    if (folder.empty())
        return true;
    return key.size() > folder.size() && std::memcmp(key.c_str(), folder.c_str(), folder.size()) == 0 &&
           key[folder.size()] == '/';
}

void MemoryFileSystemBackend::DestroyNode(NodeMap::iterator it)
{
    MemoryFileNode* node = it->second;
    m_Tree.erase(it);
    if (node->content != nullptr)
        node->content->Release();
    DeleteLabelled(node, kMemFile);
}

MemoryFileNode* MemoryFileSystemBackend::FindNode(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    const NodeMap::iterator it = m_Tree.find(MakeKey(path));
    return it != m_Tree.end() ? it->second : nullptr;
}

MemoryFileNode* MemoryFileSystemBackend::FindOrCreateNode(const char* path, bool folder)
{
    EngineString key = MakeKey(path);
    const NodeMap::iterator it = m_Tree.find(key);
    if (it != m_Tree.end())
        return it->second;
    MemoryFileNode* node = new (kMemFile, alignof(MemoryFileNode), __FILE__, __LINE__) MemoryFileNode();
    if (node == nullptr)
        return nullptr;
    if (!folder)
    {
        node->content = NewEmptyContent();
        if (node->content == nullptr)
        {
            DeleteLabelled(node, kMemFile);
            return nullptr;
        }
    }
    EngineString name = MakeName(path);
    if (name != key)
        node->name = name;
    m_Tree.emplace(key, node);
    return node;
}

bool MemoryFileSystemBackend::CreateFileFromBuffer(const char* path, void* buffer, uint64_t size, bool takeOwnership)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindOrCreateNode(path, true);
    if (node == nullptr)
        return false;
    if (node->content != nullptr)
        node->content->Release();
    node->content = new (kMemFile, alignof(ContiguousMemoryFileData), __FILE__, __LINE__)
        ContiguousMemoryFileData(kMemFile, buffer, size, takeOwnership);
    return true;
}

bool MemoryFileSystemBackend::LockFileData(const char* path, void*& data, uint64_t& size)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(path);
    if (node == nullptr || node->content == nullptr)
        return false;
    size = node->content->GetSize();
    return node->content->Lock(data);
}

void MemoryFileSystemBackend::UnlockFileData(const char* path, void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(path);
    if (node != nullptr && node->content != nullptr)
        node->content->Unlock(data);
}

int MemoryFileSystemBackend::GetContentUseCount(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(path);
    return (node != nullptr && node->content != nullptr) ? node->content->GetRefCount() : 0;
}

bool MemoryFileSystemBackend::HasSingleNode()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Tree.size() == 1;
}

bool MemoryFileSystemBackend::Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags)
{
    (void)flags;
    if (mode < kFileRead || mode > kFileAppend)
        return false;
    InMemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (mode == kFileRead)
        {
            MemoryFileNode* node = FindNode(entry.GetPath());
            if (node == nullptr || (node->content != nullptr && node->state == kMemoryNodeWriting))
                return false;
            node->state = kMemoryNodeReading;
            file = new (kMemFile, alignof(InMemoryFile), __FILE__, __LINE__) InMemoryFile(kMemFile, node->content, mode);
        }
        else
        {
            MemoryFileNode* node = FindOrCreateNode(entry.GetPath(), false);
            if (node == nullptr || node->content == nullptr || node->state == kMemoryNodeWriting)
                return false;
            if (node->shared)
            {
                MemoryFileData* clone = node->content->Clone();
                if (clone == nullptr)
                    return false;
                node->content->Release();
                node->content = clone;
                node->shared = false;
            }
            node->state = kMemoryNodeWriting;
            file = new (kMemFile, alignof(InMemoryFile), __FILE__, __LINE__) InMemoryFile(kMemFile, node->content, mode);
            if (file != nullptr && mode == kFileWrite)
                file->SetLength(0);
            else if (file != nullptr && mode == kFileAppend)
                file->Seek(0, kFileOriginEnd);
        }
    }
    if (file == nullptr)
        return false;
    entry.SetHandler(this);
    entry.SetAccessor(this);
    entry.SetOpenData(file);
    return true;
}

bool MemoryFileSystemBackend::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                     uint64_t* bytesRead)
{
    InMemoryFile* file = OpenedFile(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool MemoryFileSystemBackend::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    InMemoryFile* file = OpenedFile(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool MemoryFileSystemBackend::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                                      uint64_t* bytesWritten)
{
    InMemoryFile* file = OpenedFile(entry);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

bool MemoryFileSystemBackend::Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    InMemoryFile* file = OpenedFile(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool MemoryFileSystemBackend::Close(FileSystemEntry& entry)
{
    InMemoryFile* file = OpenedFile(entry);
    if (file == nullptr)
        return true;
    DeleteLabelled(file, kMemFile);
    entry.SetOpenData(nullptr);
    entry.SetError(kFileErrorNone);
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.GetPath());
    // Back to idle only once no other opening holds the content.
    if (node != nullptr && (node->content == nullptr || node->content->GetRefCount() == 1))
        node->state = kMemoryNodeIdle;
    return true;
}

bool MemoryFileSystemBackend::Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin)
{
    InMemoryFile* file = OpenedFile(entry);
    return file != nullptr && file->Seek(offset, origin);
}

int64_t MemoryFileSystemBackend::Position(FileSystemEntry& entry)
{
    InMemoryFile* file = OpenedFile(entry);
    return file != nullptr ? static_cast<int64_t>(file->Position()) : 0;
}

bool MemoryFileSystemBackend::SetLength(FileSystemEntry& entry, uint64_t length)
{
    InMemoryFile* file = OpenedFile(entry);
    return file != nullptr && file->SetLength(length);
}

uint64_t MemoryFileSystemBackend::Size(FileSystemEntry& entry)
{
    InMemoryFile* file = OpenedFile(entry);
    if (file != nullptr)
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.GetPath());
    return (node != nullptr && node->content != nullptr) ? node->content->GetSize() : 0;
}

bool MemoryFileSystemBackend::OwnsPath(const char* path)
{
    return path != nullptr && std::strstr(path, m_Root.c_str()) != nullptr;
}

EngineString MemoryFileSystemBackend::ToAbsolutePath(const char* path)
{
    return JoinPath(m_Root, EngineString(path != nullptr ? path : ""));
}

bool MemoryFileSystemBackend::IsAbsolutePath(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void MemoryFileSystemBackend::Bind(FileSystemEntry& entry)
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
}

void MemoryFileSystemBackend::Unbind(FileSystemEntry& entry)
{
    (void)entry;
}

bool MemoryFileSystemBackend::GetParentPath(const char* path, EngineString& parent)
{
    parent = RemoveLastPathComponent(EngineString(path != nullptr ? path : ""));
    return FindNode(parent.c_str()) != nullptr;
}

const char* MemoryFileSystemBackend::GetFileName(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        slash = std::strrchr(path, '\\');
    return slash != nullptr ? slash + 1 : path;
}

bool MemoryFileSystemBackend::IsDirectory(const FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.GetPath());
    return node != nullptr && node->content == nullptr;
}

bool MemoryFileSystemBackend::IsMarked(const FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.GetPath());
    return node != nullptr && (node->flags & 4) != 0;
}

bool MemoryFileSystemBackend::IsSymbolicLink(const FileSystemEntry& entry)
{
    (void)entry;
    return false;
}

DateTime MemoryFileSystemBackend::GetLastModificationTime(const FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.GetPath());
    return node != nullptr ? node->modificationTime : DateTime();
}

bool MemoryFileSystemBackend::IsInUse(const FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.GetPath());
    return node != nullptr && node->content != nullptr && node->state == kMemoryNodeWriting;
}

bool MemoryFileSystemBackend::GetExtendedInfo(const FileSystemEntry& entry, FileExtendedInfo& info)
{
    (void)entry;
    (void)info;
    return false;
}

bool MemoryFileSystemBackend::SetFlags(const FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(entry.GetPath());
    if (node == nullptr)
        return false;
    node->flags = (node->flags & ~mask) | values;
    return true;
}

bool MemoryFileSystemBackend::CreateEmptyFile(const FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(entry.GetPath()) != nullptr)
        return false;
    return FindOrCreateNode(entry.GetPath(), false) != nullptr;
}

bool MemoryFileSystemBackend::CreateDirectory(const FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(entry.GetPath()) != nullptr)
        return false;
    return FindOrCreateNode(entry.GetPath(), true) != nullptr;
}

bool MemoryFileSystemBackend::Delete(const FileSystemEntry& entry, bool recursive)
{
    const EngineString key = MakeKey(entry.GetPath());
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    const NodeMap::iterator found = m_Tree.find(key);
    if (found == m_Tree.end())
        return false;
    if (found->second->content != nullptr)
    {
        DestroyNode(found);
        return true;
    }
    // Children follow the folder in key order among siblings that merely share its prefix.
    dynamic_array<EngineString> children(kMemFile);
    for (NodeMap::iterator it = std::next(found); it != m_Tree.end(); ++it)
    {
        const EngineString& other = it->first;
        if (other.size() < key.size() || std::memcmp(other.c_str(), key.c_str(), key.size()) != 0)
            break;
        if (other.size() > key.size() && other[key.size()] == '/')
        {
            if (!recursive)
                return false;
            children.push_back(other);
        }
    }
    for (size_t i = 0; i < children.size(); ++i)
    {
        const NodeMap::iterator child = m_Tree.find(children[i]);
        if (child != m_Tree.end())
            DestroyNode(child);
    }
    DestroyNode(m_Tree.find(key));
    return true;
}

bool MemoryFileSystemBackend::DeleteTree(const FileSystemEntry& entry)
{
    (void)entry;
    return false;
}

bool MemoryFileSystemBackend::ResolveLink(const FileSystemEntry& entry, FileSystemEntry& target)
{
    (void)entry;
    (void)target;
    return false;
}

bool MemoryFileSystemBackend::Lock(FileSystemEntry& entry, int32_t mode)
{
    (void)entry;
    (void)mode;
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystemBackend::Copy(const FileSystemEntry& from, const FileSystemEntry& to)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* source = FindNode(from.GetPath());
    if (source == nullptr || source->content == nullptr || source->state == kMemoryNodeWriting)
        return false;
    MemoryFileNode* target = FindOrCreateNode(to.GetPath(), true);
    if (target == nullptr)
        return false;
    source->content->AddRef();
    if (target->content != nullptr)
        target->content->Release();
    target->content = source->content;
    source->shared = true;
    target->shared = true;
    return true;
}

bool MemoryFileSystemBackend::Move(const FileSystemEntry& from, const FileSystemEntry& to)
{
    const EngineString sourceKey = MakeKey(from.GetPath());
    if (sourceKey.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    if (IsDirectory(to))
        return false;
    const NodeMap::iterator sourceIt = m_Tree.find(sourceKey);
    if (sourceIt == m_Tree.end())
        return false;
    MemoryFileNode* source = sourceIt->second;
    MemoryFileNode* existing = FindNode(to.GetPath());
    if (existing != nullptr &&
        (existing == source || (existing->content != nullptr && existing->state == kMemoryNodeWriting)))
        return false;

    // The keys to move, the source first; their names give the new paths.
    dynamic_array<EngineString> keys(kMemFile);
    keys.push_back(sourceKey);
    if (source->content == nullptr)
    {
        for (NodeMap::iterator it = std::next(sourceIt); it != m_Tree.end(); ++it)
        {
            if (it->first.size() < sourceKey.size() ||
                std::memcmp(it->first.c_str(), sourceKey.c_str(), sourceKey.size()) != 0)
                break;
            if (!IsInsideFolder(it->first, sourceKey))
                continue;
            if (it->second->content != nullptr && it->second->state == kMemoryNodeWriting)
                return false;
            keys.push_back(it->first);
        }
    }
    const size_t cut = source->name.empty() ? sourceKey.size() : source->name.size();
    const EngineString target(to.GetPath());
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const NodeMap::iterator moving = m_Tree.find(keys[i]);
        if (moving == m_Tree.end())
            continue;
        MemoryFileNode* node = moving->second;
        const EngineString& listed = node->name.empty() ? moving->first : node->name;
        const size_t skip = cut < listed.size() ? cut : listed.size();
        const EngineString rest(listed.c_str() + skip, listed.size() - skip, kMemString);
        const EngineString newPath = rest.empty() ? target : JoinPath(target, rest);
        MemoryFileNode* destination = FindOrCreateNode(newPath.c_str(), true);
        if (destination == nullptr || destination == node)
            return false;
        if (destination->content != nullptr)
            destination->content->Release();
        destination->content = node->content;
        destination->modificationTime = node->modificationTime;
        destination->flags = node->flags;
        destination->shared = node->shared;
        node->content = nullptr;
        DestroyNode(moving);
    }
    return true;
}

FileExtendedInfo MemoryFileSystemBackend::GetWideValue(const FileSystemEntry& entry)
{
    (void)entry;
    return FileExtendedInfo();
}

bool MemoryFileSystemBackend::ExistsUnless(const FileSystemEntry& entry, bool option)
{
    (void)entry;
    (void)option;
    return false;
}

bool MemoryFileSystemBackend::Enumerate(const FileSystemEntry& entry, FileEntryInfoList& out, bool recursive,
                                        uint64_t* context, uint32_t filter)
{
    (void)context;
    const bool absolute = IsAbsolutePath(entry.GetPath());
    const EngineString key = MakeKey(entry.GetPath());
    Mutex::AutoLock lock(m_Mutex);
    NodeMap::iterator it = m_Tree.find(key);
    if (it == m_Tree.end())
        return false;
    ++it;
    if (!key.empty())
    {
        while (it != m_Tree.end() && !IsInsideFolder(it->first, key))
        {
            if (it->first.size() < key.size() || std::memcmp(it->first.c_str(), key.c_str(), key.size()) != 0)
                return true;
            ++it;
        }
    }
    const size_t depth = key.empty() ? 0 : key.size() + 1;
    for (; it != m_Tree.end() && IsInsideFolder(it->first, key); ++it)
    {
        if (!recursive && std::strchr(it->first.c_str() + depth, '/') != nullptr)
            continue;
        const MemoryFileNode* node = it->second;
        const EngineString& name = node->name.empty() ? it->first : node->name;
        EngineString reported(kMemString);
        if (absolute)
        {
            reported = m_Root;
            reported.push_back('/');
        }
        reported.append(name);
        const bool isFolder = node->content == nullptr;
        if (!PassesFilter(GetLastPathComponent(reported).c_str(), isFolder, filter))
            continue;
        out.Append(reported.c_str(), node->modificationTime, isFolder, false, false);
    }
    return true;
}

bool MemoryFileSystemBackend::Touch(const FileSystemEntry& entry)
{
    (void)entry;
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystemBackend::Exists(const FileSystemEntry& entry)
{
    return FindNode(entry.GetPath()) != nullptr;
}
