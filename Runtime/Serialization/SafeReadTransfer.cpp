#include "Runtime/Serialization/SafeReadTransfer.h"

#include <climits>
#include <cstring>
#include <map>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Logging/LogMessage.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/FieldRenameRegistry.h"

namespace
{
struct ConversionKeyLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int stored = std::strcmp(a.first, b.first);
        if (stored != 0)
            return stored < 0;
        return std::strcmp(a.second, b.second) < 0;
    }
};
using ConversionMap = std::map<std::pair<const char*, const char*>, ConversionFunction, ConversionKeyLess>;

// Filled during start-up, only read afterwards: no lock.
ConversionMap* g_Conversions = nullptr;

void CreateConversionsEntry(void*)
{
    CreateConversionRegistry();
}
void DestroyConversionsEntry(void*)
{
    DestroyConversionRegistry();
}
const RegisterRuntimeInitializeAndCleanup s_Conversions(&CreateConversionsEntry, &DestroyConversionsEntry, 0);

bool IsFixedSize(const TypeTreeNode& node)
{
    return node.m_ByteSize != -1 && (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0;
}

bool IsVariableElement(const TypeTreeNode& node)
{
    return node.m_ByteSize == -1 || (node.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) != 0;
}
// A lower bound of the bytes one stored field takes: its fixed size, an
// array's count, or the sum over a structure's children. The walk visits a
// bounded number of nodes; a partial sum is still a lower bound.
uint64_t SmallestStoredSize(const TypeTreeIterator& node, int32_t& budget)
{
    const TypeTreeNode& record = node.GetNode();
    if (record.m_ByteSize >= 0)
        return static_cast<uint64_t>(record.m_ByteSize);
    if (record.m_IsArray != 0)
        return 4;
    uint64_t sum = 0;
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull() && budget > 0; child = child.NextSibling())
    {
        --budget;
        sum += SmallestStoredSize(child, budget);
    }
    return sum;
}
} // namespace

void CreateConversionRegistry()
{
    if (g_Conversions != nullptr)
        return;
    void* storage = AllocateMemory(sizeof(ConversionMap), 16, kMemSerialization);
    if (storage != nullptr)
        g_Conversions = ::new (storage) ConversionMap;
}

void DestroyConversionRegistry()
{
    if (g_Conversions == nullptr)
        return;
    g_Conversions->~ConversionMap();
    FreeMemory(g_Conversions, kMemSerialization);
    g_Conversions = nullptr;
}

void RegisterConversion(const char* storedType, const char* declaredType, ConversionFunction function)
{
    if (g_Conversions == nullptr)
        return;
    (*g_Conversions)[{storedType, declaredType}] = function;
}

ConversionFunction FindConversion(const char* storedType, const char* declaredType)
{
    if (g_Conversions == nullptr)
        return nullptr;
    const auto found = g_Conversions->find({storedType, declaredType});
    return found != g_Conversions->end() ? found->second : nullptr;
}

void ClearConversions()
{
    if (g_Conversions != nullptr)
        g_Conversions->clear();
}

SafeReadTransfer::SafeReadTransfer() : TransferVisitor(0), m_ReadStack(kMemTempAlloc), m_ArrayStack(kMemTempAlloc)
{
    m_ReadStack.reserve(64);
    m_ArrayStack.reserve(64);
}

CachedStreamReader& SafeReadTransfer::Init(const TypeTreeIterator& storedRoot, uint64_t basePosition, uint64_t size,
                                           uint32_t flags, MemoryLabel label)
{
    (void)size;
    m_StoredRoot = storedRoot;
    m_BasePosition = basePosition;
    m_Flags = flags;
    m_MemoryLabel = label;
    m_ReadStack.clear();
    m_ArrayStack.clear();
    m_DidReadLastProperty = false;
    return m_Reader;
}

TypeTreeIterator SafeReadTransfer::GetCurrentNode() const
{
    return m_ReadStack.empty() ? TypeTreeIterator() : m_ReadStack.back().node;
}

TypeTreeIterator SafeReadTransfer::GetCachedChild() const
{
    return m_ReadStack.empty() ? TypeTreeIterator() : m_ReadStack.back().cachedChild;
}

