#include "artifacts/generated/common/runtime/CachingBindings.gen.h"
#include "artifacts/generated/common/runtime/TextAssetBindings.gen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundleCache.h"
#include "Modules/AssetBundle/AssetBundleCacheInfo.h"
#include "Modules/AssetBundle/CachingManager.h"
#include "Runtime/Assets/Cache/CacheFileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/ObjectLookup.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/artifacts/generated/common/runtime/FakeScriptingRuntime.h"

namespace orvix::test
{
namespace
{
struct Strings
{
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    std::vector<ManagedObjectRef> bound;
};
Strings* g_Strings = nullptr;

ManagedStringRef NewString(const char* text, int32_t length)
{
    g_Strings->storage.emplace_back(new uint8_t[sizeof(ScriptingString) + 2 * size_t(length) + 2]());
    auto* string = reinterpret_cast<ScriptingString*>(g_Strings->storage.back().get());
    string->length = length;
    for (int32_t i = 0; i < length; ++i)
        string->characters[i] = static_cast<unsigned char>(text[i]);
    return string;
}

ManagedObjectRef Bind(ManagedObjectRef wrapper, Object* object)
{
    wrapper->cachedNativePointer = object;
    g_Strings->bound.push_back(wrapper);
    return wrapper;
}

ScriptingObjectServiceCalls MakeServices()
{
    ScriptingObjectServiceCalls calls = {};
    calls.newString = &NewString;
    calls.bindManagedWrapper = &Bind;
    return calls;
}
const ScriptingObjectServiceCalls kServices = MakeServices();

std::string Text(ManagedStringRef string)
{
    EngineString text;
    EngineStringFromManagedRef(text, string);
    return std::string(text.c_str(), text.size());
}

class TextAssetBindingsTest : public ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override { RegisterTextAssetClass(); }
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        g_Strings = &strings;
        m_Previous = SetScriptingObjectServiceCalls(&kServices);
    }
    void TearDown() override
    {
        SetScriptingObjectServiceCalls(m_Previous);
        g_Strings = nullptr;
        ObjectWorldTest::TearDown();
    }

    FakeScriptingRuntime runtime;
    Strings strings;

private:
    const ScriptingObjectServiceCalls* m_Previous = nullptr;
};
} // namespace

TEST_F(TextAssetBindingsTest, TextStopsAtTheFirstZeroByteAndBytesKeepThemAll)
{
    TextAsset asset(kMemBaseObject, kObjectCreateNormal);
    const char stored[] = {'a', 'b', '\0', 'c', '\0'};
    asset.SetScript(EngineString(stored, sizeof(stored), kMemString));
    ScriptingWrapper self = {};
    self.cachedNativePointer = &asset;

    EXPECT_EQ(Text(TextAssetBindings::get_text(&self)), "ab");
    const std::vector<uint8_t> bytes = FakeScriptingRuntime::ReadArray<uint8_t>(TextAssetBindings::get_bytes(&self));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 'b', 0, 'c', 0}));

    asset.SetScript(EngineString(kMemString));
    EXPECT_EQ(Text(TextAssetBindings::get_text(&self)), "");
    EXPECT_EQ(GetManagedArrayLength(TextAssetBindings::get_bytes(&self)), 0);
    EXPECT_TRUE(runtime.Raised().empty());
}

TEST_F(TextAssetBindingsTest, NullSelfRaisesNullReferenceWithAnEmptyMessage)
{
    ScriptingWrapper dead = {};
    for (ManagedObjectRef self : {static_cast<ManagedObjectRef>(nullptr), static_cast<ManagedObjectRef>(&dead)})
    {
        runtime.ClearRaised();
        EXPECT_EQ(TextAssetBindings::get_text(self), nullptr);
        EXPECT_EQ(TextAssetBindings::get_bytes(self), nullptr);
        ASSERT_EQ(runtime.Raised().size(), 2u);
        for (const RaisedException& raised : runtime.Raised())
        {
            EXPECT_EQ(raised.type, "NullReferenceException");
            EXPECT_EQ(raised.message, "");
        }
    }
}

