// The metadata block of a serialized file: type table, object table, script
// type references and external references, for format versions 0 and 2-17
// in both byte orders.
#include <cstring>
#include <new>

#include "Runtime/Core/IntHashMap.h"
#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SerializedFile/MetadataCursor.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypeTrees.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"
#include "Runtime/Serialization/TransferVisitor.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
constexpr int32_t kMonoBehaviourClassID = 114;
constexpr int32_t kAcceptedTargetPlatforms[] = {2, 3, 4, 5, 17, 19, 21, 24, 25, 27};

void LogError(const char* message)
{
    LogMessage(message, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

bool IsAcceptedTargetPlatform(int32_t platform)
{
    for (int32_t accepted : kAcceptedTargetPlatforms)
    {
        if (accepted == platform)
            return true;
    }
    return false;
}

const TypeRecord* TypeForClassID(int32_t classID)
{
    if (classID < 0)
        return nullptr;
    const TypeRecord* type = FindTypeByPersistentTypeID(classID);
    return type != nullptr ? type : GetOrCreateTypeForPersistentTypeID(classID);
}

int32_t PersistentIDOf(const TypeRecord* type)
{
    return type != nullptr ? type->persistentTypeID : -1;
}

Hash128 HashFromWords(const uint32_t (&words)[4])
{
    Hash128 hash;
    uint8_t bytes[16];
    std::memcpy(bytes, words, 16);
    hash.SetBytes(bytes);
    return hash;
}

bool ReadString(MetadataCursor& cursor, EngineString& out)
{
    return ReadCString(out, cursor.Position(), cursor.End());
}

// Sizes a table only from a count that the bytes left could hold.
bool IsCountPlausible(int32_t count, size_t bytesLeft, size_t minimumEntrySize)
{
    return count >= 0 && static_cast<size_t>(count) <= bytesLeft / minimumEntrySize;
}

bool ResizeTypeTable(dynamic_array<StoredTypeEntry>& types, size_t count)
{
    while (types.size() > count)
    {
        types.back().DestroyTypeTree();
        types.pop_back();
    }
    if (!types.reserve(count))
        return false;
    while (types.size() < count)
        types.push_back(StoredTypeEntry());
    return true;
}

// Raw stored class id -> type entry index; a later entry replaces an earlier.
// Versions 15 and below: the type entry of each raw class id, the last entry
// winning for a repeated id. A hash map, as old files can hold a great many
// types and every object looks its key up.
class RawClassMap
{
public:
    RawClassMap() : m_Entries(kMemTempAlloc) {}
    bool Set(int32_t raw, int32_t index)
    {
        const auto result = m_Entries.Insert(raw, index);
        if (result.node == nullptr)
            return false;
        result.node->value() = index;
        return true;
    }
    // A key that no entry carries selects entry 0.
    int32_t Get(int32_t raw)
    {
        auto* node = m_Entries.Find(raw);
        return node != m_Entries.End() ? node->value() : 0;
    }

private:
    IntHashMap<int32_t, int32_t> m_Entries;
};

bool ReadTypeEntry(StoredTypeEntry& entry, int32_t version, bool treesEnabled, MetadataCursor& cursor,
                   int32_t& rawClassID)
{
    if (!cursor.ReadI32(rawClassID))
        return false;
    if (version <= 15)
    {
        entry.stripped = false;
        entry.scriptTypeIndex = -1;
    }
    else
    {
        uint8_t stripped = 0;
        if (!cursor.ReadU8(stripped))
            return false;
        entry.stripped = stripped != 0;
    }
    entry.type = TypeForClassID(rawClassID);
    if (version >= 17)
    {
        int16_t scriptTypeIndex = -1;
        if (!cursor.ReadI16(scriptTypeIndex))
            return false;
        entry.scriptTypeIndex = scriptTypeIndex;
    }
    if (version >= 13)
    {
        uint32_t words[4];
        if (rawClassID == kMonoBehaviourClassID || entry.type == nullptr)
        {
            if (!cursor.ReadWords(words))
                return false;
            entry.scriptID = HashFromWords(words);
        }
        if (!cursor.ReadWords(words))
            return false;
        entry.typeHash = HashFromWords(words);
    }
    if (treesEnabled)
    {
        TypeTree* tree = NewStoredTypeTree();
        if (tree == nullptr)
            return false;
        if (!ReadStoredTypeTree(*tree, cursor.Position(), cursor.End(), version, cursor.IsSwapped()))
        {
            DeleteStoredTypeTree(tree);
            return false;
        }
        entry.DestroyTypeTree();
        entry.SetTypeTree(tree);
    }
    return true;
}

struct ObjectFields
{
    int64_t localIdentifier = 0;
    uint32_t byteStart = 0;
    uint32_t byteSize = 0;
    int32_t typeKey = 0;
    int16_t classID = -1;
    int16_t scriptTypeIndex = -1;
    uint8_t stripped = 0;
};

bool ReadObjectFields(ObjectFields& fields, int32_t version, MetadataCursor& cursor)
{
    if (version >= 14)
    {
        if (!cursor.Align4() || !cursor.ReadI64(fields.localIdentifier))
            return false;
    }
    else
    {
        int32_t local = 0;
        if (!cursor.ReadI32(local))
            return false;
        fields.localIdentifier = local;
    }
    if (!cursor.ReadU32(fields.byteStart) || !cursor.ReadU32(fields.byteSize) || !cursor.ReadI32(fields.typeKey))
        return false;
    if (version <= 15 && !cursor.ReadI16(fields.classID))
        return false;
    if (version <= 10)
        return cursor.Skip(2);
    if (version <= 16 && !cursor.ReadI16(fields.scriptTypeIndex))
        return false;
    if ((version == 15 || version == 16) && !cursor.ReadU8(fields.stripped))
        return false;
    return true;
}

bool ReadScriptTypeReference(ScriptTypeReference& reference, int32_t version, MetadataCursor& cursor)
{
    if (!cursor.ReadI32(reference.fileIndex))
        return false;
    if (version >= 14)
        return cursor.Align4() && cursor.ReadI64(reference.localIdentifier);
    int32_t local = 0;
    if (!cursor.ReadI32(local))
        return false;
    reference.localIdentifier = local;
    return true;
}

bool ReadExternalReference(ExternalFileReference& reference, int32_t version, MetadataCursor& cursor)
{
    if (version >= 6)
    {
        EngineString reserved(kMemTempAlloc);
        if (!ReadString(cursor, reserved))
            return false;
    }
    if (version >= 5)
    {
        uint32_t words[4];
        if (!cursor.ReadWords(words) || !cursor.ReadI32(reference.type))
            return false;
        reference.guid = GUID(words[0], words[1], words[2], words[3]);
    }
    return ReadString(cursor, reference.pathName);
}

bool PassesVersionCheck(const EngineString& stored)
{
    const char* text = stored.c_str();
    if (const char* lineFeed = std::strchr(text, '\n'))
        return std::strcmp(lineFeed + 1, "2") == 0;
    return std::strcmp(text, GetPlayerEngineVersionString()) == 0;
}

// Versions 16 and below: the object's type entry from its stored type key or
// index, with the substitutions those versions need.
bool ResolveOldObjectType(SerializedObjectFile& file, int32_t version, ObjectFields& fields, int32_t typeCount,
                          RawClassMap& rawClasses, dynamic_array<uint8_t>& firstUse, uint64_t dataPosition,
                          int32_t& index)
{
    dynamic_array<StoredTypeEntry>& types = file.GetTypes();
    if (version <= 15)
    {
        index = rawClasses.Get(fields.typeKey);
        const int32_t classID = fields.classID;
        const TypeRecord* mappedType = types[static_cast<size_t>(index)].type;
        if (mappedType != nullptr && mappedType->persistentTypeID != -1 && mappedType->persistentTypeID != classID)
        {
            index = file.FindOrAddType(TypeForClassID(classID), fields.stripped != 0, fields.scriptTypeIndex, index);
            if (index < 0)
                return false;
            types[static_cast<size_t>(index)].compareFlag = false;
        }
        else if (mappedType == nullptr || mappedType->persistentTypeID == -1)
        {
            types[static_cast<size_t>(index)].type = TypeForClassID(classID);
            types[static_cast<size_t>(index)].compareFlag = false;
        }
        if (version <= 10 && PersistentIDOf(types[static_cast<size_t>(index)].type) == kMonoBehaviourClassID)
        {
            ScriptTypeReference script;
            CacheReaderBase* cache = file.GetCacheReader();
            const TypeTree* tree = types[static_cast<size_t>(index)].typeTree;
            if (tree == nullptr || cache == nullptr ||
                !ExtractScriptReference(tree, dataPosition, fields.byteSize, *cache, file.IsBigEndian(), script))
            {
                LogError("Script extraction failure");
                return false;
            }
            dynamic_array<ScriptTypeReference>& scripts = file.GetScriptTypes();
            const ScriptTypeReference* found = FindScriptTypeReference(scripts.begin(), scripts.end(), script);
            if (found == scripts.end())
            {
                if (scripts.size() >= 32767 || !scripts.push_back(script))
                    return false;
                found = scripts.end() - 1;
            }
            fields.scriptTypeIndex = static_cast<int16_t>(found - scripts.begin());
        }
    }
    else
    {
        index = fields.typeKey;
        if (index < 0 || index >= typeCount)
            return false;
    }
    if (index < typeCount && firstUse[static_cast<size_t>(index)] == 0)
    {
        types[static_cast<size_t>(index)].scriptTypeIndex = fields.scriptTypeIndex;
        types[static_cast<size_t>(index)].stripped = fields.stripped != 0;
        firstUse[static_cast<size_t>(index)] = 1;
    }
    const StoredTypeEntry& entry = types[static_cast<size_t>(index)];
    if ((fields.stripped != 0) != entry.stripped)
    {
        const EngineString path = file.GetPath();
        const EngineString message = PrintfToString("Invalid serialized file. File: \"%s\"", path.c_str());
        LogError(message.c_str());
        return false;
    }
    if (fields.scriptTypeIndex != entry.scriptTypeIndex)
    {
        index = file.FindOrAddType(entry.type, entry.stripped, fields.scriptTypeIndex, index);
        if (index < 0)
            return false;
    }
    return true;
}

bool Parse(SerializedObjectFile& file, int32_t version, uint32_t dataOffset, const uint8_t* block, size_t blockSize,
           uint32_t endOfObjectData, bool swap)
{
    MetadataCursor cursor(block, blockSize, swap);
    EngineString engineVersion(kMemTempAlloc);
    if (version >= 7 && !ReadString(cursor, engineVersion))
        return false;

    bool treesEnabled = true;
    if (version >= 8)
    {
        int32_t platform = 0;
        if (!cursor.ReadI32(platform))
            return false;
        file.SetTargetPlatform(platform);
        if (!IsAcceptedTargetPlatform(platform))
        {
            const EngineString message = PrintfToString(
                "The file can not be loaded because it was created for another build target that is not compatible "
                "with this platform.\nPlease make sure to build AssetBundles using the build target platform that "
                "it is used by.\nFile's Build target is: %d\n",
                platform);
            LogError(message.c_str());
            return false;
        }
        if (version >= 13)
        {
            uint8_t enabled = 0;
            if (!cursor.ReadU8(enabled))
                return false;
            treesEnabled = enabled != 0;
        }
    }
    file.SetTypeTreesEnabled(treesEnabled);

    int32_t typeCount = 0;
    if (!cursor.ReadI32(typeCount))
        return false;
    if (typeCount <= 0 && version <= 15)
    {
        LogError("Unable to load type information from this file.");
        return false;
    }
    // Every type entry takes at least its 4-byte class id.
    if (!IsCountPlausible(typeCount, cursor.BytesLeft(), 4) ||
        !ResizeTypeTable(file.GetTypes(), static_cast<size_t>(typeCount)))
        return false;

    dynamic_array<uint8_t> firstUse(kMemTempAlloc);
    if (version <= 16 && !firstUse.ResizeInitialized(static_cast<size_t>(typeCount)))
        return false;
    RawClassMap rawClasses;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int32_t rawClassID = -1;
        if (!ReadTypeEntry(file.GetTypes()[static_cast<size_t>(i)], version, treesEnabled, cursor, rawClassID))
            return false;
        if (version <= 15 && !rawClasses.Set(rawClassID, i))
            return false;
    }
    if (version >= 7 && version <= 13 && !cursor.Skip(4))
        return false;

    int32_t objectCount = 0;
    // The smallest object entry takes 20 bytes.
    if (!cursor.ReadI32(objectCount) || !IsCountPlausible(objectCount, cursor.BytesLeft(), 20))
        return false;
    dynamic_array<StoredObjectEntry>& objects = file.GetObjects();
    objects.clear();
    if (!objects.reserve(static_cast<size_t>(objectCount)))
        return false;
    for (int32_t i = 0; i < objectCount; ++i)
    {
        ObjectFields fields;
        if (!ReadObjectFields(fields, version, cursor))
            return false;
        const uint64_t start = static_cast<uint64_t>(fields.byteStart) + dataOffset;
        const uint64_t end = start + fields.byteSize;
        if (end > 0xFFFFFFFFull || end > endOfObjectData)
            return false;
        int32_t index = fields.typeKey;
        if (version >= 17)
        {
            if (index < 0 || index >= typeCount)
                return false;
        }
        else if (!ResolveOldObjectType(file, version, fields, typeCount, rawClasses, firstUse,
                                       file.GetReadOffset() + start, index))
        {
            return false;
        }
        objects.push_back(
            StoredObjectEntry{fields.localIdentifier, static_cast<uint32_t>(start), fields.byteSize, index});
    }

    if (objectCount > 0 && !treesEnabled && (file.GetReadFlags() & kLoadingBuiltinResources) == 0 &&
        !PassesVersionCheck(engineVersion))
    {
        const EngineString path = file.GetPath();
        EngineString message =
            PrintfToString("Invalid serialized file version. File: \"%s\". Expected version: ", path.c_str());
        message += GetPlayerEngineVersionString();
        message += PrintfToString(". Actual version: %s.", engineVersion.c_str());
        LogError(message.c_str());
        return false;
    }

    if (version >= 11)
    {
        int32_t scriptCount = 0;
        if (!cursor.ReadI32(scriptCount) || !IsCountPlausible(scriptCount, cursor.BytesLeft(), 8))
            return false;
        dynamic_array<ScriptTypeReference>& scripts = file.GetScriptTypes();
        scripts.clear();
        if (!scripts.reserve(static_cast<size_t>(scriptCount)))
            return false;
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            ScriptTypeReference reference;
            if (!ReadScriptTypeReference(reference, version, cursor))
                return false;
            scripts.push_back(reference);
        }
    }

    int32_t externalCount = 0;
    // An external takes at least its path's zero byte.
    if (!cursor.ReadI32(externalCount) || !IsCountPlausible(externalCount, cursor.BytesLeft(), 1) ||
        !file.ResizeExternals(static_cast<size_t>(externalCount)))
        return false;
    for (int32_t i = 0; i < externalCount; ++i)
    {
        if (!ReadExternalReference(file.GetExternal(static_cast<size_t>(i)), version, cursor))
            return false;
    }
    if (version >= 5)
    {
        EngineString trailing(kMemTempAlloc);
        if (!ReadString(cursor, trailing))
            return false;
    }
    return cursor.AtEnd();
}
} // namespace

