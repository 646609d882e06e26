#include "Modules/AssetBundle/AssetBundleManifestBindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Runtime/Mono/ManagedErrors.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Tests/Runtime/Objects/ObjectTestWorld.h"

namespace amb = AssetBundleManifestBindings;

namespace
{
// Managed strings, arrays and the string class as the runtime would make them.
class ManifestBindingsTest : public orvix::test::ObjectWorldTest
{
protected:
    void RegisterMoreClasses() override { RegisterAssetBundleManifestClass(); }
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        Current() = this;
        SetManagedNullReferenceRaiser(&OnNullReference);
        SetManagedArrayCreator(&OnNewArray);
        m_Previous = SetScriptingObjectServiceCalls(&kServices);
        m_Manifest = std::make_unique<AssetBundleManifest>(kMemBaseObject, kObjectCreateNormal);
        manifest = m_Manifest.get();
        m_Wrapper.cachedNativePointer = manifest;
    }
    void TearDown() override
    {
        SetScriptingObjectServiceCalls(m_Previous);
        SetManagedArrayCreator(nullptr);
        SetManagedNullReferenceRaiser(nullptr);
        Current() = nullptr;
        // Before the object world goes.
        m_Manifest.reset();
        ObjectWorldTest::TearDown();
    }

    ManagedObjectRef Self() { return &m_Wrapper; }
    ManagedObjectRef Dead() { return &m_DeadWrapper; }

    ScriptingString* Managed(const std::string& text)
    {
        m_Strings.emplace_back(new uint8_t[sizeof(ScriptingString) + 2 * text.size() + 2]());
        auto* string = reinterpret_cast<ScriptingString*>(m_Strings.back().get());
        string->length = static_cast<int32_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            string->characters[i] = static_cast<unsigned char>(text[i]);
        return string;
    }
    static std::vector<std::string> Texts(ManagedArrayRef array)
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
    static ScriptingClass* StringClass() { return reinterpret_cast<ScriptingClass*>(uintptr_t(0x60)); }

    AssetBundleManifest* manifest = nullptr;
    std::vector<std::string> nullReferences;
    std::vector<ScriptingClass*> arrayClasses;

private:
    static ManifestBindingsTest*& Current()
    {
        static ManifestBindingsTest* current = nullptr;
        return current;
    }
    static void OnNullReference(const char* message) { Current()->nullReferences.emplace_back(message); }
    static ManagedArrayRef OnNewArray(ScriptingClass* elementClass, int elementSize, int length)
    {
        ManifestBindingsTest& self = *Current();
        self.arrayClasses.push_back(elementClass);
        self.m_Arrays.emplace_back(
            new uint64_t[(sizeof(ScriptingArray) + size_t(elementSize) * size_t(length)) / 8 + 1]());
        auto* array = reinterpret_cast<ManagedArrayRef>(self.m_Arrays.back().get());
        array->maxLength = uintptr_t(length);
        return array;
    }
    static ManagedStringRef OnNewString(const char* text, int32_t length)
    {
        return Current()->Managed(std::string(text, size_t(length)));
    }
    static ScriptingObjectServiceCalls MakeServices()
    {
        ScriptingObjectServiceCalls calls = {};
        calls.newString = &OnNewString;
        calls.stringClass = &StringClass;
        return calls;
    }
    static inline const ScriptingObjectServiceCalls kServices = MakeServices();

    std::unique_ptr<AssetBundleManifest> m_Manifest;
    ScriptingWrapper m_Wrapper{};
    ScriptingWrapper m_DeadWrapper{};
    std::vector<std::unique_ptr<uint8_t[]>> m_Strings;
    std::vector<std::unique_ptr<uint64_t[]>> m_Arrays;
    const ScriptingObjectServiceCalls* m_Previous = nullptr;
};

std::vector<std::string> s_Registered;
void RecordRegistration(const char* name, const void*)
{
    s_Registered.emplace_back(name);
}
} // namespace

