#pragma once
// A fresh object world with GameObjects, Transforms, the engine's four level
// manager classes and a global manager class, a persistent store over a folder of
// the test's own, a new scene registry, and a scripting runtime stand-in
// that records every call of the scene manager's managed events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Assets/SceneRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Tests/Support/EngineMessageCapture.h"
#include "Tests/Support/SerializedFileWriter/FixtureScene.h"
#include "Tests/Support/TemporaryFolder.h"

namespace orvix::test
{
// The registered level manager classes of slots 0 to 3:
// OcclusionCullingSettings, RenderSettings, LightmapSettings, NavMeshSettings.
const TypeRecord* LevelManagerType(int32_t slot);
const TypeRecord* GlobalManagerType();

// A global manager that a level file must not bring in.
class FixtureGlobalManager : public GlobalGameManager
{
public:
    FixtureGlobalManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    const TypeRecord* GetType() const override { return GlobalManagerType(); }
};

class SceneTest : public ::testing::Test
{
public:
    // Classes a derived suite adds to the world (set before SetUp).
    static void (*s_RegisterMore)();
    // "Internal_SceneLoaded(handle,mode)", "Internal_SceneUnloaded(handle)",
    // "Internal_ActiveSceneChanged(previous,next)" and other static calls
    // as "Class.Method", in order; tests add their own events.
    static std::vector<std::string>& ManagedCalls();

protected:
    void SetUp() override;
    void TearDown() override;

    SceneRegistry& Registry() { return *GetSceneManager(); }
    // A GameObject with a Transform, awakened so it joins the scene that
    // new roots join now.
    static GameObject& NewRoot(const char* name);
    static GameObject& NewChild(GameObject& father, const char* name);
    static std::vector<std::string> RootNames(const SceneRecord& scene);
    std::string Write(const std::string& name, const FixtureFile& file);

    static std::string Loaded(const SceneRecord* scene, int mode);
    static std::string Unloaded(const SceneRecord* scene);
    static std::string ActiveChanged(const SceneRecord* previous, const SceneRecord* next);

    TemporaryFolder folder;
    EngineMessageCapture messages;
};
} // namespace orvix::test
