#include "Modules/AssetBundle/AssetBundleBindings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Tests/Modules/AssetBundle/AssetBundleTestWorld.h"
#include "Tests/artifacts/generated/common/runtime/FakeScriptingRuntime.h"

namespace abb = AssetBundleBindings;

namespace orvix::test
{
namespace
{
std::vector<RaisedException>* g_InvalidOperations = nullptr;

void OnInvalidOperation(const char* message)
{
    g_InvalidOperations->push_back({"InvalidOperationException", message});
}

ManagedStringRef NewFakeString(const char* text, int32_t length);
ScriptingClass* FakeStringClass()
{
    return reinterpret_cast<ScriptingClass*>(uintptr_t(0x60));
}

struct StringStore
{
    std::vector<std::unique_ptr<uint8_t[]>> strings;
    ScriptingString* Make(const std::string& text)
    {
        strings.emplace_back(new uint8_t[sizeof(ScriptingString) + 2 * text.size() + 2]());
        auto* string = reinterpret_cast<ScriptingString*>(strings.back().get());
        string->length = static_cast<int32_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            string->characters[i] = static_cast<unsigned char>(text[i]);
        return string;
    }
};
StringStore* g_Strings = nullptr;

ManagedStringRef NewFakeString(const char* text, int32_t length)
{
    return g_Strings->Make(std::string(text, size_t(length)));
}

ScriptingObjectServiceCalls MakeServices()
{
    ScriptingObjectServiceCalls calls = {};
    calls.newString = &NewFakeString;
    calls.stringClass = &FakeStringClass;
    return calls;
}
const ScriptingObjectServiceCalls kServices = MakeServices();
} // namespace

class AssetBundleBindingsTest : public AssetBundleWorldTest
{
protected:
    void SetUp() override
    {
        AssetBundleWorldTest::SetUp();
        CreateAssetBundleManager();
        g_InvalidOperations = &invalidOperations;
        g_Strings = &strings;
        SetManagedInvalidOperationRaiser(&OnInvalidOperation);
        m_PreviousServices = SetScriptingObjectServiceCalls(&kServices);
    }
    void TearDown() override
    {
        SetScriptingObjectServiceCalls(m_PreviousServices);
        SetManagedInvalidOperationRaiser(nullptr);
        g_InvalidOperations = nullptr;
        g_Strings = nullptr;
        DestroyPreloadManager();
        DestroyAssetBundleManager();
        AssetBundleWorldTest::TearDown();
    }

    ScriptingWrapper* WrapperOf(Object* object)
    {
        m_Wrappers.push_back(std::make_unique<ScriptingWrapper>());
        m_Wrappers.back()->cachedNativePointer = object;
        return m_Wrappers.back().get();
    }

    std::vector<std::string> Texts(ManagedArrayRef array)
    {
        std::vector<std::string> out;
        for (int i = 0; i < GetManagedArrayLength(array); ++i)
        {
            auto* element = *static_cast<ScriptingString**>(ManagedArrayElementAddress(array, i, sizeof(void*)));
            EngineString text;
            EngineStringFromManagedRef(text, element);
            out.emplace_back(text.c_str(), text.size());
        }
        return out;
    }

    static std::vector<Object*> Objects(ManagedArrayRef array)
    {
        std::vector<Object*> out;
        for (int i = 0; i < GetManagedArrayLength(array); ++i)
        {
            auto* element = *static_cast<ScriptingWrapper**>(ManagedArrayElementAddress(array, i, sizeof(void*)));
            out.push_back(element != nullptr ? static_cast<Object*>(element->cachedNativePointer) : nullptr);
        }
        return out;
    }

