#include "artifacts/generated/common/runtime/RuntimeUndoBindings.gen.h"

#include <gtest/gtest.h>

#include "Tests/Support/LogCapture.h"
#include "Tests/artifacts/generated/common/runtime/ObjectBindingsFixture.h"

namespace orvix::test
{
namespace
{
namespace ub = RuntimeUndoBindings;

using RuntimeUndoBindingsTest = ObjectBindingsTest;

TEST_F(RuntimeUndoBindingsTest, RecordingChangesNothingInThePlayer)
{
    GameObject& root = NewActive("Root");
    GameObject& child = NewActive("Child");
    LogMessageRecorder recorder;
    for (ManagedObjectRef object : {Wrap(child), static_cast<ManagedObjectRef>(nullptr), Dead()})
    {
        ub::SetTransformParent(object, Wrap(TransformOf(root)), Managed("Reparent"));
        ub::RecordObject(object, Managed("Record"));
    }
    ub::RecordObjects(nullptr, nullptr);
    EXPECT_EQ(TransformOf(child).GetParent(), nullptr);
    EXPECT_EQ(TransformOf(root).GetChildrenCount(), 0u);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(recorder.Messages().empty());
}
} // namespace
} // namespace orvix::test
