#pragma once
// A file-system handler: the path operations on top of file access. The
// defaults answer for a handler that does not implement an operation;
// "unsupported" sets the entry's error to 15 and answers false, so that
// movers and copiers can choose another way.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/DateTime.h"
#include "Runtime/Files/FileAccessInterface.h"

class FileEntryInfoList;

// The 16-byte record of GetExtendedInfo and GetWideValue; no handler fills it.
struct FileExtendedInfo
{
    uint64_t words[2] = {0, 0};
};

class FileSystemBackend : public FileAccessInterface
{
public:
    // Whether this handler is responsible for the path (handler lookup).
    virtual bool OwnsPath(const char* path) = 0;
    virtual EngineString ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Fills the entry's handler and accessor; Unbind releases what Bind took.
    virtual void Bind(FileSystemEntry& entry) = 0;
    virtual void Unbind(FileSystemEntry& entry) = 0;
    virtual const char* GetName() { return ""; }
    // The containing folder's path.
    virtual bool GetParentPath(const char* path, EngineString& parent);
    // The last component: a pointer into the given text.
    virtual const char* GetFileName(const char* path);

    virtual bool IsDirectory(const FileSystemEntry& entry) = 0;
    // File flag 4.
    virtual bool IsMarked(const FileSystemEntry& entry);
    virtual bool IsSymbolicLink(const FileSystemEntry& entry);
    virtual bool IsReadOnly(const FileSystemEntry& entry);
    virtual DateTime GetLastModificationTime(const FileSystemEntry& entry);
    // Another party holds the file, or a file of the folder.
    virtual bool IsInUse(const FileSystemEntry& entry);
    virtual bool GetExtendedInfo(const FileSystemEntry& entry, FileExtendedInfo& info);
    // The bits in the mask take the values' bits; the others stay.
    virtual bool SetFlags(const FileSystemEntry& entry, uint32_t mask, uint32_t values);
    // False when something exists there.
    virtual bool CreateEmptyFile(const FileSystemEntry& entry);
    // One folder; its parents must exist.
    virtual bool CreateDirectory(const FileSystemEntry& entry) = 0;
    virtual bool Delete(const FileSystemEntry& entry, bool recursive) = 0;
    // Delete with recursive set, then true whatever it answered.
    virtual bool DeleteTree(const FileSystemEntry& entry);
    // Binds the target to the path that the entry's link points to.
    virtual bool ResolveLink(const FileSystemEntry& entry, FileSystemEntry& target);
    // Mode 1 shared, 2 exclusive, 8 unlock.
    virtual bool Lock(FileSystemEntry& entry, int32_t mode);
    virtual bool SetReadOnly(const FileSystemEntry& entry, bool readOnly);
    // Within this handler.
    virtual bool Copy(const FileSystemEntry& from, const FileSystemEntry& to);
    virtual bool Move(const FileSystemEntry& from, const FileSystemEntry& to);
    virtual FileExtendedInfo GetWideValue(const FileSystemEntry& entry);
    virtual bool ExistsUnless(const FileSystemEntry& entry, bool option);
    // Appends the folder's items. The context word is zero at the outermost
    // call and handed on to nested calls; no handler reads it.
    virtual bool Enumerate(const FileSystemEntry& entry, FileEntryInfoList& out, bool recursive, uint64_t* context,
                           uint32_t filter) = 0;
    // Sets the modification time to now.
    virtual bool Touch(const FileSystemEntry& entry);
    virtual bool Exists(const FileSystemEntry& entry) = 0;
    // Makes relative paths absolute for the file system (the local handler).
    virtual bool ResolvesRelativePaths() { return false; }

protected:
    // Error 15 and false.
    static bool Unsupported(const FileSystemEntry& entry);
};