    FakeScriptingRuntime runtime;
    std::vector<RaisedException> invalidOperations;
    StringStore strings;

private:
    std::vector<std::unique_ptr<ScriptingWrapper>> m_Wrappers;
    const ScriptingObjectServiceCalls* m_PreviousServices = nullptr;
};

TEST_F(AssetBundleBindingsTest, NullSelvesRaiseTheirExceptionAndReturnNothing)
{
    ScriptingWrapper dead = {};
    ManagedStringRef name = strings.Make("a");
    const ManagedObjectRef type = ManagedTypeOf(kManagedTextureClass);
    struct Case
    {
        const char* call;
        std::function<bool(ManagedObjectRef)> run;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"get_assetBundle", [](ManagedObjectRef s) { return abb::CreateRequest_get_assetBundle(s) == nullptr; },
         "GetRef"},
        {"DisableCompatibilityChecks",
         [](ManagedObjectRef s) {
             abb::CreateRequest_DisableCompatibilityChecks(s);
             return true;
         },
         "GetRef"},
        {"get_asset", [](ManagedObjectRef s) { return abb::Request_get_asset(s) == nullptr; }, "GetRef"},
        {"get_allAssets", [](ManagedObjectRef s) { return abb::Request_get_allAssets(s) == nullptr; }, "GetRef"},
        {"get_mainAsset", [](ManagedObjectRef s) { return abb::get_mainAsset(s) == nullptr; }, ""},
        {"get_isStreamedSceneAssetBundle", [](ManagedObjectRef s) { return !abb::get_isStreamedSceneAssetBundle(s); },
         ""},
        {"Contains", [&](ManagedObjectRef s) { return !abb::Contains(s, name); }, ""},
        {"LoadAsset_Internal", [&](ManagedObjectRef s) { return abb::LoadAsset_Internal(s, name, type) == nullptr; },
         ""},
        {"LoadAssetAsync_Internal",
         [&](ManagedObjectRef s) { return abb::LoadAssetAsync_Internal(s, name, type) == nullptr; }, ""},
        {"LoadAssetWithSubAssets_Internal",
         [&](ManagedObjectRef s) { return abb::LoadAssetWithSubAssets_Internal(s, name, type) == nullptr; }, ""},
        {"Unload",
         [](ManagedObjectRef s) {
             abb::Unload(s, true);
             return true;
         },
         ""},
        {"GetAllAssetNames", [](ManagedObjectRef s) { return abb::GetAllAssetNames(s) == nullptr; }, ""},
        {"GetAllScenePaths", [](ManagedObjectRef s) { return abb::GetAllScenePaths(s) == nullptr; }, ""},
    };
    for (const Case& c : cases)
    {
        for (ManagedObjectRef self : {static_cast<ManagedObjectRef>(nullptr), static_cast<ManagedObjectRef>(&dead)})
        {
            runtime.ClearRaised();
            EXPECT_TRUE(c.run(self)) << c.call;
            ASSERT_EQ(runtime.Raised().size(), 1u) << c.call;
            EXPECT_EQ(runtime.Raised()[0].type, "NullReferenceException") << c.call;
            EXPECT_EQ(runtime.Raised()[0].message, c.message) << c.call;
        }
    }
    EXPECT_TRUE(invalidOperations.empty());
}