TEST_F(TextAssetBindingsTest, CreationRegistersAnEmptyAssetBoundToTheManagedObject)
{
    ScriptingWrapper managed = {};
    TextAssetBindings::Internal_CreateTextAsset(&managed);
    ASSERT_EQ(strings.bound.size(), 1u);
    auto* asset = static_cast<TextAsset*>(managed.cachedNativePointer);
    ASSERT_NE(asset, nullptr);
    EXPECT_NE(asset->GetInstanceID(), 0);
    EXPECT_EQ(FindInObjectRegistry(asset->GetInstanceID()), asset);
    EXPECT_EQ(asset->GetType(), TextAsset::GetClassType());
    EXPECT_TRUE(asset->GetScript().empty());
    DestroySingleObject(asset);
}

class CachingBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FileSystemExists())
            CreateFileSystem();
        g_Strings = &strings;
        m_PreviousServices = SetScriptingObjectServiceCalls(&kServices);
        root = folder.PathOf("caches");
        std::filesystem::create_directories(root);
        const EngineString allowed(folder.Path().c_str());
        SetCacheFileRoots(&allowed, 1);
        m_Manager = new (kMemDefault, 16, __FILE__, __LINE__) CachingManager();
        m_Previous = ExchangeCachingManager(m_Manager);
        m_Manager->Initialize(EngineString(root.c_str()));
        for (size_t i = 0; i < m_Manager->GetCacheCount(); ++i)
            m_Manager->GetCacheAt(i)->WaitForIndex();
    }
    void TearDown() override
    {
        CachingManager* ours = ExchangeCachingManager(m_Previous);
        DeleteLabelled(ours, kMemDefault);
        SetCacheFileRoots(nullptr, 0);
        SetScriptingObjectServiceCalls(m_PreviousServices);
        g_Strings = nullptr;
    }

    TemporaryFolder folder;
    std::string root;
    FakeScriptingRuntime runtime;
    Strings strings;
    CachingManager* m_Manager = nullptr;

private:
    CachingManager* m_Previous = nullptr;
    const ScriptingObjectServiceCalls* m_PreviousServices = nullptr;
};

TEST_F(CachingBindingsTest, IndexHoldsSixteenByteValuesOfEveryCacheFolder)
{
    // An expiration beyond 32 bits travels as its low 32 bits.
    const int64_t farExpiration = (int64_t(1) << 32) + 2000000000;
    std::filesystem::create_directories(root + "/alpha");
    std::filesystem::create_directories(root + "/beta");
    ASSERT_TRUE(WriteCacheHeaderFile(EngineString((root + "/alpha").c_str()), farExpiration, 0));
    const ManagedArrayRef index = CachingBindings::get_index();
    ASSERT_NE(index, nullptr);
    ASSERT_FALSE(runtime.Created().empty());
    EXPECT_EQ(runtime.Created().back().elementSize, 16);
    const auto values = FakeScriptingRuntime::ReadArray<CachingBindings::CacheIndexValue>(index);
    const std::vector<Cache*>& caches = m_Manager->GetLegacyCacheIndex();
    ASSERT_EQ(values.size(), caches.size());
    ASSERT_GE(values.size(), 2u);
    bool sawAlpha = false;
    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ(Text(values[i].name), std::string(caches[i]->GetName().c_str()));
        EXPECT_EQ(values[i].bytesUsed, static_cast<int32_t>(caches[i]->GetUsedBytes()));
        EXPECT_EQ(values[i].expires, static_cast<int32_t>(caches[i]->GetExpirationTime()));
        if (Text(values[i].name) == "alpha")
        {
            sawAlpha = true;
            EXPECT_EQ(values[i].expires, 2000000000);
        }
    }
    EXPECT_TRUE(sawAlpha);
    EXPECT_EQ(CachingBindings::get_index() != nullptr, true) << "the scan is made once";
    EXPECT_EQ(&m_Manager->GetLegacyCacheIndex(), &caches);
}

TEST_F(CachingBindingsTest, VersionsOfAnUnknownNameAreAnEmptyArrayOfHash128)
{
    const ManagedArrayRef versions = CachingBindings::GetCachedVersions(NewString("missing", 7));
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(GetManagedArrayLength(versions), 0);
    EXPECT_EQ(runtime.Created().back().elementSize, 16);
    // Without a runtime no list class is known: nothing is touched.
    CachingBindings::GetCachedVersionsInternal(NewString("missing", 7), nullptr);
    EXPECT_TRUE(runtime.Raised().empty());
}
} // namespace orvix::test
