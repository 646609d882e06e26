#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPassPrograms.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecorder.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Rendering/FastPropertyName.h"
#include "Runtime/Rendering/ShaderValueBlock.h"
#include "Runtime/Threading/RingStreamBuffer.h"
#include "Tests/Runtime/GfxDevice/threaded/SpyGfxDevice.h"
#include "Tests/Support/NullGfxDeviceFixture.h"

namespace
{
constexpr size_t kListTestRing = 64 * 1024;
constexpr int32_t kViewMatrixBuiltin = static_cast<int32_t>(1u | kFastPropertyBuiltinMatrix);

// The recorder passes keyword data on untouched; no test looks inside it.
alignas(16) const unsigned char kNoKeywordStorage[64] = {};
const ShaderKeywordData& NoKeywords()
{
    return *reinterpret_cast<const ShaderKeywordData*>(kNoKeywordStorage);
}

class StageProgram : public GpuProgram
{
public:
    explicit StageProgram(int32_t kind) { m_Kind = kind; }
};

// The spy, also telling the shader values and texture bindings it is given.
class ShaderSpyDevice : public SpyGfxDevice
{
public:
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramReflection* const* layouts,
                              const uint8_t* const* values) override
    {
        std::string text = "SetShaders";
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (programs[stage] != nullptr && layouts[stage] != nullptr && values[stage] != nullptr)
                text += " " + std::to_string(stage) + ":" + DescribeValues(*layouts[stage], values[stage]);
        }
        Log("%s", text.c_str());
    }
    void SetTextures(ShaderType stage, int32_t count, const GfxTextureBinding* bindings) override
    {
        std::string text = "SetTextures " + std::to_string(stage);
        for (int32_t i = 0; i < count; ++i)
            text += " " + BindingText(bindings[i]);
        Log("%s", text.c_str());
    }

    static std::string BindingText(const GfxTextureBinding& binding)
    {
        return std::to_string(binding.textureUnit) + "/" + std::to_string(binding.samplerIndex) + "/" +
               std::to_string(binding.texture);
    }

private:
    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }
    // The global block as "[a b ...]" per parameter (a matrix by its element 13),
    // then the texture bindings.
    static std::string DescribeValues(const GpuProgramReflection& layout, const uint8_t* values)
    {
        std::string text;
        const uint8_t* at = values;
        for (;;)
        {
            int16_t index;
            uint16_t count;
            std::memcpy(&index, at, 2);
            std::memcpy(&count, at + 2, 2);
            at += 4;
            if (index == -1)
                break;
            const bool isFloat = index < layout.floatCount;
            const bool isVector = !isFloat && index < layout.floatCount + layout.vectorCount;
            const size_t elementSize = isFloat ? 4 : isVector ? 16 : 64;
            text += "[";
            for (uint16_t i = 0; i < count; ++i)
            {
                float value[16];
                std::memcpy(value, at + i * elementSize, elementSize);
                if (isFloat)
                    text += (i ? " " : "") + Number(value[0]);
                else if (isVector)
                    text += std::string(i ? " " : "") + Number(value[0]) + "," + Number(value[1]);
                else
                    text += (i ? " " : "") + Number(value[13]);
            }
            text += "]";
            at += count * elementSize;
        }
        int32_t textures;
        std::memcpy(&textures, at, 4);
        at += 4;
        for (int32_t i = 0; i < textures; ++i)
        {
            GfxTextureBinding binding;
            std::memcpy(&binding, at + i * sizeof(binding), sizeof(binding));
            text += " tex " + BindingText(binding);
        }
        return text;
    }
};

