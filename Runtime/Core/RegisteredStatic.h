#pragma once
// A unit's static record of one engine object that must exist only between
// runtime initialisation and clean-up: created under its own label (by its
// initialise entry, or on first access), destroyed and freed by its clean-up
// entry. Its names serve memory accounting.

#include <cstddef>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Memory/MemoryManager.h"

template<typename T> class StaticObjectHolder
{
public:
    static constexpr size_t kNameCapacity = 32;

    // Constant-initialised, so a unit's static initialiser that runs first
    // may already use the holder.
    constexpr StaticObjectHolder(MemoryLabel label, size_t alignment, const char* areaName = "",
                                 const char* objectName = "")
        : m_Label(label), m_Alignment(alignment)
    {
        CopyName(m_AreaName, areaName);
        CopyName(m_ObjectName, objectName);
    }

    StaticObjectHolder(const StaticObjectHolder&) = delete;
    StaticObjectHolder& operator=(const StaticObjectHolder&) = delete;

    // Null only when the allocator had no memory; the failure was reported.
    T* Get()
    {
        if (m_Object == nullptr)
            Create();
        return m_Object;
    }

    T* GetIfCreated() const { return m_Object; }
    MemoryLabel GetLabel() const { return m_Label; }
    size_t GetAlignment() const { return m_Alignment; }
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

    void Create()
    {
        if (m_Object != nullptr)
            return;
        void* memory = AllocateMemory(sizeof(T), m_Alignment, m_Label, kAllocateOptionNone, "", __LINE__);
        if (memory != nullptr)
            m_Object = new (memory) T();
    }

    // Tolerates an object that was never created: clean-ups run whether or
    // not their initialiser did.
    void Destroy()
    {
        if (m_Object == nullptr)
            return;
        m_Object->~T();
        FreeMemory(m_Object, m_Label);
        m_Object = nullptr;
    }

    // Entry functions for the initialise-and-cleanup registry; the user data
    // is the holder.
    static void InitializeEntry(void* holder) { static_cast<StaticObjectHolder*>(holder)->Create(); }
    static void CleanupEntry(void* holder) { static_cast<StaticObjectHolder*>(holder)->Destroy(); }

private:
    static constexpr void CopyName(char (&target)[kNameCapacity], const char* name)
    {
        size_t i = 0;
        for (; name != nullptr && name[i] != '\0' && i + 1 < kNameCapacity; ++i)
            target[i] = name[i];
        target[i] = '\0';
    }

    T* m_Object = nullptr;
    MemoryLabel m_Label;
    size_t m_Alignment;
    char m_AreaName[kNameCapacity] = {};
    char m_ObjectName[kNameCapacity] = {};
};

// A holder registered with its pair of entries by one static object: the
// constructor registers, the destructor (at process exit) unregisters.
template<typename T> class RegisteredStaticObjectHolder : public StaticObjectHolder<T>
{
public:
    RegisteredStaticObjectHolder(MemoryLabel label, const char* areaName = "", const char* objectName = "",
                                 int order = 0)
        : StaticObjectHolder<T>(label, 16, areaName, objectName),
          m_Registration(&StaticObjectHolder<T>::InitializeEntry, &StaticObjectHolder<T>::CleanupEntry, order, this)
    {
    }

private:
    RegisterRuntimeInitializeAndCleanup m_Registration;
};
