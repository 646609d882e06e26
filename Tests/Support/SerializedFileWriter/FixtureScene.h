#pragma once
// A scene-shaped serialized file for the store and fuzz tests: a root
// GameObject with its Transform and a link component, two children with
// Transforms, and a reference into a second file. The objects are built in
// memory and written with their own transfer functions.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3f.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Tests/Support/SerializedFileWriter/SerializedFileWriter.h"

inline constexpr int32_t kFixtureLinkClassID = 9702;

// A component with one reference inside the file and one outside it.
class FixtureLink : public Component
{
public:
    FixtureLink(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}

    const TypeRecord* GetType() const override;
    static const TypeRecord* GetClassType();

    void AwakeAfterLoad(int32_t mode) override;

    void VirtualTransfer(BinaryWriteTransfer& transfer) override;
    void VirtualTransfer(BinaryReadTransfer& transfer) override;
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;
    void VirtualTransfer(TypeTreeBuildTransfer& transfer) override;
    void VirtualTransfer(SafeReadTransfer& transfer) override;
    template<class Visitor> void TransferFields(Visitor& transfer);

    PPtr<Object> m_Target;
    PPtr<Object> m_External;
    int32_t awakeCount = 0;
    // What the awake found already done: its GameObject registered, its
    // Transform's hierarchy built.
    bool gameObjectRegisteredAtAwake = false;
    bool transformBuiltAtAwake = false;
};

// Local identifiers of the scene file's objects.
enum FixtureSceneLocal : int64_t
{
    kSceneRootObject = 1,
    kSceneRootTransform = 2,
    kSceneRootLink = 3,
    kSceneChildAObject = 4,
    kSceneChildATransform = 5,
    kSceneChildBObject = 6,
    kSceneChildBTransform = 7,
};
// The link's outside reference: file 1 of the externals, this local identifier.
inline constexpr int64_t kSceneExternalLocal = 1;

struct FixtureSceneNode
{
    const char* name;
    int64_t gameObject;
    int64_t transform;
    int64_t father; // 0 for the root
    Vector3f position;
    Vector3f scale;
};
// Root at (1, 2, 3) scaled by 2; child A at local (10, 0, 0), child B at (0, 5, 0).
const std::vector<FixtureSceneNode>& FixtureSceneNodes();

// The fixture world of SetUpFixtureWorld plus Component, GameObject,
// Transform and the link, with their class callbacks and awake buckets.
void SetUpFixtureSceneWorld();
void TearDownFixtureSceneWorld();

// The scene file, its one external being externalPath.
FixtureFile MakeFixtureSceneFile(const std::string& externalPath);

// A level file of real GameObjects and Transforms: each root with its
// children (named "<root>/<index>"), then one object of every listed
// manager class, then the extras. Local identifiers run from 1 in that order.
struct FixtureLevelRoot
{
    std::string name;
    int32_t childCount = 0;
};

// An object stored after the managers, made by the caller with its local
// identifier as instance ID; the level file takes it (and deletes it). A
// component joins the first root's GameObject after its Transform.
struct FixtureLevelExtra
{
    Object* object = nullptr;
    FixtureTypeEntry type;
};

struct FixtureLevel
{
    std::vector<FixtureLevelRoot> roots;
    std::vector<const TypeRecord*> managers;
    std::vector<FixtureLevelExtra> extras;
    std::vector<FixtureScriptType> scriptTypes;
    // Fills a manager's stored fields before it is written (by its index in managers).
    std::function<void(Object& manager, size_t index)> prepareManager;
};

FixtureFile MakeFixtureLevelFile(const FixtureLevel& level);
