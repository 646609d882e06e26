#pragma once
// An object's identity in the persistent store: the store-wide number of its
// file and its local identifier inside that file.
#include <cstdint>

struct FileObjectKey
{
    int32_t serializedFileIndex = -1;
    int64_t localIdentifier = 0;

    bool operator==(const FileObjectKey& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && localIdentifier == other.localIdentifier;
    }
    bool operator<(const FileObjectKey& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return localIdentifier < other.localIdentifier;
    }
};

// A reference as a file stores it: "m_FileID" and "m_PathID".
struct LocalReference
{
    int32_t fileID = 0;
    int64_t localIdentifier = 0;
};
