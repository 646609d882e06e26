#include "Runtime/Objects/ComponentRequirements.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Tests/Runtime/Objects/ComponentStandInWorld.h"

namespace orvix::test
{
namespace
{
std::string SortedNames(const ComponentClassList& classes)
{
    std::vector<std::string> names;
    for (const TypeRecord* type : classes)
        names.push_back(type->className);
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

bool Contains(const ComponentClassList& classes, const TypeRecord* type)
{
    for (const TypeRecord* member : classes)
    {
        if (member == type)
            return true;
    }
    return false;
}

class ComponentRequirementsTest : public ComponentStandInWorldTest
{
};

TEST_F(ComponentRequirementsTest, RequiredListsHoldOwnAndInheritedRequirements)
{
    struct Case
    {
        const char* type;
        const char* required;
    };
    const Case cases[] = {
        {"HingeJoint2D", "Rigidbody2D Transform"},    // own rows and through Joint2D
        {"AnchoredJoint2D", "Rigidbody2D Transform"}, // abstract classes receive them too
        {"BoxCollider", "Transform"},
        {"Canvas", "RectTransform"},
        {"AudioLowPassFilter", "AudioBehaviour"},
        {"AudioSource", "Transform"},
        {"Rigidbody2D", "Transform"},
        {"ProbeComponent", ""}, // no rows: empty, never a failure
    };
    for (const Case& c : cases)
    {
        const ComponentClassList& required = GetRequiredComponentClasses(Type(c.type));
        // Lists follow type-index order, which the registration decides:
        // compare the sorted names.
        std::string expected = c.required;
        std::string actual = SortedNames(required);
        EXPECT_EQ(actual, expected) << c.type;
    }
}

TEST_F(ComponentRequirementsTest, ConflictListsAreInheritedFromTheListedBases)
{
    struct Case
    {
        const char* type;
        const char* conflicting;
        bool expected;
    };
    const Case cases[] = {
        {"BoxCollider", "Rigidbody2D", true},     {"BoxCollider", "Collider2D", true},
        {"BoxCollider", "Joint2D", true},         {"Rigidbody2D", "Collider", true},
        {"HingeJoint2D", "Rigidbody", true},      {"BoxCollider2D", "Collider", true},
        {"AreaEffector2D", "Effector2D", true},   {"PointEffector2D", "Effector2D", true},
        {"MeshRenderer", "SpriteRenderer", true}, {"SpriteRenderer", "MeshRenderer", true},
        {"BoxCollider", "BoxCollider", false},    {"Rigidbody", "Rigidbody", false},
        {"AudioSource", "Rigidbody2D", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Contains(GetConflictingComponentClasses(Type(c.type)), Type(c.conflicting)), c.expected)
            << c.type << " / " << c.conflicting;
}

TEST_F(ComponentRequirementsTest, MultipleAllowedIsByExactClass)
{
    struct Case
    {
        const char* type;
        bool expected;
    };
    const Case cases[] = {
        {"BoxCollider", true},    {"HingeJoint2D", true},  {"AudioSource", true}, {"BoxCollider2D", true},
        {"WheelCollider", false}, {"MeshRenderer", false}, {"Collider", false},   {"AreaEffector2D", false},
        {"Rigidbody2D", false},   {"Transform", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMultipleComponentAllowed(Type(c.type)), c.expected) << c.type;
}

TEST_F(ComponentRequirementsTest, UnregisteredRowsHaveNoEffect)
{
    // Tilemap, TextMesh, Joint and the others are not registered here; the
    // build skips their rows and pairs without a trace in registered classes.
    EXPECT_TRUE(GetConflictingComponentClasses(Type("MeshRenderer")).size() == 1);
    EXPECT_TRUE(GetRequiredComponentClasses(Type("Rigidbody")).size() == 1);
    size_t count = 0;
    const RequireComponentTableEntry* table = GetGeneratedRequireComponentTable(count);
    ASSERT_NE(table, nullptr);
    EXPECT_GT(count, 80u);
}

TEST_F(ComponentRequirementsTest, CollectVisitsEachClassOnce)
{
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    CollectRequiredComponentClasses(Type("HingeJoint2D"), classes);
    EXPECT_EQ(classes.size(), 3u);
    EXPECT_TRUE(Contains(classes, Type("HingeJoint2D")));
    EXPECT_TRUE(Contains(classes, Type("Rigidbody2D")));
    EXPECT_TRUE(Contains(classes, Transform::GetClassType()));
    for (size_t i = 1; i < classes.size(); ++i)
        EXPECT_LT(classes[i - 1]->typeIndex, classes[i]->typeIndex);
    CollectRequiredComponentClasses(Type("Rigidbody2D"), classes);
    EXPECT_EQ(classes.size(), 3u);
}

TEST_F(ComponentRequirementsTest, CleanupDropsTheBuiltDatabase)
{
    EXPECT_TRUE(IsMultipleComponentAllowed(Type("BoxCollider")));
    CleanupComponentRequirements();
    // The next query builds again rather than reading freed lists.
    EXPECT_TRUE(IsMultipleComponentAllowed(Type("BoxCollider")));
    EXPECT_FALSE(GetRequiredComponentClasses(Type("HingeJoint2D")).empty());
}
} // namespace
} // namespace orvix::test