// The shader spy as the real device behind a recording client of the mode,
// made by the client's own creation and installed as this thread's device.
class ListClient
{
public:
    explicit ListClient(int mode)
    {
        SetGfxThreadingMode(mode);
        spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) ShaderSpyDevice();
        recorder = CreateRecordingClient(spy, kListTestRing);
        SetGfxDeviceForThread(recorder);
        spy->ClearCalls();
        GetGlobalShaderProperties().Clear();
    }
    ~ListClient()
    {
        GetGlobalShaderProperties().Clear();
        SetGfxDeviceForThread(nullptr);
        DeleteLabelled(recorder, kMemGfxDevice);
        SetRealGfxDevice(nullptr);
        SetRealGfxDeviceThread(CurrentThreadId());
        SetGfxThreadingMode(0);
    }
    void Sync()
    {
        if (recorder->IsThreaded())
            recorder->WaitOnCPUFence(recorder->InsertCPUFence());
    }
    // Keeps the worker inside a replayed SetWireframe until Open.
    void HoldWorker()
    {
        // The hook is read by the worker: it changes only while the worker is idle.
        Sync();
        spy->onWireframe = [this] {
            std::unique_lock<std::mutex> lock(m_GateMutex);
            m_WorkerHeld = true;
            m_Gate.notify_all();
            m_Gate.wait(lock, [this] { return m_GateOpen; });
        };
        recorder->SetWireframe(true);
        recorder->InsertCPUFence();
        std::unique_lock<std::mutex> lock(m_GateMutex);
        m_Gate.wait(lock, [this] { return m_WorkerHeld; });
    }
    void OpenWorker()
    {
        {
            std::lock_guard<std::mutex> lock(m_GateMutex);
            m_GateOpen = true;
        }
        m_Gate.notify_all();
        Sync();
        spy->onWireframe = nullptr;
    }
    std::vector<std::string> ShaderCalls() const
    {
        std::vector<std::string> calls;
        for (const SpyCall& call : spy->Calls())
        {
            if (call.call.compare(0, 10, "SetShaders") == 0)
                calls.push_back(call.thread + " " + call.call);
        }
        return calls;
    }

    ShaderSpyDevice* spy = nullptr;
    GfxCommandRecorder* recorder = nullptr;

private:
    std::mutex m_GateMutex;
    std::condition_variable m_Gate;
    bool m_WorkerHeld = false;
    bool m_GateOpen = false;
};

// A vertex program reading a float[4] "_Weights" and the built-in view matrix.
struct WeightsAndViewPass
{
    WeightsAndViewPass()
    {
        layout.AddVectorParam("_Weights", 0, 4, 0, 1, -1, -1, nullptr);
        layout.AddMatrixParam("_View", 4, 0, 0, 4, 4, -1, -1, nullptr);
        layout.valueParams[1].name = kViewMatrixBuiltin;
        layout.MakeReady();
        programs.stages[kShaderVertex] = ShaderPassStage{&layout, &program};
    }

    GpuProgramReflection layout;
    StageProgram program{kShaderVertex};
    ShaderPassPrograms programs;
};

Matrix4x4f MatrixWith13(float value)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.m_Data[13] = value;
    return matrix;
}

void SetWeights(ShaderValueBlock& block, std::initializer_list<float> values)
{
    std::vector<float> data(values);
    block.SetArray(MakePropertyNameHandle("_Weights"), kShaderPropertyFloat, data.data(), int32_t(data.size()));
}

RecordedDisplayList* RecordWeightsPass(ListClient& client, WeightsAndViewPass& pass, const ShaderValueBlock& material,
                                       const DisplayListPatchData* first)
{
    EXPECT_TRUE(client.recorder->BeginRecording());
    client.recorder->SetShadersMainThread(pass.programs, material, NoKeywords());
    DisplayList* list = nullptr;
    EXPECT_TRUE(client.recorder->EndRecording(&list, first));
    return static_cast<RecordedDisplayList*>(list);
}

class DisplayListModeTest : public testing::TestWithParam<int>
{
};

