#include "artifacts/generated/common/runtime/BehaviourBindings.gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/artifacts/generated/common/runtime/ObjectBindingsFixture.h"

namespace orvix::test
{
namespace
{
namespace bb = BehaviourBindings;

using BehaviourBindingsTest = ObjectBindingsTest;

TEST_F(BehaviourBindingsTest, EnabledAndActiveAndEnabled)
{
    struct Case
    {
        const char* name;
        bool gameObjectActive;
        bool attached;
        uint8_t enable;
        bool expectedEnabled;
        bool expectedActiveAndEnabled;
    };
    const Case cases[] = {
        {"enabled on an active object", true, true, 1, true, true},
        {"any nonzero byte enables", true, true, 2, true, true},
        {"disabled on an active object", true, true, 0, false, false},
        {"enabled on an inactive object", false, true, 1, true, false},
        {"enabled without a GameObject", false, false, 1, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& holder = NewNode("Holder", nullptr, c.gameObjectActive);
        ProbeBehaviour& behaviour = c.attached ? Add<ProbeBehaviour>(holder) : NewComponent<ProbeBehaviour>();
        bb::set_enabled(Wrap(behaviour), 0);
        bb::set_enabled(Wrap(behaviour), c.enable);
        EXPECT_EQ(bb::get_enabled(Wrap(behaviour)), c.expectedEnabled);
        EXPECT_EQ(behaviour.GetEnabled(), c.expectedEnabled);
        EXPECT_EQ(bb::get_isActiveAndEnabled(Wrap(behaviour)), c.expectedActiveAndEnabled);
        EXPECT_TRUE(raised.empty());
    }
}

TEST_F(BehaviourBindingsTest, NullOrDeadSelfRaises)
{
    for (ManagedObjectRef self : {static_cast<ManagedObjectRef>(nullptr), Dead()})
    {
        raised.clear();
        EXPECT_FALSE(bb::get_enabled(self));
        bb::set_enabled(self, 1);
        EXPECT_FALSE(bb::get_isActiveAndEnabled(self));
        EXPECT_EQ(raised, (std::vector<Raised>(3, {"NullReferenceException", ""})));
    }
}
} // namespace
} // namespace orvix::test
