#pragma once

// The raycaster of a canvas: which of the canvas's graphics lie under a
// pointer, front to back by draw depth, with graphics that face away and
// graphics behind physics objects optionally dropped.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/EventSystems/BaseRaycaster.h"
#include "managed/ui/Core/GraphicRegistry.h"

namespace VezozEngine::UI
{
    class Graphic;

    class GraphicRaycaster : public BaseRaycaster
    {
        MRT_CLASS(GraphicRaycaster, BaseRaycaster)
    public:
        enum class BlockingObjects : int32_t
        {
            None = 0,
            TwoD = 1,
            ThreeD = 2,
            All = 3,
        };

        GraphicRaycaster();
        ~GraphicRaycaster() override;

        bool get_ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
        void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
        BlockingObjects get_blockingObjects() const { return m_BlockingObjects; }
        void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }

        // Looked up again once the cached canvas is destroyed.
        mrt::Ref<Canvas> get_canvas();
        int32_t get_sortOrderPriority() override;
        int32_t get_renderOrderPriority() override;
        mrt::Ref<Camera> get_eventCamera() override;

        void Raycast(const mrt::Ref<PointerEventData>& eventData, std::vector<RaycastResult>& resultAppendList) override;
        // The candidates of one canvas under the point, deepest first.
        static void Raycast(const mrt::Ref<Canvas>& canvas, const mrt::Ref<Camera>& eventCamera, Vector2 pointerPosition,
                            const GraphicRegistry::GraphicSet& foundGraphics, mrt::List<mrt::Ref<Graphic>>& results);

        static void Bind(mrt::ClassBuilder<GraphicRaycaster>& c);

    private:
        bool m_IgnoreReversedGraphics = true;
        BlockingObjects m_BlockingObjects = BlockingObjects::None;
        int32_t m_BlockingMask = -1;
        mrt::Ref<Canvas> m_Canvas;
        mrt::Ref<mrt::List<mrt::Ref<Graphic>>> m_RaycastResults;
    };
}
