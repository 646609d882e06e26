#include "Runtime/Mono/ManagedArrays.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// A managed array laid out by hand, as the runtime would hand it over.
struct HandMadeArray
{
    explicit HandMadeArray(int length) : storage(4 + size_t(length) * 2, 0) { Get()->maxLength = uintptr_t(length); }
    ScriptingArray* Get() { return reinterpret_cast<ScriptingArray*>(storage.data()); }
    std::vector<uint64_t> storage;
};

TEST(ManagedArrays, LengthAndElementAddresses)
{
    EXPECT_EQ(GetManagedArrayLength(nullptr), 0);
    HandMadeArray array(3);
    EXPECT_EQ(GetManagedArrayLength(array.Get()), 3);
    const struct
    {
        int index;
        int elementSize;
        ptrdiff_t offset;
    } cases[] = {{0, 16, 32}, {1, 16, 48}, {2, 8, 48}, {1, 20, 52}, {3, 16, 80}};
    for (const auto& c : cases)
    {
        char* address = static_cast<char*>(ManagedArrayElementAddress(array.Get(), c.index, c.elementSize));
        EXPECT_EQ(address - reinterpret_cast<char*>(array.Get()), c.offset) << c.index << " x " << c.elementSize;
    }
}

ScriptingArray* g_Made = nullptr;
ScriptingClass* g_SeenClass = nullptr;
int g_SeenSize = 0;
int g_SeenLength = 0;
ScriptingArray* RecordCreation(ScriptingClass* elementClass, int elementSize, int length)
{
    g_SeenClass = elementClass;
    g_SeenSize = elementSize;
    g_SeenLength = length;
    return g_Made;
}

TEST(ManagedArrays, CreationGoesThroughTheInstalledRuntime)
{
    ScriptingClass* someClass = reinterpret_cast<ScriptingClass*>(uintptr_t(0x40));
    EXPECT_EQ(NewManagedArray(someClass, 16, 2), nullptr) << "no runtime, no array";

    HandMadeArray made(2);
    g_Made = made.Get();
    SetManagedArrayCreator(&RecordCreation);
    EXPECT_EQ(NewManagedArray(someClass, 20, 2), made.Get());
    EXPECT_EQ(g_SeenClass, someClass);
    EXPECT_EQ(g_SeenSize, 20);
    EXPECT_EQ(g_SeenLength, 2);
    g_SeenLength = 99;
    EXPECT_EQ(NewManagedArray(someClass, 20, -1), nullptr);
    EXPECT_EQ(g_SeenLength, 99) << "a negative length never reaches the runtime";
    SetManagedArrayCreator(nullptr);
}
} // namespace
