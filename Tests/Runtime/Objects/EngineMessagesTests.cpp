#include "Runtime/Objects/EngineMessages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

namespace
{
TEST(EngineMessagesTest, TheNineMessagesExistAfterInitialisation)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const struct
    {
        const char* name;
        int32_t options;
        const char* parameterType;
        const MessageDescriptor* descriptor;
    } cases[] = {
        {"OnTriggerEnter", 1, "Collider", &kOnTriggerEnterMessage},
        {"OnTriggerExit", 1, "Collider", &kOnTriggerExitMessage},
        {"OnTriggerStay", 9, "Collider", &kOnTriggerStayMessage},
        {"OnCollisionEnter", 9, "Collision", &kOnCollisionEnterMessage},
        {"OnCollisionExit", 9, "Collision", &kOnCollisionExitMessage},
        {"OnCollisionStay", 9, "Collision", &kOnCollisionStayMessage},
        {"OnJointBreak", 1, "float", &kOnJointBreakMessage},
        {"OnDidVelocityChange", 12, "Vector3f", &kOnDidVelocityChangeMessage},
        {"OnLevelWasLoaded", 1, "int", &kOnLevelWasLoadedMessage},
    };
    std::set<int32_t> indices;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindMessageDescriptor(c.name), c.descriptor);
        EXPECT_STREQ(c.descriptor->name, c.name);
        EXPECT_EQ(c.descriptor->options, c.options);
        EXPECT_STREQ(c.descriptor->parameterTypeName, c.parameterType);
        EXPECT_GE(c.descriptor->messageIndex, 0);
        indices.insert(c.descriptor->messageIndex);
    }
    EXPECT_EQ(indices.size(), 9u) << "every message has an index of its own";
    EXPECT_EQ(FindMessageDescriptor("OnNothing"), nullptr);

    const int32_t count = GetRegisteredMessageCount();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_EQ(GetRegisteredMessageCount(), count) << "a second pass registers nothing twice";
}

TEST(MessageDescriptorTest, InitLeavesTheIndexUnsetUntilTheRegistryRuns)
{
    static MessageDescriptor descriptor;
    RuntimeInitializeAndCleanupTable& table = GetRuntimeInitializeAndCleanupTable();
    const int before = table.Count();
    const uint64_t number = MessageDescriptor::Init(descriptor, "OnTestMessage", 4, "int", nullptr);
    EXPECT_EQ(descriptor.messageIndex, -1);
    EXPECT_EQ(table.Count(), before + 1);
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_GE(descriptor.messageIndex, 0);
    EXPECT_EQ(FindMessageDescriptor("OnTestMessage"), &descriptor);
    RegisterRuntimeInitializeAndCleanup::UnregisterNumber(number);
}
} // namespace
