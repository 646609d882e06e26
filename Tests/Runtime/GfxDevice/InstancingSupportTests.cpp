#include "Runtime/GfxDevice/InstancingSupport.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "Runtime/Core/EngineCallbacks.h"
#include "Runtime/Core/RuntimeInitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Runtime/GfxDevice/InstancingFixtures.h"

namespace
{
using orvix::test::InstancingSupportScope;

TEST(InstancingSupportTest, RendererAndCapabilitiesGiveTheFlags)
{
    struct Case
    {
        int renderer;
        int32_t maxConstantBufferSize;
        bool instancing;
        uint32_t flags;
        uint32_t maximum;
        bool bucketed;
    } cases[] = {
        {17, 65536, true, 0x7, 65536, true},  {21, 65536, true, 0xB, 65536, false},
        {8, 16384, true, 0x1, 16384, false},  {11, 131072, true, 0x7, 65536, true},
        {4, 65536, true, 0x1, 65536, false},  {17, 65536, false, 0x0, 0, false},
        {17, 0, true, 0x1, 0, false},
    };
    for (const Case& c : cases)
    {
        InstancingSupportScope scope(c.renderer, c.maxConstantBufferSize, c.instancing);
        EXPECT_EQ(c.flags, GetInstancingSupportFlags()) << c.renderer;
        if (c.instancing)
        {
            EXPECT_EQ(c.maximum, GetMaxInstancingConstantBufferSize()) << c.renderer;
        }
        EXPECT_EQ(c.instancing, IsInstancingSupported()) << c.renderer;
        EXPECT_EQ(c.bucketed, UsesBucketedInstanceCounts()) << c.renderer;
    }
}

// The player's road: the static registration's start-up step puts the
// callback in the capabilities list, and creating the device runs it.
TEST(InstancingSupportTest, StartUpRegistersTheCallbackThatDeviceCreationRuns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EngineCallbacks::EventList& list = GetEngineCallbacks().graphicsCapsInitialized;
            const bool absentBefore = list.IndexOf(&InitializeInstancingSupport) < 0;
            RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
            const bool registered = list.IndexOf(&InitializeInstancingSupport) >= 0;
            const bool named = FastPropertyName{kInstancingObjectToWorldArrayName}.GetName() ==
                               std::string("orvix_ObjectToWorldArray");
            ResetGfxDeviceOptions();
            SetForcedGfxRenderer(kGfxRendererNull);
            GfxDevice* device = CreateGfxDevice();
            // The null device reports no instancing.
            const bool offOnNull = device != nullptr && GetInstancingSupportFlags() == 0;
            GetGraphicsCaps()->shaderCaps |= 1 << 11;
            GetGraphicsCaps()->maxConstantBufferSize = 16384;
            FinishGraphicsCaps(*GetGraphicsCaps());
            const bool on = GetInstancingSupportFlags() == kInstancingSupported &&
                            GetMaxInstancingConstantBufferSize() == 16384;
            DestroyMainGfxDevice();
            RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
            const bool removed = list.IndexOf(&InitializeInstancingSupport) < 0;
            std::_Exit(absentBefore && registered && named && offOnNull && on && removed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
