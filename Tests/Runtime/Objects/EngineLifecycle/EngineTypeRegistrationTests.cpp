#include "Runtime/Objects/EngineLifecycle/EngineTypeRegistration.h"

#include <gtest/gtest.h>

#include "Runtime/Objects/TypeRegistry.h"
#include "Tests/Runtime/Objects/EngineLifecycle/EngineLifecycleTestWorld.h"

namespace orvix::test
{
TEST_F(EngineLifecycleWorld, RegistrationStepRegistersTheEngineClassesAndTheHigherLayers)
{
    RegisterAllTypes();
    GetTypeRegistry()->InitializeAllTypes();

    // The engine's own classes, and the test classes the higher-layer hook adds.
    const char* const names[] = {
        "EditorExtension",    "NamedObject",
        "GameManager",        "GlobalGameManager",
        "Component",          "Behaviour",
        "GameObject",         "Transform",
        "RectTransform",      "TagManager",
        "DelayedCallManager", "MonoBehaviour",
        "ResourceManager",    "RuntimeInitializeOnLoadManager",
        "RecordingThing",     "RecordingManager",
    };
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const TypeRecord* type = FindTypeByName(name, 0);
        ASSERT_NE(type, nullptr);
        EXPECT_NE(type->typeIndex, kNoTypeIndex);
    }
    EXPECT_EQ(CallRecord().size(), 1u);
}
} // namespace orvix::test
