#pragma once
// A fresh object model for the serialized-data tests: the registries made
// anew and a few classes whose transfer functions hold scalars, a name and
// references, one of them laid out by its instance like a script object.
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace orvix::test
{
class DataThing : public NamedObject
{
public:
    DataThing(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    void CheckConsistency() override { ++consistencyChecks; }
    void AwakeAfterLoad(int32_t mode) override
    {
        ++awakenings;
        lastAwakeMode = mode;
    }
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;
    template<class T> void TransferFields(T& transfer);

    int32_t value = 0;
    float ratio = 0;
    PPtr<Object> strong;
    PPtr<Object> weak;
    int consistencyChecks = 0;
    int awakenings = 0;
    int lastAwakeMode = -1;
};

// Another class with the same fields: copies between the two are refused.
class OtherThing : public DataThing
{
public:
    OtherThing(MemoryLabel label, ObjectCreationMode mode) : DataThing(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

// Its layout depends on the instance, as a script object's does.
class ScriptedThing : public DataThing
{
public:
    ScriptedThing(MemoryLabel label, ObjectCreationMode mode) : DataThing(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
    bool UsesManagedSerialization() const override { return true; }
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    template<class T> void TransferScriptFields(T& transfer);

    bool hasExtraField = false;
    int32_t extra = 0;
};

// An abstract base with two concrete classes, for renames of base fields.
class AbstractShape : public NamedObject
{
public:
    AbstractShape(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();
};

template<class T> T* NewObject()
{
    return static_cast<T*>(ProduceObject(T::GetClassType(), T::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal));
}

const TypeRecord* GetScriptTypeRecord();

class SerializedDataTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
} // namespace orvix::test
