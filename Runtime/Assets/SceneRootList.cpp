#include "Runtime/Assets/SceneRootList.h"

#include "Runtime/Objects/GameObject.h"

namespace
{
// Main thread only.
Scene* g_ActiveScene = nullptr;

Scene* LoadingOrActiveScene()
{
    return g_ActiveScene;
}

void AddRoot(Scene* scene, Transform& transform)
{
    if (scene != nullptr)
        SceneRootList::Add(*scene, transform);
}

void RemoveRoot(Transform& transform)
{
    SceneRootList::Remove(transform);
}

int32_t HandleOfScene(const Scene* scene)
{
    return scene != nullptr ? scene->GetHandle() : -1;
}

const TransformSceneCalls kSceneCalls = {&LoadingOrActiveScene, &LoadingOrActiveScene, &AddRoot, &RemoveRoot};
} // namespace

SceneRootList::SceneRootList()
{
    m_Head.previous = &m_Head;
    m_Head.next = &m_Head;
}

SceneRootList::~SceneRootList()
{
    // Roots still listed must not point at the list or the scene any more.
    TransformSceneRootLink* link = m_Head.next;
    while (link != &m_Head)
    {
        TransformSceneRootLink* following = link->next;
        link->previous = nullptr;
        link->next = nullptr;
        if (link->owner != nullptr)
            link->owner->SetSceneInternal(nullptr);
        link = following;
    }
}

void SceneRootList::Add(Scene& scene, Transform& root)
{
    TransformSceneRootLink& link = root.GetSceneRootLink();
    if (link.IsLinked())
        return;
    SceneRootList& list = scene.GetRoots();
    link.owner = &root;
    link.previous = list.m_Head.previous;
    link.next = &list.m_Head;
    list.m_Head.previous->next = &link;
    list.m_Head.previous = &link;
    ++list.m_Count;
    root.SetSceneInternal(&scene);
    scene.RunRootAddedCallbacks(root);
}

void SceneRootList::Remove(Transform& transform)
{
    TransformSceneRootLink& link = transform.GetSceneRootLink();
    Scene* scene = transform.GetSceneInternal();
    if (link.IsLinked())
    {
        link.previous->next = link.next;
        link.next->previous = link.previous;
        link.previous = nullptr;
        link.next = nullptr;
        if (scene != nullptr)
            --scene->GetRoots().m_Count;
    }
    transform.SetSceneInternal(nullptr);
}

Transform* SceneRootList::GetRoot(int32_t index) const
{
    const TransformSceneRootLink* link = m_Head.next;
    for (int32_t i = 0; link != &m_Head; ++i, link = link->next)
    {
        if (i == index)
            return link->owner;
    }
    return nullptr;
}

bool Scene::AddRootAddedCallback(SceneRootAddedCallback callback)
{
    if (m_CallbackCount == kMaxRootAddedCallbacks)
        return false;
    m_Callbacks[m_CallbackCount++] = callback;
    return true;
}

void Scene::RunRootAddedCallbacks(Transform& root)
{
    for (int i = 0; i < m_CallbackCount; ++i)
        m_Callbacks[i](*this, root);
}

void InstallSceneRootCalls()
{
    SetTransformSceneCalls(&kSceneCalls);
    SetSceneHandleQuery(&HandleOfScene);
}

void UninstallSceneRootCalls()
{
    SetTransformSceneCalls(nullptr);
    SetSceneHandleQuery(nullptr);
}

void SetActiveScene(Scene* scene)
{
    g_ActiveScene = scene;
}

Scene* GetActiveScene()
{
    return g_ActiveScene;
}
