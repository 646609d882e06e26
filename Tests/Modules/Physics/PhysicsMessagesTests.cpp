#include "Modules/Physics/PhysicsMessages.h"

#include <gtest/gtest.h>

#include "Runtime/Core/RuntimeInitializeAndCleanup.h"

namespace
{
TEST(PhysicsMessagesTest, TheTriggerMessagesTakeTheColliderRecord)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const struct
    {
        const char* name;
        int32_t options;
        const MessageDescriptor* descriptor;
    } cases[] = {
        {"OnTriggerEnter", 1, &kOnTriggerEnterMessage},
        {"OnTriggerExit", 1, &kOnTriggerExitMessage},
        {"OnTriggerStay", 9, &kOnTriggerStayMessage},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindMessageDescriptor(c.name), c.descriptor);
        EXPECT_EQ(c.descriptor->options, c.options);
        EXPECT_EQ(c.descriptor->parameterType, &g_ColliderTypeRecord);
    }
}
} // namespace
