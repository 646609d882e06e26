#include "Runtime/Rendering/Texture/AsyncUploadManager.h"

#include <gtest/gtest.h>

#include "Runtime/Assets/PreloadManagerFrameCalls.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace
{
class AsyncUploadManagerTest : public orvix::test::ObjectWorldTest
{
protected:
    Object* NewThing()
    {
        return ProduceObject(orvix::test::TestThing::GetClassType(), orvix::test::TestThing::GetClassType(), 0,
                             kMemBaseObject, kObjectCreateNormal);
    }
};

TEST_F(AsyncUploadManagerTest, AQueuedUploadIsPendingUntilAFrameStepCompletesIt)
{
    AsyncUploadManager manager;
    Object* texture = NewThing();
    Object* other = NewThing();
    PendingUpload upload;
    EXPECT_FALSE(manager.GetPendingUpload(*texture, upload)) << "nothing queued";

    manager.QueueUpload(texture->GetInstanceID());
    ASSERT_TRUE(manager.GetPendingUpload(*texture, upload));
    EXPECT_NE(upload.fence, 0) << "fence 0 means none";
    PendingUpload none;
    EXPECT_FALSE(manager.GetPendingUpload(*other, none)) << "only the texture";
    EXPECT_FALSE(AsyncUploadManager::IsUploadComplete(upload.handle, upload.fence));

    manager.FrameStep(AsyncUploadManager::kDefaultTimeSliceMs, AsyncUploadManager::kDefaultBufferSizeMB);
    EXPECT_TRUE(AsyncUploadManager::IsUploadComplete(upload.handle, upload.fence));
    PendingUpload after;
    EXPECT_FALSE(manager.GetPendingUpload(*texture, after)) << "nothing in flight any more";

    // A second upload of the same texture reuses its handle with a new fence.
    manager.QueueUpload(texture->GetInstanceID());
    PendingUpload second;
    ASSERT_TRUE(manager.GetPendingUpload(*texture, second));
    EXPECT_EQ(second.handle, upload.handle);
    EXPECT_NE(second.fence, upload.fence);
    EXPECT_TRUE(AsyncUploadManager::IsUploadComplete(upload.handle, upload.fence)) << "the old record stays complete";
    EXPECT_FALSE(AsyncUploadManager::IsUploadComplete(second.handle, second.fence));
    DestroySingleObject(texture);
    DestroySingleObject(other);
}

TEST_F(AsyncUploadManagerTest, TheRuntimeStartInstallsTheLoadingQueuesUploadCalls)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const PreloadUploadCalls* calls = GetPreloadUploadCalls();
    ASSERT_NE(calls, nullptr);
    Object* texture = NewThing();
    GetAsyncUploadManager().QueueUpload(texture->GetInstanceID());
    PendingUpload upload;
    ASSERT_TRUE(calls->getPendingUpload(*texture, upload));
    EXPECT_FALSE(calls->isUploadComplete(upload.handle, upload.fence));
    calls->frameStep();
    EXPECT_TRUE(calls->isUploadComplete(upload.handle, upload.fence));
    DestroySingleObject(texture);
}
} // namespace
