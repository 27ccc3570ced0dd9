#include "Runtime/SceneManager/SceneManager.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    RuntimeSceneManager* s_SceneManager = nullptr;
    InitCleanupNode s_Node;

    void InitSceneManager(void*) { CreateSceneManager(); }
    void CleanupSceneManager(void*) { DestroySceneManager(); }

    struct RegisterNode
    {
        RegisterNode() { RegisterInitCleanupNode(&s_Node, InitSceneManager, CleanupSceneManager, 0, nullptr); }
    } s_RegisterNode;
}

RuntimeScene::RuntimeScene(int handle, const char* name)
    : m_Handle(handle), m_Name(name ? name : "", kMemDefault), m_GameObjectCount(0)
{
}

RuntimeSceneManager::RuntimeSceneManager() : m_Scenes(kMemDefault), m_Active(nullptr), m_NextHandle(1), m_Listener(nullptr) {}

RuntimeSceneManager::~RuntimeSceneManager()
{
    while (!m_Scenes.empty())
        DestroyScene(m_Scenes.back());
}

RuntimeScene* RuntimeSceneManager::CreateScene(const char* name)
{
    void* memory = AllocateWithLabel(sizeof(RuntimeScene), kMemDefault, alignof(RuntimeScene));
    RuntimeScene* scene = new (memory) RuntimeScene(m_NextHandle++, name);
    m_Scenes.push_back(scene);
    return scene;
}

void RuntimeSceneManager::DestroyScene(RuntimeScene* scene)
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i] != scene)
            continue;
        m_Scenes.erase(m_Scenes.begin() + i);
        while (ListNode<Transform>* node = scene->GetRoots().first())
            RemoveTransformFromSceneRoots(*node->owner);
        if (m_Active == scene)
            m_Active = nullptr;
        scene->~RuntimeScene();
        FreeWithLabel(scene, kMemDefault);
        return;
    }
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int handle) const
{
    for (RuntimeScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    return nullptr;
}

RuntimeScene* RuntimeSceneManager::GetActiveScene() const { return m_Active ? m_Active : GetLastScene(); }

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene)
{
    for (RuntimeScene* s : m_Scenes)
    {
        if (s == scene)
        {
            m_Active = scene;
            return true;
        }
    }
    return false;
}

RuntimeSceneManager* GetSceneManagerPtr() { return s_SceneManager; }
RuntimeSceneManager& GetSceneManager() { return *s_SceneManager; }

void CreateSceneManager()
{
    if (s_SceneManager)
        return;
    void* memory = AllocateWithLabel(sizeof(RuntimeSceneManager), kMemDefault, alignof(RuntimeSceneManager));
    s_SceneManager = new (memory) RuntimeSceneManager();
}

void DestroySceneManager()
{
    if (!s_SceneManager)
        return;
    s_SceneManager->~RuntimeSceneManager();
    FreeWithLabel(s_SceneManager, kMemDefault);
    s_SceneManager = nullptr;
}

void AddTransformToSceneRoots(RuntimeScene* scene, Transform& transform)
{
    if (scene == nullptr || transform.GetSceneRootNode().IsInList())
        return;
    scene->GetRoots().push_back(transform.GetSceneRootNode());
    transform.SetSceneStored(scene);
}

void RemoveTransformFromSceneRoots(Transform& transform)
{
    if (transform.GetSceneRootNode().IsInList())
        transform.GetSceneRootNode().RemoveFromList();
    transform.SetSceneStored(nullptr);
}

void NotifyGameObjectSceneChanged(GameObject& gameObject, RuntimeScene* newScene, RuntimeScene* oldScene)
{
    if (newScene == oldScene)
        return;
    if (oldScene)
        oldScene->AdjustGameObjectCount(-1);
    if (newScene)
        newScene->AdjustGameObjectCount(1);
    const int oldHandle = oldScene ? oldScene->GetHandle() : 0;
    const int newHandle = newScene ? newScene->GetHandle() : 0;
    if (oldHandle != newHandle && s_SceneManager && s_SceneManager->GetSceneChangeListener())
        s_SceneManager->GetSceneChangeListener()(gameObject, newScene, oldScene);
}
