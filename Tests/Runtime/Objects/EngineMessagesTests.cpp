#include "Runtime/Objects/EngineMessages.h"

#include <gtest/gtest.h>

#include "Runtime/Core/DynamicArray.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
TEST(EngineMessagesTest, TheMessagesAreListedWithTheirOptionsAndParameterTypes)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const struct
    {
        const char* name;
        int32_t options;
        NonObjectType parameterType;
        const MessageDescriptor* descriptor;
    } cases[] = {
        {"OnCollisionEnter", 9, kNonObjectCollision, &kOnCollisionEnterMessage},
        {"OnCollisionExit", 9, kNonObjectCollision, &kOnCollisionExitMessage},
        {"OnCollisionStay", 9, kNonObjectCollision, &kOnCollisionStayMessage},
        {"OnJointBreak", 1, kNonObjectFloat, &kOnJointBreakMessage},
        {"OnDidVelocityChange", 12, kNonObjectVector3f, &kOnDidVelocityChangeMessage},
        {"OnLevelWasLoaded", 1, kNonObjectInt, &kOnLevelWasLoadedMessage},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindMessageDescriptor(c.name), c.descriptor);
        EXPECT_EQ(c.descriptor->options, c.options);
        EXPECT_EQ(c.descriptor->parameterType, &GetNonObjectTypeRecord(c.parameterType));
    }
    EXPECT_EQ(FindMessageDescriptor("OnNothing"), nullptr);

    const size_t count = GetMessageList()->size();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    EXPECT_EQ(GetMessageList()->size(), count) << "a second pass appends nothing twice";
}
} // namespace
