#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialization/BinaryTransfer.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Runtime/Serialization/SerializedData/SerializedDataUtility.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// Metadata integers go through the stream writer of the file's byte order.
template<class Transfer> class MetadataWriter
{
public:
    MetadataWriter() : m_Bytes(kMemTest), m_Cache(m_Bytes), m_Transfer(0)
    {
        m_Transfer.GetCachedWriter().InitWrite(m_Cache);
    }

    void U8(uint8_t value) { m_Transfer.TransferBasicData(value); }
    void I16(int16_t value) { m_Transfer.TransferBasicData(value); }
    void I32(int32_t value) { m_Transfer.TransferBasicData(value); }
    void U32(uint32_t value) { m_Transfer.TransferBasicData(value); }
    void I64(int64_t value) { m_Transfer.TransferBasicData(value); }
    void Words(const uint32_t (&words)[4])
    {
        for (uint32_t word : words)
            U32(word);
    }
    void String(const std::string& text)
    {
        for (char c : text)
            U8(static_cast<uint8_t>(c));
        U8(0);
    }
    void Bytes(const std::vector<uint8_t>& bytes)
    {
        for (uint8_t byte : bytes)
            U8(byte);
    }
    void Align4()
    {
        while (m_Transfer.GetCachedWriter().GetPosition() % 4 != 0)
            U8(0);
    }
    std::vector<uint8_t> Finish()
    {
        m_Transfer.GetCachedWriter().CompleteWriting();
        return std::vector<uint8_t>(m_Bytes.begin(), m_Bytes.end());
    }

private:
    dynamic_array<uint8_t> m_Bytes;
    MemoryCacheWriter m_Cache;
    Transfer m_Transfer;
};

void PutBigEndian32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}

template<class Writer>
void WriteOldNode(Writer& writer, const TypeTree& tree, const TypeTreeIterator& node, int32_t version)
{
    const TypeTreeNode& record = node.GetNode();
    writer.String(node.Type());
    writer.String(node.Name());
    writer.I32(record.m_ByteSize);
    if (version == 2)
        writer.I32(0);
    if (version != 3)
        writer.I32(record.m_Index);
    writer.I32(record.m_IsArray);
    writer.I32(record.m_Version);
    if (version != 3)
        writer.U32(record.m_MetaFlag);
    writer.U32(static_cast<uint32_t>(node.ChildCount()));
    for (TypeTreeIterator child = node.FirstChild(); child; child = child.NextSibling())
        WriteOldNode(writer, tree, child, version);
}

template<class Writer> void WriteTree(Writer& writer, const TypeTree* tree, int32_t version, bool bigEndian)
{
    if (tree != nullptr)
    {
        std::vector<uint8_t> bytes;
        WriteFixtureTypeTree(*tree, version, bigEndian, bytes);
        writer.Bytes(bytes);
        return;
    }
    TypeTree root(kMemTypeTree);
    std::vector<uint8_t> bytes;
    WriteFixtureTypeTree(root, version, bigEndian, bytes);
    writer.Bytes(bytes);
}

template<class Writer>
std::vector<uint8_t> WriteMetadataWith(const FixtureFile& file, const std::vector<uint32_t>& starts)
{
    Writer writer;
    const int32_t version = file.version;
    if (version >= 7)
        writer.String(file.engineVersion);
    if (version >= 8)
    {
        writer.I32(file.targetPlatform);
        if (version >= 13)
            writer.U8(file.typeTreesEnabled ? 1 : 0);
    }
    const bool trees = version < 13 || file.typeTreesEnabled;
    writer.I32(file.overrideTypeCount ? file.typeCount : static_cast<int32_t>(file.types.size()));
    for (const FixtureTypeEntry& type : file.types)
    {
        writer.I32(type.classID);
        if (version >= 16)
            writer.U8(type.stripped ? 1 : 0);
        if (version >= 17)
            writer.I16(type.scriptTypeIndex);
        if (version >= 13)
        {
            if (type.classID == 114 || type.classID < 0)
                writer.Words(type.scriptID);
            writer.Words(type.typeHash);
        }
        if (trees)
            WriteTree(writer, type.tree, version, file.bigEndian);
    }
    if (version >= 7 && version <= 13)
        writer.I32(0);
    writer.I32(file.overrideObjectCount ? file.objectCount : static_cast<int32_t>(file.objects.size()));
    for (size_t i = 0; i < file.objects.size(); ++i)
    {
        const FixtureObjectEntry& object = file.objects[i];
        const uint32_t size = object.byteSizeOverride >= 0 ? static_cast<uint32_t>(object.byteSizeOverride)
                                                           : static_cast<uint32_t>(object.data.size());
        if (version >= 14)
        {
            writer.Align4();
            writer.I64(object.localIdentifier);
        }
        else
        {
            writer.I32(static_cast<int32_t>(object.localIdentifier));
        }
        writer.U32(object.byteStartOverride >= 0 ? static_cast<uint32_t>(object.byteStartOverride) : starts[i]);
        writer.U32(size);
        writer.I32(object.typeKey);
        if (version <= 15)
            writer.I16(object.classID);
        if (version <= 10)
        {
            writer.I16(0);
            continue;
        }
        if (version <= 16)
            writer.I16(object.scriptTypeIndex);
        if (version == 15 || version == 16)
            writer.U8(object.stripped ? 1 : 0);
    }
    if (version >= 11)
    {
        writer.I32(static_cast<int32_t>(file.scriptTypes.size()));
        for (const FixtureScriptType& script : file.scriptTypes)
        {
            writer.I32(script.fileIndex);
            if (version >= 14)
            {
                writer.Align4();
                writer.I64(script.localIdentifier);
            }
            else
            {
                writer.I32(static_cast<int32_t>(script.localIdentifier));
            }
        }
    }
    writer.I32(static_cast<int32_t>(file.externals.size()));
    for (const FixtureExternal& external : file.externals)
    {
        if (version >= 6)
            writer.String("");
        if (version >= 5)
        {
            writer.Words(external.guid);
            writer.I32(external.type);
        }
        writer.String(external.path);
    }
    if (version >= 5)
        writer.String(file.trailing);
    for (uint32_t i = 0; i < file.extraMetadataBytes; ++i)
        writer.U8(0);
    return writer.Finish();
}

