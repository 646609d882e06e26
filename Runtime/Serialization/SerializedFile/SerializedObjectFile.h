#pragma once
// One serialized file opened for reading: the tables that its metadata
// describes, the cache reader through which object data is read, and a
// reference count. The persistent store creates one per opened file and
// serialises every call into it; the file takes no lock of its own.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/EngineString.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypes.h"

class CacheReaderBase;
class Object;
class TypeTree;
struct ResourceImage;
struct TypeRecord;

class SerializedObjectFile
{
public:
    static constexpr size_t kExternalBlockSize = 1024;
    static constexpr int kResourceImageCount = 3;

    explicit SerializedObjectFile(MemoryLabel label);
    ~SerializedObjectFile();
    SerializedObjectFile(const SerializedObjectFile&) = delete;
    SerializedObjectFile& operator=(const SerializedObjectFile&) = delete;

    void AddReference() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // True for the caller that brought the count to 0.
    bool RemoveReference() { return m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    // Takes over the images. readEnd -1: the length of the underlying file.
    int32_t InitializeRead(const EngineString& path, ResourceImage* images[kResourceImageCount],
                           uint64_t cacheBlockSize, bool cacheFlag, int32_t readFlags, uint32_t readOffset,
                           int64_t readEnd);
    // For tests and fuzzing: reads through a cache the caller made, taken over.
    int32_t InitializeReadWithCache(CacheReaderBase* cache, int32_t readFlags, uint32_t readOffset, int64_t readEnd);
    int32_t ReinitializeRead(int32_t readFlags);
    int32_t ReadHeader();

    bool HasObject(int64_t localIdentifier) const { return FindObject(localIdentifier) != nullptr; }
    const TypeRecord* GetTypeRecordOf(int64_t localIdentifier) const;
    const TypeRecord* GetTypeRecordOfExisting(int64_t localIdentifier) const;
    uint32_t GetObjectByteStart(int64_t localIdentifier) const;
    uint32_t GetObjectByteSize(int64_t localIdentifier) const;
    const TypeTree* GetObjectTypeTree(int64_t localIdentifier) const;
    bool GetProduceInfo(int64_t localIdentifier, const TypeRecord*& type, ScriptTypeReference& script,
                        MemoryLabel& label) const;
    int64_t GetHighestLocalIdentifier() const;
    // Objects whose class the engine can produce, in table order.
    void GetAllLocalIdentifiers(dynamic_array<int64_t>& out) const;

    // Reads the stored data of an object into the existing object; the store
    // passes mode 1. Absent identifiers read nothing and leave the outputs.
    void ReadObject(int64_t localIdentifier, int32_t mode, bool persistent, const TypeTree** storedTree,
                    bool* usedConvertingRead, Object& object);

    int32_t FindOrAddType(const TypeRecord* type, bool stripped, int16_t scriptTypeIndex, int32_t sourceIndex);
    bool AddExternalReference(const ExternalFileReference& reference);
    void RemapObsoleteTypes();

    // Tables, readable from outside (asset bundles compare the type table).
    dynamic_array<StoredTypeEntry>& GetTypes() { return m_Types; }
    const dynamic_array<StoredTypeEntry>& GetTypes() const { return m_Types; }
    dynamic_array<StoredObjectEntry>& GetObjects() { return m_Objects; }
    const dynamic_array<StoredObjectEntry>& GetObjects() const { return m_Objects; }
    dynamic_array<ScriptTypeReference>& GetScriptTypes() { return m_ScriptTypes; }
    const dynamic_array<ScriptTypeReference>& GetScriptTypes() const { return m_ScriptTypes; }
    size_t GetExternalCount() const { return m_ExternalCount; }
    ExternalFileReference& GetExternal(size_t index);
    const ExternalFileReference& GetExternal(size_t index) const;
    // Grows or shrinks to exactly count entries; false without storage.
    bool ResizeExternals(size_t count);

    bool IsBigEndian() const { return m_BigEndian; }
    bool AreTypeTreesEnabled() const { return m_TypeTreesEnabled; }
    void SetTypeTreesEnabled(bool enabled) { m_TypeTreesEnabled = enabled; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    // Kinds 0 "resG", 1 "res", 2 "resS"; null when the file has none.
    const ResourceImage* GetResourceImage(int kind) const { return m_ResourceImages[kind]; }
    void SetTargetPlatform(int32_t platform) { m_TargetPlatform = platform; }
    int32_t GetReadFlags() const { return m_ReadFlags; }
    uint32_t GetReadOffset() const { return m_ReadOffset; }
    uint64_t GetReadEnd() const { return m_ReadEnd; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }
    CacheReaderBase* GetCacheReader() { return m_Cache; }
    EngineString GetPath() const;
    int32_t GetLoaderTag() const { return m_LoaderTag; }
    void SetLoaderTag(int32_t tag) { m_LoaderTag = tag; }

    // The store's two keep flags: [0] loaded as an external stream.
    bool GetStoreFlag(int which) const { return m_StoreFlags[which & 1]; }
    void SetStoreFlag(int which, bool value) { m_StoreFlags[which & 1] = value; }

private:
    const StoredObjectEntry* FindObject(int64_t localIdentifier) const;
    int32_t OpenThroughCache(int32_t readFlags, uint32_t readOffset, int64_t readEnd);

    dynamic_array<StoredTypeEntry> m_Types;
    MemoryLabel m_Label;
    int32_t m_LoaderTag = 51;
    uint32_t m_ReadOffset = 0;
    uint64_t m_ReadEnd = 0;
    dynamic_array<StoredObjectEntry> m_Objects;
    bool m_BigEndian = false;
    bool m_StoreFlags[2] = {false, false};
    int32_t m_ReadFlags = 0;
    bool m_TypeTreesEnabled = false;
    int32_t m_TargetPlatform = -2;
    dynamic_array<ScriptTypeReference> m_ScriptTypes;
    dynamic_array<ExternalFileReference*> m_ExternalBlocks;
    size_t m_ExternalCount = 0;
    CacheReaderBase* m_Cache = nullptr;
    ResourceImage* m_ResourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
    std::atomic<int32_t> m_ReferenceCount{1};
};

// The last holder destroys the file and frees it under "Serialization".
void ReleaseSerializedObjectFile(SerializedObjectFile* file);
// Allocated 16-byte aligned under "Serialization", reference count 1.
SerializedObjectFile* NewSerializedObjectFile();

const TypeRecord* RemapObsoleteTypeRecord(const TypeRecord* type);
void ReportSerializationSizeMismatch(const TypeRecord* type, uint32_t expected, uint32_t read, const Object* object);

// Metadata parse of both byte orders: fills the file's tables. blockEnd is
// block + blockSize; endOfObjectData is relative to the read offset.
bool ParseMetadata(SerializedObjectFile& file, int32_t version, uint32_t dataOffset, const uint8_t* block,
                   size_t blockSize, uint32_t endOfObjectData);
bool ParseMetadataSwapped(SerializedObjectFile& file, int32_t version, uint32_t dataOffset, const uint8_t* block,
                          size_t blockSize, uint32_t endOfObjectData);
bool ReadCString(EngineString& destination, const uint8_t*& position, const uint8_t* blockEnd);
// The m_Script reference at the start of an object's data of objectSize bytes.
bool ExtractScriptReference(const TypeTree* storedTree, uint64_t dataPosition, uint32_t objectSize,
                            CacheReaderBase& cache, bool swap, ScriptTypeReference& out);
const ScriptTypeReference* FindScriptTypeReference(const ScriptTypeReference* first, const ScriptTypeReference* last,
                                                   const ScriptTypeReference& reference);
