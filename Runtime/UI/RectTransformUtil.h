#pragma once
// The hit test of screen points against rect transforms and the pixel
// snapping of points and rectangles on pixel-perfect canvases.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/RectTransform.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, Camera* camera);
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* transform, Canvas* canvas);
RectTransform::Rect PixelAdjustRect(RectTransform* rect, Canvas* canvas);
}
