#include "Runtime/Files/Archive/ArchiveFileSystemBackend.h"

#include <cstring>

#include "Runtime/Core/PathUtilities.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Files/Archive/ArchiveReader.h"
#include "Runtime/Files/FileEntryInfo.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandlerHelpers.h"
#include "Runtime/Files/MemoryFileSystemBackend.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
bool StartsWith(const char* text, const EngineString& prefix)
{
    return std::strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

ArchiveNodeFile* OpenedNode(const FileSystemEntry& entry)
{
    return static_cast<ArchiveNodeFile*>(entry.GetOpenData());
}

bool PassesFilter(const char* listed, bool isFolder, uint32_t filter)
{
    if (filter == 0)
        return true;
    const char* slash = std::strrchr(listed, '/');
    const char* name = slash != nullptr ? slash + 1 : listed;
    if (!isFolder && (filter & 0x8) != 0)
        return false;
    if (isFolder && (filter & 0x10) != 0)
        return false;
    return !IsLeftOutByNameFilter(name, isFolder, filter);
}

ArchiveReader* NewReader()
{
    return new (kMemFile, alignof(ArchiveReader), __FILE__, __LINE__) ArchiveReader(kMemFile);
}
} // namespace

ArchiveNodeFile::ArchiveNodeFile(ArchiveReader* reader, const ArchiveNode* node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
    m_Reader->AddRef();
    // A failed reopen shows as failing reads; the reader reports it.
    m_Reader->AcquireFile();
}

ArchiveNodeFile::~ArchiveNodeFile()
{
    Close();
}

bool ArchiveNodeFile::Close()
{
    if (m_Reader != nullptr)
    {
        m_Reader->ReleaseFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveNodeFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    const uint64_t nodeSize = static_cast<uint64_t>(m_Node->size);
    if (m_Reader == nullptr || position > nodeSize)
    {
        if (bytesRead != nullptr)
            *bytesRead = 0;
        return false;
    }
    const uint64_t n = size < nodeSize - position ? size : nodeSize - position;
    // Nothing to read at the node's end: the reader refuses a range at the data's end.
    if (n == 0)
    {
        m_Position = position;
        if (bytesRead != nullptr)
            *bytesRead = 0;
        return true;
    }
    uint64_t got = 0;
    const bool ok = m_Reader->Read(static_cast<uint64_t>(m_Node->offset) + position, n, buffer, &got);
    m_Position = ok ? position + got : position;
    if (bytesRead != nullptr)
        *bytesRead = got;
    return ok;
}

bool ArchiveNodeFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

bool ArchiveNodeFile::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    (void)position;
    (void)size;
    (void)data;
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    return false;
}

bool ArchiveNodeFile::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, data, bytesWritten);
}

