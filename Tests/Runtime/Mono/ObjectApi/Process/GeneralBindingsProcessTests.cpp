// The general scripting bindings and the managed-method samplers over the
// real runtime: managed strings, types and methods made by it.
#include <cstring>

#include "Runtime/Core/Hash128.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/Profiling/ManagedCallProfiler.h"
#include "Runtime/Profiling/ProfilerManager.h"
#include "Runtime/Profiling/ProfilerSampler.h"
#include "Tests/Runtime/Mono/ObjectApi/Process/ObjectApiProcessWorld.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/common/runtime/GizmosBindings.gen.h"
#include "artifacts/generated/common/runtime/Hash128Bindings.gen.h"
#include "artifacts/generated/common/runtime/OrvixLogWriterBindings.gen.h"
#include "artifacts/generated/common/runtime/ScriptingRuntimeBindings.gen.h"
#include "artifacts/generated/common/runtime/UnsafeUtilityBindings.gen.h"

namespace
{
using orvix::test::LogCapture;
using orvix::test::LogRecordCapture;

class GeneralBindingsProcessTest : public orvix::test::ObjectApiProcessTest
{
};

std::string Hex(const Hash128& hash)
{
    return Hash128ToString(hash).c_str();
}

TEST_F(GeneralBindingsProcessTest, Hash128ParsesHexTextByPairs)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    const std::string zero(32, '0');
    const std::string forty = "0123456789abcdef0123456789abcdef01234567";
    const Case cases[] = {
        {"", zero},
        {"0", zero},
        {"abc", "ab" + std::string(30, '0')},
        {forty, forty.substr(0, 32)},
        {"0G", zero},
        {"Ff", "ff" + std::string(30, '0')},
    };
    for (const Case& c : cases)
    {
        Hash128 parsed;
        Hash128Bindings::INTERNAL_CALL_Parse(NewManagedString(c.text.c_str()), &parsed);
        EXPECT_EQ(Hex(parsed), c.expected) << c.text;
    }
}

TEST_F(GeneralBindingsProcessTest, Hash128PrintsItsBytesInMemoryOrder)
{
    EngineString text(kMemString);
    EngineStringFromManagedRef(text, Hash128Bindings::Internal_Hash128ToString(1, 0, 0, 0));
    EXPECT_STREQ(text.c_str(), ("01" + std::string(30, '0')).c_str());
    EngineStringFromManagedRef(text, Hash128Bindings::Internal_Hash128ToString(0, 0, 0, 0));
    EXPECT_STREQ(text.c_str(), std::string(32, '0').c_str());
}

TEST_F(GeneralBindingsProcessTest, TheLogWriterWritesTextAsItIs)
{
    LogCapture log;
    OrvixLogWriterBindings::WriteStringToOrvixLog(nullptr);
    EXPECT_EQ(log.Text(), "");
    OrvixLogWriterBindings::WriteStringToOrvixLog(NewManagedString("100%"));
    EXPECT_EQ(log.Text(), "100%");
}

TEST_F(GeneralBindingsProcessTest, GizmosColourReadsWhiteAfterASet)
{
    const ColorRGBA red(1.0f, 0.0f, 0.0f, 0.5f);
    GizmosBindings::INTERNAL_set_color(&red);
    ColorRGBA read;
    GizmosBindings::INTERNAL_get_color(&read);
    EXPECT_EQ(read.r, 1.0f);
    EXPECT_EQ(read.g, 1.0f);
    EXPECT_EQ(read.b, 1.0f);
    EXPECT_EQ(read.a, 1.0f);
    Matrix4x4f scaled;
    scaled.SetIdentity();
    scaled.m_Data[0] = 3.0f;
    GizmosBindings::INTERNAL_set_matrix(&scaled);
    Matrix4x4f matrix;
    GizmosBindings::INTERNAL_get_matrix(&matrix);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matrix.m_Data[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST_F(GeneralBindingsProcessTest, UserAssembliesAreTheLoadedGameAssemblies)
{
    ScriptingArray* names = ScriptingRuntimeBindings::GetAllUserAssemblies();
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(GetManagedArrayLength(names), 1);
    EngineString name(kMemString);
    EngineStringFromManagedRef(name, *static_cast<ManagedStringRef*>(ManagedArrayElementAddress(names, 0, 8)));
    EXPECT_STREQ(name.c_str(), "ObjectApiScripts.dll");
    // Without a manager there is no game assembly: an empty array, not null.
    SetGameManagerByIndex(kMonoManager, nullptr);
    ScriptingArray* none = ScriptingRuntimeBindings::GetAllUserAssemblies();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetManagedArrayLength(none), 0);
    SetGameManagerByIndex(kMonoManager, m_Manager);
}

TEST_F(GeneralBindingsProcessTest, UnsafeUtilityUsesTheLabelsOfItsAllocatorCodes)
{
    for (int32_t code : {1, 5, 0, -1})
    {
        EXPECT_EQ(UnsafeUtilityBindings::Malloc(64, 16, code), nullptr) << code;
        int local = 7;
        UnsafeUtilityBindings::Free(&local, code);
        EXPECT_EQ(local, 7);
    }
    for (int32_t code : {2, 3, 4})
    {
        void* memory = UnsafeUtilityBindings::Malloc(64, 16, code);
        ASSERT_NE(memory, nullptr) << code;
        UnsafeUtilityBindings::MemClear(memory, 64);
        EXPECT_EQ(static_cast<uint8_t*>(memory)[63], 0);
        UnsafeUtilityBindings::Free(memory, code);
    }
}

TEST_F(GeneralBindingsProcessTest, UnsafeUtilityCopiesNothingForSizesOfZeroOrBelow)
{
    for (int32_t size : {0, -1, -100})
    {
        char destination[4] = {'a', 'b', 'c', 'd'};
        const char source[4] = {'w', 'x', 'y', 'z'};
        UnsafeUtilityBindings::MemCpy(destination, source, size);
        UnsafeUtilityBindings::MemMove(destination, source, size);
        UnsafeUtilityBindings::MemClear(destination, size);
        EXPECT_EQ(std::memcmp(destination, "abcd", 4), 0) << size;
    }
    char overlap[6] = {'1', '2', '3', '4', '5', '6'};
    UnsafeUtilityBindings::MemMove(overlap + 1, overlap, 4);
    EXPECT_EQ(std::memcmp(overlap, "112346", 6), 0);
}

TEST_F(GeneralBindingsProcessTest, SizeOfStructIsTheFieldsWithoutTheHeader)
{
    EXPECT_EQ(UnsafeUtilityBindings::SizeOfStruct(TypeOf(ScriptClass("Pair"))), 8);
    EXPECT_EQ(UnsafeUtilityBindings::SizeOfStruct(nullptr), 0);
}

TEST_F(GeneralBindingsProcessTest, LogErrorGoesWithItsFileLineAndNoStackTrace)
{
    LogRecordCapture log;
    UnsafeUtilityBindings::LogError(NewManagedString("leak"), NewManagedString("Jobs.cs"), 42);
    UnsafeUtilityBindings::LogError(NewManagedString("no file"), nullptr, 0);
    const auto records = log.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "leak");
    EXPECT_EQ(records[0].file, "Jobs.cs");
    EXPECT_EQ(records[0].line, 42);
    EXPECT_EQ(records[0].mode, 0x40100u);
    EXPECT_EQ(records[0].instanceID, 0);
    EXPECT_EQ(records[1].file, "");
}

