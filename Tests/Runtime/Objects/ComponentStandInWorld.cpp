#include "Tests/Runtime/Objects/ComponentStandInWorld.h"

#include "Runtime/Objects/ComponentRequirements.h"

namespace orvix::test
{
namespace
{
// Abstract stand-ins get no factory.
template<int Id, typename Base> void RegisterStandIn(const char* name, const TypeRecord* base, bool isAbstract)
{
    using Class = StandInComponent<Id, Base>;
    RegisterTestClass(Class::s_Record, name, 9500 + Id, base, isAbstract ? nullptr : &ProduceObjectOfClass<Class>);
}
} // namespace

void ComponentStandInWorldTest::RegisterMoreClasses()
{
    GameObjectWorldTest::RegisterMoreClasses();
    using C = Component;
    using B = StandInBehaviourBase;
    const TypeRecord* component = Component::GetClassType();
    const TypeRecord* behaviour = Behaviour::GetClassType();
    RegisterStandIn<0, C>("Rigidbody2D", component, false);
    RegisterStandIn<1, B>("Collider2D", behaviour, true);
    RegisterStandIn<2, B>("BoxCollider2D", &StandInComponent<1, B>::s_Record, false);
    RegisterStandIn<3, B>("Joint2D", behaviour, true);
    RegisterStandIn<4, B>("AnchoredJoint2D", &StandInComponent<3, B>::s_Record, true);
    RegisterStandIn<5, B>("HingeJoint2D", &StandInComponent<4, B>::s_Record, false);
    RegisterStandIn<6, C>("Collider", component, true);
    RegisterStandIn<7, C>("BoxCollider", &StandInComponent<6, C>::s_Record, false);
    RegisterStandIn<8, C>("WheelCollider", &StandInComponent<6, C>::s_Record, false);
    RegisterStandIn<9, C>("Renderer", component, true);
    RegisterStandIn<10, C>("MeshRenderer", &StandInComponent<9, C>::s_Record, false);
    RegisterStandIn<11, C>("Rigidbody", component, false);
    RegisterStandIn<12, B>("AudioBehaviour", behaviour, true);
    RegisterStandIn<13, B>("AudioListener", &StandInComponent<12, B>::s_Record, false);
    RegisterStandIn<14, B>("AudioSource", &StandInComponent<12, B>::s_Record, false);
    RegisterStandIn<15, B>("AudioLowPassFilter", behaviour, false);
    RegisterStandIn<16, B>("Canvas", behaviour, false);
    RegisterStandIn<17, B>("Effector2D", behaviour, true);
    RegisterStandIn<18, B>("AreaEffector2D", &StandInComponent<17, B>::s_Record, false);
    RegisterStandIn<19, B>("PointEffector2D", &StandInComponent<17, B>::s_Record, false);
    RegisterStandIn<20, C>("SpriteRenderer", &StandInComponent<9, C>::s_Record, false);
    RegisterStandIn<21, B>("AudioEchoFilter", behaviour, false);
}

void ComponentStandInWorldTest::SetUp()
{
    GameObjectWorldTest::SetUp();
    // Type indices differ per test world: the database is rebuilt for each.
    CleanupComponentRequirements();
    InitializeComponentRequirements();
}

void ComponentStandInWorldTest::TearDown()
{
    CleanupComponentRequirements();
    GameObjectWorldTest::TearDown();
}

const TypeRecord* ComponentStandInWorldTest::Type(const char* name)
{
    const TypeRecord* type = FindTypeByName(name, 0);
    EXPECT_NE(type, nullptr) << name;
    return type;
}

GameObject& ComponentStandInWorldTest::NewBareGameObject(const char* name)
{
    GameObject& gameObject = NewGameObject(name);
    gameObject.AppendComponent(NewComponent<Transform>());
    return gameObject;
}

std::string ComponentStandInWorldTest::ComponentNames(const GameObject& gameObject)
{
    std::string names;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (i != 0)
            names += ", ";
        names += gameObject.GetComponentAtIndex(i).GetType()->className;
    }
    return names;
}
} // namespace orvix::test