bool ReadCString(EngineString& destination, const uint8_t*& position, const uint8_t* blockEnd)
{
    // An empty metadata block has no memory behind it: its position is null.
    if (position >= blockEnd)
        return false;
    const uint8_t* zero =
        static_cast<const uint8_t*>(std::memchr(position, 0, static_cast<size_t>(blockEnd - position)));
    if (zero == nullptr)
        return false;
    if (!destination.Assign(reinterpret_cast<const char*>(position), static_cast<size_t>(zero - position)))
        return false;
    position = zero + 1;
    return true;
}

bool ParseMetadata(SerializedObjectFile& file, int32_t version, uint32_t dataOffset, const uint8_t* block,
                   size_t blockSize, uint32_t endOfObjectData)
{
    return Parse(file, version, dataOffset, block, blockSize, endOfObjectData, false);
}

bool ParseMetadataSwapped(SerializedObjectFile& file, int32_t version, uint32_t dataOffset, const uint8_t* block,
                          size_t blockSize, uint32_t endOfObjectData)
{
    return Parse(file, version, dataOffset, block, blockSize, endOfObjectData, true);
}

const ScriptTypeReference* FindScriptTypeReference(const ScriptTypeReference* first, const ScriptTypeReference* last,
                                                   const ScriptTypeReference& reference)
{
    for (; first != last; ++first)
    {
        if (first->fileIndex == reference.fileIndex && first->localIdentifier == reference.localIdentifier)
            return first;
    }
    return last;
}