bool ArchiveNodeFile::Seek(int64_t offset, FileOrigin origin)
{
    const uint64_t nodeSize = static_cast<uint64_t>(m_Node->size);
    int64_t target;
    switch (origin)
    {
    case kFileOriginBegin:
        target = offset;
        break;
    case kFileOriginCurrent:
        target = static_cast<int64_t>(m_Position) + offset;
        break;
    case kFileOriginEnd:
        target = static_cast<int64_t>(nodeSize);
        break;
    default:
        // Callers pass only the three origins above.
        return false;
    }
    if (target < 0 || static_cast<uint64_t>(target) >= nodeSize)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

bool ArchiveNodeFile::SetLength(uint64_t length)
{
    (void)length;
    return false;
}

uint64_t ArchiveNodeFile::Size()
{
    return static_cast<uint64_t>(m_Node->size);
}

ArchiveFileSystemBackend::ArchiveFileSystemBackend(MemoryLabel label, const char* mountPoint)
    : m_Label(label), m_MountPoint(label), m_Archives(label), m_MemoryFiles(nullptr), m_MemoryArchiveCount(0)
{
    if (mountPoint != nullptr)
    {
        size_t length = std::strlen(mountPoint);
        if (length > 0 && mountPoint[length - 1] == '/')
            --length;
        m_MountPoint.Assign(mountPoint, length);
    }
}

ArchiveFileSystemBackend::~ArchiveFileSystemBackend()
{
    Mutex::AutoLock lock(m_Mutex);
    for (auto& item : m_ArchivesByPath)
        item.second->Release();
    for (auto& item : m_MemoryArchives)
        item.second.reader->Release();
    m_ArchivesByPath.clear();
    m_MemoryArchives.clear();
    m_NodeIndex.clear();
    DeleteLabelled(m_MemoryFiles, kMemFile);
    m_MemoryFiles = nullptr;
}

const char* ArchiveFileSystemBackend::StripMount(const char* path)
{
    if (path == nullptr)
        return "";
    if (StartsWith(path, m_MountPoint))
        return path + m_MountPoint.size();
    for (size_t i = 0; i < m_Archives.size(); ++i)
    {
        const EngineString& prefix = m_Archives[i]->GetMountPrefix();
        if (StartsWith(path, prefix))
            return path + prefix.size();
    }
    return path;
}

const char* ArchiveFileSystemBackend::GetNodeKey(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    const char* rest = StripMount(path);
    return *rest == '/' ? rest + 1 : rest;
}

ArchiveFileSystemBackend::FoundNode ArchiveFileSystemBackend::FindNode(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    const auto it = m_NodeIndex.find(EngineString::Reference(GetNodeKey(path)));
    if (it == m_NodeIndex.end())
        return FoundNode{nullptr, nullptr};
    return it->second;
}

void ArchiveFileSystemBackend::AddArchiveNodes(ArchiveReader* reader)
{
    m_Archives.push_back(reader);
    const dynamic_array<ArchiveNode>& nodes = reader->GetNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EngineString key = reader->GetName();
        key.append(nodes[i].path);
        m_NodeIndex[key] = FoundNode{reader, &nodes[i]};
    }
}

void ArchiveFileSystemBackend::RemoveArchiveNodes(ArchiveReader* reader)
{
    size_t at = 0;
    while (at < m_Archives.size() && m_Archives[at] != reader)
        ++at;
    if (at == m_Archives.size())
        return;
    const dynamic_array<ArchiveNode>& nodes = reader->GetNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        EngineString key = reader->GetName();
        key.append(nodes[i].path);
        m_NodeIndex.erase(key);
    }
    for (size_t i = at + 1; i < m_Archives.size(); ++i)
        m_Archives[i - 1] = m_Archives[i];
    m_Archives.pop_back();
}

bool ArchiveFileSystemBackend::MountArchive(ArchiveReader* reader)
{
    if (reader == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    AddArchiveNodes(reader);
    return true;
}

bool ArchiveFileSystemBackend::UnmountArchive(ArchiveReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    RemoveArchiveNodes(reader);
    return true;
}

bool ArchiveFileSystemBackend::MountArchiveFile(const char* path, const char* prefix, FileSystemBackend* fileHandler)
{
    if (path == nullptr)
        return false;
    ArchiveReader* reader = NewReader();
    if (reader == nullptr)
        return false;
    // Opened outside the lock: a slow open does not block lookups.
    const FileSystemEntry entry = fileHandler != nullptr ? FileSystemEntry(path, fileHandler) : FileSystemEntry(path);
    if (reader->OpenEntry(entry, 0, 1) != kArchiveReadOk)
    {
        reader->Release();
        return false;
    }
    reader->SetName(EngineString(prefix != nullptr ? prefix : ""));
    bool mounted = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        mounted = m_ArchivesByPath.emplace(EngineString(path), reader).second;
        if (mounted)
        {
            reader->SetMountPrefix(RemoveLastPathComponent(EngineString(path)));
            AddArchiveNodes(reader);
        }
    }
    // Closed until a node is opened. Outside the lock: opening the reader's
    // file takes the reader's lock first and then, through the file system,
    // this one.
    reader->ReleaseFile();
    if (!mounted)
        reader->Release();
    return mounted;
}

