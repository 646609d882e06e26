#pragma once
// Results of enumerating a folder: records in blocks of 32 that never move
// once made, so a caller may keep pointers to items while the list grows.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Files/DateTime.h"
#include "Runtime/Files/FilePathLength.h"
#include "Runtime/Memory/MemoryLabel.h"

struct FileEntryInfo
{
    char path[kEnginePathBufferSize];
    DateTime lastModificationTime;
    bool isDirectory;
    bool isSymbolicLink;
    bool isHidden;
};

class FileEntryInfoList
{
public:
    static constexpr uint64_t kBlockSize = 32;

    explicit FileEntryInfoList(MemoryLabel label = kMemFile);
    ~FileEntryInfoList();
    FileEntryInfoList(const FileEntryInfoList&) = delete;
    FileEntryInfoList& operator=(const FileEntryInfoList&) = delete;

    // The path is cut to 1039 characters; false when no block could be made.
    bool Append(const char* path, DateTime lastModificationTime, bool isDirectory, bool isSymbolicLink, bool isHidden);
    void Clear();

    uint64_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }
    const FileEntryInfo& operator[](uint64_t index) const
    {
        return (*m_Blocks[static_cast<size_t>(index / kBlockSize)])[static_cast<size_t>(index % kBlockSize)];
    }

private:
    uint64_t m_Count;
    MemoryLabel m_Label;
    dynamic_array<dynamic_array<FileEntryInfo>*> m_Blocks;
};