TEST_F(ManifestBindingsTest, ListsComeBackAsSortedStringArrays)
{
    manifest->SetAssetBundleName(0, "zeta");
    manifest->SetAssetBundleName(5, "alpha");
    manifest->SetAssetBundleName(6, "maps/forest");
    const int32_t forestDependencies[] = {0, 5};
    const int32_t zetaDependencies[] = {6};
    manifest->SetAssetBundleInfo(6, Hash128(), forestDependencies, 2);
    manifest->SetAssetBundleInfo(0, Hash128(), zetaDependencies, 1);
    manifest->AddAssetBundleWithVariant(6);

    EXPECT_EQ(Texts(amb::GetAllAssetBundles(Self())), (std::vector<std::string>{"alpha", "maps/forest", "zeta"}));
    EXPECT_EQ(Texts(amb::GetAllAssetBundlesWithVariant(Self())), (std::vector<std::string>{"maps/forest"}));
    EXPECT_EQ(Texts(amb::GetDirectDependencies(Self(), Managed("Maps\\Forest"))),
              (std::vector<std::string>{"alpha", "zeta"}));
    EXPECT_EQ(Texts(amb::GetAllDependencies(Self(), Managed("zeta"))),
              (std::vector<std::string>{"alpha", "maps/forest"}));
    EXPECT_TRUE(Texts(amb::GetAllDependencies(Self(), Managed("unknown"))).empty());
    EXPECT_TRUE(Texts(amb::GetDirectDependencies(Self(), nullptr)).empty());
    for (ScriptingClass* elementClass : arrayClasses)
        EXPECT_EQ(elementClass, StringClass());
    EXPECT_TRUE(nullReferences.empty());
}

TEST_F(ManifestBindingsTest, TheHashIsWrittenThroughTheOutArgument)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    Hash128 stored;
    stored.SetBytes(bytes);
    manifest->SetAssetBundleName(1, "a");
    manifest->SetAssetBundleInfo(1, stored, nullptr, 0);
    Hash128 out;
    amb::INTERNAL_CALL_GetAssetBundleHash(Self(), Managed("A"), &out);
    EXPECT_EQ(out, stored);
    out = stored;
    amb::INTERNAL_CALL_GetAssetBundleHash(Self(), Managed("b"), &out);
    EXPECT_EQ(out, Hash128()) << "an unknown name gives the zero hash";
}

TEST_F(ManifestBindingsTest, ANullOrDeadManifestRaisesAndReturnsNothing)
{
    Hash128 out;
    for (ManagedObjectRef self : {static_cast<ManagedObjectRef>(nullptr), Dead()})
    {
        EXPECT_EQ(amb::GetAllAssetBundles(self), nullptr);
        EXPECT_EQ(amb::GetAllAssetBundlesWithVariant(self), nullptr);
        EXPECT_EQ(amb::GetDirectDependencies(self, Managed("a")), nullptr);
        EXPECT_EQ(amb::GetAllDependencies(self, Managed("a")), nullptr);
        amb::INTERNAL_CALL_GetAssetBundleHash(self, Managed("a"), &out);
    }
    EXPECT_EQ(nullReferences.size(), 10u);
    EXPECT_TRUE(arrayClasses.empty());
}

TEST_F(ManifestBindingsTest, TheCallsRegisterInTableOrder)
{
    s_Registered.clear();
    SetScriptingAddInternalCall(&RecordRegistration);
    RegisterAssetBundleManifestBindings();
    SetScriptingAddInternalCall(nullptr);
    EXPECT_EQ(s_Registered, (std::vector<std::string>{
                                "OrvixEngine.AssetBundleManifest::GetAllAssetBundles",
                                "OrvixEngine.AssetBundleManifest::GetAllAssetBundlesWithVariant",
                                "OrvixEngine.AssetBundleManifest::INTERNAL_CALL_GetAssetBundleHash",
                                "OrvixEngine.AssetBundleManifest::GetDirectDependencies",
                                "OrvixEngine.AssetBundleManifest::GetAllDependencies",
                            }));
}
