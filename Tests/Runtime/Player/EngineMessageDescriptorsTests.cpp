#include <gtest/gtest.h>

#include <cstdlib>

#include "Modules/Animation/AnimationMessages.h"
#include "Modules/ParticleSystem/ParticleSystemMessages.h"
#include "Modules/Physics/PhysicsMessages.h"
#include "Modules/Physics2D/Physics2DMessages.h"
#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageDescriptor.h"
#include "Runtime/Objects/MessageHandlerRegistry.h"
#include "Runtime/Objects/RectTransform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerApplicationState.h"
#include "Runtime/Rendering/CameraMessages.h"
#include "Runtime/Rendering/RendererMessages.h"

namespace
{
struct DescriptorCase
{
    const char* name;
    const MessageDescriptor* descriptor;
    const TypeRecord* parameterType;
    int32_t options;
};

std::vector<DescriptorCase> StartupDescriptors()
{
    const TypeRecord* none = nullptr;
    return {
        {"OnLayersChanged", &kLayersChangedMessage, none, 0},
        {"OnCullSceneChanged", &kCullSceneChangedMessage, none, 0},
        {"OnDidAddComponent", &kDidAddComponentMessage, Component::GetClassType(), 0},
        {"OnDidRemoveComponent", &kDidRemoveComponentMessage, Component::GetClassType(), 0},
        {"OnPreCull", &kOnPreCullMessage, none, 5},
        {"OnPostRender", &kOnPostRenderMessage, none, 5},
        {"OnPreRender", &kOnPreRenderMessage, none, 5},
        {"OnBecameVisible", &kOnBecameVisibleMessage, none, 1},
        {"OnBecameInvisible", &kOnBecameInvisibleMessage, none, 1},
        {"OnParticleCollision", &kOnParticleCollisionMessage, GameObject::GetClassType(), 1},
        {"OnParticleTrigger", &kOnParticleTriggerMessage, none, 1},
        {"OnParticleSystemStopped", &kOnParticleSystemStoppedMessage, none, 1},
        {"OnAnimatorMove", &kOnAnimatorMoveMessage, none, 13},
        {"OnAnimatorMoveBuiltin", &kOnAnimatorMoveBuiltinMessage, &GetNonObjectTypeRecord(kNonObjectRootMotionData),
         0},
        {"OnAnimatorIK", &kOnAnimatorIKMessage, &GetNonObjectTypeRecord(kNonObjectInt), 13},
        {"OnApplicationPause", &kApplicationPauseMessage, &GetNonObjectTypeRecord(kNonObjectBool), 1},
        {"OnApplicationFocus", &kApplicationFocusMessage, &GetNonObjectTypeRecord(kNonObjectBool), 1},
        {"OnApplicationQuit", &kApplicationQuitMessage, none, 1},
        {"OnRectTransformRemoved", &kRectTransformRemovedMessage, none, 1},
        {"OnRectTransformDimensionsChange", &kRectTransformDimensionsChangeMessage, none, 1},
        {"ForceRecreateCollider", &kForceRecreateColliderMessage, none, 0},
        {"OnDidModifyMotion", &kOnDidModifyMotionMessage, none, 0},
        {"OnDidDeleteMotion", &kOnDidDeleteMotionMessage, none, 0},
        {"OnDidModifyAvatar", &kOnDidModifyAvatarMessage, none, 0},
        {"OnCollisionEnter2D", &kOnCollisionEnter2DMessage, &GetNonObjectTypeRecord(kNonObjectCollision2D), 9},
        {"OnCollisionExit2D", &kOnCollisionExit2DMessage, &GetNonObjectTypeRecord(kNonObjectCollision2D), 9},
        {"OnCollisionStay2D", &kOnCollisionStay2DMessage, &GetNonObjectTypeRecord(kNonObjectCollision2D), 9},
        {"OnTriggerEnter2D", &kOnTriggerEnter2DMessage, &g_Collider2DTypeRecord, 1},
        {"OnTriggerExit2D", &kOnTriggerExit2DMessage, &g_Collider2DTypeRecord, 1},
        {"OnTriggerStay2D", &kOnTriggerStay2DMessage, &g_Collider2DTypeRecord, 1},
        {"OnJointBreak2D", &kOnJointBreak2DMessage, &g_Joint2DTypeRecord, 1},
    };
}

TEST(EngineMessageDescriptorsTest, EveryDescriptorHoldsItsNameTypeAndOptionsAndIsListedOnce)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    for (const DescriptorCase& c : StartupDescriptors())
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.descriptor->name, c.name);
        EXPECT_EQ(c.descriptor->scriptParameterTypeName, nullptr);
        EXPECT_EQ(c.descriptor->parameterType, c.parameterType);
        EXPECT_EQ(c.descriptor->options, c.options);
        EXPECT_EQ(FindMessageDescriptor(c.name), c.descriptor);
        int listed = 0;
        for (const MessageDescriptor* descriptor : *GetMessageList())
            listed += descriptor == c.descriptor ? 1 : 0;
        EXPECT_EQ(listed, 1);
    }
}

TEST(EngineMessageDescriptorsTest, IndexesAreMinusOneUntilTheListIsNumbered)
{
    // The child is a fresh process: static initialisation done, no pass run
    // and nothing numbered yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool allUnnumbered = true;
            for (const DescriptorCase& c : StartupDescriptors())
                allUnnumbered = allUnnumbered && c.descriptor->messageIndex == -1;
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            for (const DescriptorCase& c : StartupDescriptors())
                allUnnumbered = allUnnumbered && c.descriptor->messageIndex == -1;
            std::_Exit(allUnnumbered ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(EngineMessageDescriptorsTest, EarlyMessagesAreNumberedBeforeEveryOtherWhateverTheirNames)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    IndexGlobalMessageList();
    const MessageDescriptor* early[] = {&kOnAnimatorIKMessage, &kOnAnimatorMoveMessage, &kOnCollisionEnter2DMessage,
                                        &kOnCollisionExit2DMessage, &kOnCollisionStay2DMessage};
    const MessageList& list = *GetMessageList();
    for (const MessageDescriptor* e : early)
    {
        SCOPED_TRACE(e->name);
        ASSERT_GE(e->messageIndex, 0);
        EXPECT_LT(e->messageIndex, GetInterestMessageCount());
        for (const MessageDescriptor* other : list)
        {
            if ((other->options & kMessageInInterestMask) == 0)
            {
                EXPECT_LT(e->messageIndex, other->messageIndex) << other->name;
            }
        }
    }
    // "ForceRecreateCollider" sorts before "OnAnimatorIK" by name; option 8 wins.
    EXPECT_GT(kForceRecreateColliderMessage.messageIndex, kOnAnimatorIKMessage.messageIndex);
}

void IgnoreMessage(Object*, int32_t, MessageData&) {}

TEST(EngineMessageDescriptorsTest, OnlyScriptMessagesReachAScriptHandlerAndDisabledSkipsOnlyOptionFour)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    IndexGlobalMessageList();
    // A class whose only handler is the script catch-all, as script behaviours have.
    MessageHandlerTable scripts{};
    scripts.SetDefaultHandler(&IgnoreMessage, nullptr);
    for (const DescriptorCase& c : StartupDescriptors())
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scripts.HasHandler(*c.descriptor), (c.options & kMessageToScripts) != 0);
    }
    EXPECT_EQ(kApplicationPauseMessage.options & kMessageSkipWhenDisabled, 0);
    EXPECT_NE(kOnPreCullMessage.options & kMessageSkipWhenDisabled, 0);
}
} // namespace
