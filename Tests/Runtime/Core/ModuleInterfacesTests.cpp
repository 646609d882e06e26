#include "Runtime/Core/ModuleInterfaces.h"

#include <gtest/gtest.h>

#include "Runtime/Math/Vector3f.h"

namespace
{
TEST(ModuleInterfacesTest, EverySlotStartsNullAndHoldsWhatIsSet)
{
    struct Slot
    {
        const char* name;
        void* (*get)();
        void (*set)(void*);
    };
#define ORVIX_SLOT(Name, Type)                                                                                         \
    Slot                                                                                                               \
    {                                                                                                                  \
#Name, [] { return static_cast<void*>(Get##Name##Interface()); },                                             \
         [](void* value) { Set##Name##Interface(static_cast<Type*>(value)); }        \
    }
    const Slot slots[] = {
        ORVIX_SLOT(Physics2DQuery, Physics2DQueryModuleInterface),
        ORVIX_SLOT(Cloth, ClothModuleInterface),
        ORVIX_SLOT(Physics, PhysicsModuleInterface),
        ORVIX_SLOT(TextRendering, TextRenderingModuleInterface),
        ORVIX_SLOT(ScreenCapture, ScreenCaptureModuleInterface),
        ORVIX_SLOT(PauseState, PauseStateModuleInterface),
        ORVIX_SLOT(IMGUI, IMGUIModuleInterface),
        ORVIX_SLOT(NetworkTransport, NetworkTransportModuleInterface),
        ORVIX_SLOT(OcclusionCulling, OcclusionCullingModuleInterface),
        ORVIX_SLOT(RealtimeGI, RealtimeGIModuleInterface),
        ORVIX_SLOT(ParticleSystem, ParticleSystemModuleInterface),
        ORVIX_SLOT(Audio, AudioModuleInterface),
        ORVIX_SLOT(Animation, AnimationModuleInterface),
        ORVIX_SLOT(Vehicles, VehiclesModuleInterface),
        ORVIX_SLOT(VR, VRModuleInterface),
        ORVIX_SLOT(PhysicsQuery, PhysicsQueryModuleInterface),
        ORVIX_SLOT(ClusterRendering, ClusterRenderingModuleInterface),
        ORVIX_SLOT(Video, VideoModuleInterface),
        ORVIX_SLOT(Canvas, CanvasModuleInterface),
        ORVIX_SLOT(Terrain, TerrainModuleInterface),
        ORVIX_SLOT(AnimationNetwork, AnimationNetworkModuleInterface),
        ORVIX_SLOT(TerrainPhysics, TerrainPhysicsModuleInterface),
    };
#undef ORVIX_SLOT
    static_assert(sizeof(slots) / sizeof(slots[0]) == 22);
    for (const Slot& slot : slots)
        EXPECT_EQ(slot.get(), nullptr) << slot.name;

    // Each slot is its own: setting one leaves every other null.
    static int objects[22];
    for (size_t i = 0; i < 22; ++i)
    {
        slots[i].set(&objects[i]);
        for (size_t j = 0; j < 22; ++j)
            EXPECT_EQ(slots[j].get(), j == i ? static_cast<void*>(&objects[i]) : nullptr) << slots[j].name;
        slots[i].set(nullptr);
    }
}

TEST(ModuleInterfacesTest, BoxOverlapsAnyBox)
{
    const Vector3f boxes[] = {
        {0, 0, 0},
        {1, 1, 1}, // centre, extents
        {10, 0, 0},
        {1, 1, 1},
    };
    const struct
    {
        const char* name;
        Vector3f centre;
        Vector3f extents;
        int count;
        bool expected;
    } cases[] = {
        {"no boxes", {0, 0, 0}, {1, 1, 1}, 0, false},
        {"inside the first", {0.5f, 0, 0}, {0.1f, 0.1f, 0.1f}, 2, true},
        {"touching on x", {1.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, 2, true},
        {"apart on x", {1.75f, 0, 0}, {0.5f, 0.5f, 0.5f}, 2, false},
        {"touching on z only at a corner", {2, 2, 2}, {1, 1, 1}, 2, true},
        {"just apart on y", {0, 2.01f, 0}, {1, 1, 1}, 2, false},
        {"overlaps only the second", {8.5f, 0, 0}, {0.6f, 0.1f, 0.1f}, 2, true},
        {"second box not counted", {8.5f, 0, 0}, {0.6f, 0.1f, 0.1f}, 1, false},
        {"between the two", {5, 0, 0}, {1, 1, 1}, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoxOverlapsAnyBox(c.centre, c.extents, boxes, c.count), c.expected) << c.name;
}
} // namespace
