/*
 * Reduces a chain of rect masks to the single rectangle they all leave visible. The list version
 * folds the pairwise intersection over the masks and reports separately whether anything usable
 * remains.
 */
#include "managed/ui/Core/Culling/Clipping.h"

#include <algorithm>

#include "managed/ui/Core/Culling/RectMask2D.h"

namespace VezozEngine::UI
{
    Rect Clipping::RectIntersect(Rect a, Rect b)
    {
        // Rectangles (0, 0, 10, 10) and (6, 4, 10, 10), as x, y, width, height, give left 6, right
        // 10, bottom 4 and top 10, hence (6, 4, 4, 6).
        const float left = std::max(a.get_x(), b.get_x());
        const float right = std::min(a.get_x() + a.get_width(), b.get_x() + b.get_width());
        const float bottom = std::max(a.get_y(), b.get_y());
        const float top = std::min(a.get_y() + a.get_height(), b.get_y() + b.get_height());
        if (right >= left && top >= bottom)
            return Rect(left, bottom, right - left, top - bottom);
        return Rect::get_zero();
    }

    Rect Clipping::FindCullAndClipWorldRect(const mrt::Ref<mrt::List<mrt::Ref<RectMask2D>>>& rectMaskParents, bool& validRect)
    {
        if (rectMaskParents->Count() == 0)
        {
            validRect = false;
            return Rect::get_zero();
        }
        Rect current = (*rectMaskParents)[0]->get_canvasRect();
        const int32_t count = rectMaskParents->Count();
        for (int32_t i = 0; i < count; ++i)
            current = RectIntersect(current, (*rectMaskParents)[i]->get_canvasRect());
        // Masks that merely touch pass RectIntersect with zero width or height but are rejected
        // here. Once two masks are disjoint, no later one can give the result an area again.
        if (current.get_width() <= 0.0f || current.get_height() <= 0.0f)
        {
            validRect = false;
            return Rect::get_zero();
        }
        const Vector3 bottomLeft(current.get_x(), current.get_y(), 0.0f);
        const Vector3 topRight(current.get_x() + current.get_width(), current.get_y() + current.get_height(), 0.0f);
        validRect = true;
        return Rect(bottomLeft.x, bottomLeft.y, topRight.x - bottomLeft.x, topRight.y - bottomLeft.y);
    }
}
