/*
 * Collects the elements that need a layout or graphic rebuild and works both queues off once each
 * time the canvases are about to render. PerformUpdate cleans the queues, rebuilds layout, culls
 * and then rebuilds graphics, in that order. The two performing flags guard the queues while they
 * are walked by index: removal is refused in both passes, and adding is refused in the graphic
 * pass only. The single registry is created on first use and subscribes itself to the canvas
 * event.
 */
#include "managed/ui/Core/CanvasUpdateRegistry.h"

#include "managed/engine/Debug.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Culling/ClipperRegistry.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::UI
{
    namespace
    {
        mrt::Ref<CanvasUpdateRegistry>& Singleton()
        {
            // The reference is allocated once and never deleted, so no destructor releases the
            // registry during process exit, when other statics may already be gone.
            static mrt::Ref<CanvasUpdateRegistry>* s_Instance = new mrt::Ref<CanvasUpdateRegistry>();
            return *s_Instance;
        }

        mrt::Ref<mrt::String> TextOf(const CanvasUpdateRegistry::ElementRef& element)
        {
            return element ? mrt::detail::ObjectOf(element.Get())->ToString() : mrt::Str("null");
        }

        // The context of a logged rebuild failure; an element that cannot
        // name its transform is logged without one.
        mrt::Ref<VezozEngine::Object> ContextOf(const CanvasUpdateRegistry::ElementRef& element)
        {
            if (!element)
                return nullptr;
            // RunStages calls this from its catch block, so an exception escaping here would end
            // the whole pass instead of one element's step.
            try
            {
                return element->get_transform();
            }
            catch (const mrt::Exception::Throwable&)
            {
                return nullptr;
            }
        }

        // The frame's profiler sample ends however the step leaves.
        struct LayoutSample
        {
            LayoutSample() { UISystemProfilerApi::BeginSample(UISystemProfilerApi::SampleType::Layout); }
            ~LayoutSample() { UISystemProfilerApi::EndSample(UISystemProfilerApi::SampleType::Layout); }
        };
    }

    CanvasUpdateRegistry::CanvasUpdateRegistry()
    {
        // The handler is kept in a field because ResetForTests has to pass the same one to remove
        // it.
        m_PerformUpdate = mrt::Action<>::Create(mrt::RefTo(this), &CanvasUpdateRegistry::PerformUpdate);
        Canvas::add_willRenderCanvases(m_PerformUpdate);
    }

    mrt::Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::get_instance()
    {
        mrt::Ref<CanvasUpdateRegistry>& instance = Singleton();
        // Also true after ResetForTests, so the next caller gets a fresh registry with empty
        // queues and a new subscription.
        if (instance == nullptr)
            instance = mrt::New<CanvasUpdateRegistry>();
        return instance;
    }

    void CanvasUpdateRegistry::ResetForTests()
    {
        mrt::Ref<CanvasUpdateRegistry>& instance = Singleton();
        if (instance)
        {
            Canvas::remove_willRenderCanvases(instance->m_PerformUpdate);
            // The handler holds the registry: kept, it would keep the
            // registry and every queued element alive.
            instance->m_PerformUpdate = nullptr;
        }
        instance = nullptr;
    }

    bool CanvasUpdateRegistry::ObjectValidForUpdate(const ElementRef& element)
    {
        if (element == nullptr)
            return false;
        // The managed class says whether the element is an engine object; the
        // C++ cross-cast would compare type names at every level.
        mrt::Object* whole = mrt::detail::ObjectOf(element.Get());
        // An element that is a plain managed object has no engine side that could be gone, so it
        // counts as valid.
        if (!whole->GetClass()->IsSubclassOf(mrt::TypeOf<VezozEngine::Object>::Get(), false))
            return true;
        // The class check above makes this cast correct. The managed object can outlive its engine
        // object, and the null pointer shows that.
        return static_cast<VezozEngine::Object*>(whole)->GetCachedPtr() != nullptr;
    }

    void CanvasUpdateRegistry::CleanInvalidItems()
    {
        // Removal by index moves the last entry into the hole: walk backwards.
        for (int32_t i = m_LayoutRebuildQueue.Count() - 1; i >= 0; --i)
        {
            const ElementRef item = m_LayoutRebuildQueue[i];
            if (item == nullptr)
            {
                m_LayoutRebuildQueue.RemoveAt(i);
                continue;
            }
            if (item->IsDestroyed())
            {
                // With A, B and C queued, removing B at index 1 moves C there; C was already
                // checked at index 2, so nothing is missed. The local reference keeps the element
                // alive for the callback after it has left the queue.
                m_LayoutRebuildQueue.RemoveAt(i);
                item->LayoutComplete();
            }
        }
        for (int32_t i = m_GraphicRebuildQueue.Count() - 1; i >= 0; --i)
        {
            const ElementRef item = m_GraphicRebuildQueue[i];
            if (item == nullptr)
            {
                m_GraphicRebuildQueue.RemoveAt(i);
                continue;
            }
            if (item->IsDestroyed())
            {
                m_GraphicRebuildQueue.RemoveAt(i);
                item->GraphicUpdateComplete();
            }
        }
    }

    // Counts the ancestors: 0 for a root or for null, 2 for a grandchild of a root.
    int32_t CanvasUpdateRegistry::ParentCount(const mrt::Ref<Transform>& child)
    {
        if (child == nullptr)
            return 0;
        int32_t count = 0;
        for (mrt::Ref<Transform> parent = child->get_parent(); parent != nullptr; parent = parent->get_parent())
            ++count;
        return count;
    }

    int32_t CanvasUpdateRegistry::SortLayoutList(const ElementRef& x, const ElementRef& y)
    {
        // Sorts parents before their descendants: depths 1 and 3 give -2, so the shallower element
        // comes first. Elements of equal depth compare as 0.
        return ParentCount(x->get_transform()) - ParentCount(y->get_transform());
    }

    void CanvasUpdateRegistry::RunStages(IndexedSet<ElementRef>& queue, int32_t first, int32_t last)
    {
        // All elements finish one stage before any starts the next. An element queued during the
        // second stage takes part in that stage and the later ones, but not in the first.
        for (int32_t stage = first; stage <= last; ++stage)
        {
            // The count is read again for every element: elements queued
            // during the stage are visited at the end.
            for (int32_t j = 0; j < queue.Count(); ++j)
            {
                // Declared outside the try block so that the handler can name the element; it is
                // still null if reading the queue throws.
                ElementRef element;
                try
                {
                    // A copy and not a reference into the queue, because Rebuild may add elements
                    // to the queue while this one is in use.
                    element = queue[j];
                    if (ObjectValidForUpdate(element))
                        element->Rebuild(static_cast<CanvasUpdate>(stage));
                }
                catch (const mrt::Exception::Throwable& e)
                {
                    // One failing element does not stop the others, and it is tried again in the
                    // next stage.
                    Debug::LogException(e.Get(), ContextOf(element));
                }
            }
        }
    }

    void CanvasUpdateRegistry::PerformUpdate()
    {
        LayoutSample sample;
        CleanInvalidItems();

        // From here until the queue is cleared, removal from the layout queue is refused, while
        // adding to it stays possible.
        m_PerformingLayoutUpdate = true;
        m_LayoutRebuildQueue.Sort(&CanvasUpdateRegistry::SortLayoutList);
        RunStages(m_LayoutRebuildQueue, static_cast<int32_t>(CanvasUpdate::Prelayout), static_cast<int32_t>(CanvasUpdate::PostLayout));
        // Runs once per element after all stages, also for those whose Rebuild threw or was
        // skipped as no longer valid.
        for (int32_t i = 0; i < m_LayoutRebuildQueue.Count(); ++i)
            m_LayoutRebuildQueue[i]->LayoutComplete();
        m_LayoutRebuildQueue.Clear();
        m_PerformingLayoutUpdate = false;

        // Culling sits between the passes: layout has been rebuilt, and the graphic flag is not
        // yet set, so graphics dirtied by culling can still be queued for this same update.
        ClipperRegistry::get_instance()->Cull();

        m_PerformingGraphicUpdate = true;
        // Unlike the layout queue, this one is not sorted and runs in the order the queue holds.
        RunStages(m_GraphicRebuildQueue, static_cast<int32_t>(CanvasUpdate::PreRender), static_cast<int32_t>(CanvasUpdate::LatePreRender));
        for (int32_t i = 0; i < m_GraphicRebuildQueue.Count(); ++i)
            m_GraphicRebuildQueue[i]->GraphicUpdateComplete();
        m_GraphicRebuildQueue.Clear();
        m_PerformingGraphicUpdate = false;
    }

    void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(const ElementRef& element)
    {
        get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
    }

    bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(const ElementRef& element)
    {
        return get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
    }

    bool CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(const ElementRef& element)
    {
        // False means the element was already queued. There is no check of the layout flag,
        // because RunStages picks up elements added while it runs.
        if (m_LayoutRebuildQueue.Contains(element))
            return false;
        m_LayoutRebuildQueue.Add(element);
        return true;
    }

    void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(const ElementRef& element)
    {
        get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
    }

    bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(const ElementRef& element)
    {
        return get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
    }

    bool CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(const ElementRef& element)
    {
        // An element let in now could miss stages that have already run and would then be dropped
        // when the queue is cleared, so it is refused with an error.
        if (m_PerformingGraphicUpdate)
        {
            Debug::LogError(mrt::Format(u"{0} was not queued for a graphic rebuild: the graphic rebuild of this frame is running.", TextOf(element)));
            return false;
        }
        return m_GraphicRebuildQueue.AddUnique(element);
    }

    void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(const ElementRef& element)
    {
        // Each queue checks its own flag: during the layout pass the element stays in the layout
        // queue but still leaves the graphic queue.
        const mrt::Ref<CanvasUpdateRegistry> instance = get_instance();
        instance->InternalUnRegisterCanvasElementForLayoutRebuild(element);
        instance->InternalUnRegisterCanvasElementForGraphicRebuild(element);
    }

    namespace
    {
        void LogRefusedRemoval(const CanvasUpdateRegistry::ElementRef& element)
        {
            Debug::LogError(mrt::Format(u"{0} cannot leave a rebuild queue while that queue is being rebuilt.", TextOf(element)));
        }
    }

    void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(const ElementRef& element)
    {
        // Removing an entry moves another into its place, which would make the running index loop
        // skip an element. An engine object destroyed during the pass is passed over by
        // ObjectValidForUpdate instead.
        if (m_PerformingLayoutUpdate)
        {
            LogRefusedRemoval(element);
            return;
        }
        // Called whether or not the element is queued, so the caller must pass an element that is
        // not null.
        element->LayoutComplete();
        m_LayoutRebuildQueue.Remove(element);
    }

    void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(const ElementRef& element)
    {
        if (m_PerformingGraphicUpdate)
        {
            LogRefusedRemoval(element);
            return;
        }
        // As with layout, the element is told first and removed afterwards, even if it was never
        // in this queue.
        element->GraphicUpdateComplete();
        m_GraphicRebuildQueue.Remove(element);
    }

    // Asking creates the registry if there is none yet, and the answer is then false.
    bool CanvasUpdateRegistry::IsRebuildingLayout() { return get_instance()->m_PerformingLayoutUpdate; }

    bool CanvasUpdateRegistry::IsRebuildingGraphics() { return get_instance()->m_PerformingGraphicUpdate; }

    void CanvasUpdateRegistry::Bind(mrt::ClassBuilder<CanvasUpdateRegistry>& c)
    {
        c.Method("get_instance", &CanvasUpdateRegistry::get_instance);
        c.Method("IsRebuildingLayout", &CanvasUpdateRegistry::IsRebuildingLayout);
        c.Method("IsRebuildingGraphics", &CanvasUpdateRegistry::IsRebuildingGraphics);
    }
}