bool ExtractScriptReference(const TypeTree* storedTree, uint64_t dataPosition, uint32_t objectSize,
                            CacheReaderBase& cache, bool swap, ScriptTypeReference& out)
{
    if (storedTree == nullptr || storedTree->GetNodeCount() == 0)
        return false;
    uint64_t offset = 0;
    for (TypeTreeIterator child = storedTree->Root().FirstChild(); child; child = child.NextSibling())
    {
        const TypeTreeNode& node = child.GetNode();
        if (node.m_ByteSize == -1)
            return false;
        if (AreTypeTreeNamesEqual(child.Name(), "m_Script"))
        {
            // The 8 bytes must lie inside the object: past its end they are
            // another object's bytes, past the file's they would read as zeros.
            if (offset + 8 > objectSize || dataPosition + offset + 8 > cache.GetFileLength())
                return false;
            uint32_t words[2];
            ReadFromCacheBlocks(cache, words, dataPosition + offset, 8);
            if (swap)
            {
                words[0] = __builtin_bswap32(words[0]);
                words[1] = __builtin_bswap32(words[1]);
            }
            out.fileIndex = static_cast<int32_t>(words[0]);
            out.localIdentifier = static_cast<int32_t>(words[1]);
            return true;
        }
        offset += static_cast<uint32_t>(node.m_ByteSize);
        if ((node.m_MetaFlag & kAlignBytesFlag) != 0)
            offset = (offset + 3) & ~uint64_t(3);
    }
    return false;
}
