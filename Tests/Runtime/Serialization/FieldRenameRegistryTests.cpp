#include "Runtime/Serialization/FieldRenameRegistry.h"

#include <gtest/gtest.h>

#include <string>

#include "Tests/Runtime/Serialization/SerializationTestSupport.h"

namespace orvix::test
{
namespace
{
TEST(FieldRenameRegistryTest, RenamesAreFoundForTheClassThatRegisteredThem)
{
    EnsureSerializationRuntime();
    RegisterRenamedSerializedField("Camera", "is ortho graphic", "orthographic");
    const FieldRenameSet* camera = FieldRenameRegistry::Find(GetGlobalFieldRenameRegistry(), "Camera", "orthographic");
    ASSERT_EQ(GetFieldRenameCount(camera), 1);
    EXPECT_STREQ(GetFieldRenameAt(camera, 0), "is ortho graphic");
    EXPECT_EQ(FieldRenameRegistry::Find(GetGlobalFieldRenameRegistry(), "Projector", "orthographic"), nullptr);
    EXPECT_EQ(FieldRenameRegistry::Find(nullptr, "Camera", "orthographic"), nullptr);
    // Keys compare texts: another pointer with the same text finds the entry.
    const std::string className = "Camera";
    EXPECT_EQ(FieldRenameRegistry::Find(GetGlobalFieldRenameRegistry(), className.c_str(), "orthographic"), camera);
}

TEST(FieldRenameRegistryTest, AnOwningRegistryKeepsOneCopyOfEachOldNameInTextOrder)
{
    FieldRenameRegistry* registry = CreateFieldRenameRegistry();
    std::string oldName = "m_SolverVelocityIterations";
    FieldRenameRegistry::Add(registry, "PhysicsManager", oldName.c_str(), "m_DefaultSolverVelocityIterations");
    FieldRenameRegistry::Add(registry, "PhysicsManager", "m_SolverVelocityIterationCount",
                             "m_DefaultSolverVelocityIterations");
    FieldRenameRegistry::Add(registry, "PhysicsManager", oldName.c_str(), "m_DefaultSolverVelocityIterations");
    oldName = "changed after registering";
    const FieldRenameSet* set =
        FieldRenameRegistry::Find(registry, "PhysicsManager", "m_DefaultSolverVelocityIterations");
    ASSERT_EQ(GetFieldRenameCount(set), 2);
    EXPECT_STREQ(GetFieldRenameAt(set, 0), "m_SolverVelocityIterationCount");
    EXPECT_STREQ(GetFieldRenameAt(set, 1), "m_SolverVelocityIterations");
    EXPECT_TRUE(FieldRenameSetContains(set, "m_SolverVelocityIterations"));
    FieldRenameRegistry::Destroy(registry);
}
} // namespace
} // namespace orvix::test
