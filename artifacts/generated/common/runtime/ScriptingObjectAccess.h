#pragma once
// Native objects behind managed wrappers and wrappers for native objects, as
// the bindings of engine object classes use them.
#include <cstdint>

#include "Runtime/Core/EngineString.h"
#include "Runtime/Mono/ManagedEngineErrors.h"
#include "Runtime/Mono/ManagedWrapper.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/Object.h"

// The wrapper's class fixes the native class; null for a null or dead wrapper.
template<typename T> T* NativeObjectOf(ManagedObjectRef wrapper)
{
    return static_cast<T*>(static_cast<Object*>(GetNativeObjectPointer(wrapper)));
}

// Null after raising NullReferenceException: the caller returns at once, as
// the raise returns when no runtime is installed.
template<typename T> T* NativeSelfOrRaise(ManagedObjectRef self)
{
    T* native = NativeObjectOf<T>(self);
    if (native == nullptr)
        RaiseNullReference(self);
    return native;
}

inline ManagedObjectRef ManagedWrapperOf(Object* object)
{
    return object != nullptr ? GetManagedWrapper(object, object->GetManagedHandle()) : nullptr;
}

inline ManagedStringRef NewManagedStringFrom(const EngineString& text)
{
    return NewManagedStringLen(text.c_str(), static_cast<int32_t>(text.size()));
}

inline EngineString EngineStringFromManaged(ManagedStringRef managed)
{
    EngineString text(kMemString);
    EngineStringFromManagedRef(text, managed);
    return text;
}
