#include "Runtime/Mono/ScriptingObjectServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Mono/ManagedArrays.h"

namespace
{
std::vector<std::string> gCalls;

TEST(ScriptingObjectServices, WithoutARuntimeNothingIsFoundOrMade)
{
    const ScriptingObjectServiceCalls* previous = SetScriptingObjectServiceCalls(nullptr);
    ComponentSearchRequest request;
    EXPECT_EQ(FindComponentsForScripting(request), nullptr);
    EXPECT_EQ(GetComponentFastPathForScripting(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetComponentByNameForScripting(nullptr, "Transform"), nullptr);
    EXPECT_EQ(FindObjectsOfTypeForScripting(nullptr, 1), nullptr);
    EXPECT_EQ(NewManagedString("text"), nullptr);
    EXPECT_EQ(GetManagedInt32Class(), nullptr);
    EXPECT_EQ(GetManagedAssemblySlotCount(), 0);
    const char* name = nullptr;
    int32_t kind = 7;
    GetManagedAssemblySlot(0, name, kind);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(kind, 0);
    // These only must not fail.
    DestroyObjectForScripting(-5, 1.0f);
    DestroyObjectImmediateForScripting(nullptr, false);
    SendMessageForScripting(nullptr, "A", nullptr, 0);
    BindManagedWrapper(nullptr, nullptr);
    SetScriptingObjectServiceCalls(previous);
}

TEST(ScriptingObjectServices, InstalledCallsReceiveTheArguments)
{
    static ScriptingObjectServiceCalls calls{};
    calls.destroyObject = [](int32_t id, float seconds) {
        gCalls.push_back("destroy " + std::to_string(id) + " " + std::to_string(int(seconds)));
    };
    calls.newString = [](const char* text, int32_t length) -> ManagedStringRef {
        gCalls.push_back("string " + std::string(text, size_t(length)));
        return nullptr;
    };
    calls.assemblySlotCount = [] { return int32_t(1); };
    calls.assemblySlot = [](int32_t index, const char*& name, int32_t& kind) {
        gCalls.push_back("slot " + std::to_string(index));
        name = nullptr;
        kind = 1;
    };
    const ScriptingObjectServiceCalls* previous = SetScriptingObjectServiceCalls(&calls);
    gCalls.clear();
    DestroyObjectForScripting(0, 3.0f);
    DestroyObjectForScripting(-12, 3.0f);
    NewManagedString("abc");
    NewManagedString(nullptr);
    NewManagedStringLen("abcdef", 2);
    NewManagedStringLen("abc", -1);
    const char* name = "unset";
    int32_t kind = 0;
    GetManagedAssemblySlot(1, name, kind);
    GetManagedAssemblySlot(0, name, kind);
    EXPECT_STREQ(name, "") << "a slot without a name reads as empty";
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"destroy -12 3", "string abc", "string ", "string ab", "slot 0"}))
        << "ID 0, negative lengths and slots past the count never reach the runtime";
    SetScriptingObjectServiceCalls(previous);
}

TEST(ScriptingObjectServices, ArrayReferencesStoredDirectlyWithoutARuntimeAndInBounds)
{
    const ScriptingObjectServiceCalls* previous = SetScriptingObjectServiceCalls(nullptr);
    alignas(8) unsigned char storage[sizeof(ScriptingArray) + 2 * sizeof(void*)] = {};
    auto* array = reinterpret_cast<ScriptingArray*>(storage);
    array->maxLength = 2;
    auto* value = reinterpret_cast<ManagedObjectRef>(uintptr_t(0x1234));
    SetManagedArrayObject(array, 1, value);
    SetManagedArrayObject(array, 2, value);
    SetManagedArrayObject(array, -1, value);
    SetManagedArrayObject(nullptr, 0, value);
    auto* elements = reinterpret_cast<ManagedObjectRef*>(storage + sizeof(ScriptingArray));
    EXPECT_EQ(elements[0], nullptr);
    EXPECT_EQ(elements[1], value);
    SetScriptingObjectServiceCalls(previous);
}
} // namespace
