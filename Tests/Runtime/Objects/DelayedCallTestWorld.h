#pragma once
// An object world whose manager context holds a delayed-call manager.
#include <gtest/gtest.h>

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
class DelayedCallWorldTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterGameManagerClasses();
        RegisterDelayedCallManagerClass();
    }
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        Object* object = ProduceObject(DelayedCallManager::GetClassType(), DelayedCallManager::GetClassType(), 0,
                                       kMemBaseObject, kObjectCreateNormal);
        ASSERT_NE(object, nullptr);
        manager = static_cast<DelayedCallManager*>(object);
        SetGameManagerByIndex(kDelayedCallManager, manager);
    }
    void TearDown() override
    {
        ObjectWorldTest::TearDown();
        SetGameManagerByIndex(kDelayedCallManager, nullptr);
    }

    DelayedCallManager* manager = nullptr;
};
} // namespace orvix::test
