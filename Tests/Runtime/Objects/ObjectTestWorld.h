#pragma once
// A fresh object model per test: both registries made anew, the core
// classes and a few test classes registered and indexed; every object left
// over is destroyed afterwards.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace orvix::test
{
// Order of notable events, for tests that check what happens before what.
std::vector<std::string>& EventLog();

// Concrete test classes: TestThing derives from EditorExtension, TestLeaf
// from TestThing, TestAsset from NamedObject.
class TestThing : public EditorExtension
{
public:
    TestThing(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void CleanupBeforeDestroy() override;
    void Reset() override { ++resetCount; }
    void AwakeAfterLoad(int32_t mode) override { lastAwakeMode = mode; }
    int resetCount = 0;
    int lastAwakeMode = -1;
};

class TestLeaf : public TestThing
{
public:
    TestLeaf(MemoryLabel label, ObjectCreationMode mode) : TestThing(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

class TestAsset : public NamedObject
{
public:
    TestAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

inline constexpr int32_t kTestThingClassID = 9001;
inline constexpr int32_t kTestLeafClassID = 9002;
inline constexpr int32_t kTestAssetClassID = 9003;

// Registers a concrete class with a factory; for tests that add classes.
void RegisterTestClass(TypeRecord& record, const char* name, int32_t classID, const TypeRecord* base,
                       ObjectFactory factory);

class ObjectWorldTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Called between the registrations and indexing.
    virtual void RegisterMoreClasses() {}
};

// Records every FreeMemory call while alive (the test binary wraps
// FreeMemory at link time for this).
class ScopedFreeRecord
{
public:
    ScopedFreeRecord();
    ~ScopedFreeRecord();
    ScopedFreeRecord(const ScopedFreeRecord&) = delete;
    ScopedFreeRecord& operator=(const ScopedFreeRecord&) = delete;

    // The label a block was freed with; -1 when it was not freed meanwhile.
    int32_t LabelOf(const void* block) const;

    std::vector<std::pair<const void*, MemoryLabel>> frees;
};
} // namespace orvix::test
