#pragma once
// Stand-ins of the later subsystems' component classes, registered under
// their engine names and bases, so that the requirement and conflict tables
// take effect in tests as they will once those classes exist.
#include "Tests/Runtime/Objects/GameObjectTestWorld.h"

namespace orvix::test
{
// A behaviour that joins no update list.
class StandInBehaviourBase : public Behaviour
{
public:
    StandInBehaviourBase(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void RegisterWithUpdateManager() override {}
    void UnregisterFromUpdateManager() override {}
};

template<int Id, typename Base> class StandInComponent : public Base
{
public:
    StandInComponent(MemoryLabel label, ObjectCreationMode mode) : Base(label, mode) {}
    const TypeRecord* GetType() const override { return &s_Record; }
    static const TypeRecord* GetClassType() { return &s_Record; }
    static inline TypeRecord s_Record = ORVIX_UNREGISTERED_TYPE_RECORD;
};

class ComponentStandInWorldTest : public GameObjectWorldTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    void RegisterMoreClasses() override;

    // The registered stand-in (or engine class) of that name.
    static const TypeRecord* Type(const char* name);
    // A GameObject holding only a Transform.
    GameObject& NewBareGameObject(const char* name);
    // Class names of the GameObject's components in list order, ", " apart.
    static std::string ComponentNames(const GameObject& gameObject);
};
} // namespace orvix::test
