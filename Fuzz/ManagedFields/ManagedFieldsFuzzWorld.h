#pragma once
// The real runtime and a scripting manager that loaded the engine assemblies
// and the serialization test scripts, set up once for the process on the
// first input; each input is read into new objects of the test script
// classes. First input byte: bit 0 the byte order, the rest the class.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Modules/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/ManagedClassQueries.h"
#include "Runtime/Mono/MonoManager/MonoManager.h"
#include "Runtime/Mono/Serialization/TransferManagedFields.h"
#include "Runtime/Serialization/MemoryCache.h"
#include "Tests/Runtime/Mono/Serialization/Process/SerializationProcessWorld.h"

namespace orvix::fuzz
{
inline bool ManagedFieldsWorldReady()
{
    static orvix::test::SerializationWorld* world = new orvix::test::SerializationWorld();
    // The GUI module as the player starts it, so that style fields have their entry.
    static const bool ready = world->Start([] {
        RegisterIMGUIModuleBindings();
        InitializeIMGUIModule();
    });
    // Without its world no input reaches a script class: the harness is
    // broken, which must fail the seeds' replay, not pass it unread.
    if (!ready)
    {
        std::fputs("the managed-field harness world did not start\n", stderr);
        __builtin_trap();
    }
    return ready;
}

inline MonoClass* FuzzedScriptClass(uint8_t selector)
{
    static const char* const kClasses[] = {"Values",       "Collections",     "SwapProbe",         "Callbacks",
                                           "NestedFields", "ReferenceFields", "NestedCollections", "BufferFields",
                                           "WrappedValueFields", "StyleFields"};
    constexpr unsigned kCount = sizeof(kClasses) / sizeof(kClasses[0]);
    MonoClass* klass = FindClassInLoadedImages("Serial", kClasses[(selector >> 1) % kCount]);
    if (klass == nullptr)
    {
        std::fputs("a managed-field harness script class is missing\n", stderr);
        __builtin_trap();
    }
    return klass;
}

inline void CopyInput(dynamic_array<uint8_t>& bytes, const uint8_t* data, size_t size)
{
    if (size != 0 && bytes.resize_uninitialized(size))
        std::memcpy(bytes.data(), data, size);
}

// Reads the input after its first byte into a new object with the stream reader.
template<class Reader> int ReadFuzzedStream(const uint8_t* data, size_t size)
{
    if (size < 1 || !ManagedFieldsWorldReady())
        return 0;
    MonoClass* klass = FuzzedScriptClass(data[0]);
    ManagedObjectRef object = NewManagedObjectWithConstructor(klass);
    if (object == nullptr)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    CopyInput(bytes, data + 1, size - 1);
    MemoryCacheReader cache(bytes);
    Reader reader(0);
    reader.GetCachedReader().InitRead(cache, 0, bytes.size());
    TransferManagedFields(reader, object, klass, nullptr);
    reader.GetCachedReader().End();
    return 0;
}
} // namespace orvix::fuzz
