#pragma once
// Writes serialized files of any format version 0, 2-17 in either byte order,
// laid out byte for byte as the reader expects them, for tests, benchmarks
// and fuzz seeds. Object data comes from BinaryWriteTransfer, stored type
// trees from TypeTree::WriteBlob or from the old nested form written here.
// Knobs below let a test break one field at a time.
#include <cstdint>
#include <string>
#include <vector>

class Object;
class TypeTree;

struct FixtureTypeEntry
{
    int32_t classID = 0;
    bool stripped = false;
    int16_t scriptTypeIndex = -1;
    uint32_t scriptID[4] = {0, 0, 0, 0};
    uint32_t typeHash[4] = {0, 0, 0, 0};
    // Written when the file has type trees; null writes a lone root node.
    const TypeTree* tree = nullptr;
};

struct FixtureObjectEntry
{
    int64_t localIdentifier = 0;
    // Versions 15 and below: the stored type key (a raw class id); 16 and
    // up: the type entry index.
    int32_t typeKey = 0;
    int16_t classID = -1;
    int16_t scriptTypeIndex = -1;
    bool stripped = false;
    std::vector<uint8_t> data;
    // Stored size instead of data.size(), and stored start instead of the
    // placed one, when not negative.
    int64_t byteSizeOverride = -1;
    int64_t byteStartOverride = -1;
};

struct FixtureScriptType
{
    int32_t fileIndex = 0;
    int64_t localIdentifier = 0;
};

struct FixtureExternal
{
    std::string path;
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t type = 0;
};

struct FixtureFile
{
    int32_t version = 17;
    bool bigEndian = false;
    std::string engineVersion = "1.0.0f1";
    int32_t targetPlatform = 19;
    bool typeTreesEnabled = true;
    std::vector<FixtureTypeEntry> types;
    std::vector<FixtureObjectEntry> objects;
    std::vector<FixtureScriptType> scriptTypes;
    std::vector<FixtureExternal> externals;
    std::string trailing;

    // Faults: bytes appended to the metadata block, counts written instead
    // of the real ones, header fields and byte-order byte replaced.
    uint32_t extraMetadataBytes = 0;
    bool overrideTypeCount = false;
    int32_t typeCount = 0;
    bool overrideObjectCount = false;
    int32_t objectCount = 0;
    int64_t metadataSizeOverride = -1;
    int64_t fileSizeOverride = -1;
    int32_t byteOrderOverride = -1;
    // Versions 9 and up: alignment of the data offset and of each object.
    uint32_t dataAlignment = 16;
    uint32_t objectAlignment = 8;
};

std::vector<uint8_t> WriteSerializedFixture(const FixtureFile& file);
// The metadata block alone (after the byte-order byte for versions 8 and below).
std::vector<uint8_t> WriteFixtureMetadata(const FixtureFile& file);

// The old nested form of a tree for the given format version.
void WriteOldFormTypeTree(const TypeTree& tree, int32_t version, bool bigEndian, std::vector<uint8_t>& out);
// The tree in the form the version stores: blob for 10 and 12+, else the old form.
void WriteFixtureTypeTree(const TypeTree& tree, int32_t version, bool bigEndian, std::vector<uint8_t>& out);

// The object's stream data, little-endian.
std::vector<uint8_t> WriteObjectData(Object& object, uint32_t flags = 0);
// The object's current layout as its transfer function describes it.
TypeTree* BuildObjectTypeTree(Object& object);
void DeleteFixtureTypeTree(TypeTree* tree);

bool WriteFixtureToDisk(const std::string& path, const std::vector<uint8_t>& bytes);
