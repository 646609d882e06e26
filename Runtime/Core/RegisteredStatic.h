#pragma once
// An engine singleton that must exist only between runtime initialisation and
// clean-up: created under its own label (by its initialise entry, or on first
// access), destroyed and freed by its clean-up entry.

#include <cstddef>
#include <new>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Memory/MemoryManager.h"

template<typename T> class RegisteredStatic
{
public:
    static constexpr size_t kNameCapacity = 64;

    RegisteredStatic(MemoryLabel label, size_t alignment, const char* name) : m_Label(label), m_Alignment(alignment)
    {
        size_t i = 0;
        for (; name != nullptr && name[i] != '\0' && i + 1 < kNameCapacity; ++i)
            m_Name[i] = name[i];
        m_Name[i] = '\0';
    }

    RegisteredStatic(const RegisteredStatic&) = delete;
    RegisteredStatic& operator=(const RegisteredStatic&) = delete;

    // Null only when the allocator had no memory; the failure was reported.
    T* Get()
    {
        if (m_Object == nullptr)
            Create();
        return m_Object;
    }

    T* GetIfCreated() const { return m_Object; }
    const char* GetName() const { return m_Name; }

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
    // is the record.
    static void InitializeEntry(void* record) { static_cast<RegisteredStatic*>(record)->Create(); }
    static void CleanupEntry(void* record) { static_cast<RegisteredStatic*>(record)->Destroy(); }

private:
    T* m_Object = nullptr;
    MemoryLabel m_Label;
    size_t m_Alignment;
    char m_Name[kNameCapacity] = {};
};