uint64_t SafeReadTransfer::GetCurrentBytePosition() const
{
    return m_ReadStack.empty() ? m_BasePosition : m_ReadStack.back().bytePosition;
}

void SafeReadTransfer::SetCurrentBytePosition(uint64_t position)
{
    if (m_ReadStack.empty())
        return;
    ReadEntry& entry = m_ReadStack.back();
    entry.bytePosition = position;
    entry.cachedBytePosition = position;
    entry.cachedChild = entry.node.FirstChild();
}

void SafeReadTransfer::SetArrayElementIndex(int32_t index)
{
    if (!m_ArrayStack.empty())
        m_ArrayStack.back().elementIndex = index;
}

void SafeReadTransfer::SkipField(const TypeTreeIterator& node, uint64_t& position)
{
    const TypeTreeNode& record = node.GetNode();
    // A stored size below zero is no size: added, it would move the walk
    // back, and an array of such elements would never reach the data's end.
    if (record.m_ByteSize >= 0 && (record.m_MetaFlag & kAnyChildUsesAlignBytesFlag) == 0)
    {
        position += static_cast<uint64_t>(record.m_ByteSize);
    }
    else if (record.m_IsArray != 0)
    {
        int32_t count = 0;
        m_Reader.PlaceCursor(position);
        m_Reader.ReadValue(count);
        if (ConvertEndianess())
            SwapEndianBytes(count);
        position += 4;
        const TypeTreeIterator size = node.FirstChild();
        const TypeTreeIterator element = size.IsNull() ? size : size.NextSibling();
        if (!element.IsNull() && count > 0)
        {
            if (IsVariableElement(element.GetNode()) || element.GetNode().m_ByteSize < 0)
            {
                // A count past the data stops at its end. Skipping the same node at
                // the same place gives the same result, so an element that takes no
                // bytes ends the walk instead of repeating it count times.
                for (int32_t i = 0; i < count && position < m_Reader.GetRangeEnd(); ++i)
                {
                    const uint64_t before = position;
                    SkipField(element, position);
                    if (position == before)
                        break;
                }
            }
            else
            {
                position += static_cast<uint64_t>(count) * static_cast<uint64_t>(element.GetNode().m_ByteSize);
            }
        }
    }
    else
    {
        for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
            SkipField(child, position);
    }
    if ((record.m_MetaFlag & kAlignBytesFlag) != 0)
        position = (position + 3) & ~uint64_t(3);
}

bool SafeReadTransfer::IsRenamed(const char* storedName, const char* declaredTypeName, const char* name) const
{
    const FieldRenameSet* own = FieldRenameRegistry::Find(m_Renames, declaredTypeName, name);
    if (FieldRenameSetContains(own, storedName))
        return true;
    const FieldRenameSet* global = FieldRenameRegistry::Find(GetGlobalFieldRenameRegistry(), declaredTypeName, name);
    return FieldRenameSetContains(global, storedName);
}

