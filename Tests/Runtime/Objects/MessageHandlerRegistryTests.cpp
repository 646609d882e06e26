#include "Runtime/Objects/MessageHandlerRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/LogCapture.h"

namespace orvix::test
{
namespace
{
// The player's messages in index order, with their options.
const struct
{
    const char* name;
    int32_t options;
} kPlayerMessages[] = {
    {"OnAnimatorIK", 13},
    {"OnAnimatorMove", 13},
    {"OnCollisionEnter", 9},
    {"OnCollisionEnter2D", 9},
    {"OnCollisionExit", 9},
    {"OnCollisionExit2D", 9},
    {"OnCollisionStay", 9},
    {"OnCollisionStay2D", 9},
    {"OnDidVelocityChange", 12},
    {"OnTriggerStay", 9},
    {"OnWillRenderObject", 13},
    {"ForceRecreateCollider", 0},
    {"OnAnimatorMoveBuiltin", 0},
    {"OnApplicationFocus", 1},
    {"OnApplicationPause", 1},
    {"OnApplicationQuit", 1},
    {"OnBecameInvisible", 1},
    {"OnBecameVisible", 1},
    {"OnBeforeTransformParentChanged", 1},
    {"OnCanvasGroupChanged", 1},
    {"OnCanvasHierarchyChanged", 1},
    {"OnCompositeColliderAdded", 0},
    {"OnCompositeColliderRemoved", 0},
    {"OnConnectedToServer", 1},
    {"OnControllerColliderHit", 1},
    {"OnCullSceneChanged", 0},
    {"OnDidAddComponent", 0},
    {"OnDidDeleteMotion", 0},
    {"OnDidModifyAnimatorController", 0},
    {"OnDidModifyAvatar", 0},
    {"OnDidModifyMesh", 0},
    {"OnDidModifyMeshBounds", 0},
    {"OnDidModifyMeshDelete", 0},
    {"OnDidModifyMotion", 0},
    {"OnDidModifyOverrideClip", 0},
    {"OnDidRemoveComponent", 0},
    {"OnDisconnectedFromMasterServer", 1},
    {"OnDisconnectedFromServer", 1},
    {"OnFailedToConnect", 1},
    {"OnFailedToConnectToMasterServer", 1},
    {"OnGridDimensionsChanged", 0},
    {"OnJointBreak", 1},
    {"OnJointBreak2D", 1},
    {"OnLayersChanged", 0},
    {"OnLevelWasLoaded", 1},
    {"OnMasterServerEvent", 1},
    {"OnMeshFilterChanged", 0},
    {"OnParticleCollision", 1},
    {"OnParticleSystemStopped", 1},
    {"OnParticleTrigger", 1},
    {"OnPlayerConnected", 1},
    {"OnPlayerDisconnected", 1},
    {"OnPostRender", 5},
    {"OnPreCull", 5},
    {"OnPreRender", 5},
    {"OnRectTransformDimensionsChange", 1},
    {"OnRectTransformRemoved", 1},
    {"OnServerInitialized", 1},
    {"OnSetPolygon2D", 0},
    {"OnSpriteTilingPropertyChange", 0},
    {"OnTerrainChanged", 1},
    {"OnTilemapChanged", 0},
    {"OnTransformChildrenChanged", 1},
    {"OnTransformParentChanged", 1},
    {"OnTriggerEnter", 1},
    {"OnTriggerEnter2D", 1},
    {"OnTriggerExit", 1},
    {"OnTriggerExit2D", 1},
    {"OnTriggerStay2D", 1},
    {"kOnTilemapTileChanged", 0},
    {"kOnTilemapTilePreChange", 0},
};
constexpr size_t kPlayerMessageCount = sizeof(kPlayerMessages) / sizeof(kPlayerMessages[0]);
static_assert(kPlayerMessageCount == 71);

TEST(MessageListTest, ThePlayerMessagesGetTheirOrderWhateverTheRegistrationOrder)
{
    std::vector<MessageDescriptor> descriptors(kPlayerMessageCount);
    for (size_t i = 0; i < kPlayerMessageCount; ++i)
    {
        descriptors[i].name = kPlayerMessages[i].name;
        descriptors[i].options = kPlayerMessages[i].options;
    }
    for (unsigned seed : {1u, 7u, 2024u})
    {
        SCOPED_TRACE(seed);
        std::vector<MessageDescriptor*> shuffled;
        for (MessageDescriptor& descriptor : descriptors)
            shuffled.push_back(&descriptor);
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
        MessageList list(kMemTest);
        for (MessageDescriptor* descriptor : shuffled)
            list.push_back(descriptor);
        EXPECT_EQ(IndexMessageList(list), 11);
        for (size_t i = 0; i < kPlayerMessageCount; ++i)
        {
            EXPECT_EQ(descriptors[i].messageIndex, static_cast<int32_t>(i)) << descriptors[i].name;
            EXPECT_EQ(list[i], &descriptors[i]);
        }
    }
}

TEST(MessageListTest, ConflictingDefinitionsAreReportedOnceAndBothKeepAnIndex)
{
    TypeRecord intType = ORVIX_UNREGISTERED_TYPE_RECORD;
    TypeRecord floatType = ORVIX_UNREGISTERED_TYPE_RECORD;
    MessageDescriptor first, second, third, other;
    first.name = second.name = third.name = "OnSomething";
    first.parameterType = &intType;
    second.parameterType = &floatType;
    third.parameterType = &intType;
    third.options = 1;
    other.name = "OnOther";
    MessageList list(kMemTest);
    for (MessageDescriptor* d : {&first, &second, &other, &third})
        list.push_back(d);
    LogMessageRecorder recorder;
    IndexMessageList(list);
    EXPECT_EQ(recorder.CountContaining("There are conflicting definitions of the message: OnSomething. The parameter "
                                       "of one message has to be the same across all definitions of that message."),
              1u);
    EXPECT_EQ(recorder.CountContaining("There are conflicting options of the message: OnSomething"), 1u);
    EXPECT_NE(first.messageIndex, second.messageIndex);
    EXPECT_NE(first.messageIndex, third.messageIndex);
    EXPECT_EQ(list.size(), 4u);
}

std::vector<std::string> g_Calls;
void BaseHandler(Object*, int32_t index, MessageData&)
{
    g_Calls.push_back("base:" + std::to_string(index));
}
void DefaultHandler(Object*, int32_t index, MessageData&)
{
    g_Calls.push_back("default:" + std::to_string(index));
}
bool AlwaysWilling(Object*, int32_t, MessageData&)
{
    return true;
}

// Messages of this test: one with a Collision parameter (interest mask),
// one for scripts without parameter, one for nobody.
class MessageHandlerTest : public ObjectWorldTest
{
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        g_Calls.clear();
        collision = &GetNonObjectTypeRecord(kNonObjectCollision);
        collider = &GetNonObjectTypeRecord(kNonObjectFloat);
        static MessageDescriptor s_Enter, s_Visible, s_Engine;
        s_Enter = {"TestOnEnter", nullptr, collision, 9, -1};
        s_Visible = {"TestOnVisible", nullptr, nullptr, 1, -1};
        s_Engine = {"TestOnEngineOnly", nullptr, nullptr, 0, -1};
        enter = &s_Enter;
        visible = &s_Visible;
        engine = &s_Engine;
        m_Saved.clear();
        for (MessageDescriptor* d : *GetMessageList())
            m_Saved.push_back(d);
        for (MessageDescriptor* d : {enter, visible, engine})
            GetMessageList()->push_back(d);
        registry.Initialize(Object::GetClassType());
    }
    void TearDown() override
    {
        registry.Clear();
        GetMessageList()->clear();
        for (MessageDescriptor* d : m_Saved)
            GetMessageList()->push_back(d);
        ObjectWorldTest::TearDown();
    }
    bool Bit(const TypeRecord* type, const MessageDescriptor* message) const
    {
        return registry.HasMessageHandler(type->typeIndex, message->messageIndex);
    }

