#pragma once
// The plain records of an opened serialized file: its stored class layouts,
// its objects, the scripts its objects name and the files it refers to.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Core/GUID.h"
#include "Runtime/Core/Hash128.h"

class TypeTree;
struct TypeRecord;

inline constexpr int32_t kCurrentSerializedFormatVersion = 17;
inline int32_t GetCurrentSerializedFormatVersion()
{
    return kCurrentSerializedFormatVersion;
}

// Results of opening and of reading the header.
enum SerializedFileOpenResult : int32_t
{
    kSerializedFileInvalid = -1,
    kSerializedFileOpened = 0,
    kSerializedFileNewerFormat = 1,
    kSerializedFileTooLarge = 2,
};

// The engine version string of this build, compared with the stored one of
// files without type trees.
const char* GetPlayerEngineVersionString();

inline constexpr const char* kBuiltinResourcesName = "library/orvix default resources";
inline constexpr const char* kBuiltinEditorResourcesName = "library/orvix editor resources";

struct StoredTypeEntry
{
    StoredTypeEntry() = default;
    StoredTypeEntry(const TypeRecord* record, bool isStripped, int16_t scriptIndex)
        : type(record), stripped(isStripped), scriptTypeIndex(scriptIndex)
    {
    }

    // Frees the stored tree (label "TypeTree") and clears the pointer.
    void DestroyTypeTree();
    void SetTypeTree(TypeTree* tree) { typeTree = tree; }
    // 0 when a stored tree exists and equals the given one, else 1.
    void CompareTypeTree(const TypeTree* current);

    const TypeRecord* type = nullptr;
    Hash128 scriptID;
    Hash128 typeHash;
    bool stripped = false;
    bool compareFlag = true;
    int16_t scriptTypeIndex = -1;
    TypeTree* typeTree = nullptr;
    // -1 not yet compared, 0 equal to the current layout, 1 different.
    int32_t comparisonState = -1;
};

struct StoredObjectEntry
{
    int64_t localIdentifier = 0;
    // Relative to the read offset, the data offset included.
    uint32_t byteStart = 0;
    uint32_t byteSize = 0;
    int32_t typeIndex = 0;
};

struct ScriptTypeReference
{
    int32_t fileIndex = 0;
    int64_t localIdentifier = 0;
};

struct ExternalFileReference
{
    ExternalFileReference() : pathName(kMemString) {}
    explicit ExternalFileReference(MemoryLabel label) : pathName(label) {}

    // 218 for the engine's built-in script of local identifier 12000, else -1.
    int32_t GetBuiltinScriptSubstituteType(int64_t localIdentifier) const;

    EngineString pathName;
    int32_t type = 0;
    GUID guid;
};