int32_t SafeReadTransfer::BeginField(const char* name, const char* typeName, ConversionFunction* converter,
                                     bool asStructure)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_ReadStack.empty())
    {
        if (m_StoredRoot.IsNull())
            return kSafeReadFieldAbsent;
        if (!AreTypeTreeNamesEqual(name, m_StoredRoot.Name()))
            LogMessage("name != m_OldBaseType.Name()", 0, "", __LINE__, kLogModeError, 0, 0, 0);
        m_ReadStack.push_back(
            ReadEntry{m_StoredRoot, typeName, m_BasePosition, 1, m_BasePosition, m_StoredRoot.FirstChild()});
        return kSafeReadFieldPresent;
    }

    ReadEntry& entry = m_ReadStack.back();
    TypeTreeIterator found;
    uint64_t position = entry.cachedBytePosition;
    for (TypeTreeIterator child = entry.cachedChild; !child.IsNull(); child = child.NextSibling())
    {
        if (AreTypeTreeNamesEqual(child.Name(), name))
        {
            found = child;
            break;
        }
        SkipField(child, position);
    }
    if (found.IsNull())
    {
        position = entry.bytePosition;
        for (TypeTreeIterator child = entry.node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        {
            if (AreTypeTreeNamesEqual(child.Name(), name) || IsRenamed(child.Name(), entry.declaredTypeName, name))
            {
                found = child;
                break;
            }
            SkipField(child, position);
        }
        if (found.IsNull())
            return kSafeReadFieldAbsent;
    }
    entry.cachedChild = found;
    entry.cachedBytePosition = position;

    if (entry.node.GetNode().m_IsArray != 0 && !m_ArrayStack.empty() &&
        found.GetPosition() != entry.node.FirstChild().GetPosition())
    {
        ArrayEntry& array = m_ArrayStack.back();
        const int32_t n = array.elementIndex;
        if (IsVariableElement(found.GetNode()))
        {
            int32_t index = 0;
            uint64_t at = position;
            if (array.cachedBytePosition >= 0 && n >= array.cachedElementIndex)
            {
                index = array.cachedElementIndex;
                at = static_cast<uint64_t>(array.cachedBytePosition);
            }
            for (; index < n && at < m_Reader.GetRangeEnd(); ++index)
            {
                const uint64_t before = at;
                SkipField(found, at);
                if (at == before)
                    break;
            }
            array.cachedElementIndex = n;
            array.cachedBytePosition = static_cast<int64_t>(at);
            position = at;
        }
        else
        {
            position += static_cast<uint64_t>(n) * static_cast<uint64_t>(found.GetNode().m_ByteSize);
        }
        ++array.elementIndex;
    }

    m_ReadStack.push_back(ReadEntry{found, typeName, position, 1, position, found.FirstChild()});
    const TypeTreeNode& record = found.GetNode();
    if (asStructure || AreTypeTreeNamesEqual(found.Type(), typeName))
        return IsFixedSize(record) ? kSafeReadFieldFixedSize : kSafeReadFieldPresent;
    if (converter != nullptr)
        *converter = FindConversion(found.Type(), typeName);
    return kSafeReadTypeDiffers;
}

void SafeReadTransfer::EndField()
{
    if (!m_ReadStack.empty())
        m_ReadStack.pop_back();
    m_DidReadLastProperty = true;
}

int32_t SafeReadTransfer::ReadCountField()
{
    int32_t count = 0;
    ConversionFunction converter = nullptr;
    const int32_t result = BeginField("size", "int", &converter, false);
    if (result == kSafeReadFieldAbsent)
        return -1;
    if (result == kSafeReadTypeDiffers)
    {
        if (converter != nullptr)
            converter(&count, *this);
    }
    else
    {
        ReadStoredValue(count);
    }
    EndField();
    return count;
}

bool SafeReadTransfer::StoredCountFits(int32_t count) const
{
    if (count < 0 || m_ReadStack.empty())
        return count >= 0;
    const ReadEntry& array = m_ReadStack.back();
    const TypeTreeIterator size = array.node.FirstChild();
    const TypeTreeIterator element = size.IsNull() ? size : size.NextSibling();
    // A stored count with no stored element has nothing to count: only zero
    // fits. Without a stored count the caller's own stands.
    if (element.IsNull())
        return size.IsNull() || count == 0;
    const int32_t elementSize = element.GetNode().m_ByteSize;
    // A fixed stride of zero or less would read every element at one place.
    if (elementSize != -1 && elementSize <= 0 && count > 0)
        return false;
    int32_t budget = 64;
    uint64_t smallest = SmallestStoredSize(element, budget);
    if (smallest == 0)
        smallest = 1;
    // The elements start behind the stored count.
    const uint64_t first = array.bytePosition + 4;
    const uint64_t left = first < m_Reader.GetRangeEnd() ? m_Reader.GetRangeEnd() - first : 0;
    return static_cast<uint64_t>(count) <= left / smallest;
}

bool SafeReadTransfer::BeginArray(const char* name, const char* typeName, int32_t* count)
{
    if (BeginField(name, typeName, nullptr, false) == kSafeReadFieldAbsent)
        return false;
    // An absent "size" leaves the count as the caller had it.
    const int32_t stored = ReadCountField();
    if (stored != -1 && count != nullptr)
        *count = stored;
    m_ArrayStack.push_back(ArrayEntry{0, -1, INT_MAX});
    return true;
}

void SafeReadTransfer::EndArray()
{
    if (!m_ArrayStack.empty())
        m_ArrayStack.pop_back();
    EndField();
}