TEST_F(AssetBundleBindingsTest, ObsoleteCallsAndNullByteArraysGiveNullWithoutRaising)
{
    AssetBundle* bundle = NewBundle();
    ScriptingWrapper* self = WrapperOf(bundle);
    EXPECT_EQ(abb::Load(self, strings.Make("a"), ManagedTypeOf(kManagedObjectClass)), nullptr);
    EXPECT_EQ(abb::LoadAsync(self, strings.Make("a"), ManagedTypeOf(kManagedObjectClass)), nullptr);
    EXPECT_EQ(abb::LoadAll(self, ManagedTypeOf(kManagedObjectClass)), nullptr);
    EXPECT_EQ(abb::Load(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(abb::LoadFromMemory(nullptr, 0), nullptr);
    EXPECT_EQ(abb::LoadFromMemoryAsync(nullptr, 0), nullptr);
    EXPECT_TRUE(runtime.Raised().empty());
    EXPECT_TRUE(invalidOperations.empty());
}

TEST_F(AssetBundleBindingsTest, StreamedSceneBundlesRefuseAssetLoadsAndListScenesOnly)
{
    AssetBundle* bundle = NewBundle();
    bundle->m_IsStreamedSceneAssetBundle = true;
    AddEntry(*bundle, "assets/scenes/b.scene", 0);
    AddEntry(*bundle, "assets/scenes/a.scene", 0);
    bundle->RebuildLookups();
    ScriptingWrapper* self = WrapperOf(bundle);
    ManagedStringRef name = strings.Make("assets/scenes/a.scene");
    const ManagedObjectRef type = ManagedTypeOf(kManagedObjectClass);

    EXPECT_EQ(abb::LoadAsset_Internal(self, name, type), nullptr);
    EXPECT_EQ(abb::LoadAssetAsync_Internal(self, name, type), nullptr);
    EXPECT_EQ(abb::LoadAssetWithSubAssets_Internal(self, name, type), nullptr);
    EXPECT_EQ(abb::LoadAssetWithSubAssetsAsync_Internal(self, name, type), nullptr);
    ASSERT_EQ(invalidOperations.size(), 4u);
    for (const RaisedException& raised : invalidOperations)
        EXPECT_EQ(raised.message, "This method cannot be used on a streamed scene AssetBundle.");

    EXPECT_TRUE(abb::get_isStreamedSceneAssetBundle(self));
    EXPECT_TRUE(Texts(abb::GetAllAssetNames(self)).empty());
    EXPECT_EQ(Texts(abb::GetAllScenePaths(self)),
              (std::vector<std::string>{"assets/scenes/a.scene", "assets/scenes/b.scene"}));
    EXPECT_TRUE(runtime.Raised().empty());
}

TEST_F(AssetBundleBindingsTest, OrdinaryBundlesListNamesOnceAndNoScenes)
{
    const std::string path = WriteObjects("bundle", {{2, kBundleTestTextureClassID}, {3, kBundleTestMeshClassID}});
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "b/rock.png", IDOf(path, 2));
    AddEntry(*bundle, "a/rock.asset", IDOf(path, 3));
    AddEntry(*bundle, "a/rock.asset", IDOf(path, 2));
    bundle->RebuildLookups();
    ScriptingWrapper* self = WrapperOf(bundle);

    EXPECT_EQ(Texts(abb::GetAllAssetNames(self)), (std::vector<std::string>{"a/rock.asset", "b/rock.png"}));
    EXPECT_TRUE(Texts(abb::GetAllScenePaths(self)).empty());
    EXPECT_TRUE(abb::Contains(self, strings.Make("B\\Rock.png")));
    EXPECT_TRUE(abb::Contains(self, strings.Make("rock")));
    EXPECT_FALSE(abb::Contains(self, strings.Make("c/rock.png")));
    EXPECT_TRUE(runtime.Raised().empty());
}

TEST_F(AssetBundleBindingsTest, SubAssetsOfAnEmptyNameAreEveryObjectOfTheType)
{
    const std::string path = WriteObjects("bundle", {{2, kBundleTestTextureClassID, 5},
                                                     {3, kBundleTestMeshClassID},
                                                     {4, kBundleTestTextureClassID, 6}});
    AssetBundle* bundle = NewBundle();
    AddEntry(*bundle, "a/first.png", IDOf(path, 2));
    AddEntry(*bundle, "b/mesh.asset", IDOf(path, 3));
    AddEntry(*bundle, "c/second.png", IDOf(path, 4));
    bundle->RebuildLookups();
    ScriptingWrapper* self = WrapperOf(bundle);

    const std::vector<Object*> textures =
        Objects(abb::LoadAssetWithSubAssets_Internal(self, strings.Make(""), ManagedTypeOf(kManagedTextureClass)));
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0]->GetInstanceID(), IDOf(path, 2));
    EXPECT_EQ(textures[1]->GetInstanceID(), IDOf(path, 4));
    const std::vector<Object*> all =
        Objects(abb::LoadAssetWithSubAssets_Internal(self, strings.Make(""), ManagedTypeOf(kManagedObjectClass)));
    EXPECT_EQ(all.size(), 3u);
    Object* mesh = nullptr;
    ScriptingWrapper* found = abb::LoadAsset_Internal(self, strings.Make("mesh"), ManagedTypeOf(kManagedMeshClass));
    ASSERT_NE(found, nullptr);
    mesh = static_cast<Object*>(found->cachedNativePointer);
    EXPECT_EQ(mesh->GetInstanceID(), IDOf(path, 3));
    EXPECT_TRUE(runtime.Raised().empty());
}
} // namespace orvix::test
