#include "Runtime/Objects/Object.h"

#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/EventList.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TypeRecord s_ObjectType = ORVIX_UNREGISTERED_TYPE_RECORD;

// Managed code reads the instance ID at this offset of every engine object.
static_assert(sizeof(void*) == 8, "the object header is laid out for 64-bit pointers");

int32_t ReadInstanceIDOfNativeObject(const void* nativeObject)
{
    return static_cast<const Object*>(nativeObject)->GetInstanceID();
}
} // namespace

Object::Object(MemoryLabel label, ObjectCreationMode)
    : m_InstanceID(0),
      m_Header((static_cast<uint32_t>(label) & kLabelMask) | (kUnregisteredCachedTypeIndex << kTypeIndexShift)),
      m_EventList(nullptr)
{
}

Object::~Object() = default;

const TypeRecord* Object::GetClassType()
{
    return &s_ObjectType;
}

const TypeRecord* Object::GetType() const
{
    return &s_ObjectType;
}

void Object::SetHideFlags(uint32_t flags)
{
    m_Header = (m_Header & ~(0x7Fu << kHideFlagsShift)) | ((flags & 0x7Fu) << kHideFlagsShift);
}

void Object::CacheTypeIndex()
{
    const uint32_t index = GetType()->typeIndex;
    const uint32_t cached = index < kUnregisteredCachedTypeIndex ? index : kUnregisteredCachedTypeIndex;
    m_Header = (m_Header & ((1u << kTypeIndexShift) - 1)) | (cached << kTypeIndexShift);
}

bool Object::IsDerivedFrom(const TypeRecord* type) const
{
    return GetCachedTypeIndex() - type->typeIndex < type->descendantCount;
}

void Object::SetManagedWrapper(ScriptingWrapper* wrapper)
{
    if (wrapper != nullptr)
    {
        NewStrongManagedHandle(m_ManagedHandle, wrapper);
        return;
    }
    if (m_ManagedHandle.handle == -1)
        return;
    ScriptingWrapper* target = m_ManagedHandle.mode == kManagedHandleStrong
                                   ? m_ManagedHandle.target
                                   : GetManagedHandleTarget(m_ManagedHandle.handle);
    if (target != nullptr)
        target->cachedNativePointer = nullptr;
    FreeManagedHandle(m_ManagedHandle);
}

void Object::UnregisterForDestruction()
{
    if (m_EventList != nullptr)
    {
        EventList::Invoke(this, kEventObjectDestroyed);
        GetEventManager().ReleaseList(m_EventList);
        m_EventList = nullptr;
    }
    if (ObjectRegistry* registry = GetObjectRegistry())
        registry->EraseIfMapsTo(m_InstanceID, this);
    CleanupBeforeDestroy();
    m_InstanceID = 0;
    if (MonoManagerInstanceOrNull() != nullptr && m_ManagedHandle.handle != -1)
        SetManagedWrapper(nullptr);
}

void RegisterObjectClass()
{
    RegisterAbstractCoreClass(s_ObjectType, "Object", 0, nullptr, 48);
    SetNativeInstanceIDReader(&ReadInstanceIDOfNativeObject);
}
