#include "Runtime/SceneManager/SceneManager.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/CoreScriptingBindings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    RuntimeSceneManager* s_SceneManager = nullptr;
    InitCleanupNode s_Node;

    void InitSceneManager(void*) { CreateSceneManager(); }
    void CleanupSceneManager(void*) { DestroySceneManager(); }

    void KeepRootAcrossLoads(GameObject& root)
    {
        if (s_SceneManager)
            s_SceneManager->DontDestroyOnLoad(root);
    }

    struct RegisterNode
    {
        RegisterNode() { RegisterInitCleanupNode(&s_Node, InitSceneManager, CleanupSceneManager, kInitOrderDefault, nullptr); }
    } s_RegisterNode;
}

RuntimeScene::RuntimeScene(int handle, const char* name)
    : m_Handle(handle), m_Name(name ? name : "", kMemDefault), m_LoadingState(kLoaded), m_GameObjectCount(0)
{
}

namespace
{
    void UnlinkRoots(RuntimeScene* scene)
    {
        while (ListNode<Transform>* node = scene->GetRoots().first())
            RemoveTransformFromSceneRoots(*node->owner);
    }

    char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

    bool EqualFolded(const char* a, size_t aLength, const char* b, size_t bLength)
    {
        if (aLength != bLength)
            return false;
        for (size_t i = 0; i < aLength; ++i)
            if (Lower(a[i]) != Lower(b[i]))
                return false;
        return true;
    }
}

bool SceneNameMatches(const char* sceneName, const char* name)
{
    if (sceneName == nullptr || name == nullptr)
        return false;
    const size_t nameLength = std::strlen(name);
    if (std::strchr(name, '/') != nullptr)
        return EqualFolded(sceneName, std::strlen(sceneName), name, nameLength);
    const char* slash = std::strrchr(sceneName, '/');
    const char* last = slash ? slash + 1 : sceneName;
    return EqualFolded(last, std::strlen(last), name, nameLength);
}

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemDefault), m_DontDestroyOnLoad(nullptr), m_Active(nullptr), m_NextHandle(1), m_Listener(nullptr)
{
    void* memory = AllocateWithLabel(sizeof(RuntimeScene), kMemSceneManager, alignof(RuntimeScene));
    m_DontDestroyOnLoad = new (memory) RuntimeScene(m_NextHandle++, "DontDestroyOnLoad");
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    while (!m_Scenes.empty())
        DestroyScene(m_Scenes.back());
    UnlinkRoots(m_DontDestroyOnLoad);
    m_DontDestroyOnLoad->~RuntimeScene();
    FreeWithLabel(m_DontDestroyOnLoad, kMemSceneManager);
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
        UnlinkRoots(scene);
        if (m_Active == scene)
            m_Active = nullptr;
        scene->~RuntimeScene();
        FreeWithLabel(scene, kMemDefault);
        return;
    }
}

void RuntimeSceneManager::UnloadAllScenesForSingleLoad()
{
    for (size_t i = m_Scenes.size(); i-- > 0;)
        if (m_Scenes[i]->GetLoadingState() != RuntimeScene::kLoading)
            DestroyScene(m_Scenes[i]);
    m_Active = nullptr;
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int handle) const
{
    for (RuntimeScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    return m_DontDestroyOnLoad->GetHandle() == handle ? m_DontDestroyOnLoad : nullptr;
}

RuntimeScene* RuntimeSceneManager::FindSceneByName(const char* name) const
{
    for (RuntimeScene* scene : m_Scenes)
        if (SceneNameMatches(scene->GetName(), name))
            return scene;
    return nullptr;
}

void RuntimeSceneManager::DontDestroyOnLoad(GameObject& root)
{
    Transform* transform = root.QueryComponent<Transform>();
    if (transform == nullptr || transform->GetParent() != nullptr)
        return;
    RuntimeScene* old = transform->GetScene();
    if (old == m_DontDestroyOnLoad)
        return;
    RemoveTransformFromSceneRoots(*transform);
    AddTransformToSceneRoots(m_DontDestroyOnLoad, *transform);
    NotifyGameObjectSceneChanged(root, m_DontDestroyOnLoad, old);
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
    SetDontDestroyOnLoadFunction(&KeepRootAcrossLoads);
}

void DestroySceneManager()
{
    if (!s_SceneManager)
        return;
    SetDontDestroyOnLoadFunction(nullptr);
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
