/*
 * Keeps one lazily created registry per component family and feeds its two rebuild queues from
 * static entry points. A request is keyed by engine instance id first, then goes to the layout or
 * graphic queue of the instance that InstanceOf yields. Creating that instance subscribes it to an
 * engine event, and the event's callback works the queues off through RunStage. Nothing is rebuilt
 * at the moment of queueing.
 */
#include "managed/text-mesh/components/RebuildRegistry.h"

#include "managed/engine/Debug.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        int32_t TextKey(const MTX_RebuildRegistry::Element& element)
        {
            // The id is the queue's key for duplicates, so a null element is turned away here
            // before any queue is touched.
            if (!element)
                mrt::ThrowNullReference();
            return element->GetInstanceID();
        }

        int32_t CanvasKey(const MTX_CanvasRebuildRegistry::Element& element)
        {
            if (!element)
                mrt::ThrowNullReference();
            // The canvas interface gives no instance id, so the element is cast to the engine
            // object that has one; a failed cast yields null and is refused below.
            auto* engineObject = dynamic_cast<VezozEngine::Object*>(element.Get());
            if (engineObject == nullptr)
                mrt::Throw<mrt::ArgumentException>("A canvas element to rebuild must be an engine object.", "element");
            return engineObject->GetInstanceID();
        }

        template <class T> mrt::Ref<T>& Singleton()
        {
            // Never destroyed: the engine hook holds the processing delegate.
            static mrt::Ref<T>* s_Instance = new mrt::Ref<T>();
            return *s_Instance;
        }

        template <class T> const mrt::Ref<T>& InstanceOf()
        {
            // The slot is empty until the first request. Construction hooks the engine event, so
            // filling the slot once also means subscribing once.
            mrt::Ref<T>& instance = Singleton<T>();
            if (!instance)
                instance = mrt::New<T>();
            return instance;
        }

        // Both registries' queue and dequeue steps, the element keyed first
        // (which rejects what cannot be keyed).
        template <class T, class Element, class Key> bool Queue(const Element& element, Key key, bool layout)
        {
            // The key is taken before InstanceOf runs, so a rejected element neither creates the
            // registry nor changes a queue.
            const int32_t id = key(element);
            MTX_RebuildQueues<Element>& q = InstanceOf<T>()->queues;
            return layout ? q.Add(q.layoutQueue, q.layoutQueueIds, element, id) : q.Add(q.graphicQueue, q.graphicQueueIds, element, id);
        }

        template <class T, class Element, class Key> void Dequeue(const Element& element, Key key)
        {
            const int32_t id = key(element);
            InstanceOf<T>()->queues.Dequeue(element, id);
        }

        template <class T> void ClearQueues()
        {
            // Reads the slot directly instead of through InstanceOf, so that clearing does not
            // create and subscribe a registry nobody has used.
            if (const mrt::Ref<T>& instance = Singleton<T>())
                instance->queues.Clear();
        }

        // Process passes its own copy of the reference, so the element stays valid here even if
        // its Rebuild queues or dequeues elements.
        template <class Element> void RunStage(const Element& element, UI::CanvasUpdate stage) { element->Rebuild(stage); }
    }

    MTX_RebuildRegistry::MTX_RebuildRegistry()
    {
        // Combine keeps the callbacks already on onPreCull. With several cameras this runs before
        // each, and the later ones find only what was queued since.
        Camera::onPreCull = Camera::CameraCallback::Combine(Camera::onPreCull,
                                                            Camera::CameraCallback::Create(mrt::RefTo(this), &MTX_RebuildRegistry::ProcessQueues));
    }

    const mrt::Ref<MTX_RebuildRegistry>& MTX_RebuildRegistry::get_Instance() { return InstanceOf<MTX_RebuildRegistry>(); }
    bool MTX_RebuildRegistry::QueueLayoutRebuild(const Element& element) { return Queue<MTX_RebuildRegistry>(element, TextKey, true); }
    bool MTX_RebuildRegistry::QueueGraphicRebuild(const Element& element) { return Queue<MTX_RebuildRegistry>(element, TextKey, false); }
    void MTX_RebuildRegistry::DequeueElement(const Element& element) { Dequeue<MTX_RebuildRegistry>(element, TextKey); }
    void MTX_RebuildRegistry::ResetForTests() { ClearQueues<MTX_RebuildRegistry>(); }

    void MTX_RebuildRegistry::ProcessQueues(mrt::Ref<Camera> camera)
    {
        (void)camera;
        queues.Process(&RunStage<Element>);
    }

    MTX_CanvasRebuildRegistry::MTX_CanvasRebuildRegistry()
    {
        // Canvas elements are worked off once before canvases render, not per camera.
        Canvas::add_willRenderCanvases(Canvas::WillRenderCanvases::Create(mrt::RefTo(this), &MTX_CanvasRebuildRegistry::ProcessQueues));
    }

    const mrt::Ref<MTX_CanvasRebuildRegistry>& MTX_CanvasRebuildRegistry::get_Instance() { return InstanceOf<MTX_CanvasRebuildRegistry>(); }
    bool MTX_CanvasRebuildRegistry::QueueLayoutRebuild(const Element& element) { return Queue<MTX_CanvasRebuildRegistry>(element, CanvasKey, true); }
    bool MTX_CanvasRebuildRegistry::QueueGraphicRebuild(const Element& element)
    {
        return Queue<MTX_CanvasRebuildRegistry>(element, CanvasKey, false);
    }
    void MTX_CanvasRebuildRegistry::DequeueElement(const Element& element) { Dequeue<MTX_CanvasRebuildRegistry>(element, CanvasKey); }
    void MTX_CanvasRebuildRegistry::ResetForTests() { ClearQueues<MTX_CanvasRebuildRegistry>(); }
    void MTX_CanvasRebuildRegistry::ProcessQueues() { queues.Process(&RunStage<Element>); }

    void MTX_CanvasRebuildRegistry::LogRebuildNotice() { Debug::Log(mrt::Str("The text canvas rebuild registry was asked for a notice.")); }

    void RegisterRebuildRegistryClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_RebuildRegistry>("VezozEngine.TextMesh", "MTX_RebuildRegistry");
        textMesh.Register<MTX_CanvasRebuildRegistry>("VezozEngine.TextMesh", "MTX_CanvasRebuildRegistry");
    }
}
