#include "managed/common-framework/Core/HierarchyHelpers.h"

#include <deque>
#include <vector>

#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Time.h"

namespace TallowinCommonCore
{
    using VezozEngine::GameObject;
    using VezozEngine::Transform;

    namespace
    {
        const mrt::Ref<Logger>& Log()
        {
            static const mrt::Ref<Logger> s_Log = Logger::For<HierarchyHelpers>();
            return s_Log;
        }
    }

    mrt::Ref<mrt::String>& SceneHistory::Remembered()
    {
        static mrt::Ref<mrt::String> s_Previous = mrt::String::Empty();
        return s_Previous;
    }

    mrt::Ref<mrt::String> SceneHistory::get_PreviousScene() { return Remembered(); }

    void SceneHistory::LoadScene(const mrt::Ref<mrt::String>& sceneName)
    {
        Remembered() = VezozEngine::Application::get_activeSceneName();
        VezozEngine::Time::set_timeScale(1.0f);
        VezozEngine::Application::LoadSceneByName(sceneName);
    }

    void SceneHistory::LoadPreviousScene()
    {
        mrt::Ref<mrt::String> previous = Remembered();
        Remembered() = VezozEngine::Application::get_activeSceneName();
        VezozEngine::Application::LoadSceneByName(previous);
    }

    mrt::Enumerator DescendantSequence::GetEnumerator()
    {
        std::deque<mrt::Ref<Transform>> queue{m_Root};
        while (!queue.empty())
        {
            mrt::Ref<Transform> t = queue.front();
            queue.pop_front();
            for (int32_t i = 0; i < t->get_childCount(); ++i)
            {
                mrt::Ref<Transform> child = t->GetChild(i);
                co_yield mrt::Ref<mrt::Object>(child);
                queue.push_back(child);
            }
        }
        if (m_IncludeRoot)
            co_yield mrt::Ref<mrt::Object>(m_Root);
    }

    mrt::Ref<mrt::List<mrt::Ref<GameObject>>> HierarchyHelpers::FindChildren(const mrt::Ref<GameObject>& root, const mrt::Ref<mrt::String>& name,
                                                                            bool includeRoot)
    {
        mrt::Ref<mrt::List<mrt::Ref<GameObject>>> found = mrt::New<mrt::List<mrt::Ref<GameObject>>>();
        if (IsNull(root))
        {
            Log()->Warning(mrt::Str("FindChildren: the root object is null."));
            return found;
        }
        const mrt::Ref<Transform> rootTransform = root->get_transform();
        std::vector<mrt::Ref<Transform>> stack{rootTransform};
        while (!stack.empty())
        {
            mrt::Ref<Transform> t = stack.back();
            stack.pop_back();
            mrt::Ref<GameObject> gameObject = t->get_gameObject();
            if (!IsNull(gameObject) && mrt::String::CompareOrdinal(gameObject->get_name(), name) == 0 && (includeRoot || t != rootTransform))
                found->Add(gameObject);
            for (int32_t i = 0; i < t->get_childCount(); ++i)
                stack.push_back(t->GetChild(i));
        }
        return found;
    }

    mrt::Ref<GameObject> HierarchyHelpers::FindChild(const mrt::Ref<GameObject>& root, const mrt::Ref<mrt::String>& name, bool includeRoot)
    {
        mrt::Ref<mrt::List<mrt::Ref<GameObject>>> found = FindChildren(root, name, includeRoot);
        return found->Count() > 0 ? (*found)[0] : nullptr;
    }

    mrt::Ref<DescendantSequence> HierarchyHelpers::GetDescendants(const mrt::Ref<Transform>& root, bool includeRoot)
    {
        return mrt::New<DescendantSequence>(root, includeRoot);
    }

    void HierarchyHelpers::SetChildrenActive(const mrt::Ref<GameObject>& gameObject, bool active)
    {
        mrt::Ref<Transform> t = gameObject->get_transform();
        for (int32_t i = 0; i < t->get_childCount(); ++i)
            t->GetChild(i)->get_gameObject()->SetActive(active);
    }

    void HierarchyHelpers::DestroyChildren(const mrt::Ref<GameObject>& gameObject)
    {
        mrt::Ref<Transform> t = gameObject->get_transform();
        for (int32_t i = 0; i < t->get_childCount(); ++i)
            VezozEngine::Object::Destroy(t->GetChild(i)->get_gameObject());
    }

    void HierarchyHelpers::SetLayerRecursively(const mrt::Ref<GameObject>& gameObject, int32_t layer)
    {
        gameObject->set_layer(layer);
        mrt::Ref<Transform> t = gameObject->get_transform();
        for (int32_t i = 0; i < t->get_childCount(); ++i)
        {
            mrt::Ref<GameObject> child = t->GetChild(i)->get_gameObject();
            child->set_layer(layer);
            SetLayerRecursively(child, layer);
        }
    }

    mrt::Ref<Transform> HierarchyHelpers::FindChildOrLog(const mrt::Ref<Transform>& transform, const mrt::Ref<mrt::String>& name)
    {
        mrt::Ref<Transform> found = transform->Find(name);
        if (IsNull(found))
            Log()->Error(mrt::Str("FindChildOrLog: no child \"") + (name ? name : mrt::String::Empty()) + mrt::Str("\" was found."));
        return found;
    }

    mrt::Ref<mrt::String> HierarchyHelpers::GetPath(const mrt::Ref<Transform>& root, const mrt::Ref<Transform>& object)
    {
        std::u16string path(object->get_name()->View());
        for (mrt::Ref<Transform> parent = object->get_parent(); !IsNull(parent) && parent != root; parent = parent->get_parent())
            path = std::u16string(parent->get_name()->View()) + kPathSeparator + path;
        return mrt::String::New(path);
    }

    mrt::Ref<Transform> HierarchyHelpers::FindWithTag(const mrt::Ref<Transform>& transform, const mrt::Ref<mrt::String>& tag)
    {
        if (transform->get_gameObject()->CompareTag(tag))
            return transform;
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            if (mrt::Ref<Transform> found = FindWithTag(transform->GetChild(i), tag))
                return found;
        return nullptr;
    }

    void RegisterHierarchyHelpersClasses(mrt::Assembly& assembly)
    {
        assembly.Register<SceneHistory>("TallowinCommonCore", "SceneHistory");
        assembly.Register<DescendantSequence>("TallowinCommonCore", "DescendantSequence");
        assembly.Register<HierarchyHelpers>("TallowinCommonCore", "HierarchyHelpers");
    }
}
