#include "Runtime/Files/FileEntryInfo.h"

#include <cstring>

FileEntryInfoList::FileEntryInfoList(MemoryLabel label) : m_Count(0), m_Label(label), m_Blocks(label) {}

FileEntryInfoList::~FileEntryInfoList()
{
    Clear();
}

void FileEntryInfoList::Clear()
{
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        DeleteLabelled(m_Blocks[i], m_Label);
    m_Blocks.FreeStorage();
    m_Count = 0;
}

bool FileEntryInfoList::Append(const char* path, DateTime lastModificationTime, bool isDirectory, bool isSymbolicLink,
                               bool isHidden)
{
    if (m_Count == m_Blocks.size() * kBlockSize)
    {
        // A whole block at once: a block never reallocates, so items never move.
        dynamic_array<FileEntryInfo>* block =
            new (m_Label, alignof(dynamic_array<FileEntryInfo>), "", __LINE__) dynamic_array<FileEntryInfo>(m_Label);
        if (block == nullptr)
            return false;
        if (!block->reserve(kBlockSize) || !m_Blocks.push_back(block))
        {
            DeleteLabelled(block, m_Label);
            return false;
        }
    }
    FileEntryInfo info;
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    const size_t kept = length < kMaxEnginePathLength ? length : kMaxEnginePathLength;
    if (kept != 0)
        std::memcpy(info.path, path, kept);
    info.path[kept] = '\0';
    info.lastModificationTime = lastModificationTime;
    info.isDirectory = isDirectory;
    info.isSymbolicLink = isSymbolicLink;
    info.isHidden = isHidden;
    m_Blocks.back()->push_back(info);
    ++m_Count;
    return true;
}
