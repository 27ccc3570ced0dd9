#pragma once

// Searches and bulk operations over a game object's hierarchy, and a scene
// loader that remembers the scene it replaced so a step back returns to it.

#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/List.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"

namespace TallowinCommonCore
{
    class SceneHistory final : public mrt::Object
    {
        MRT_CLASS(SceneHistory, mrt::Object)
    public:
        static mrt::Ref<mrt::String> get_PreviousScene();
        // Remembers the active scene, resets the time scale to 1 and loads the scene alone.
        static void LoadScene(const mrt::Ref<mrt::String>& sceneName);
        // Loads the remembered scene and remembers the active one instead; the time scale stays.
        static void LoadPreviousScene();

    private:
        static mrt::Ref<mrt::String>& Remembered();
    };

    // A breadth-first walk below a transform that can be enumerated again and again.
    class DescendantSequence final : public mrt::Object
    {
        MRT_CLASS(DescendantSequence, mrt::Object)
    public:
        DescendantSequence(mrt::Ref<VezozEngine::Transform> root, bool includeRoot) : m_Root(std::move(root)), m_IncludeRoot(includeRoot) {}
        mrt::Enumerator GetEnumerator();

    private:
        mrt::Ref<VezozEngine::Transform> m_Root;
        bool m_IncludeRoot;
    };

    class HierarchyHelpers final : public mrt::Object
    {
        MRT_CLASS(HierarchyHelpers, mrt::Object)
    public:
        static constexpr const char16_t* kPathSeparator = u"/";

        // Depth first, children in reverse sibling order; inactive objects too.
        static mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> FindChildren(const mrt::Ref<VezozEngine::GameObject>& root,
                                                                                   const mrt::Ref<mrt::String>& name, bool includeRoot);
        static mrt::Ref<VezozEngine::GameObject> FindChild(const mrt::Ref<VezozEngine::GameObject>& root, const mrt::Ref<mrt::String>& name,
                                                           bool includeRoot = true);
        // Children level by level; the root last when asked for.
        static mrt::Ref<DescendantSequence> GetDescendants(const mrt::Ref<VezozEngine::Transform>& root, bool includeRoot);
        static void SetChildrenActive(const mrt::Ref<VezozEngine::GameObject>& gameObject, bool active);
        // Deferred: the children are destroyed at the end of the frame.
        static void DestroyChildren(const mrt::Ref<VezozEngine::GameObject>& gameObject);
        static void SetLayerRecursively(const mrt::Ref<VezozEngine::GameObject>& gameObject, int32_t layer);
        // Transform.Find, with an error when nothing is found.
        static mrt::Ref<VezozEngine::Transform> FindChildOrLog(const mrt::Ref<VezozEngine::Transform>& transform,
                                                               const mrt::Ref<mrt::String>& name);
        // The names from below the root down to the object; the root's own name is not part of it.
        static mrt::Ref<mrt::String> GetPath(const mrt::Ref<VezozEngine::Transform>& root, const mrt::Ref<VezozEngine::Transform>& object);
        // Depth first, the transform itself first.
        static mrt::Ref<VezozEngine::Transform> FindWithTag(const mrt::Ref<VezozEngine::Transform>& transform, const mrt::Ref<mrt::String>& tag);
    };

    void RegisterHierarchyHelpersClasses(mrt::Assembly& assembly);
}