void SafeReadTransfer::SetVersion(int32_t version)
{
    if (!m_ReadStack.empty())
        m_ReadStack.back().declaredVersion = version;
}

bool SafeReadTransfer::StoredVersionIsCurrent() const
{
    if (m_ReadStack.empty())
        return true;
    const ReadEntry& entry = m_ReadStack.back();
    return entry.node.GetNode().m_Version == entry.declaredVersion;
}

bool SafeReadTransfer::StoredVersionEquals(int32_t version) const
{
    return !m_ReadStack.empty() && m_ReadStack.back().node.GetNode().m_Version == version;
}

bool SafeReadTransfer::StoredVersionAtMost(int32_t version) const
{
    return !m_ReadStack.empty() && m_ReadStack.back().node.GetNode().m_Version <= version;
}

void SafeReadTransfer::SetCurrentTypeName(const char* typeName)
{
    if (!m_ReadStack.empty())
        m_ReadStack.back().declaredTypeName = typeName;
}

void SafeReadTransfer::TransferString(EngineString& text)
{
    int32_t count = static_cast<int32_t>(text.size());
    if (!BeginArray("Array", "Array", &count))
        return;
    // A length beyond the bytes left is corrupt: refused before allocating.
    if (!StoredCountFits(count))
    {
        m_Reader.RefuseStoredCount();
        count = 0;
    }
    if (!text.resize(static_cast<size_t>(count)))
    {
        EndArray();
        return;
    }
    if (count > 0)
    {
        char* chars = text.GetMutableData();
        const int32_t probe = BeginField("data", "char", nullptr, false);
        SetArrayElementIndex(0);
        if (probe == kSafeReadFieldFixedSize)
        {
            const uint64_t first = GetCurrentBytePosition();
            const uint64_t size = static_cast<uint64_t>(GetCurrentNode().GetNode().m_ByteSize);
            for (int32_t i = 0; i < count; ++i)
            {
                m_Reader.PlaceCursor(first + static_cast<uint64_t>(i) * size);
                m_Reader.Read1Byte(chars + i);
            }
            EndField();
        }
        else if (probe != kSafeReadFieldAbsent)
        {
            EndField();
            for (int32_t i = 0; i < count; ++i)
            {
                ConversionFunction converter = nullptr;
                const int32_t result = BeginField("data", "char", &converter, false);
                if (result == kSafeReadFieldAbsent)
                    continue;
                if (result == kSafeReadTypeDiffers)
                {
                    if (converter != nullptr)
                        converter(chars + i, *this);
                }
                else
                {
                    ReadStoredValue(chars[i]);
                }
                EndField();
            }
        }
    }
    EndArray();
}

void SafeReadTransfer::TransferTypelessDataSize(int32_t* size, const char* name, TransferMetaFlags)
{
    if (BeginField(name, "TypelessData", nullptr, false) == kSafeReadFieldAbsent)
    {
        *size = 0;
        return;
    }
    int32_t count = ReadCountField();
    if (count < 0)
        count = 0;
    const uint64_t first = GetCurrentBytePosition() + 4;
    const uint64_t left = first < m_Reader.GetRangeEnd() ? m_Reader.GetRangeEnd() - first : 0;
    if (static_cast<uint64_t>(count) > left)
    {
        m_Reader.RefuseStoredCount();
        count = 0;
    }
    *size = count;
    // The reader stands just behind the stored count.
    m_Reader.PlaceCursor(GetCurrentBytePosition() + 4);
    EndField();
}

void SafeReadTransfer::TransferTypelessData(uint32_t size, void* data, TransferMetaFlags)
{
    if (data != nullptr && size != 0)
        m_Reader.ReadDirect(data, size);
}

void SafeReadTransfer::TransferStreamingInfo(int32_t, const char* name, StreamingInfo* info, void*, uint32_t)
{
    ConversionFunction converter = nullptr;
    const int32_t result = BeginField(name, "StreamingInfo", &converter, true);
    if (result == kSafeReadFieldAbsent)
        return;
    if (result == kSafeReadTypeDiffers)
    {
        if (converter != nullptr)
            converter(info, *this);
    }
    else
    {
        Transfer(info->offset, "offset");
        Transfer(info->size, "size");
        Transfer(info->path, "path");
    }
    EndField();
}
