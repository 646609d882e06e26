#pragma once
// Slot indices for structure-of-arrays managers, with per-slot columns kept
// sized and initialised in step: bit columns (one flag per slot and a count
// of set flags) and data columns (fixed-size values). The owner registers
// every column before the first slot is handed out.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/DynamicArray.h"

class SlotTable
{
public:
    SlotTable();
    ~SlotTable() = default;
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;

    int32_t Allocate();
    void Release(int32_t index);
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < m_Count; }
    bool IsAllocated(int32_t index) const;

    // A null counter counts into the table's shared counter.
    void AddBitColumn(uint32_t** words, int32_t* counter, bool defaultValue);
    void AddDataColumn(uint32_t elementSize, void** storage, const void* defaultValue, const void* resetValue);
    void RemoveBitColumn(uint32_t** words);
    void RemoveDataColumn(void** storage);

    static void FillMinusOne(int32_t* values, size_t count);

    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetCount() const { return m_Count; }
    int32_t GetSharedCounter() const { return m_SharedCounter; }

private:
    // Constructors keep these from looking constructible from a memory label.
    struct BitColumn
    {
        BitColumn(uint32_t** w, int32_t* c, bool d) : words(w), counter(c), defaultValue(d) {}
        uint32_t** words;
        int32_t* counter;
        bool defaultValue;
    };

    struct DataColumn
    {
        DataColumn(uint32_t size, void** s, const void* d, const void* r)
            : elementSize(size), storage(s), defaultValue(d), resetValue(r)
        {
        }
        uint32_t elementSize;
        void** storage;
        const void* defaultValue;
        const void* resetValue;
    };

    bool GrowColumns(int32_t newCapacity);

    int32_t m_Capacity;
    int32_t m_Count;
    int32_t m_SharedCounter;
    dynamic_array<int32_t> m_FreeList;
    dynamic_array<BitColumn> m_BitColumns;
    dynamic_array<DataColumn> m_DataColumns;
};

// A bit column with a counter of its own, registered for its lifetime.
class SlotBitColumn
{
public:
    SlotBitColumn(SlotTable& table, bool defaultValue);
    ~SlotBitColumn();
    SlotBitColumn(const SlotBitColumn&) = delete;
    SlotBitColumn& operator=(const SlotBitColumn&) = delete;

    const uint32_t* GetWords() const { return m_Words; }
    int32_t GetCount() const { return m_Counter; }

private:
    SlotTable* m_Table;
    uint32_t* m_Words;
    int32_t m_Counter;
};

// A bit column counting into the table's shared counter.
class SlotSharedBitColumn
{
public:
    SlotSharedBitColumn(SlotTable& table, bool defaultValue);
    ~SlotSharedBitColumn();
    SlotSharedBitColumn(const SlotSharedBitColumn&) = delete;
    SlotSharedBitColumn& operator=(const SlotSharedBitColumn&) = delete;

    const uint32_t* GetWords() const { return m_Words; }

private:
    SlotTable* m_Table;
    uint32_t* m_Words;
};
