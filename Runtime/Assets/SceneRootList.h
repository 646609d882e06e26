#pragma once
// The root Transforms of a scene, linked through each Transform's root-list
// link, and the scene record that owns them. Main thread only.
#include <cstdint>

#include "Runtime/Objects/Transform.h"

class Scene;

using SceneRootAddedCallback = void (*)(Scene& scene, Transform& root);

class SceneRootList
{
public:
    SceneRootList();
    ~SceneRootList();
    SceneRootList(const SceneRootList&) = delete;
    SceneRootList& operator=(const SceneRootList&) = delete;

    // Links a root at the end of the scene's list (nothing when the root is
    // in a list already) and runs the scene's root-added callbacks.
    static void Add(Scene& scene, Transform& root);
    // Unlinks a Transform from its scene's list and clears its scene.
    static void Remove(Transform& transform);

    int32_t GetCount() const { return m_Count; }
    // In list order; null past the end.
    Transform* GetRoot(int32_t index) const;

private:
    TransformSceneRootLink m_Head;
    int32_t m_Count = 0;
};

class Scene
{
public:
    static constexpr int kMaxRootAddedCallbacks = 8;

    explicit Scene(int32_t handle) : m_Handle(handle) {}

    int32_t GetHandle() const { return m_Handle; }
    SceneRootList& GetRoots() { return m_Roots; }
    const SceneRootList& GetRoots() const { return m_Roots; }
    // False when the callbacks are full.
    bool AddRootAddedCallback(SceneRootAddedCallback callback);
    void RunRootAddedCallbacks(Transform& root);

private:
    int32_t m_Handle;
    SceneRootList m_Roots;
    SceneRootAddedCallback m_Callbacks[kMaxRootAddedCallbacks] = {};
    int m_CallbackCount = 0;
};

// Installs the root-list operations into the Transforms and the scene
// handle query into GameObjects; the active scene is where new roots go
// (null: none).
void InstallSceneRootCalls();
void UninstallSceneRootCalls();
void SetActiveScene(Scene* scene);
Scene* GetActiveScene();
