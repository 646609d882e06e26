#include "Runtime/Core/SlotTable.h"

#include <cstring>

#include "Runtime/Core/BitArray.h"
#include "Runtime/Memory/MemoryManager.h"

SlotTable::SlotTable()
    : m_Capacity(0), m_Count(0), m_SharedCounter(0), m_FreeList(kMemDynamicArray), m_BitColumns(kMemDynamicArray),
      m_DataColumns(kMemDynamicArray)
{
}

bool SlotTable::GrowColumns(int32_t newCapacity)
{
    for (BitColumn& column : m_BitColumns)
    {
        const size_t words = BitArrayWordCount(static_cast<size_t>(newCapacity));
        if (words == BitArrayWordCount(static_cast<size_t>(m_Capacity)))
            continue;
        void* block = ReallocateMemory(*column.words, words * sizeof(uint32_t), 16, kMemDefault);
        if (block == nullptr)
            return false;
        *column.words = static_cast<uint32_t*>(block);
    }
    for (DataColumn& column : m_DataColumns)
    {
        void* block =
            ReallocateMemory(*column.storage, static_cast<size_t>(newCapacity) * column.elementSize, 16, kMemDefault);
        if (block == nullptr)
            return false;
        *column.storage = block;
    }
    m_Capacity = newCapacity;
    return true;
}

int32_t SlotTable::Allocate()
{
    int32_t n;
    if (!m_FreeList.empty())
    {
        n = m_FreeList.back();
        m_FreeList.pop_back();
    }
    else
    {
        n = m_Count;
        if (n >= m_Capacity && !GrowColumns(m_Capacity <= 0 ? 1 : m_Capacity * 2))
            return -1;
        m_Count = n + 1;
    }
    for (BitColumn& column : m_BitColumns)
    {
        if (column.defaultValue)
            ++*column.counter;
        SetBit(*column.words, static_cast<size_t>(n), column.defaultValue);
    }
    for (DataColumn& column : m_DataColumns)
        std::memcpy(static_cast<uint8_t*>(*column.storage) + static_cast<size_t>(n) * column.elementSize,
                    column.defaultValue, column.elementSize);
    return n;
}

void SlotTable::Release(int32_t index)
{
    const size_t n = static_cast<size_t>(index);
    for (BitColumn& column : m_BitColumns)
    {
        if (GetBit(*column.words, n))
            --*column.counter;
        SetBit(*column.words, n, false);
    }
    for (DataColumn& column : m_DataColumns)
        std::memcpy(static_cast<uint8_t*>(*column.storage) + n * column.elementSize, column.resetValue,
                    column.elementSize);
    m_FreeList.push_back(index);
}

bool SlotTable::IsAllocated(int32_t index) const
{
    if (!IsValidIndex(index))
        return false;
    for (int32_t released : m_FreeList)
        if (released == index)
            return false;
    return true;
}

void SlotTable::AddBitColumn(uint32_t** words, int32_t* counter, bool defaultValue)
{
    int32_t* target = counter != nullptr ? counter : &m_SharedCounter;
    *words = nullptr;
    *target = 0;
    m_BitColumns.push_back(BitColumn{words, target, defaultValue});
}

void SlotTable::AddDataColumn(uint32_t elementSize, void** storage, const void* defaultValue, const void* resetValue)
{
    *storage = nullptr;
    m_DataColumns.push_back(DataColumn{elementSize, storage, defaultValue, resetValue});
}

void SlotTable::RemoveBitColumn(uint32_t** words)
{
    for (size_t i = 0; i < m_BitColumns.size(); ++i)
    {
        if (m_BitColumns[i].words != words)
            continue;
        FreeMemory(*words, kMemDefault);
        *words = nullptr;
        m_BitColumns[i] = m_BitColumns.back();
        m_BitColumns.pop_back();
        return;
    }
}

void SlotTable::RemoveDataColumn(void** storage)
{
    for (size_t i = 0; i < m_DataColumns.size(); ++i)
    {
        if (m_DataColumns[i].storage != storage)
            continue;
        FreeMemory(*storage, kMemDefault);
        *storage = nullptr;
        m_DataColumns[i] = m_DataColumns.back();
        m_DataColumns.pop_back();
        return;
    }
}

void SlotTable::FillMinusOne(int32_t* values, size_t count)
{
    std::memset(values, 0xFF, count * sizeof(int32_t));
}

SlotBitColumn::SlotBitColumn(SlotTable& table, bool defaultValue) : m_Table(&table), m_Words(nullptr), m_Counter(0)
{
    m_Table->AddBitColumn(&m_Words, &m_Counter, defaultValue);
}

SlotBitColumn::~SlotBitColumn()
{
    m_Table->RemoveBitColumn(&m_Words);
}

SlotSharedBitColumn::SlotSharedBitColumn(SlotTable& table, bool defaultValue) : m_Table(&table), m_Words(nullptr)
{
    m_Table->AddBitColumn(&m_Words, nullptr, defaultValue);
}

SlotSharedBitColumn::~SlotSharedBitColumn()
{
    m_Table->RemoveBitColumn(&m_Words);
}