    MessageHandlerRegistry registry;
    const TypeRecord* collision = nullptr;
    const TypeRecord* collider = nullptr;
    MessageDescriptor* enter = nullptr;
    MessageDescriptor* visible = nullptr;
    MessageDescriptor* engine = nullptr;
    std::vector<MessageDescriptor*> m_Saved;
};

TEST_F(MessageHandlerTest, AClassInheritsItsBasesHandlerAndInvokeCallsIt)
{
    registry.RegisterHandler(TestThing::GetClassType(), *engine, &BaseHandler, nullptr);
    registry.ResolveHandlers();
    EXPECT_TRUE(Bit(TestThing::GetClassType(), engine));
    EXPECT_TRUE(Bit(TestLeaf::GetClassType(), engine));
    EXPECT_FALSE(Bit(NamedObject::GetClassType(), engine));
    EXPECT_FALSE(Bit(TestLeaf::GetClassType(), visible));
    TestLeaf leaf(kMemTest, kObjectCreateNormal);
    MessageData data;
    MessageHandlerRegistry::Invoke(*registry.GetTable(TestLeaf::GetClassType()->typeIndex), &leaf, engine->messageIndex,
                                   data);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"base:" + std::to_string(engine->messageIndex)});
    EXPECT_TRUE(registry.GetTable(TestLeaf::GetClassType()->typeIndex)->HasHandler(*engine));
}

