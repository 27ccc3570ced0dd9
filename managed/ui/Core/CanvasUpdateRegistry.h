#pragma once

// The per-frame rebuild loop of the UI: elements queue themselves for a
// layout or a graphic rebuild, and when the engine is about to render the
// canvases the registry runs the layout queue parents first through three
// stages, lets every clipper clip, then runs the graphic queue through two
// stages. Main thread only.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/Utility/IndexedSet.h"

namespace VezozEngine::UI
{
    enum class CanvasUpdate : int32_t
    {
        Prelayout = 0,
        Layout = 1,
        PostLayout = 2,
        PreRender = 3,
        LatePreRender = 4,
        MaxUpdateValue = 5,
    };

    // Everything that can wait in a rebuild queue.
    class ICanvasElement
    {
    public:
        virtual ~ICanvasElement() = default;
        virtual void Rebuild(CanvasUpdate executing) = 0;
        // Sorts the layout queue and is the context of logged errors.
        virtual mrt::Ref<Transform> get_transform() = 0;
        virtual void LayoutComplete() = 0;
        virtual void GraphicUpdateComplete() = 0;
        virtual bool IsDestroyed() = 0;
    };

    class CanvasUpdateRegistry final : public mrt::Object
    {
        MRT_CLASS(CanvasUpdateRegistry, mrt::Object)
    public:
        using ElementRef = mrt::Ref<ICanvasElement>;

        CanvasUpdateRegistry();

        static mrt::Ref<CanvasUpdateRegistry> get_instance();

        static void RegisterCanvasElementForLayoutRebuild(const ElementRef& element);
        static bool TryRegisterCanvasElementForLayoutRebuild(const ElementRef& element);
        static void RegisterCanvasElementForGraphicRebuild(const ElementRef& element);
        static bool TryRegisterCanvasElementForGraphicRebuild(const ElementRef& element);
        static void UnRegisterCanvasElementForRebuild(const ElementRef& element);
        static bool IsRebuildingLayout();
        static bool IsRebuildingGraphics();

        // For the registry's own tests and benchmarks: what is queued now.
        int32_t LayoutQueueCount() const { return m_LayoutRebuildQueue.Count(); }
        int32_t GraphicQueueCount() const { return m_GraphicRebuildQueue.Count(); }
        bool IsQueuedForLayout(const ElementRef& element) const { return m_LayoutRebuildQueue.Contains(element); }
        bool IsQueuedForGraphics(const ElementRef& element) const { return m_GraphicRebuildQueue.Contains(element); }

        // Forgets the singleton and unsubscribes it, so that a test starts
        // from an empty registry. Never called by the player.
        static void ResetForTests();

        static void Bind(mrt::ClassBuilder<CanvasUpdateRegistry>& c);

    private:
        bool InternalRegisterCanvasElementForLayoutRebuild(const ElementRef& element);
        bool InternalRegisterCanvasElementForGraphicRebuild(const ElementRef& element);
        void InternalUnRegisterCanvasElementForLayoutRebuild(const ElementRef& element);
        void InternalUnRegisterCanvasElementForGraphicRebuild(const ElementRef& element);
        static bool ObjectValidForUpdate(const ElementRef& element);
        void CleanInvalidItems();
        void PerformUpdate();
        static int32_t ParentCount(const mrt::Ref<Transform>& child);
        static int32_t SortLayoutList(const ElementRef& x, const ElementRef& y);
        void RunStages(IndexedSet<ElementRef>& queue, int32_t first, int32_t last);

        bool m_PerformingLayoutUpdate = false;
        bool m_PerformingGraphicUpdate = false;
        IndexedSet<ElementRef> m_LayoutRebuildQueue;
        IndexedSet<ElementRef> m_GraphicRebuildQueue;
        mrt::Ref<mrt::Action<>> m_PerformUpdate;
    };

    void RegisterUiCoreClasses(mrt::Assembly& ui);
}
