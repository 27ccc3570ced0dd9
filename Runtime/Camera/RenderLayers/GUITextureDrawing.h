#pragma once

// Textured, tinted rectangles in GUI space, optionally as nine-slices with
// fixed borders, drawn through a GUI material. Positions snap to whole
// pixels through the GUI matrix so that GUI edges stay crisp. The
// immediate-mode GUI sets the matrix and the screen size before drawing.
// Main thread only.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class Material;
class Texture;

// The GUI matrix and its inverse (identity at start-up).
void SetGUIMatrix(const Matrix4x4f& matrix, const Matrix4x4f& inverse);
// The target size in pixels; (0, 0) until set, and then snapping does nothing.
void SetGUIScreenSize(float width, float height);
const Matrix4x4f& GetGUIMatrix();
Vector2f GetGUIScreenSize();

// The point at the nearest pixel (halfway points round down); pixel gets the
// pixel position.
Vector2f SnapPointToPixels(const Vector2f& point, Vector2f* pixel = nullptr);
// Both corners snapped.
Rectf SnapRectToPixels(const Rectf& rect, Rectf* pixelRect = nullptr);

struct GUITextureBorders
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    bool Any() const { return left != 0 || right != 0 || top != 0 || bottom != 0; }
};

// Draws the texture's source rectangle (in UV) into the screen rectangle
// with the colour; borders in texels make a nine-slice. With no material
// the default GUI material draws; pass -1 draws every pass.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, const GUITextureBorders& borders,
                    ColorRGBA32 color, const Vector4f& borderWidths, const Vector4f& cornerRadiuses, Material* material,
                    int32_t pass);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material, int32_t pass);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const GUITextureBorders& borders, ColorRGBA32 color,
                    Material* material, int32_t pass);

// The GUI materials: "Hidden/Internal-GUITexture" (the default) and
// "Hidden/Internal-GUIRoundedRect"; made on first draw.
Material* GetGUITextureMaterial();
Material* GetGUIRoundedRectMaterial();
// Forgets the materials and the GUI state at engine clean-up.
void CleanupGUITextureDrawing();
