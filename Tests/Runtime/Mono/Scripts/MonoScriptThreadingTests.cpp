#include "Runtime/Mono/Scripts/MonoScript.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Mono/MonoBehaviour/MonoScriptCache.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace orvix::test
{
namespace
{
using MonoScriptThreadingTest = ObjectWorldTest;

// The loading thread binds scripts (here to the record of the missing class,
// which needs no runtime) while the main thread takes and lets go of the same
// record: the shared table and the reference count stay consistent.
TEST_F(MonoScriptThreadingTest, BindingOnTheLoadingThreadWhileTheMainThreadReleases)
{
    constexpr int kScripts = 200;
    const size_t before = GetScriptCacheCount();
    std::vector<std::unique_ptr<MonoScript>> scripts;
    for (int i = 0; i < kScripts; ++i)
        scripts.push_back(std::make_unique<MonoScript>(kMemBaseObject, kObjectCreateNormal));
    std::atomic<bool> loading{true};
    std::thread loader([&] {
        for (auto& script : scripts)
            script->PrepareAfterLoadThreaded();
        loading.store(false, std::memory_order_release);
    });
    int rounds = 0;
    while (loading.load(std::memory_order_acquire) || rounds < 100)
    {
        MonoScriptCache* cache = AcquireMonoScriptCache(nullptr, false, nullptr, 0);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->m_ScriptKind, kScriptKindNullClass);
        MonoScriptCache::Release(cache);
        ++rounds;
    }
    loader.join();
    MonoScriptCache* shared = scripts.front()->GetScriptCache();
    ASSERT_NE(shared, nullptr);
    for (auto& script : scripts)
        EXPECT_EQ(script->GetScriptCache(), shared);
    EXPECT_EQ(MonoScriptCache::GetRefCount(shared), kScripts + 1);
    for (auto& script : scripts)
        script->ReleaseScriptCache();
    EXPECT_EQ(GetScriptCacheCount(), before);
}
} // namespace
} // namespace orvix::test