TEST_F(MessageHandlerTest, ADefaultHandlerCoversExactlyTheMessagesForScripts)
{
    registry.RegisterDefaultHandler(TestAsset::GetClassType(), &DefaultHandler, &AlwaysWilling);
    registry.ResolveHandlers();
    const MessageList& messages = *GetMessageList();
    for (const MessageDescriptor* message : messages)
    {
        SCOPED_TRACE(message->name);
        EXPECT_EQ(Bit(TestAsset::GetClassType(), message), (message->options & kMessageToScripts) != 0);
        EXPECT_FALSE(Bit(TestThing::GetClassType(), message));
    }
    TestAsset asset(kMemTest, kObjectCreateNormal);
    EXPECT_TRUE(registry.WillHandle(&asset, TestAsset::GetClassType()->typeIndex, *visible));
    EXPECT_FALSE(registry.WillHandle(&asset, TestAsset::GetClassType()->typeIndex, *engine));
    MessageData data;
    MessageHandlerRegistry::Invoke(*registry.GetTable(TestAsset::GetClassType()->typeIndex), &asset,
                                   visible->messageIndex, data);
    EXPECT_EQ(g_Calls, std::vector<std::string>{"default:" + std::to_string(visible->messageIndex)});
}

TEST_F(MessageHandlerTest, AHandlerWithAnotherParameterTypeIsReportedAndLeftOut)
{
    const struct
    {
        const char* name;
        MessageDescriptor* message;
        const char* expected;
    } cases[] = {
        {"typed message", enter,
         "The message: TestOnEnter in the class with type index: %d uses a parameter type that is different from the "
         "message's parameter type: float != Collision."},
        {"message without parameter", engine,
         "The message: TestOnEngineOnly in the class with type index: %d uses a parameter type that is different "
         "from the message's parameter type: float != null."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageHandlerRegistry local;
        local.Initialize(Object::GetClassType());
        local.RegisterHandler(TestLeaf::GetClassType(), *c.message, &BaseHandler, collider);
        LogMessageRecorder recorder;
        local.ResolveHandlers();
        char expected[512];
        std::snprintf(expected, sizeof(expected), c.expected, static_cast<int>(TestLeaf::GetClassType()->typeIndex));
        EXPECT_EQ(recorder.CountContaining(expected), 1u);
        EXPECT_FALSE(local.HasMessageHandler(TestLeaf::GetClassType()->typeIndex, c.message->messageIndex));
        local.Clear();
    }
    MessageHandlerRegistry matching;
    matching.Initialize(Object::GetClassType());
    matching.RegisterHandler(TestLeaf::GetClassType(), *enter, &BaseHandler, collision);
    matching.ResolveHandlers();
    EXPECT_TRUE(matching.HasMessageHandler(TestLeaf::GetClassType()->typeIndex, enter->messageIndex));
}

TEST_F(MessageHandlerTest, InterestMaskMessagesTakeTheLowestIndexes)
{
    EXPECT_LT(enter->messageIndex, GetInterestMessageCount());
    EXPECT_GE(visible->messageIndex, GetInterestMessageCount());
    EXPECT_EQ(GetMessageDescriptor(enter->messageIndex), enter);
    EXPECT_EQ(GetMessageParameterType(enter->messageIndex), collision);
    EXPECT_TRUE(MessageHasParameterType(enter->messageIndex, collision));
    EXPECT_FALSE(MessageHasParameterType(visible->messageIndex, collision));
}
} // namespace
} // namespace orvix::test
