#include "Runtime/Objects/ManagerContext.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
namespace
{
TypeRecord s_TimeManager = ORVIX_UNREGISTERED_TYPE_RECORD;
TypeRecord s_RenderSettings = ORVIX_UNREGISTERED_TYPE_RECORD;

// A build with two manager classes, neither of them NavMeshProjectSettings.
class ManagerContextTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterTestClass(s_TimeManager, "TimeManager", 9500, Object::GetClassType(), &ProduceObjectOfClass<TestThing>);
        RegisterTestClass(s_RenderSettings, "RenderSettings", 9501, Object::GetClassType(),
                          &ProduceObjectOfClass<TestThing>);
    }
};

TEST_F(ManagerContextTest, TypeSlotsHoldTheRegisteredManagerClassesOnly)
{
    FillManagerContextTypes();
    const ManagerContext& context = GetManagerContext();
    EXPECT_EQ(context.managerTypes[kTimeManager], &s_TimeManager);
    EXPECT_EQ(context.managerTypes[kRenderSettingsManager], &s_RenderSettings);
    EXPECT_EQ(context.managerTypes[kNavMeshProjectSettingsManager], nullptr);
    EXPECT_STREQ(GetManagerContextClassName(kNavMeshProjectSettingsManager), "NavMeshProjectSettings");
    EXPECT_STREQ(GetManagerContextClassName(kAnalyticsManager), "OrvixAnalyticsManager");
    int filled = 0;
    for (const TypeRecord* type : context.managerTypes)
        filled += type != nullptr ? 1 : 0;
    EXPECT_EQ(filled, 2);
}

TEST_F(ManagerContextTest, ASlotIsEmptyUntilSetAndEmptyAgainWhenCleared)
{
    EXPECT_EQ(GetGameManagerByIndex(kTimeManager), nullptr);
    EXPECT_FALSE(IsGameManagerLoaded(kTimeManager));
    Object* settings = ProduceObject(nullptr, &s_RenderSettings, 0, kMemBaseObject, kObjectCreateNormal);
    SetGameManagerByIndex(kRenderSettingsManager, settings);
    EXPECT_EQ(GetGameManagerByIndex(kRenderSettingsManager), settings);
    EXPECT_EQ(GetGameManagerByIndex2(kRenderSettingsManager), settings);
    EXPECT_TRUE(IsGameManagerLoaded(kRenderSettingsManager));
    SetGameManagerByIndex(kRenderSettingsManager, nullptr);
    DestroySingleObject(settings);
    EXPECT_FALSE(IsGameManagerLoaded(kRenderSettingsManager));
    EXPECT_EQ(MonoManagerInstanceOrNull(), nullptr);
}
} // namespace
} // namespace orvix::test