bool ArchiveFileSystemBackend::UnmountArchiveFile(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    const auto it = m_ArchivesByPath.find(EngineString(path != nullptr ? path : ""));
    if (it == m_ArchivesByPath.end())
        return false;
    RemoveArchiveNodes(it->second);
    it->second->Release();
    m_ArchivesByPath.erase(it);
    return true;
}

bool ArchiveFileSystemBackend::MountMemoryArchive(const void* data, uint64_t size, bool adopt)
{
    uint32_t number;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_MemoryFiles == nullptr)
            m_MemoryFiles = new (kMemFile, alignof(MemoryFileSystemBackend), __FILE__, __LINE__)
                MemoryFileSystemBackend("");
        if (m_MemoryFiles == nullptr)
            return false;
        number = m_MemoryArchiveCount++;
        // A second memory file over the same bytes would own them twice.
        if (m_MemoryArchives.find(data) != m_MemoryArchives.end())
            return false;
    }
    const EngineString name = PrintfToString("memarchive%u", number);
    if (!m_MemoryFiles->CreateFileFromBuffer(name.c_str(), const_cast<void*>(data), size, adopt))
        return false;
    bool mounted = false;
    {
        const FileSystemEntry entry(name.c_str(), m_MemoryFiles);
        ArchiveReader* reader = NewReader();
        if (reader != nullptr && reader->OpenEntry(entry, 0, 1) == kArchiveReadOk)
        {
            Mutex::AutoLock lock(m_Mutex);
            if (m_MemoryArchives.emplace(data, MemoryArchive{number, reader}).second)
            {
                AddArchiveNodes(reader);
                reader->ReleaseFile();
                mounted = true;
            }
            else
            {
                reader->ReleaseFile();
                reader->Release();
            }
        }
        else if (reader != nullptr)
            reader->Release();
    }
    if (!mounted)
    {
        // Nothing else refers to the memory file of a failed mount.
        const FileSystemEntry entry(name.c_str(), m_MemoryFiles);
        m_MemoryFiles->Delete(entry, false);
    }
    return mounted;
}

bool ArchiveFileSystemBackend::UnmountMemoryArchive(const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    const auto it = m_MemoryArchives.find(data);
    if (it == m_MemoryArchives.end())
        return false;
    RemoveArchiveNodes(it->second.reader);
    it->second.reader->Release();
    if (m_MemoryFiles != nullptr)
    {
        const EngineString name = PrintfToString("memarchive%u", it->second.number);
        const FileSystemEntry entry(name.c_str(), m_MemoryFiles);
        m_MemoryFiles->Delete(entry, false);
    }
    m_MemoryArchives.erase(it);
    return true;
}

bool ArchiveFileSystemBackend::HasArchives()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Archives.empty();
}

bool ArchiveFileSystemBackend::Open(FileSystemEntry& entry, FilePermission mode, uint32_t flags)
{
    (void)flags;
    if (mode != kFileRead)
        return false;
    FoundNode found{nullptr, nullptr};
    {
        Mutex::AutoLock lock(m_Mutex);
        found = FindNode(entry.GetPath());
        if (found.node == nullptr)
            return false;
        // Keeps the reader and its nodes alive past an unmount after the unlock.
        found.reader->AddRef();
    }
    // Outside the lock: the node file takes the reader's file lock, under
    // which a reopen of the archive asks this handler again.
    ArchiveNodeFile* file =
        new (kMemFile, alignof(ArchiveNodeFile), __FILE__, __LINE__) ArchiveNodeFile(found.reader, found.node);
    found.reader->Release();
    if (file == nullptr)
        return false;
    entry.SetHandler(this);
    entry.SetAccessor(this);
    entry.SetOpenData(file);
    return true;
}

