#pragma once
// From an InstanceID to the live object: the typed reference PPtr, the
// loading-thread and locked forms of the lookup, loading on demand through
// the persistent store, and the queries over all live objects of a class.
#include <cstdint>

#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/ObjectTypes.h"
#include "Runtime/Objects/PersistentStoreCalls.h"

class Object;
struct TypeRecord;
template<typename T> class dynamic_array;

Object* LoadObjectByInstanceID(InstanceID id);
Object* InstanceIDToObject(InstanceID id, bool isLoadingThread);
Object* InstanceIDToObjectThreadSafe(InstanceID id, bool takeLock);
bool IsObjectAvailable(InstanceID id);
void DropLoadedInstanceIDs(InstanceID* ids, int32_t count);

void FindObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& out, bool sort);
void FindObjectIDsOfType(const TypeRecord* type, dynamic_array<InstanceID>& out, bool sort);
// The type list ends with null.
void FindObjectsOfTypes(dynamic_array<Object*>& out, const TypeRecord* first, ...);
void FindObjectIDsOfTypes(dynamic_array<InstanceID>& out, const TypeRecord* first, ...);

void InstanceIDToFileIDAndPathID(InstanceID id, FileIDAndPathID& out);
void FileIDAndPathIDToInstanceID(const FileIDAndPathID& pair, InstanceID& out);

// The map part of every dereference, inlined at each use.
inline Object* FindInObjectRegistry(InstanceID id)
{
    const ObjectRegistry* registry = GetObjectRegistry();
    return registry != nullptr ? registry->Find(id) : nullptr;
}

// A typed reference: one InstanceID. The class is a compile-time type only;
// the dereference does not check it.
template<typename T> class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(InstanceID id) : m_InstanceID(id) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID id) { m_InstanceID = id; }

    operator T*() const
    {
        if (m_InstanceID == 0)
            return nullptr;
        return Dereference();
    }
    T* operator->() const { return Dereference(); }

private:
    T* Dereference() const
    {
        if (Object* object = FindInObjectRegistry(m_InstanceID))
            return static_cast<T*>(object);
        return static_cast<T*>(LoadObjectByInstanceID(m_InstanceID));
    }

    InstanceID m_InstanceID;
};
