// Reading one object's stored data: the plain read when the stored layout
// equals the current one (or none is stored), the converting read through
// the stored tree otherwise, and the size-mismatch reports.
#include <cinttypes>

#include "Runtime/Core/StringFormatting.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Mono/ScriptComponentServices.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/SafeReadTransfer.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileTypeTrees.h"
#include "Runtime/Serialization/SerializedFile/SerializedObjectFile.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
constexpr uint32_t kBuiltinResourceHideFlags = 0x3F;

// The behaviour's script, as far as the scripting layer can name it.
EngineString DescribeBehaviourScript(const Object* object)
{
    if (object != nullptr)
    {
        EngineString className(kMemString);
        GetScriptComponentServices().GetScriptFullClassName(*object, className);
        if (!className.empty())
            return PrintfToString("probably %s?", className.c_str());
    }
    return EngineString("script unknown or not yet loaded");
}

void LogError(const EngineString& message, int32_t instanceID)
{
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, instanceID, 0, 0);
}

// Returns the bytes consumed past the data position.
uint64_t ReadConverting(const TypeTree& storedTree, CacheReaderBase& cache, uint64_t position, uint32_t size,
                        uint32_t flags, Object& object)
{
    SafeReadTransfer transfer;
    CachedStreamReader& reader = transfer.Init(storedTree.Root(), position, size, flags, object.GetMemoryLabel());
    reader.InitRead(cache, position, size);
    object.Reset();
    // The root "Base" is opened here, as the layout generator opens it.
    const TypeRecord* type = object.GetType();
    if (transfer.BeginField("Base", type != nullptr ? type->className : "Object", nullptr, true) !=
        kSafeReadFieldAbsent)
    {
        object.VirtualTransfer(transfer);
        transfer.EndField();
    }
    const uint64_t reached = reader.GetPosition();
    reader.End();
    return reached > position ? reached - position : 0;
}
} // namespace

void SerializedObjectFile::ReadObject(int64_t localIdentifier, int32_t mode, bool persistent,
                                      const TypeTree** storedTree, bool* usedConvertingRead, Object& object)
{
    if (usedConvertingRead != nullptr)
        *usedConvertingRead = false;
    const StoredObjectEntry* entry = FindObject(localIdentifier);
    if (entry == nullptr || m_Cache == nullptr)
        return;
    StoredTypeEntry& type = m_Types[static_cast<size_t>(entry->typeIndex)];
    if (m_TypeTreesEnabled && type.comparisonState == -1 && type.compareFlag)
    {
        TypeTree* current =
            GenerateCurrentTypeTree(object, static_cast<uint32_t>(m_ReadFlags) | kBuildTypeTreeForComparison);
        type.CompareTypeTree(current);
        DeleteStoredTypeTree(current);
    }
    uint32_t flags = static_cast<uint32_t>(m_ReadFlags) | kReadWriteFromSerializedFile;
    if (m_BigEndian)
        flags |= kSwapEndianess;
    if (mode == 1)
        flags |= kSerializedFileLoadMode;
    object.SetIsPersistent(persistent);
    const uint64_t position = static_cast<uint64_t>(m_ReadOffset) + entry->byteStart;
    const uint32_t size = entry->byteSize;

    // A big-endian object is only read through its stored tree, which swaps.
    const bool convert = type.typeTree != nullptr && (type.comparisonState != 0 || m_BigEndian);
    if (convert)
    {
        const uint64_t read = ReadConverting(*type.typeTree, *m_Cache, position, size, flags, object);
        if (read > size)
            ReportSerializationSizeMismatch(type.type, size, static_cast<uint32_t>(read), &object);
        if (usedConvertingRead != nullptr)
            *usedConvertingRead = true;
    }
    else if (!m_BigEndian)
    {
        BinaryReadTransfer transfer(flags, object.GetMemoryLabel());
        CachedStreamReader& reader = transfer.GetCachedReader();
        reader.InitRead(*m_Cache, position, size);
        reader.SetResourceImages(m_ResourceImages);
        object.VirtualTransfer(transfer);
        const uint64_t reached = reader.GetPosition();
        reader.End();
        const uint64_t read = reached > position ? reached - position : 0;
        if (read != size)
            ReportSerializationSizeMismatch(type.type, size, static_cast<uint32_t>(read), &object);
    }
    else
    {
        const EngineString path = GetPath();
        LogError(PrintfToString("Cannot read big-endian object %" PRId64 " of \"%s\": its file stores no type tree.",
                                localIdentifier, path.c_str()),
                 object.GetInstanceID());
    }
    if (storedTree != nullptr)
        *storedTree = type.typeTree;
    if ((m_ReadFlags & kLoadingBuiltinResources) != 0)
        object.SetHideFlags(kBuiltinResourceHideFlags);
}

void ReportSerializationSizeMismatch(const TypeRecord* type, uint32_t expected, uint32_t read, const Object* object)
{
    const int32_t readCount = static_cast<int32_t>(read);
    const int32_t expectedCount = static_cast<int32_t>(expected);
    EngineString message;
    if (type == nullptr)
    {
        message = PrintfToString("Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)",
                                 readCount, expectedCount);
    }
    else if (type->persistentTypeID == 114)
    {
        const EngineString name = DescribeBehaviourScript(object);
        message = PrintfToString(
            "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but expected "
            "%d bytes)\nDid you #ifdef ORVIX_EDITOR a section of your serialized properties in any of your scripts?",
            name.c_str(), readCount, expectedCount);
    }
    else if (type->factory != nullptr)
    {
        message = PrintfToString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d "
                                 "bytes)",
                                 type->className, readCount, expectedCount);
    }
    else
    {
        message = PrintfToString("Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes but "
                                 "expected %d bytes)",
                                 type->persistentTypeID, readCount, expectedCount);
    }
    LogMessage(message.c_str(), 0, "", __LINE__, kLogModeError, 0, 0, 0);
}
