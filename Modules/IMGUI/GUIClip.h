#pragma once

// The stack of nested clip rectangles of one GUI pass: groups and scroll
// views push one each. It makes the current event's pointer local to the
// innermost clip, answers the visible rectangle and, on repaint, points the
// device at the clip (projection and clip-texture matrix).

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

struct InputEvent;
class Material;
class Texture2D;

struct GUIClipEntry
{
    Rectf rect;
    Rectf unclippedRect;
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

struct GUIClipMatrixEntry
{
    Matrix4x4f matrix;
    Matrix4x4f inverse;
    Rectf rect;
};

class GUIClipState
{
public:
    GUIClipState();

    void Begin(InputEvent& event);
    void Push(InputEvent& event, const Rectf& rect, Vector2f scrollOffset, const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& event);
    void End(InputEvent& event);
    // Drops every entry and its memory without a report.
    void Clear();
    void Apply(InputEvent& event);

    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    float GetScale() const { return m_Scale; }
    bool IsMouseInside() const { return m_MouseInside != 0; }
    size_t GetCount() const { return m_Clips.size(); }
    const GUIClipEntry& GetEntry(size_t index) const { return m_Clips[index]; }
    // The entry Apply works with: the innermost, or the unclipped one.
    const GUIClipEntry& GetTopmost() const;

private:
    dynamic_array<GUIClipEntry> m_Clips;
    dynamic_array<GUIClipMatrixEntry> m_Matrices;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Matrix4x4f m_EffectiveMatrix;
    Matrix4x4f m_EffectiveInverse;
    Vector2f m_MousePosition;
    Vector2f m_PreviousPosition;
    Rectf m_VisibleRect;
    float m_Scale;
    int8_t m_MouseInside;
};

// The clip-texture matrix for a rectangle: maps it onto the opaque interior
// of the clip texture. An empty side maps every point onto the transparent
// border, so nothing inside it draws.
Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& snappedRect);
// Snaps the rectangle and stores its matrix as the device's built-in value.
void SetGUIClipRect(const Rectf& rect);

namespace IMGUI
{
// Created on first request, shared by every display, forgotten at engine
// shutdown. Each material's first request makes the clip texture too.
Texture2D* GetGUIClipTexture();
Material* GetGUIBlitMaterial();
Material* GetGUIBlendMaterial();
Material* GetGUITextMaterial();
Material* GetGUIRoundedRectMaterial();
void CleanupGUIClipResources();
}
