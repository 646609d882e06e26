#include "Runtime/Serialization/SerializedData/SerializedDataUtility.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Serialization/TransferVisitor.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Tests/Runtime/Serialization/SerializedData/SerializedDataTestWorld.h"
#include "Tests/Support/EngineMessageCapture.h"

namespace orvix::test
{
namespace
{
const char kMismatch[] = "Source and Destination Types do not match";

using SerializedDataUtilityTest = SerializedDataTest;

TEST_F(SerializedDataUtilityTest, ACopyTakesEveryFieldAndWakesTheDestination)
{
    DataThing* source = NewObject<DataThing>();
    DataThing* destination = NewObject<DataThing>();
    source->SetName("source name");
    source->value = 17;
    source->ratio = 0.5f;
    source->strong = PPtr<Object>(destination->GetInstanceID());
    CopySerializedData(*source, *destination);
    EXPECT_STREQ(destination->GetName(), "source name");
    EXPECT_EQ(destination->value, 17);
    EXPECT_EQ(destination->ratio, 0.5f);
    EXPECT_EQ(destination->strong.GetInstanceID(), destination->GetInstanceID());
    EXPECT_EQ(destination->consistencyChecks, 1);
    EXPECT_EQ(destination->awakenings, 1);
    EXPECT_EQ(destination->lastAwakeMode, 0);
    EXPECT_TRUE(IsSerializedDataEqual(*source, *destination));
}

TEST_F(SerializedDataUtilityTest, CopiesBetweenDifferentLayoutsAreRefusedAndChangeNothing)
{
    const struct
    {
        const char* name;
        bool scripted;
        bool sourceExtra;
        bool destinationExtra;
        bool refused;
    } cases[] = {
        {"different classes", false, false, false, true},
        {"scripts with other fields", true, true, false, true},
        {"scripts with the same fields", true, true, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DataThing* source;
        DataThing* destination;
        if (c.scripted)
        {
            ScriptedThing* from = NewObject<ScriptedThing>();
            ScriptedThing* to = NewObject<ScriptedThing>();
            from->hasExtraField = c.sourceExtra;
            to->hasExtraField = c.destinationExtra;
            from->extra = 99;
            source = from;
            destination = to;
        }
        else
        {
            source = NewObject<DataThing>();
            destination = NewObject<OtherThing>();
        }
        source->value = 5;
        destination->value = 1;
        EngineMessageCapture capture;
        CopySerializedData(*source, *destination);
        EXPECT_EQ(capture.CountStartingWith(kMismatch), c.refused ? 1 : 0);
        EXPECT_EQ(destination->value, c.refused ? 1 : 5);
        EXPECT_EQ(destination->awakenings, c.refused ? 0 : 1);
        if (c.scripted && !c.refused)
        {
            EXPECT_EQ(static_cast<ScriptedThing*>(destination)->extra, 99);
        }
    }
}

TEST_F(SerializedDataUtilityTest, CopyingEqualDataDoesNothing)
{
    DataThing* source = NewObject<DataThing>();
    DataThing* destination = NewObject<DataThing>();
    source->value = 3;
    destination->value = 3;
    CopySerializedDataIfDifferent(*source, *destination);
    EXPECT_EQ(destination->consistencyChecks, 0);
    EXPECT_EQ(destination->awakenings, 0);
    destination->value = 4;
    CopySerializedDataIfDifferent(*source, *destination);
    EXPECT_EQ(destination->value, 3);
    EXPECT_EQ(destination->awakenings, 1);
}

TEST_F(SerializedDataUtilityTest, WritingReplacesOlderDataAndReadingRestoresTheObject)
{
    DataThing* thing = NewObject<DataThing>();
    thing->SetName("abc");
    thing->value = 0x01020304;
    dynamic_array<uint8_t> bytes(kMemTest);
    for (int i = 0; i < 100; ++i)
        bytes.push_back(0xCC);
    WriteObjectToByteArray(*thing, bytes, kTransferInMemory);
    // Name (4 + 3 + 1), value, ratio and two references of 12 bytes.
    ASSERT_EQ(bytes.size(), 8u + 4 + 4 + 12 + 12);
    EXPECT_EQ(bytes[8], 0x04);
    DataThing* other = NewObject<DataThing>();
    ReadObjectFromByteArray(*other, bytes, kTransferInMemory);
    EXPECT_EQ(other->value, 0x01020304);
    EXPECT_STREQ(other->GetName(), "abc");
}

TEST_F(SerializedDataUtilityTest, ReadingShortDataIsReported)
{
    DataThing* thing = NewObject<DataThing>();
    dynamic_array<uint8_t> bytes(kMemTest);
    for (uint8_t b : {0, 0, 0, 0, 9, 0})
        bytes.push_back(b);
    EngineMessageCapture capture;
    ReadObjectFromByteArray(*thing, bytes, kTransferInMemory);
    EXPECT_GE(capture.CountStartingWith("The file 'MemoryStream' is corrupted!"), 1);
}

TEST_F(SerializedDataUtilityTest, TheTypeTreeOfAnObjectHasItsClassAsRoot)
{
    DataThing* thing = NewObject<DataThing>();
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*thing, tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "DataThing");
    EXPECT_STREQ(tree.Root().Name(), "Base");
    const TypeTreeIterator strong = tree.Root().FindChildByPath("m_Strong");
    ASSERT_FALSE(strong.IsNull());
    EXPECT_STREQ(strong.Type(), "PPtr<Object>");
    EXPECT_EQ(strong.GetNode().m_MetaFlag, 0x40u);
    EXPECT_EQ(strong.FindChildByPath("m_PathID").GetNode().m_ByteSize, 8);
    EXPECT_EQ(strong.ByteOffset(), static_cast<uint32_t>(reinterpret_cast<char*>(&thing->strong) -
                                                         reinterpret_cast<char*>(static_cast<Object*>(thing))));
}

TEST_F(SerializedDataUtilityTest, CollectorsFollowStrongReferencesOnceInIDOrder)
{
    DataThing* root = NewObject<DataThing>();
    DataThing* child = NewObject<DataThing>();
    DataThing* grandChild = NewObject<DataThing>();
    DataThing* weaklyHeld = NewObject<DataThing>();
    root->strong = PPtr<Object>(grandChild->GetInstanceID());
    root->weak = PPtr<Object>(weaklyHeld->GetInstanceID());
    grandChild->strong = PPtr<Object>(child->GetInstanceID());
    child->strong = PPtr<Object>(root->GetInstanceID());
    child->weak = PPtr<Object>(12345);

    InstanceIDSet ids;
    CollectReferencedObjectIDs(root->GetInstanceID(), ids);
    const InstanceIDSet expected = {root->GetInstanceID(), child->GetInstanceID(), grandChild->GetInstanceID()};
    EXPECT_EQ(ids, expected);

    dynamic_array<Object*> objects(kMemTest);
    CollectReferencedObjects(root->GetInstanceID(), objects);
    ASSERT_EQ(objects.size(), 3u);
    for (size_t i = 1; i < objects.size(); ++i)
        EXPECT_LT(objects[i - 1]->GetInstanceID(), objects[i]->GetInstanceID());

    InstanceIDSet none;
    CollectReferencedObjectIDs(0, none);
    CollectReferencedObjectIDs(777777, none);
    EXPECT_TRUE(none.empty());
}
TEST_F(SerializedDataUtilityTest, ALongChainOfStrongReferencesIsCollectedWithoutDeepCalls)
{
    // Walked by recursion, each link would cost a few frames of the call
    // stack; 100,000 of them overflow it.
    constexpr int kLinks = 100000;
    std::vector<DataThing*> chain;
    chain.reserve(kLinks);
    for (int i = 0; i < kLinks; ++i)
        chain.push_back(NewObject<DataThing>());
    for (int i = 0; i + 1 < kLinks; ++i)
        chain[static_cast<size_t>(i)]->strong = PPtr<Object>(chain[static_cast<size_t>(i) + 1]->GetInstanceID());
    chain.back()->strong = PPtr<Object>(chain.front()->GetInstanceID());

    InstanceIDSet ids;
    CollectReferencedObjectIDs(chain.front()->GetInstanceID(), ids);
    EXPECT_EQ(ids.size(), static_cast<size_t>(kLinks));
    EXPECT_EQ(ids.count(chain.back()->GetInstanceID()), 1u);
}
} // namespace
} // namespace orvix::test
