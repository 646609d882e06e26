#include "Runtime/Mono/ManagedMarshalling.h"

#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedEngineErrors.h"

void* GetNativeObjectOrThrow(const ManagedObjectRef* wrapperRef)
{
    ManagedObjectRef wrapper = wrapperRef != nullptr ? *wrapperRef : nullptr;
    void* native = wrapper != nullptr ? GetNativeObjectPointer(wrapper) : nullptr;
    if (native == nullptr)
        RaiseNullReference(wrapper);
    return native;
}

void ScriptingStringArrayToVector(ScriptingArray* array, EngineStringVector& vector)
{
    const int length = array != nullptr ? GetManagedArrayLength(array) : 0;
    vector.resize(size_t(length));
    for (int i = 0; i < length; ++i)
    {
        ManagedStringRef element =
            *static_cast<ManagedStringRef*>(ManagedArrayElementAddress(array, i, int(sizeof(ManagedStringRef))));
        EngineString text(kMemString);
        EngineStringFromManagedRef(text, element);
        vector[size_t(i)] = text;
    }
}
