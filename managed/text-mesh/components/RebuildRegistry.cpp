#include "managed/text-mesh/components/RebuildRegistry.h"

#include "managed/engine/Debug.h"
#include "managed/text-mesh/components/TextBase.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        int32_t TextKey(const MTX_RebuildRegistry::Element& element)
        {
            if (!element)
                mrt::ThrowNullReference();
            return element->GetInstanceID();
        }

        int32_t CanvasKey(const MTX_CanvasRebuildRegistry::Element& element)
        {
            if (!element)
                mrt::ThrowNullReference();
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
    }

    MTX_RebuildRegistry::MTX_RebuildRegistry()
    {
        Camera::onPreCull = Camera::CameraCallback::Combine(Camera::onPreCull,
                                                            Camera::CameraCallback::Create(mrt::RefTo(this), &MTX_RebuildRegistry::ProcessQueues));
    }

    const mrt::Ref<MTX_RebuildRegistry>& MTX_RebuildRegistry::get_Instance()
    {
        mrt::Ref<MTX_RebuildRegistry>& instance = Singleton<MTX_RebuildRegistry>();
        if (!instance)
            instance = mrt::New<MTX_RebuildRegistry>();
        return instance;
    }

    bool MTX_RebuildRegistry::QueueLayoutRebuild(const Element& element)
    {
        const int32_t id = TextKey(element);
        MTX_RebuildQueues<Element>& q = get_Instance()->queues;
        return q.Add(q.layoutQueue, q.layoutQueueIds, element, id);
    }

    bool MTX_RebuildRegistry::QueueGraphicRebuild(const Element& element)
    {
        const int32_t id = TextKey(element);
        MTX_RebuildQueues<Element>& q = get_Instance()->queues;
        return q.Add(q.graphicQueue, q.graphicQueueIds, element, id);
    }

    void MTX_RebuildRegistry::DequeueElement(const Element& element)
    {
        const int32_t id = TextKey(element);
        get_Instance()->queues.Dequeue(element, id);
    }

    void MTX_RebuildRegistry::ProcessQueues(mrt::Ref<Camera> camera)
    {
        (void)camera;
        queues.Process([](const Element& element, UI::CanvasUpdate stage) { element->Rebuild(stage); });
    }

    void MTX_RebuildRegistry::ResetForTests()
    {
        if (const mrt::Ref<MTX_RebuildRegistry>& instance = Singleton<MTX_RebuildRegistry>())
            instance->queues.Clear();
    }

    MTX_CanvasRebuildRegistry::MTX_CanvasRebuildRegistry()
    {
        Canvas::add_willRenderCanvases(Canvas::WillRenderCanvases::Create(mrt::RefTo(this), &MTX_CanvasRebuildRegistry::ProcessQueues));
    }

    const mrt::Ref<MTX_CanvasRebuildRegistry>& MTX_CanvasRebuildRegistry::get_Instance()
    {
        mrt::Ref<MTX_CanvasRebuildRegistry>& instance = Singleton<MTX_CanvasRebuildRegistry>();
        if (!instance)
            instance = mrt::New<MTX_CanvasRebuildRegistry>();
        return instance;
    }

    bool MTX_CanvasRebuildRegistry::QueueLayoutRebuild(const Element& element)
    {
        const int32_t id = CanvasKey(element);
        MTX_RebuildQueues<Element>& q = get_Instance()->queues;
        return q.Add(q.layoutQueue, q.layoutQueueIds, element, id);
    }

    bool MTX_CanvasRebuildRegistry::QueueGraphicRebuild(const Element& element)
    {
        const int32_t id = CanvasKey(element);
        MTX_RebuildQueues<Element>& q = get_Instance()->queues;
        return q.Add(q.graphicQueue, q.graphicQueueIds, element, id);
    }

    void MTX_CanvasRebuildRegistry::DequeueElement(const Element& element)
    {
        const int32_t id = CanvasKey(element);
        get_Instance()->queues.Dequeue(element, id);
    }

    void MTX_CanvasRebuildRegistry::ProcessQueues()
    {
        queues.Process([](const Element& element, UI::CanvasUpdate stage) { element->Rebuild(stage); });
    }

    void MTX_CanvasRebuildRegistry::LogRebuildNotice() { Debug::Log(mrt::Str("The text canvas rebuild registry was asked for a notice.")); }

    void MTX_CanvasRebuildRegistry::ResetForTests()
    {
        if (const mrt::Ref<MTX_CanvasRebuildRegistry>& instance = Singleton<MTX_CanvasRebuildRegistry>())
            instance->queues.Clear();
    }

    void RegisterRebuildRegistryClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<MTX_RebuildRegistry>("VezozEngine.TextMesh", "MTX_RebuildRegistry");
        textMesh.Register<MTX_CanvasRebuildRegistry>("VezozEngine.TextMesh", "MTX_CanvasRebuildRegistry");
    }
}