std::vector<uint8_t> WriteMetadataBlock(const FixtureFile& file, const std::vector<uint32_t>& starts)
{
    if (file.bigEndian)
        return WriteMetadataWith<MetadataWriter<SwappedBinaryWriteTransfer>>(file, starts);
    return WriteMetadataWith<MetadataWriter<BinaryWriteTransfer>>(file, starts);
}

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

// Where each object's bytes start, relative to the object data area, and its end.
std::vector<uint32_t> PlaceObjects(const FixtureFile& file, uint32_t first, uint32_t& end)
{
    std::vector<uint32_t> starts;
    uint32_t position = first;
    for (const FixtureObjectEntry& object : file.objects)
    {
        position = AlignUp(position, file.objectAlignment);
        starts.push_back(position);
        position += static_cast<uint32_t>(object.data.size());
    }
    end = position;
    return starts;
}
} // namespace

void WriteOldFormTypeTree(const TypeTree& tree, int32_t version, bool bigEndian, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> bytes;
    if (bigEndian)
    {
        MetadataWriter<SwappedBinaryWriteTransfer> writer;
        WriteOldNode(writer, tree, tree.Root(), version);
        bytes = writer.Finish();
    }
    else
    {
        MetadataWriter<BinaryWriteTransfer> writer;
        WriteOldNode(writer, tree, tree.Root(), version);
        bytes = writer.Finish();
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void WriteFixtureTypeTree(const TypeTree& tree, int32_t version, bool bigEndian, std::vector<uint8_t>& out)
{
    if (version == 10 || version >= 12)
    {
        dynamic_array<uint8_t> blob(kMemTest);
        tree.WriteBlob(blob, bigEndian);
        out.insert(out.end(), blob.begin(), blob.end());
        return;
    }
    WriteOldFormTypeTree(tree, version, bigEndian, out);
}

std::vector<uint8_t> WriteFixtureMetadata(const FixtureFile& file)
{
    uint32_t end = 0;
    const uint32_t first = file.version >= 9 ? 0 : 20;
    return WriteMetadataBlock(file, PlaceObjects(file, first, end));
}

std::vector<uint8_t> WriteSerializedFixture(const FixtureFile& file)
{
    std::vector<uint8_t> out(20, 0);
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    uint32_t dataOffset = 0;
    uint8_t byteOrder = file.bigEndian ? 1 : 0;
    if (file.byteOrderOverride >= 0)
        byteOrder = static_cast<uint8_t>(file.byteOrderOverride);
    if (file.version >= 9)
    {
        uint32_t dataEnd = 0;
        const std::vector<uint32_t> starts = PlaceObjects(file, 0, dataEnd);
        const std::vector<uint8_t> metadata = WriteMetadataBlock(file, starts);
        metadataSize = static_cast<uint32_t>(metadata.size());
        out.insert(out.end(), metadata.begin(), metadata.end());
        dataOffset = file.objects.empty() ? static_cast<uint32_t>(out.size())
                                          : AlignUp(static_cast<uint32_t>(out.size()), file.dataAlignment);
        out.resize(dataOffset, 0);
        for (size_t i = 0; i < file.objects.size(); ++i)
        {
            out.resize(dataOffset + starts[i], 0);
            out.insert(out.end(), file.objects[i].data.begin(), file.objects[i].data.end());
        }
        fileSize = static_cast<uint32_t>(out.size());
        out[16] = byteOrder;
    }
    else
    {
        uint32_t dataEnd = 0;
        const std::vector<uint32_t> starts = PlaceObjects(file, 20, dataEnd);
        for (size_t i = 0; i < file.objects.size(); ++i)
        {
            out.resize(starts[i], 0);
            out.insert(out.end(), file.objects[i].data.begin(), file.objects[i].data.end());
        }
        const std::vector<uint8_t> metadata = WriteMetadataBlock(file, starts);
        out.push_back(byteOrder);
        out.insert(out.end(), metadata.begin(), metadata.end());
        metadataSize = static_cast<uint32_t>(metadata.size() + 1);
        fileSize = static_cast<uint32_t>(out.size());
    }
    PutBigEndian32(out, 0,
                   file.metadataSizeOverride >= 0 ? static_cast<uint32_t>(file.metadataSizeOverride) : metadataSize);
    PutBigEndian32(out, 4, file.fileSizeOverride >= 0 ? static_cast<uint32_t>(file.fileSizeOverride) : fileSize);
    PutBigEndian32(out, 8, static_cast<uint32_t>(file.version));
    PutBigEndian32(out, 12, dataOffset);
    return out;
}

std::vector<uint8_t> WriteObjectData(Object& object, uint32_t flags)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter cache(bytes);
    BinaryWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(cache);
    object.VirtualTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TypeTree* BuildObjectTypeTree(Object& object)
{
    TypeTree* tree = new (kMemTypeTree, 8, __FILE__, __LINE__) TypeTree(kMemTypeTree);
    GenerateTypeTree(object, *tree, 0);
    return tree;
}

void DeleteFixtureTypeTree(TypeTree* tree)
{
    if (tree != nullptr)
        DeleteLabelled(tree, kMemTypeTree);
}

bool WriteFixtureToDisk(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