TEST_P(DisplayListModeTest, ARecordingIsCalledOnceAtItsEndAndAgainWithFreshValuesOnTheRightThread)
{
    ListClient client(GetParam());
    const char* thread = GetParam() == kGfxThreadingModeNonThreaded ? "main" : "worker";
    WeightsAndViewPass pass;
    ShaderValueBlock material(kMemTest);
    ShaderValueBlock& global = GetGlobalShaderProperties();
    SetWeights(global, {1, 2});
    client.recorder->SetViewMatrix(MatrixWith13(7));

    EXPECT_FALSE(client.recorder->IsShaderActive(kShaderVertex));
    ASSERT_TRUE(client.recorder->BeginRecording());
    EXPECT_TRUE(client.recorder->IsSerializing());
    EXPECT_EQ(client.recorder->GetRecordingLevel(), 1);
    client.recorder->SetShadersMainThread(pass.programs, material, NoKeywords());
    // Captured, not yet replayed: nothing of it reached the live stream.
    EXPECT_TRUE(client.ShaderCalls().empty());

    ShaderValueBlock first(kMemTest);
    SetWeights(first, {3, 4});
    const DisplayListPatchData patchData = {&first};
    DisplayList* list = nullptr;
    ASSERT_TRUE(client.recorder->EndRecording(&list, &patchData));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(client.recorder->GetRecordingLevel(), 0);
    EXPECT_EQ(client.recorder->IsSerializing(), GetParam() != kGfxThreadingModeNonThreaded);
    EXPECT_TRUE(client.recorder->IsShaderActive(kShaderVertex));
    client.Sync();
    // The first call takes the patch data's values: 2 of the 4 weights, then zeros.
    EXPECT_EQ(client.ShaderCalls(), std::vector<std::string>{std::string(thread) + " SetShaders 1:[3 4 0 0][7]"});

    // Each call sends what is current then: the sheet's values and the device's matrix.
    SetWeights(global, {5, 6});
    client.recorder->SetViewMatrix(MatrixWith13(9));
    list->Call(global);
    client.Sync();
    const std::vector<std::string> calls = client.ShaderCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], std::string(thread) + " SetShaders 1:[5 6 0 0][9]");
    EXPECT_EQ(static_cast<RecordedDisplayList*>(list)->GetReferenceCount(), 1);
    list->Release();
}

