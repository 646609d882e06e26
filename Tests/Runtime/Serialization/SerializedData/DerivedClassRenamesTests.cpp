#include "Runtime/Serialization/SerializedData/DerivedClassRenames.h"

#include <gtest/gtest.h>

#include "Runtime/Serialization/FieldRenameRegistry.h"
#include "Tests/Runtime/Serialization/SerializedData/SerializedDataTestWorld.h"

namespace orvix::test
{
namespace
{
using DerivedClassRenamesTest = SerializedDataTest;

TEST_F(DerivedClassRenamesTest, ABaseFieldRenameIsEnteredUnderEveryConcreteClass)
{
    RegisterRenamedSerializedFieldForDerivedClasses("AbstractShape", "m_OldRadius", "m_Radius");
    RegisterRenamedSerializedFieldForDerivedClasses("NoSuchClass", "m_A", "m_B");
    const FieldRenameRegistry* global = GetGlobalFieldRenameRegistry();
    const struct
    {
        const char* className;
        bool found;
    } cases[] = {{"Circle", true}, {"Square", true}, {"AbstractShape", false}, {"NoSuchClass", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.className);
        const FieldRenameSet* set = FieldRenameRegistry::Find(global, c.className, "m_Radius");
        EXPECT_EQ(FieldRenameSetContains(set, "m_OldRadius"), c.found);
    }
    EXPECT_EQ(FieldRenameRegistry::Find(global, "NoSuchClass", "m_B"), nullptr);
}
} // namespace
} // namespace orvix::test
