/*
 * Converts the world corners of a rect transform into the local space of a canvas and spans a
 * rectangle between two opposite ones. Each call overwrites the same two arrays, so nothing may
 * rely on their contents between calls.
 */
#include "managed/ui/Core/Culling/RectangularVertexClipper.h"

#include "managed/engine/UI/UIModule.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::UI
{
    RectangularVertexClipper::RectangularVertexClipper()
        : m_WorldCorners(mrt::Array<Vector3>::New(4)), m_CanvasCorners(mrt::Array<Vector3>::New(4))
    {
    }

    Rect RectangularVertexClipper::GetCanvasRect(const mrt::Ref<RectTransform>& t, const mrt::Ref<Canvas>& c)
    {
        if (!Alive(c))
            return Rect::get_zero();
        t->GetWorldCorners(m_WorldCorners);
        const mrt::Ref<Transform> canvasTransform = c->get_transform();
        for (int32_t i = 0; i < 4; ++i)
            (*m_CanvasCorners)[i] = canvasTransform->InverseTransformPoint((*m_WorldCorners)[i]);
        // Corners (-50, -20) and (50, 20) give x -50, y -20, width 100 and height 40.
        const Vector3 c0 = (*m_CanvasCorners)[0];
        const Vector3 c2 = (*m_CanvasCorners)[2];
        return Rect(c0.x, c0.y, c2.x - c0.x, c2.y - c0.y);
    }
}
