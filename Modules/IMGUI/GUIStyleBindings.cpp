#include "Modules/IMGUI/GUIStyleBindings.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace GUIStyleBindings
{
void Init(ManagedObjectRef self)
{
    if (self == nullptr)
        return;
    void* block =
        AllocateMemory(sizeof(GUIStyle), alignof(GUIStyle), kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    self->cachedNativePointer = block != nullptr ? new (block) GUIStyle() : nullptr;
}

void Cleanup(ManagedObjectRef self)
{
    if (self == nullptr || self->cachedNativePointer == nullptr)
        return;
    auto* style = static_cast<GUIStyle*>(self->cachedNativePointer);
    style->~GUIStyle();
    FreeMemory(style, kMemDefault);
    self->cachedNativePointer = nullptr;
}

void RegisterInternalCalls()
{
    RegisterInternalCall("OrvixEngine.GUIStyle::Init", reinterpret_cast<const void*>(&Init));
    RegisterInternalCall("OrvixEngine.GUIStyle::Cleanup", reinterpret_cast<const void*>(&Cleanup));
}
} // namespace GUIStyleBindings
