#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"

#include <algorithm>
#include <new>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Files/EngineVersion.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Runtime/Serialization/SerializedFile/FileCacheReader.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypeTrees.h"
#include "Runtime/Serialization/TransferVisitor.h"

namespace
{
constexpr uint64_t kMaximumSerializedFileSize = 4294967295ull;
constexpr uint32_t kHeaderSize = 20;

uint32_t BigEndian32(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

bool IsZero(const Hash128& hash)
{
    return hash.u64[0] == 0 && hash.u64[1] == 0;
}

int32_t PersistentIDOf(const TypeRecord* type)
{
    return type != nullptr ? type->persistentTypeID : -1;
}

const TypeRecord* TypeOfReplacementID(int32_t id)
{
    if (id < 0)
        return nullptr;
    const TypeRecord* type = FindTypeByPersistentTypeID(id);
    return type != nullptr ? type : GetOrCreateTypeForPersistentTypeID(id);
}

// The replacement class of an obsolete one; -1 for none, the id itself when kept.
int32_t ReplacementClassID(int32_t id)
{
    switch (id)
    {
    case 243:
        return 273;
    case 245:
        return 272;
    case 241:
        return 240;
    case 1011:
    case 1012:
        return 319;
    case 1046:
    case 1052:
    case 1053:
    case 1054:
        return 1055;
    default:
        return id;
    }
}
} // namespace

const char* GetPlayerEngineVersionString()
{
    return kPlayerEngineVersion;
}

void StoredTypeEntry::DestroyTypeTree()
{
    DeleteStoredTypeTree(typeTree);
    typeTree = nullptr;
}

void StoredTypeEntry::CompareTypeTree(const TypeTree* current)
{
    comparisonState =
        (typeTree != nullptr && current != nullptr && AreStoredTypeTreesEqual(*typeTree, *current)) ? 0 : 1;
}

int32_t ExternalFileReference::GetBuiltinScriptSubstituteType(int64_t localIdentifier) const
{
    if (localIdentifier != 12000)
        return -1;
    if (guid == GUID(0, 0, 14, 0))
        return 218;
    return pathName == kBuiltinResourcesName ? 218 : -1;
}

SerializedObjectFile::SerializedObjectFile(MemoryLabel label)
    : m_Types(label), m_Label(label), m_Objects(label), m_ScriptTypes(label), m_ExternalBlocks(label)
{
}

SerializedObjectFile::~SerializedObjectFile()
{
    if (m_Cache != nullptr)
        DeleteLabelled(m_Cache, m_Label);
    for (ResourceImage*& image : m_ResourceImages)
    {
        if (image != nullptr)
            DeleteLabelled(image, kMemFile);
        image = nullptr;
    }
    ResizeExternals(0);
    for (ExternalFileReference* block : m_ExternalBlocks)
        FreeMemory(block, m_Label);
    for (StoredTypeEntry& entry : m_Types)
        entry.DestroyTypeTree();
}

SerializedObjectFile* NewSerializedObjectFile()
{
    return new (kMemSerialization, 16, __FILE__, __LINE__) SerializedObjectFile(kMemSerialization);
}

void ReleaseSerializedObjectFile(SerializedObjectFile* file)
{
    if (file != nullptr && file->RemoveReference())
        DeleteLabelled(file, kMemSerialization);
}

EngineString SerializedObjectFile::GetPath() const
{
    return m_Cache != nullptr ? m_Cache->GetPathName() : EngineString();
}

int32_t SerializedObjectFile::InitializeRead(const EngineString& path, ResourceImage* images[kResourceImageCount],
                                             uint64_t cacheBlockSize, bool cacheFlag, int32_t readFlags,
                                             uint32_t readOffset, int64_t readEnd)
{
    m_ReadOffset = readOffset;
    CacheReaderBase* cache =
        new (m_Label, 16, __FILE__, __LINE__) FileCacheReader(m_Label, path, cacheBlockSize, cacheFlag);
    if (images != nullptr)
    {
        for (int i = 0; i < kResourceImageCount; ++i)
            m_ResourceImages[i] = images[i];
    }
    return InitializeReadWithCache(cache, readFlags, readOffset, readEnd);
}

int32_t SerializedObjectFile::InitializeReadWithCache(CacheReaderBase* cache, int32_t readFlags, uint32_t readOffset,
                                                      int64_t readEnd)
{
    if (m_Cache != nullptr && m_Cache != cache)
        DeleteLabelled(m_Cache, m_Label);
    m_Cache = cache;
    m_ReadOffset = readOffset;
    const uint64_t length = cache != nullptr ? cache->GetFileLength() : 0;
    if (length > kMaximumSerializedFileSize)
    {
        const EngineString path = GetPath();
        const EngineString size = FormatBytes(static_cast<int64_t>(length));
        const EngineString maximum = FormatBytes(static_cast<int64_t>(kMaximumSerializedFileSize));
        const EngineString message = PrintfToString(
            "Serialized file size of %s (%llu bytes) exceeds maximum. File name: %s.  Serialized files over %s "
            "(%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are utilizing asset "
            "bundles, re-balancing asset locations, or limiting their serialized size e.g. limiting the maximum "
            "texture sizes.",
            size.c_str(), static_cast<unsigned long long>(length), path.c_str(), maximum.c_str(),
            static_cast<unsigned long long>(kMaximumSerializedFileSize));
        LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
        return kSerializedFileTooLarge;
    }
    // An end past the underlying file would read bytes that do not exist.
    m_ReadEnd = readEnd < 0 || static_cast<uint64_t>(readEnd) > length ? length : static_cast<uint64_t>(readEnd);
    m_BigEndian = (readFlags & kSwapEndianess) != 0;
    m_ReadFlags = readFlags | kSerializedFileTransfer;
    if (cache == nullptr)
        return kSerializedFileInvalid;
    return ReadHeader();
}

int32_t SerializedObjectFile::ReinitializeRead(int32_t readFlags)
{
    m_BigEndian = (readFlags & kSwapEndianess) != 0;
    m_ReadFlags = readFlags | kSerializedFileTransfer;
    if (m_Cache == nullptr)
        return kSerializedFileOpened;
    return ReadHeader();
}

int32_t SerializedObjectFile::ReadHeader()
{
    const uint64_t start = m_ReadOffset;
    const uint64_t end = m_ReadEnd;
    if (end <= 19 || start > end || end - start < kHeaderSize)
        return kSerializedFileInvalid;
    uint8_t header[kHeaderSize];
    ReadFromCacheBlocks(*m_Cache, header, start, kHeaderSize);
    const uint32_t metadataSize = BigEndian32(header);
    const uint32_t fileSize = BigEndian32(header + 4);
    const uint32_t version = BigEndian32(header + 8);
    uint32_t dataOffset = BigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return kSerializedFileInvalid;
    if (version > static_cast<uint32_t>(kCurrentSerializedFormatVersion))
        return kSerializedFileNewerFormat;

    uint8_t byteOrder = 0;
    uint64_t blockPosition = 0;
    uint64_t blockSize = 0;
    uint32_t endOfObjectData = 0;
    // Sums in 64 bits: a start and size near 4 GB must not wrap past the end.
    if (version >= 9)
    {
        if (start + fileSize > end || fileSize < dataOffset || fileSize == 0 || fileSize == 0xFFFFFFFFu ||
            kHeaderSize + static_cast<uint64_t>(metadataSize) > fileSize)
            return kSerializedFileInvalid;
        byteOrder = header[16];
        blockPosition = start + kHeaderSize;
        blockSize = metadataSize;
        endOfObjectData = fileSize;
    }
    else
    {
        if (metadataSize == 0 || start + fileSize > end || metadataSize > fileSize)
            return kSerializedFileInvalid;
        const uint64_t region = start + (fileSize - metadataSize);
        ReadFromCacheBlocks(*m_Cache, &byteOrder, region, 1);
        blockPosition = region + 1;
        blockSize = metadataSize - 1;
        dataOffset = 0;
        endOfObjectData = fileSize - metadataSize;
    }
    if (byteOrder > 1)
        return kSerializedFileInvalid;
    m_BigEndian = byteOrder == 1;

    uint8_t* block = nullptr;
    if (blockSize != 0)
    {
        block = static_cast<uint8_t*>(
            AllocateMemory(blockSize, 16, kMemSerialization, kAllocateOptionNone, __FILE__, __LINE__));
        if (block == nullptr)
            return kSerializedFileInvalid;
        ReadFromCacheBlocks(*m_Cache, block, blockPosition, blockSize);
    }
    const int32_t formatVersion = static_cast<int32_t>(version);
    const bool parsed = m_BigEndian
                            ? ParseMetadataSwapped(*this, formatVersion, dataOffset, block, blockSize, endOfObjectData)
                            : ParseMetadata(*this, formatVersion, dataOffset, block, blockSize, endOfObjectData);
    if (block != nullptr)
        FreeMemory(block, kMemSerialization);
    if (!parsed)
        return kSerializedFileInvalid;
    RemapObsoleteTypes();
    return kSerializedFileOpened;
}

const StoredObjectEntry* SerializedObjectFile::FindObject(int64_t localIdentifier) const
{
    const StoredObjectEntry* first = m_Objects.begin();
    const StoredObjectEntry* last = m_Objects.end();
    const StoredObjectEntry* found =
        std::lower_bound(first, last, localIdentifier,
                         [](const StoredObjectEntry& entry, int64_t id) { return entry.localIdentifier < id; });
    return found != last && found->localIdentifier == localIdentifier ? found : nullptr;
}

const TypeRecord* SerializedObjectFile::GetTypeRecordOf(int64_t localIdentifier) const
{
    const StoredObjectEntry* entry = FindObject(localIdentifier);
    return entry != nullptr ? m_Types[static_cast<size_t>(entry->typeIndex)].type : nullptr;
}

const TypeRecord* SerializedObjectFile::GetTypeRecordOfExisting(int64_t localIdentifier) const
{
    return GetTypeRecordOf(localIdentifier);
}

uint32_t SerializedObjectFile::GetObjectByteStart(int64_t localIdentifier) const
{
    const StoredObjectEntry* entry = FindObject(localIdentifier);
    return entry != nullptr ? entry->byteStart : 0;
}

uint32_t SerializedObjectFile::GetObjectByteSize(int64_t localIdentifier) const
{
    const StoredObjectEntry* entry = FindObject(localIdentifier);
    return entry != nullptr ? entry->byteSize : 0;
}

const TypeTree* SerializedObjectFile::GetObjectTypeTree(int64_t localIdentifier) const
{
    const StoredObjectEntry* entry = FindObject(localIdentifier);
    return entry != nullptr ? m_Types[static_cast<size_t>(entry->typeIndex)].typeTree : nullptr;
}

bool SerializedObjectFile::GetProduceInfo(int64_t localIdentifier, const TypeRecord*& type, ScriptTypeReference& script,
                                          MemoryLabel& label) const
{
    const StoredObjectEntry* entry = FindObject(localIdentifier);
    if (entry == nullptr)
        return false;
    const StoredTypeEntry& stored = m_Types[static_cast<size_t>(entry->typeIndex)];
    type = stored.type;
    script = ScriptTypeReference{-1, 0};
    if (stored.scriptTypeIndex >= 0 && static_cast<size_t>(stored.scriptTypeIndex) < m_ScriptTypes.size())
        script = m_ScriptTypes[static_cast<size_t>(stored.scriptTypeIndex)];
    label = m_Label;
    return true;
}

int64_t SerializedObjectFile::GetHighestLocalIdentifier() const
{
    return m_Objects.empty() ? 0 : m_Objects.back().localIdentifier;
}

void SerializedObjectFile::GetAllLocalIdentifiers(dynamic_array<int64_t>& out) const
{
    out.reserve(out.size() + m_Objects.size());
    for (const StoredObjectEntry& entry : m_Objects)
    {
        const TypeRecord* type = m_Types[static_cast<size_t>(entry.typeIndex)].type;
        if (type != nullptr && type->factory != nullptr)
            out.push_back(entry.localIdentifier);
    }
}

int32_t SerializedObjectFile::FindOrAddType(const TypeRecord* type, bool stripped, int16_t scriptTypeIndex,
                                            int32_t sourceIndex)
{
    const int32_t wanted = PersistentIDOf(type);
    const bool hasSource = sourceIndex >= 0 && static_cast<size_t>(sourceIndex) < m_Types.size();
    const bool sourceMatches = hasSource && PersistentIDOf(m_Types[static_cast<size_t>(sourceIndex)].type) == wanted;
    if (!hasSource || sourceMatches)
    {
        for (size_t i = 0; i < m_Types.size(); ++i)
        {
            const StoredTypeEntry& entry = m_Types[i];
            if (PersistentIDOf(entry.type) == wanted && entry.stripped == stripped &&
                entry.scriptTypeIndex == scriptTypeIndex)
                return static_cast<int32_t>(i);
        }
    }
    if (m_Types.size() == m_Types.capacity() && !m_Types.reserve(m_Types.empty() ? 1 : m_Types.size() * 2))
        return -1;
    if (!m_Types.push_back(StoredTypeEntry(type, stripped, scriptTypeIndex)))
        return -1;
    const int32_t index = static_cast<int32_t>(m_Types.size() - 1);
    if (hasSource)
    {
        const StoredTypeEntry& source = m_Types[static_cast<size_t>(sourceIndex)];
        if (!IsZero(source.typeHash))
        {
            StoredTypeEntry& added = m_Types[static_cast<size_t>(index)];
            if (source.typeTree != nullptr)
                added.SetTypeTree(CopyStoredTypeTree(*source.typeTree));
            added.typeHash = source.typeHash;
        }
    }
    return index;
}

ExternalFileReference& SerializedObjectFile::GetExternal(size_t index)
{
    return m_ExternalBlocks[index / kExternalBlockSize][index % kExternalBlockSize];
}

const ExternalFileReference& SerializedObjectFile::GetExternal(size_t index) const
{
    return m_ExternalBlocks[index / kExternalBlockSize][index % kExternalBlockSize];
}

bool SerializedObjectFile::ResizeExternals(size_t count)
{
    while (m_ExternalCount > count)
    {
        --m_ExternalCount;
        GetExternal(m_ExternalCount).~ExternalFileReference();
    }
    while (m_ExternalCount < count)
    {
        if (m_ExternalCount / kExternalBlockSize >= m_ExternalBlocks.size())
        {
            void* block = AllocateMemory(sizeof(ExternalFileReference) * kExternalBlockSize, 16, m_Label,
                                         kAllocateOptionNone, __FILE__, __LINE__);
            if (block == nullptr || !m_ExternalBlocks.push_back(static_cast<ExternalFileReference*>(block)))
            {
                if (block != nullptr)
                    FreeMemory(block, m_Label);
                return false;
            }
        }
        ::new (&GetExternal(m_ExternalCount)) ExternalFileReference(kMemString);
        ++m_ExternalCount;
    }
    return true;
}

bool SerializedObjectFile::AddExternalReference(const ExternalFileReference& reference)
{
    if (!ResizeExternals(m_ExternalCount + 1))
        return false;
    ExternalFileReference& added = GetExternal(m_ExternalCount - 1);
    added.pathName =
        EngineString(reference.pathName.c_str(), reference.pathName.size(), reference.pathName.GetMemoryLabel());
    added.type = reference.type;
    added.guid = reference.guid;
    return true;
}

void SerializedObjectFile::RemapObsoleteTypes()
{
    for (StoredObjectEntry& object : m_Objects)
    {
        const StoredTypeEntry& stored = m_Types[static_cast<size_t>(object.typeIndex)];
        if (stored.type == nullptr)
            continue;
        const int32_t id = stored.type->persistentTypeID;
        int32_t replacement = -1;
        if (id == 114)
        {
            if (stored.scriptTypeIndex < 0 || static_cast<size_t>(stored.scriptTypeIndex) >= m_ScriptTypes.size())
                continue;
            const ScriptTypeReference& script = m_ScriptTypes[static_cast<size_t>(stored.scriptTypeIndex)];
            if (script.fileIndex < 1 || static_cast<size_t>(script.fileIndex) > m_ExternalCount)
                continue;
            replacement = GetExternal(static_cast<size_t>(script.fileIndex - 1))
                              .GetBuiltinScriptSubstituteType(script.localIdentifier);
            if (replacement < 0)
                continue;
        }
        else if (id == -1)
        {
            continue;
        }
        else if (id >= 0)
        {
            replacement = ReplacementClassID(id);
            if (replacement == id)
                continue;
        }
        const int32_t index = FindOrAddType(TypeOfReplacementID(replacement), stored.stripped, -1, object.typeIndex);
        if (index >= 0)
            object.typeIndex = index;
    }
}

const TypeRecord* RemapObsoleteTypeRecord(const TypeRecord* type)
{
    if (type == nullptr || type->persistentTypeID < 0)
        return nullptr;
    const int32_t replacement = ReplacementClassID(type->persistentTypeID);
    return replacement == type->persistentTypeID ? type : TypeOfReplacementID(replacement);
}
