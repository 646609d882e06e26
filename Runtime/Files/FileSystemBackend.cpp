#include "Runtime/Files/FileSystemBackend.h"

#include <cstring>

#include "Runtime/Files/FileSystemEntry.h"

bool FileSystemBackend::Unsupported(const FileSystemEntry& entry)
{
    entry.SetError(kFileErrorNotSupported);
    return false;
}

bool FileSystemBackend::GetParentPath(const char* path, EngineString& parent)
{
    (void)path;
    (void)parent;
    return false;
}

const char* FileSystemBackend::GetFileName(const char* path)
{
    (void)path;
    return nullptr;
}

bool FileSystemBackend::IsMarked(const FileSystemEntry& entry)
{
    return Unsupported(entry);
}

bool FileSystemBackend::IsSymbolicLink(const FileSystemEntry& entry)
{
    return Unsupported(entry);
}

bool FileSystemBackend::IsReadOnly(const FileSystemEntry& entry)
{
    return Unsupported(entry);
}

DateTime FileSystemBackend::GetLastModificationTime(const FileSystemEntry& entry)
{
    Unsupported(entry);
    return DateTime();
}

bool FileSystemBackend::IsInUse(const FileSystemEntry& entry)
{
    return Unsupported(entry);
}

bool FileSystemBackend::GetExtendedInfo(const FileSystemEntry& entry, FileExtendedInfo& info)
{
    (void)entry;
    (void)info;
    return false;
}

bool FileSystemBackend::SetFlags(const FileSystemEntry& entry, uint32_t mask, uint32_t values)
{
    (void)entry;
    (void)mask;
    (void)values;
    return false;
}

bool FileSystemBackend::CreateEmptyFile(const FileSystemEntry& entry)
{
    (void)entry;
    return false;
}

bool FileSystemBackend::DeleteTree(const FileSystemEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemBackend::ResolveLink(const FileSystemEntry& entry, FileSystemEntry& target)
{
    (void)target;
    return Unsupported(entry);
}

bool FileSystemBackend::Lock(FileSystemEntry& entry, int32_t mode)
{
    (void)mode;
    return Unsupported(entry);
}

bool FileSystemBackend::SetReadOnly(const FileSystemEntry& entry, bool readOnly)
{
    (void)readOnly;
    return Unsupported(entry);
}

bool FileSystemBackend::Copy(const FileSystemEntry& from, const FileSystemEntry& to)
{
    (void)to;
    return Unsupported(from);
}

bool FileSystemBackend::Move(const FileSystemEntry& from, const FileSystemEntry& to)
{
    (void)to;
    return Unsupported(from);
}

FileExtendedInfo FileSystemBackend::GetWideValue(const FileSystemEntry& entry)
{
    (void)entry;
    return FileExtendedInfo();
}

bool FileSystemBackend::ExistsUnless(const FileSystemEntry& entry, bool option)
{
    (void)option;
    return Unsupported(entry);
}

bool FileSystemBackend::Touch(const FileSystemEntry& entry)
{
    return Unsupported(entry);
}
