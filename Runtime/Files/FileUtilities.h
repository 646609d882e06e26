#pragma once
// Questions about files and folders and changes to them, over the virtual
// file system: each function binds a temporary entry and asks its handler.
// Failures come back as false, 0 or an empty text; only folder creation and
// moves print a message.
#include <cstdint>
#include <set>

#include "Platform/Linux/UserFolders.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Files/FileSystemEntry.h"

using PathSet = std::set<EngineString>;

enum ListedPathForm : int32_t
{
    kListRelativeToCurrentDirectory = 0,
    kListRelativeToBase = 1,
    kListFullPath = 2,
};

EngineString ResolvePath(const EngineString& path);

bool DirectoryExists(const EngineString& path);
bool FileExists(const EngineString& path);
bool PathExists(const EngineString& path);
bool ParentDirectoryExists(const EngineString& path);
bool IsAbsolutePath(const EngineString& path);
bool IsDirectoryEmpty(const EngineString& path);
uint64_t GetFileLength(const EngineString& path);
DateTime GetFileModificationTime(const EngineString& path);
bool IsFileInUse(const EngineString& path);
bool IsSymbolicLink(const EngineString& path);
bool IsPathReadOnly(const EngineString& path);
bool HasFileFlag4(const EngineString& path);
EngineString GetPathRelativeToCurrentDirectory(const EngineString& path);

bool CreateDirectory(const EngineString& path);
bool CreateDirectoryRecursive(const EngineString& path);
bool CreateDirectoryIfMissing(const char* path, bool recursive);
bool CreateEmptyFile(const EngineString& path);
bool EnsureFileExists(const char* path);
bool DeletePath(const EngineString& path);
bool DeletePathRecursive(const EngineString& path);
bool DeletePathIfExists(const char* path, bool recursive);
bool SetFileFlags(const EngineString& path, int32_t mask, int32_t values);
bool TouchFile(const EngineString& path);
bool MoveFile(const EngineString& from, const EngineString& to);
bool MoveFileOrDirectory(const EngineString& from, const EngineString& to);

bool ReadFileToString(EngineString& output, const EngineString& path);
bool ReadFileToArray(dynamic_array<uint8_t>& output, const EngineString& path);
bool WriteBytesToFile(const void* data, uint64_t size, const EngineString& path);
bool ReadFileRange(const EngineString& path, void* buffer, uint64_t position, uint64_t size);

bool ListDirectory(const EngineString& path, PathSet& paths, int32_t pathForm, const EngineString& basePath);
bool ListDirectoryWithOptions(const EngineString& path, int32_t options, PathSet& paths, int32_t pathForm,
                              const EngineString& basePath);
bool ListDirectoryRecursive(const EngineString& path, PathSet& paths, int32_t pathForm, const EngineString& basePath);

EngineString GetCurrentDirectory();
void SetCurrentDirectory(const EngineString& path);
void ResetCurrentDirectory();
void SetApplicationPath(const EngineString& path);
EngineString GetApplicationPath();
EngineString GetApplicationFolder();
// The player data folder (the local handler's answer).
EngineString GetDataFolder();
EngineString GetManagedFolder();
// The user's config, data and cache folders follow the XDG rules; each is
// computed once and kept, and nothing is created.
EngineString GetUserConfigFolder();
EngineString GetUserDataFolder();
EngineString GetUserCachesFolder();
EngineString ResolveSymbolicLink(const EngineString& path);