class ManagedSamplersProcessTest : public orvix::test::ObjectApiProcessTest
{
protected:
    void SetUp() override
    {
        ObjectApiProcessTest::SetUp();
        CreateProfilerManager();
        ASSERT_NE(GetManagedCallProfiler(), nullptr) << "the domain's start-up creates the profiler";
        GetManagedCallProfiler()->Reset();
    }

    static MonoMethod* Method(MonoClass* klass, const char* name)
    {
        return QueryManagedMethod(klass, name, -1, kManagedMethodAny);
    }
};

TEST_F(ManagedSamplersProcessTest, TheReloadLimitsTheRuntimeProfilerToCollectionEvents)
{
    EXPECT_EQ(s_EventMask, 0x100);
}

TEST_F(ManagedSamplersProcessTest, MethodSamplersAreNamedAfterClassAndMethod)
{
    ManagedCallProfiler& profiler = *GetManagedCallProfiler();
    ProfilerSampler* update = profiler.GetMethodSampler(Method(ScriptClass("Player"), "Update"));
    ASSERT_NE(update, nullptr);
    EXPECT_STREQ(update->GetName().c_str(), "Player.Update()");
    EXPECT_EQ(update->GetGroup(), kManagedSamplerGroup);
    EXPECT_NE(update->GetFlags() & 0x80, 0);
    EXPECT_NE(update->GetFlags() & 0x40, 0);
    EXPECT_EQ(profiler.GetMethodSampler(Method(ScriptClass("Player"), "Update")), update);
    EXPECT_EQ(profiler.GetEntryCount(), 1u);
    ASSERT_NE(profiler.GetMethodSampler(Method(ScriptClass("Player"), "BeginTurn")), nullptr);
}

TEST_F(ManagedSamplersProcessTest, TheProfilerApisOwnBeginMethodsGetNone)
{
    ManagedCallProfiler& profiler = *GetManagedCallProfiler();
    profiler.SetProfilerApiClass(ScriptClass("FakeProfilerApi"));
    EXPECT_EQ(profiler.GetMethodSampler(Method(ScriptClass("FakeProfilerApi"), "BeginSample")), nullptr);
    EXPECT_TRUE(profiler.IsExcludedMethod(Method(ScriptClass("Player"), "Update"), "runtime_invoke_void"));
    EXPECT_FALSE(profiler.IsExcludedMethod(Method(ScriptClass("Player"), "BeginTurn"), "BeginTurn"));
}

TEST_F(ManagedSamplersProcessTest, CoroutineStepsAreNamedAfterTheirCoroutine)
{
    ManagedCallProfiler& profiler = *GetManagedCallProfiler();
    MonoClass* player = ScriptClass("Player");
    MonoClass* iterator = nullptr;
    dynamic_array<MonoClass*> nested(kMemTempAlloc);
    ListManagedNestedTypes(player, nested);
    for (MonoClass* klass : nested)
        if (std::strncmp(GetManagedClassName(klass), "<Start>", 7) == 0)
            iterator = klass;
    ASSERT_NE(iterator, nullptr);
    MonoMethod* moveNext = nullptr;
    dynamic_array<MonoMethod*> methods(kMemTempAlloc);
    ListManagedMethods(iterator, methods);
    for (MonoMethod* method : methods)
        if (std::strcmp(GetManagedMethodName(method), "MoveNext") == 0)
            moveNext = method;
    ASSERT_NE(moveNext, nullptr);
    ProfilerSampler* step = profiler.GetCoroutineSampler(moveNext, "MoveNext", player, nullptr, 0);
    ASSERT_NE(step, nullptr);
    EXPECT_STREQ(step->GetName().c_str(), "Player.Start() [Coroutine: MoveNext]");
    EXPECT_NE(step->GetFlags() & 0x80, 0);
}
} // namespace
