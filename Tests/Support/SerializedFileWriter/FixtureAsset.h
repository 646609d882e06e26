#pragma once
// The engine classes that the serialized-file and store tests read: an asset
// with a name, an int, a float and one reference, and a wider variant whose
// layout differs, with a log of every awake in order.
#include <cstdint>
#include <vector>

#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/TypeRegistry.h"

inline constexpr int32_t kFixtureAssetClassID = 9700;
inline constexpr int32_t kFixtureWideAssetClassID = 9701;

struct FixtureAwake
{
    InstanceID id;
    int32_t mode;
};

class FixtureAsset : public NamedObject
{
public:
    FixtureAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void AwakeAfterLoad(int32_t mode) override;
    void PrepareAfterLoadThreaded() override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;
    template<class Visitor> void TransferFields(Visitor& transfer);

    int32_t m_Value = 0;
    float m_Scale = 0;
    PPtr<Object> m_Ref;
    int32_t awakeCount = 0;
    int32_t prepareCount = 0;
    // Dereferenced while the data is read, when set (a recursion test).
    bool dereferenceWhileReading = false;
    Object* dereferenced = nullptr;
};

// FixtureAsset with one more int after m_Ref: its current layout differs
// from a stored FixtureAsset layout.
class FixtureWideAsset : public FixtureAsset
{
public:
    FixtureWideAsset(MemoryLabel label, ObjectCreationMode mode) : FixtureAsset(label, mode) {}
    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;

    int32_t m_Extra = 0;
};

// Fresh type and object registries with the fixture classes registered;
// registerMore adds classes before the registry is indexed.
void SetUpFixtureWorld(void (*registerMore)() = nullptr);
// Destroys every live object and both registries.
void TearDownFixtureWorld();

std::vector<FixtureAwake>& FixtureAwakeLog();
// Registers one concrete fixture class.
void RegisterFixtureClass(TypeRecord& record, const TypeRecord* base, ObjectFactory factory, const char* name,
                          int32_t classID, int32_t size);
// Set by the recursion test: every read of a FixtureAsset dereferences it.
void SetFixtureDereferenceOnRead(InstanceID id);
// When set, PrepareAfterLoadThreaded dereferences m_Ref the loading thread's way.
void SetFixturePullReferencesOnPrepare(bool pull);