TEST_P(DisplayListModeTest, ARecordingHoldingANameGivesNoListYetItsCallsTookEffect)
{
    ListClient client(GetParam());
    ASSERT_TRUE(client.recorder->BeginRecording());
    client.recorder->SetWireframe(true);
    client.recorder->SetTextureName(5, "Albedo");
    client.recorder->SetWireframe(false);
    DisplayList* list = reinterpret_cast<DisplayList*>(uintptr_t(1));
    EXPECT_FALSE(client.recorder->EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(client.recorder->GetCurrentRecordingContext().notCacheable);
    client.Sync();
    EXPECT_EQ(client.spy->CallTexts(),
              (std::vector<std::string>{"SetWireframe 1", "SetTextureName 5 Albedo", "SetWireframe 0"}));
    // The next recording starts clean.
    ASSERT_TRUE(client.recorder->BeginRecording());
    client.recorder->SetWireframe(true);
    EXPECT_TRUE(client.recorder->EndRecording(&list, nullptr));
    ASSERT_NE(list, nullptr);
    list->Release();
}

TEST_P(DisplayListModeTest, PassStencilReferenceAndStageFlagsComeBackWithEveryCall)
{
    ListClient client(GetParam());
    WeightsAndViewPass pass;
    ShaderValueBlock material(kMemTest);
    ASSERT_TRUE(client.recorder->BeginRecording());
    client.recorder->SetShadersMainThread(pass.programs, material, NoKeywords());
    client.recorder->SetPassStencilRef(3);
    DisplayList* list = nullptr;
    ASSERT_TRUE(client.recorder->EndRecording(&list, nullptr));
    // Another pass, without a vertex program, in between.
    ShaderPassPrograms fragmentOnly;
    StageProgram fragment(kShaderFragment);
    fragmentOnly.stages[kShaderFragment] = ShaderPassStage{nullptr, &fragment};
    client.recorder->SetShadersMainThread(fragmentOnly, material, NoKeywords());
    client.recorder->SetPassStencilRef(0);
    EXPECT_FALSE(client.recorder->IsShaderActive(kShaderVertex));
    list->Call(GetGlobalShaderProperties());
    EXPECT_TRUE(client.recorder->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(client.recorder->IsShaderActive(kShaderFragment));
    EXPECT_EQ(client.recorder->GetPassStencilRef(), 3);
    client.Sync();
    list->Release();
}

TEST_P(DisplayListModeTest, UploadsAndNamesMakeARecordingNotCacheable)
{
    const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case
    {
        const char* name;
        void (*record)(GfxCommandRecorder& recorder, const uint8_t* pixels);
        bool cacheable;
    } cases[] = {
        {"state only", [](GfxCommandRecorder& r, const uint8_t*) { r.SetWireframe(true); }, true},
        {"texture name", [](GfxCommandRecorder& r, const uint8_t*) { r.SetTextureName(3, "Noise"); }, false},
        {"2D upload", [](GfxCommandRecorder& r, const uint8_t* p) { r.UploadTexture2D(3, 2, p, 16, 2, 2, 4, 1, 0, 0); },
         false},
        {"2D sub-upload",
         [](GfxCommandRecorder& r, const uint8_t* p) { r.UploadTextureSubData2D(3, p, 16, 0, 0, 0, 2, 2, 4); }, false},
        {"sparse tile",
         [](GfxCommandRecorder& r, const uint8_t* p) { r.UploadSparseTextureTile(3, 0, 0, 0, p, 16, 8); }, false},
    };
    ListClient client(GetParam());
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(client.recorder->BeginRecording());
        test.record(*client.recorder, pixels);
        DisplayList* list = nullptr;
        EXPECT_EQ(client.recorder->EndRecording(&list, nullptr), test.cacheable);
        EXPECT_EQ(list != nullptr, test.cacheable);
        if (list != nullptr)
            list->Release();
        client.Sync();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DisplayListModeTest,
                         testing::Values(kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded));

TEST(DisplayListCallTest, TheCallCommandCarriesThePointerThenOneBlockPerPatchedTable)
{
    struct Case
    {
        const char* name;
        bool withShaders;
        size_t valueBytes;
    } cases[] = {{"no patches", false, 0}, {"float[4] and a matrix", true, 4 * 4 + 64}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ListClient client(kGfxThreadingModeThreaded);
        WeightsAndViewPass pass;
        ShaderValueBlock material(kMemTest);
        ASSERT_TRUE(client.recorder->BeginRecording());
        client.recorder->SetWireframe(false);
        if (test.withShaders)
            client.recorder->SetShadersMainThread(pass.programs, material,
                                                  NoKeywords());
        DisplayList* list = nullptr;
        ASSERT_TRUE(client.recorder->EndRecording(&list, nullptr));
        auto* recorded = static_cast<RecordedDisplayList*>(list);
        client.HoldWorker();

        RingStreamBuffer& ring = *client.recorder->GetCommandStream();
        const uint32_t before = ring.GetPublishedWritePosition();
        list->Call(GetGlobalShaderProperties());
        const uint32_t after = ring.GetPublishedWritePosition();
        const uint8_t* bytes = static_cast<const uint8_t*>(ring.GetReadBuffer());
        uint32_t id = 0;
        std::memcpy(&id, bytes + before % kListTestRing, 4);
        EXPECT_EQ(id, uint32_t(kGfxCommandCallDisplayList));
        const uint32_t pointerAt = (before + 4 + 7) & ~7u;
        uint64_t pointer = 0;
        std::memcpy(&pointer, bytes + pointerAt % kListTestRing, 8);
        EXPECT_EQ(pointer, recorded->StreamRecord());
        EXPECT_EQ(after - pointerAt, 8 + test.valueBytes);

        client.OpenWorker();
        list->Release();
    }
}

TEST(DisplayListCallTest, TwoCallsBeforeTheWorkerReplaysHoldThreeReferencesAndTheirOwnValues)
{
    ListClient client(kGfxThreadingModeThreaded);
    WeightsAndViewPass pass;
    ShaderValueBlock material(kMemTest);
    RecordedDisplayList* list = RecordWeightsPass(client, pass, material, nullptr);
    ASSERT_NE(list, nullptr);
    client.HoldWorker();
    client.spy->ClearCalls();
    ShaderValueBlock& global = GetGlobalShaderProperties();
    SetWeights(global, {1});
    list->Call(global);
    SetWeights(global, {2});
    list->Call(global);
    EXPECT_EQ(list->GetReferenceCount(), 3);
    client.OpenWorker();
    EXPECT_EQ(list->GetReferenceCount(), 1);
    EXPECT_EQ(client.ShaderCalls(), (std::vector<std::string>{"worker SetShaders 1:[1 0 0 0][0]",
                                                              "worker SetShaders 1:[2 0 0 0][0]"}));
    list->Release();
}

TEST(DisplayListCallTest, ANotCacheableListDiesOnceTheWorkerHasReplayedIt)
{
    ListClient client(kGfxThreadingModeThreaded);
    client.HoldWorker();
    ASSERT_TRUE(client.recorder->BeginRecording());
    client.recorder->SetTextureName(2, "Lightmap");
    DisplayList* list = nullptr;
    EXPECT_FALSE(client.recorder->EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    // Nothing reached the device yet: the worker still holds the one reference.
    EXPECT_EQ(client.spy->Count("SetTextureName"), 0u);
    client.OpenWorker();
    EXPECT_EQ(client.spy->Count("SetTextureName 2 Lightmap"), 1u);
}

TEST(DisplayListCallTest, ARecordingInsideAnOwnershipBracketEndsOnTheDirectRouting)
{
    ListClient client(kGfxThreadingModeThreaded);
    client.recorder->AcquireThreadOwnership();
    ASSERT_FALSE(client.recorder->IsSerializing());
    ASSERT_TRUE(client.recorder->BeginRecording());
    client.recorder->SetWireframe(true);
    DisplayList* list = nullptr;
    ASSERT_TRUE(client.recorder->EndRecording(&list, nullptr));
    // The main thread owns the device: the list ran here, not on the worker.
    EXPECT_FALSE(client.recorder->IsSerializing());
    client.recorder->SetWireframe(false);
    client.recorder->ReleaseThreadOwnership();
    client.Sync();
    std::vector<std::string> calls;
    for (const SpyCall& call : client.spy->Calls())
    {
        if (call.call.compare(0, 12, "SetWireframe") == 0)
            calls.push_back(call.thread + " " + call.call);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"main SetWireframe 1", "main SetWireframe 0"}));
    list->Release();
}

// ---- patches resolved on their own ----

struct PatchCase
{
    const char* name;
    int kind;
    DisplayListPatch patch;
    std::vector<float> expected;
};

TEST(DisplayListPatchTest, EachPatchTakesWhatIsThereAndFillsTheRest)
{
    ShaderValueBlock block(kMemTest);
    const int32_t weights = MakePropertyNameHandle("_PatchWeights");
    const float two[2] = {3, 4};
    block.SetArray(weights, kShaderPropertyFloat, two, 2);
    const int32_t tint = MakePropertyNameHandle("_PatchTint");
    const float tintValue[4] = {1, 2, 3, 4};
    block.SetVector(tint, tintValue);
    const int32_t missing = MakePropertyNameHandle("_PatchMissing");
    BuiltinValueBlock builtins;
    builtins.matrices[1] = MatrixWith13(5);
    const uint32_t position = block.GetOffset(block.Find(kShaderPropertyFloat, weights));

    const PatchCase cases[] = {
        {"known position, 2 of 4", kPatchFloats, {0, weights, int32_t(position), 0, 0, 2, 4}, {3, 4, 0, 0}},
        {"looked up, 2 of 4", kPatchFloats, {0, weights, -1, 0, 0, 1, 4}, {3, 4, 0, 0}},
        {"missing float", kPatchFloats, {0, missing, -1, 0, 0, 1, 2}, {0, 0}},
        {"no name", kPatchFloats, {0, -1, -1, 0, 0, 1, 1}, {0}},
        {"vector looked up", kPatchVectors, {0, tint, -1, 0, 0, 1, 1}, {1, 2, 3, 4}},
        {"built-in matrix then identity", kPatchMatrices, {0, kViewMatrixBuiltin, 1, 0, 0, 1, 2},
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const PatchCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<float> out(test.expected.size(), -1.0f);
        ResolveDisplayListPatch(test.kind, test.patch, block, builtins, reinterpret_cast<uint8_t*>(out.data()));
        EXPECT_EQ(out, test.expected);
    }
}

// A list of one SetTextures command whose binding a texture patch covers.
class TexturePatchTest : public testing::Test
{
protected:
    TexturePatchTest() : recording(RingStreamBuffer::kModeGrowable, 0, kMemTest), ring(nullptr, 0), worker(&ring)
    {
        spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) ShaderSpyDevice();
        worker.SetRealDevice(spy);
        const int32_t head[2] = {kShaderFragment, 1};
        // What the recording bound: unit 0 and a texture that is gone by now.
        const GfxTextureBinding recorded = {0, 0, 0, 99};
        GfxCommandArgs args;
        args.AddSpan(head, sizeof(head));
        args.AddSpan(&recorded, sizeof(recorded));
        EXPECT_TRUE(WriteGfxCommand(recording, kGfxCommandSetTextures, args));
        EXPECT_TRUE(WriteGfxCommand(recording, kGfxCommandEndOfDisplayList, GfxCommandArgs()));
    }
    ~TexturePatchTest() override
    {
        worker.SetRealDevice(nullptr);
        DeleteLabelled(spy, kMemGfxDevice);
    }
    RecordedDisplayList* MakeList(const DisplayListPatch& patch)
    {
        RecordingContext context;
        context.patches.tables[kPatchTextures].push_back(patch);
        context.patches.totals[kPatchTextures] = 1;
        return new (kMemGfxDevice, 16, __FILE__, __LINE__)
            RecordedDisplayList(kMemGfxDevice, recording.GetReadBuffer(), recording.GetDataSize(), context);
    }

    RingStreamBuffer recording;
    RingStreamBuffer ring;
    GfxDeviceWorker worker;
    ShaderSpyDevice* spy;
};

TEST_F(TexturePatchTest, APatchWithoutAKnownPositionLooksTheNameUpAndKeepsItsUnitAndSampler)
{
    const int32_t detail = MakePropertyNameHandle("_PatchDetailTex");
    ShaderValueBlock withTexture(kMemTest);
    withTexture.SetTextureWithDimension(detail, 77, 2, 0);
    ShaderValueBlock without(kMemTest);
    without.SetFloat(MakePropertyNameHandle("_PatchOther"), 1.0f);
    const uint32_t known = withTexture.GetOffset(withTexture.Find(kShaderPropertyTexture, detail));
    BuiltinValueBlock builtins;
    builtins.textures[4].textureID = 55;
    struct Case
    {
        const char* name;
        int32_t patchName;
        int32_t position;
        const ShaderValueBlock* block;
        const char* binding;
    } cases[] = {
        {"looked up", detail, -1, &withTexture, "3/2/77"},
        {"absent", detail, -1, &without, "3/2/0"},
        {"known position", detail, int32_t(known), &withTexture, "3/2/77"},
        {"built-in", int32_t(4u | kFastPropertyBuiltinTexture), 4, &without, "3/2/55"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        RecordedDisplayList* list = MakeList(DisplayListPatch{12, test.patchName, test.position, 3, 2, 1, 1});
        list->PatchInPlace(*test.block, builtins);
        spy->ClearCalls();
        worker.CallRecordedBlock(*list);
        EXPECT_EQ(spy->CallTexts(), std::vector<std::string>{std::string("SetTextures 2 ") + test.binding});
        // The stream's block carries the same binding.
        dynamic_array<uint8_t> values(kMemTest);
        ASSERT_TRUE(list->WritePatchValues(kPatchTextures, *test.block, builtins, values));
        ASSERT_EQ(values.size(), sizeof(GfxTextureBinding));
        GfxTextureBinding binding;
        std::memcpy(&binding, values.data(), sizeof(binding));
        EXPECT_EQ(ShaderSpyDevice::BindingText(binding), test.binding);
        list->Release();
    }
}

// ---- the worker's side of the call command ----

class WorkerCallTest : public testing::Test
{
protected:
    WorkerCallTest() : ring(RingStreamBuffer::kModeThreaded, kListTestRing, kMemGfxThread), worker(&ring)
    {
        spy = new (kMemGfxDevice, 16, __FILE__, __LINE__) ShaderSpyDevice();
        worker.SetRealDevice(spy);
    }
    ~WorkerCallTest() override
    {
        worker.SetRealDevice(nullptr);
        DeleteLabelled(spy, kMemGfxDevice);
    }

    RingStreamBuffer ring;
    GfxDeviceWorker worker;
    ShaderSpyDevice* spy;
};

TEST_F(WorkerCallTest, AfterTheNestedDispatchTheLastCommandIsTheCallAndItsReferenceIsDropped)
{
    RingStreamBuffer recording(RingStreamBuffer::kModeGrowable, 0, kMemTest);
    GfxCommandArgs wireframe;
    wireframe.AddValue(1);
    ASSERT_TRUE(WriteGfxCommand(recording, kGfxCommandSetWireframe, wireframe));
    ASSERT_TRUE(WriteGfxCommand(recording, kGfxCommandEndOfDisplayList, GfxCommandArgs()));
    RecordingContext context;
    auto* list = new (kMemGfxDevice, 16, __FILE__, __LINE__)
        RecordedDisplayList(kMemGfxDevice, recording.GetReadBuffer(), recording.GetDataSize(), context);

    list->AddReference();
    GfxCommandArgs call;
    call.AddValue(list->StreamRecord());
    for (int kind = 0; kind < kPatchKindCount; ++kind)
        call.AddSpan(nullptr, 0);
    ASSERT_TRUE(WriteGfxCommand(ring, kGfxCommandCallDisplayList, call));
    ring.PublishWritten();
    EXPECT_EQ(worker.DispatchCommand(ring), 0);
    EXPECT_EQ(worker.GetLastCommand(), uint32_t(kGfxCommandCallDisplayList));
    EXPECT_EQ(spy->CallTexts(), std::vector<std::string>{"SetWireframe 1"});
    EXPECT_EQ(list->GetReferenceCount(), 1);
    list->Release();
}

// ---- the player's own start-up over the null device ----

using DisplayListOnNullDevice = orvix::test::NullGfxDeviceInModeFixture;

TEST_P(DisplayListOnNullDevice, APassIsRecordedCalledAndReleasedInEveryRecordingMode)
{
    GetGlobalShaderProperties().Clear();
    WeightsAndViewPass pass;
    ShaderValueBlock material(kMemTest);
    SetWeights(material, {1, 2, 3, 4});
    ASSERT_TRUE(device->BeginRecording());
    device->SetShadersMainThread(pass.programs, material, NoKeywords());
    DisplayList* list = nullptr;
    ASSERT_TRUE(device->EndRecording(&list, nullptr));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i)
        list->Call(GetGlobalShaderProperties());
    device->FinishRendering();
    list->Release();
}

INSTANTIATE_TEST_SUITE_P(Modes, DisplayListOnNullDevice,
                         testing::Values(kGfxThreadingModeNonThreaded, kGfxThreadingModeThreaded));
} // namespace