bool ArchiveFileSystemBackend::ReadAt(FileSystemEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                      uint64_t* bytesRead)
{
    ArchiveNodeFile* file = OpenedNode(entry);
    return file != nullptr && file->ReadAt(position, size, buffer, bytesRead);
}

bool ArchiveFileSystemBackend::Read(FileSystemEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    ArchiveNodeFile* file = OpenedNode(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool ArchiveFileSystemBackend::WriteAt(FileSystemEntry& entry, uint64_t position, uint64_t size, const void* data,
                                       uint64_t* bytesWritten)
{
    ArchiveNodeFile* file = OpenedNode(entry);
    return file != nullptr && file->WriteAt(position, size, data, bytesWritten);
}

bool ArchiveFileSystemBackend::Write(FileSystemEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    ArchiveNodeFile* file = OpenedNode(entry);
    return file != nullptr && file->Write(size, data, bytesWritten);
}

bool ArchiveFileSystemBackend::Close(FileSystemEntry& entry)
{
    ArchiveNodeFile* file = OpenedNode(entry);
    if (file == nullptr)
        return false;
    DeleteLabelled(file, kMemFile);
    entry.SetError(kFileErrorNone);
    entry.SetOpenData(nullptr);
    return true;
}

bool ArchiveFileSystemBackend::Seek(FileSystemEntry& entry, int64_t offset, FileOrigin origin)
{
    ArchiveNodeFile* file = OpenedNode(entry);
    return file != nullptr && file->Seek(offset, origin);
}

int64_t ArchiveFileSystemBackend::Position(FileSystemEntry& entry)
{
    ArchiveNodeFile* file = OpenedNode(entry);
    return file != nullptr ? static_cast<int64_t>(file->Position()) : 0;
}

bool ArchiveFileSystemBackend::SetLength(FileSystemEntry& entry, uint64_t length)
{
    (void)entry;
    (void)length;
    return false;
}

uint64_t ArchiveFileSystemBackend::Size(FileSystemEntry& entry)
{
    ArchiveNodeFile* file = OpenedNode(entry);
    if (file != nullptr)
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    const FoundNode found = FindNode(entry.GetPath());
    return found.node != nullptr ? static_cast<uint64_t>(found.node->size) : 0;
}

bool ArchiveFileSystemBackend::OwnsPath(const char* path)
{
    if (path == nullptr)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    if (StartsWith(path, m_MountPoint))
        return true;
    for (size_t i = 0; i < m_Archives.size(); ++i)
        if (StartsWith(path, m_Archives[i]->GetMountPrefix()))
            return true;
    return false;
}

EngineString ArchiveFileSystemBackend::ToAbsolutePath(const char* path)
{
    return JoinPath(m_MountPoint, EngineString(path != nullptr ? path : ""));
}

bool ArchiveFileSystemBackend::IsAbsolutePath(const char* path)
{
    return OwnsPath(path);
}

void ArchiveFileSystemBackend::Bind(FileSystemEntry& entry)
{
    entry.SetHandler(this);
    entry.SetAccessor(this);
}

void ArchiveFileSystemBackend::Unbind(FileSystemEntry& entry)
{
    (void)entry;
}

bool ArchiveFileSystemBackend::GetParentPath(const char* path, EngineString& parent)
{
    parent = RemoveLastPathComponent(EngineString(path != nullptr ? path : ""));
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(parent.c_str()).node != nullptr;
}

bool ArchiveFileSystemBackend::IsDirectory(const FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const FoundNode found = FindNode(entry.GetPath());
    return found.node != nullptr && (found.node->flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystemBackend::IsMarked(const FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystemBackend::IsSymbolicLink(const FileSystemEntry&)
{
    return false;
}

DateTime ArchiveFileSystemBackend::GetLastModificationTime(const FileSystemEntry&)
{
    return DateTime();
}

bool ArchiveFileSystemBackend::IsInUse(const FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystemBackend::GetExtendedInfo(const FileSystemEntry&, FileExtendedInfo&)
{
    return false;
}

bool ArchiveFileSystemBackend::SetFlags(const FileSystemEntry&, uint32_t, uint32_t)
{
    return false;
}

bool ArchiveFileSystemBackend::CreateEmptyFile(const FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystemBackend::CreateDirectory(const FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystemBackend::Delete(const FileSystemEntry&, bool)
{
    return false;
}

bool ArchiveFileSystemBackend::DeleteTree(const FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystemBackend::ResolveLink(const FileSystemEntry&, FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystemBackend::Lock(FileSystemEntry&, int32_t)
{
    return false;
}

bool ArchiveFileSystemBackend::Copy(const FileSystemEntry&, const FileSystemEntry&)
{
    return false;
}

FileExtendedInfo ArchiveFileSystemBackend::GetWideValue(const FileSystemEntry&)
{
    return FileExtendedInfo();
}

bool ArchiveFileSystemBackend::ExistsUnless(const FileSystemEntry&, bool)
{
    return false;
}

bool ArchiveFileSystemBackend::Touch(const FileSystemEntry&)
{
    return false;
}

bool ArchiveFileSystemBackend::Exists(const FileSystemEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.GetPath()).node != nullptr;
}

bool ArchiveFileSystemBackend::Enumerate(const FileSystemEntry& entry, FileEntryInfoList& out, bool recursive,
                                         uint64_t* context, uint32_t filter)
{
    (void)context;
    const char* dir = entry.GetPath();
    const bool absolute = IsAbsolutePath(dir);
    Mutex::AutoLock lock(m_Mutex);
    const char* restText = StripMount(dir);
    if (*restText == '/')
        ++restText;
    size_t restLength = std::strlen(restText);
    if (restLength > 0 && restText[restLength - 1] == '/')
        --restLength;
    const EngineString rest(restText, restLength, kMemString);
    auto it = m_NodeIndex.begin();
    if (!rest.empty())
    {
        it = m_NodeIndex.find(rest);
        if (it == m_NodeIndex.end())
            return false;
        ++it;
    }
    else if (m_NodeIndex.empty())
        return false;
    for (; it != m_NodeIndex.end(); ++it)
    {
        const EngineString& key = it->first;
        if (!rest.empty() && (key.size() < rest.size() || std::memcmp(key.c_str(), rest.c_str(), rest.size()) != 0))
            break;
        const size_t depth = rest.empty() ? 0 : rest.size() + 1;
        if (!recursive && key.size() > depth && std::strchr(key.c_str() + depth, '/') != nullptr)
            continue;
        EngineString listed(kMemString);
        if (absolute)
        {
            listed = it->second.reader->GetMountPrefix();
            listed.push_back('/');
        }
        listed.append(key);
        const bool isFolder = (it->second.node->flags & kArchiveNodeDirectory) != 0;
        if (!PassesFilter(listed.c_str(), isFolder, filter))
            continue;
        out.Append(listed.c_str(), DateTime(), isFolder, false, false);
    }
    return true;
}

namespace
{
FileSystemBackend* CreatePlayerDataArchiveHandler(MemoryLabel label, const char* mountPoint)
{
    return new (label, alignof(ArchiveFileSystemBackend), __FILE__, __LINE__)
        ArchiveFileSystemBackend(label, mountPoint);
}

bool MountPlayerDataArchiveFile(FileSystemBackend* handler, const char* archivePath, FileSystemBackend* fileHandler)
{
    return static_cast<ArchiveFileSystemBackend*>(handler)->MountArchiveFile(archivePath, nullptr, fileHandler);
}

// The file system sits below this library: it reaches the archive handler
// only through these hooks.
struct PlayerDataArchiveRegistration
{
    PlayerDataArchiveRegistration()
    {
        SetPlayerDataArchiveHooks(PlayerDataArchiveHooks{&CreatePlayerDataArchiveHandler, &MountPlayerDataArchiveFile});
    }
} g_PlayerDataArchiveRegistration;
} // namespace
