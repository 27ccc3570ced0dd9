#pragma once

// The once-per-frame rebuild queues of the text components. A component
// queues itself when marked dirty; the queues are worked off at a fixed
// point of the frame: the layout queue at stage 0, then the graphic queue
// at stage 3, each element once however often it was queued. Elements are
// keyed by their engine instance id and not owned. Main thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;

    // The two queues of one registry. Key gives an element's id, Run
    // rebuilds it at a stage.
    template <class Element> struct MTX_RebuildQueues
    {
        std::vector<Element> layoutQueue;
        std::unordered_map<int32_t, int32_t> layoutQueueIds;
        std::vector<Element> graphicQueue;
        std::unordered_map<int32_t, int32_t> graphicQueueIds;
        // While a pass walks the queues, a removal leaves an empty slot, so
        // the walk by index skips no element after it.
        bool processing = false;

        static bool Add(std::vector<Element>& queue, std::unordered_map<int32_t, int32_t>& ids, const Element& element, int32_t id)
        {
            if (!ids.emplace(id, id).second)
                return false;
            queue.push_back(element);
            return true;
        }
        static void Remove(std::vector<Element>& queue, std::unordered_map<int32_t, int32_t>& ids, const Element& element, int32_t id,
                           bool keepSlots)
        {
            for (auto it = queue.begin(); it != queue.end(); ++it)
                if (*it == element)
                {
                    if (keepSlots)
                        *it = Element();
                    else
                        queue.erase(it);
                    break;
                }
            ids.erase(id);
        }
        void Dequeue(const Element& element, int32_t id)
        {
            Remove(graphicQueue, graphicQueueIds, element, id, processing);
            Remove(layoutQueue, layoutQueueIds, element, id, processing);
        }
        // The length is read at every step: what is queued during the pass
        // is rebuilt in it. A throw leaves both queues for the next call.
        template <class Run> void Process(Run&& run)
        {
            struct Walking
            {
                bool& flag;
                explicit Walking(bool& f) : flag(f) { flag = true; }
                ~Walking() { flag = false; }
            } walking(processing);
            for (size_t i = 0; i < layoutQueue.size(); ++i)
                if (layoutQueue[i])
                    run(Element(layoutQueue[i]), UI::CanvasUpdate::Prelayout);
            if (!layoutQueue.empty())
            {
                layoutQueue.clear();
                layoutQueueIds.clear();
            }
            for (size_t i = 0; i < graphicQueue.size(); ++i)
                if (graphicQueue[i])
                    run(Element(graphicQueue[i]), UI::CanvasUpdate::PreRender);
            if (!graphicQueue.empty())
            {
                graphicQueue.clear();
                graphicQueueIds.clear();
            }
        }
        void Clear() { *this = MTX_RebuildQueues(); }
    };

    // The mesh text components' registry, worked off before each camera culls.
    class MTX_RebuildRegistry final : public mrt::Object
    {
        MRT_CLASS(MTX_RebuildRegistry, mrt::Object)
    public:
        using Element = mrt::Ref<MTX_TextBase>;

        MTX_RebuildRegistry();

        static const mrt::Ref<MTX_RebuildRegistry>& get_Instance();
        // False when the element is queued already. NullReferenceException for null.
        static bool QueueLayoutRebuild(const Element& element);
        static bool QueueGraphicRebuild(const Element& element);
        static void DequeueElement(const Element& element);
        // The camera is not used.
        void ProcessQueues(mrt::Ref<Camera> camera);

        MTX_RebuildQueues<Element> queues;

        // Tests only: empty queues (the camera subscription stays).
        static void ResetForTests();
    };

    // The same queues for canvas elements, worked off before the canvases
    // render. Only its removal is called in this system.
    class MTX_CanvasRebuildRegistry final : public mrt::Object
    {
        MRT_CLASS(MTX_CanvasRebuildRegistry, mrt::Object)
    public:
        using Element = mrt::Ref<UI::ICanvasElement>;

        MTX_CanvasRebuildRegistry();

        static const mrt::Ref<MTX_CanvasRebuildRegistry>& get_Instance();
        // NullReferenceException for null, ArgumentException for an element
        // that is no engine object.
        static bool QueueLayoutRebuild(const Element& element);
        static bool QueueGraphicRebuild(const Element& element);
        static void DequeueElement(const Element& element);
        void ProcessQueues();
        static void LogRebuildNotice();

        MTX_RebuildQueues<Element> queues;

        static void ResetForTests();
    };

    void RegisterRebuildRegistryClasses(mrt::Assembly& textMesh);
}
