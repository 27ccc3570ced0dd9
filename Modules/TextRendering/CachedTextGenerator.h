#pragma once

// The process-wide cache of laid-out strings that text meshes and the
// immediate-mode GUI ask for every frame: one record per text, font and
// settings, dropped by the per-frame sweep once unused for its keep-alive.

#include <cstdint>

#include "Modules/TextRendering/TextLayout.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;
struct GfxBuffer;
struct StaticVertexFormat;

namespace TextRendering
{
class FontImpl;
}

class CachedTextGenerator
{
public:
    CachedTextGenerator();
    ~CachedTextGenerator();
    CachedTextGenerator(const CachedTextGenerator&) = delete;
    CachedTextGenerator& operator=(const CachedTextGenerator&) = delete;

    Vector2f GetAnchorPoint(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int32_t index) const;
    int32_t GetCharacterIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    void RenderSubMesh(GfxDevice& device, uint32_t channelMask, int32_t subMesh);

    const dynamic_array<TextVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<int32_t>& GetQuadsPerMaterial() const { return m_QuadsPerMaterial; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const Rectf& GetTextRect() const { return m_TextRect; }
    int32_t GetAnchor() const { return m_Anchor; }
    int32_t GetAlignment() const { return m_Alignment; }
    bool HasStaticBuffers() const { return m_VertexBuffer != nullptr; }

    // Key.
    dynamic_array<uint16_t> m_Text;
    InstanceID m_Font = 0;
    int32_t m_Anchor = 0;
    int32_t m_Alignment = 0;
    bool m_RichText = false;
    bool m_PixelCorrect = false;
    ColorRGBA32 m_Color;
    int32_t m_Size = 0;
    float m_WrapWidth = 0.0f;
    float m_TabSize = 0.0f;
    float m_LineSpacing = 0.0f;
    float m_Scale = 0.0f;
    int32_t m_Style = 0;

    int32_t m_KeepAlive = 0;
    int64_t m_LastFrame = 0;

private:
    friend CachedTextGenerator* GetCachedTextGenerator(const uint16_t*, int32_t, TextRendering::FontImpl*, int32_t, int32_t,
                                                       bool, bool, ColorRGBA32, int32_t, float, float, float, float,
                                                       int32_t, int32_t);
    void Generate(TextRendering::FontImpl& font);
    void CreateStaticBuffers(GfxDevice& device);
    void DeleteStaticBuffers();

    dynamic_array<TextVertex> m_Vertices;
    dynamic_array<int32_t> m_QuadsPerMaterial;
    Rectf m_TextRect;
    dynamic_array<Vector2f> m_CursorPositions;
    GfxBuffer* m_VertexBuffer = nullptr;
    GfxBuffer* m_IndexBuffer = nullptr;
    GfxDevice* m_BufferDevice = nullptr;
    bool m_DrawnOnce = false;
};

// The record for exactly these settings, laid out on a miss. font null: the default font.
CachedTextGenerator* GetCachedTextGenerator(const uint16_t* text, int32_t length, TextRendering::FontImpl* font,
                                            int32_t anchor, int32_t alignment, bool richText, bool pixelCorrect,
                                            ColorRGBA32 color, int32_t size, float wrapWidth, float tabSize,
                                            float lineSpacing, float scale, int32_t style, int32_t keepAlive);
void EvictUnusedTextGenerators();
void ClearTextGenerators();
int32_t GetCachedTextGeneratorCount();

// The channels of a text vertex: position, colour and the first texture coordinates.
StaticVertexFormat& GetTextVertexFormat();

// Appends 16-bit indices (as bytes), two triangles per quad of every
// sub-mesh: v+1, v+2, v, v+2, v+3, v. False with an error when the vertices
// would pass 64K.
bool FillTextIndices(dynamic_array<uint8_t>& indexBytes, const dynamic_array<int32_t>& quadsPerMaterial, int32_t baseVertex);
