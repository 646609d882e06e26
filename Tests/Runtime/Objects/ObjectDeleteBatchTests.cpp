#include "Runtime/Objects/ObjectDeleteBatch.h"

#include <vector>

#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectLockHoldCounter.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
namespace
{
class ObjectDeleteBatchTest : public ObjectWorldTest
{
protected:
    static bool Exists(InstanceID id) { return FindInObjectRegistry(id) != nullptr; }
};

TEST_F(ObjectDeleteBatchTest, FlushesWhenFullAndRestartsAtTheLargestCapacity)
{
    struct Case
    {
        size_t requested;
        size_t capacity;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {255, 255}, {256, 256}, {10000, 256}};
    for (const Case& c : cases)
        EXPECT_EQ(ObjectDeleteBatch(c.requested).GetCapacity(), c.capacity);

    std::vector<InstanceID> ids;
    {
        ObjectDeleteBatch batch(3);
        ObjectLockHoldCounter holds;
        for (int i = 0; i < 5; ++i)
        {
            Object* thing = ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
            ids.push_back(thing->GetInstanceID());
            batch.Add(thing);
        }
        batch.Add(nullptr);
        // The fourth object flushed the first three.
        EXPECT_EQ(holds.Count(), 1);
        EXPECT_EQ(batch.GetCount(), 2u);
        EXPECT_EQ(batch.GetCapacity(), 256u);
        EXPECT_FALSE(Exists(ids[0]));
        EXPECT_TRUE(Exists(ids[3]));
    }
    for (InstanceID id : ids)
        EXPECT_FALSE(Exists(id));
}

TEST_F(ObjectDeleteBatchTest, DeletesEachCollectedObjectOnceUnderOneHold)
{
    std::vector<InstanceID> ids;
    {
        ObjectDeleteBatch batch(256);
        for (int i = 0; i < 256; ++i)
        {
            Object* thing = ProduceObject(nullptr, TestThing::GetClassType(), 0, kMemBaseObject, kObjectCreateNormal);
            ids.push_back(thing->GetInstanceID());
            batch.Add(thing);
        }
        EventLog().clear();
        ObjectLockHoldCounter holds;
        batch.DeleteAll();
        EXPECT_EQ(holds.Count(), 1);
        EXPECT_EQ(batch.GetCount(), 0u);
        // Each object ran its clean-up exactly once.
        EXPECT_EQ(EventLog().size(), 256u);
        ObjectLockHoldCounter none;
        batch.DeleteAll();
        EXPECT_EQ(none.Count(), 0);
    }
    for (InstanceID id : ids)
        EXPECT_FALSE(Exists(id));
}
} // namespace
} // namespace orvix::test
