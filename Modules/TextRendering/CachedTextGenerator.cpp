/*
 * Lays out text once per distinct combination of text, font and settings, and reuses the result
 * for drawing, caret placement and hit testing. GetCachedTextGenerator searches a global list and,
 * on a miss, fills a new generator and has Generate store its quads, cursor positions and bounds
 * relative to an anchor. RenderSubMesh streams the first draw and moves to static buffers when the
 * text is drawn again. The list owns the generators, so a returned pointer lasts until
 * EvictUnusedTextGenerators or ClearTextGenerators deletes it. The list has no lock.
 */
#include "Modules/TextRendering/CachedTextGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Modules/TextRendering/Font.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr int32_t kMaxCachedSize = 500;
constexpr float kLargestFloat = 3.4028235e38f;

// Created by the first lookup. Until then eviction, clearing and counting see null and do nothing;
// clearing empties the list but keeps it.
std::vector<CachedTextGenerator*>* s_Generators = nullptr;

std::vector<CachedTextGenerator*>& Generators()
{
    if (s_Generators == nullptr)
        s_Generators = new std::vector<CachedTextGenerator*>();
    return *s_Generators;
}

// Without a time manager the frame is 0, so generators stamped meanwhile do not age.
int64_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Kept as a handle and resolved at each use, so the default font is looked up again when the
// handle no longer resolves.
PPtr<TextRendering::Font>& DefaultFont()
{
    static PPtr<TextRendering::Font> s_Default;
    return s_Default;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
float RoundIf(bool round, float v) { return round ? std::floor(v + 0.5f) : v; }
}

StaticVertexFormat& GetTextVertexFormat()
{
    // The halo format has exactly the text vertex's channels.
    return GetHaloVertexFormat();
}

// Appends 12 bytes per quad (six 16-bit indices) for all materials back to back. With no quads it
// succeeds and adds nothing; on failure indexBytes is unchanged.
bool FillTextIndices(dynamic_array<uint8_t>& indexBytes, const dynamic_array<int32_t>& quadsPerMaterial, int32_t baseVertex)
{
    int64_t quads = 0;
    for (int32_t q : quadsPerMaterial)
        quads += std::max(q, 0);
    if (quads == 0)
        return true;
    // The highest 16-bit index is 65535, so 65536 vertices still fit: 16384 quads from base 0 pass
    // and one more fails. The sum is 64-bit so that it can't wrap.
    if (static_cast<int64_t>(baseVertex) + 4 * quads > 65536)
    {
        ErrorString("Text mesh generation is limited to 64K vertices!");
        return false;
    }
    const size_t start = indexBytes.size();
    indexBytes.resize_uninitialized(start + static_cast<size_t>(quads) * 12);
    uint16_t* out = reinterpret_cast<uint16_t*>(indexBytes.data() + start);
    for (int64_t q = 0; q < quads; ++q)
    {
        const uint16_t v = static_cast<uint16_t>(baseVertex + 4 * q);
        // Two triangles with the same winding share the diagonal from v to v + 2. For v = 4 they
        // are 5, 6, 4 and 6, 7, 4.
        const uint16_t six[6] = {uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3), v};
        std::memcpy(out + 6 * q, six, sizeof(six));
    }
    return true;
}

CachedTextGenerator::CachedTextGenerator()
    : m_Text(kMemFont), m_Vertices(kMemFont), m_QuadsPerMaterial(kMemFont), m_CursorPositions(kMemFont)
{
}

CachedTextGenerator::~CachedTextGenerator() { DeleteStaticBuffers(); }

// Needs all settings and the text in place, as it reads them from the members. Regrouping comes
// last of the three steps, because RenderSubMesh finds a material's quads by adding up the counts
// of the materials before it. The context writes into a temporary array, which is then copied to
// the generator's own storage.
void CachedTextGenerator::Generate(TextRendering::FontImpl& font)
{
    dynamic_array<TextVertex> vertices(kMemTempAlloc);
    // Wrapping limits the width; the height is left practically unbounded.
    TextLayoutContext context(m_Text.data(), static_cast<int32_t>(m_Text.size()), font, m_Color, m_Size,
                              {m_WrapWidth, kLargestFloat}, m_RichText, m_Style, 1.0f, m_LineSpacing, m_Scale, 1.0f,
                              {m_Alignment, LayoutFloatToInt(m_TabSize)}, {m_PixelCorrect, false, false}, vertices,
                              kMemTempAlloc);
    context.Prepare();
    context.Layout();
    context.RegroupByMaterial();
    m_TextRect = context.GetBounds();
    m_CursorPositions.assign(context.GetPositions().begin(), context.GetPositions().end());
    m_QuadsPerMaterial.clear();
    for (const dynamic_array<int32_t>& list : context.GetMaterialCharacters())
        m_QuadsPerMaterial.push_back(static_cast<int32_t>(list.size()));
    m_Vertices.assign(vertices.begin(), vertices.end());
}

// Anchors 0 to 8 run row by row. For a rect at (10, 20) of 100 x 40 and text 10 high, anchor 7 is
// column 1, row 2: x = 10 + 50 = 60 and y = 20 + 40 - 10 = 50. The text's height enters y, but its
// width does not enter x. Any other anchor gives the origin, wherever the rect is.
Vector2f CachedTextGenerator::GetAnchorPoint(const Rectf& rect) const
{
    const float th = m_TextRect.height;
    float x = 0.0f, y = 0.0f;
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0.0f, 0.0f);
    const int32_t column = m_Anchor % 3, row = m_Anchor / 3;
    x = column == 0 ? rect.x : column == 1 ? rect.x + rect.width / 2.0f : rect.x + rect.width;
    y = row == 0 ? rect.y : row == 1 ? (rect.y + (rect.y + rect.height) - th) / 2.0f : rect.y + rect.height - th;
    return Vector2f(RoundIf(m_PixelCorrect, x), RoundIf(m_PixelCorrect, y));
}

Vector2f CachedTextGenerator::GetCursorPosition(const Rectf& rect, int32_t index) const
{
    if (index < 0)
        index = 0;
    // An index equal to the text length is allowed: it is the caret after the last character.
    index = std::min(index, static_cast<int32_t>(m_Text.size()));
    // Keeps the index where four vertices per character stay within 16 bits: 16382 gives 4 * 16382
    // + 4 = 65532, while 16383 would give 65536.
    if (4 * static_cast<int64_t>(index) + 4 > 65535)
        index = 16382;
    const Vector2f anchor = GetAnchorPoint(rect);
    if (m_CursorPositions.empty())
        return anchor;
    const Vector2f& p = m_CursorPositions[std::min(static_cast<size_t>(index), m_CursorPositions.size() - 1)];
    return Vector2f(p.x + anchor.x, p.y + anchor.y);
}

// Binary search over the cursor positions, which must be ordered by line with y growing, then by
// x. A cursor is on the point's line when its y lies above p.y - L and not beyond p.y; within the
// line the nearest cursor wins. With cursors at x 0, 10 and 20, a point at 12 lies between the
// midpoints 5 and 15 and gives index 1.
int32_t CachedTextGenerator::GetCharacterIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f anchor = GetAnchorPoint(rect);
    const Vector2f p(point.x - anchor.x, point.y - anchor.y);
    const TextRendering::Font* font = PPtr<TextRendering::Font>(m_Font).ResolveChecked();
    const float lineSpacing = font != nullptr ? font->m_LineSpacing : 0.0f;
    const int32_t fontSize = font != nullptr ? font->m_FontSize : 0;
    // Scales the font's line spacing to the requested size: spacing 18 at font size 16 becomes 36
    // at size 32. Size 0 means the font's own.
    float L = m_Size != 0 && fontSize != 0
                  ? lineSpacing * static_cast<float>(std::min(m_Size, kMaxCachedSize)) / static_cast<float>(fontSize)
                  : lineSpacing;
    L = RoundIf(m_PixelCorrect, L);

    const int32_t n = static_cast<int32_t>(m_CursorPositions.size());
    if (n == 0)
        return 0;
    int32_t lo = 0, hi = n - 1;
    while (lo <= hi)
    {
        const int32_t mid = (lo + hi) / 2;
        const float cy = m_CursorPositions[mid].y, cx = m_CursorPositions[mid].x;
        if (cy <= p.y - L)
            lo = mid + 1;
        else if (cy > p.y)
            hi = mid - 1;
        else
        {
            const Vector2f& next = m_CursorPositions[mid + 1 < n ? mid + 1 : mid];
            // A neighbour on another line counts as very far away, so a point well past the end of
            // a line still picks that line's last cursor. The far value below does the same before
            // the line's start.
            const float nx = next.y == cy ? next.x : 10000.0f;
            if ((cx + nx) / 2.0f < p.x)
            {
                lo = mid + 1;
                continue;
            }
            const Vector2f& prev = m_CursorPositions[mid > 0 ? mid - 1 : 0];
            const float px = prev.y == cy ? prev.x : -10000.0f;
            if ((cx + px) / 2.0f <= p.x)
                return mid;
            hi = mid - 1;
        }
    }
    // No cursor matched: hi is the last one before the point, or -1 when the point precedes them
    // all.
    return std::max(hi, 0);
}

// Leaves either both buffers or neither. RenderSubMesh takes a vertex buffer as proof that the
// index buffer exists too, which is why a failed index buffer takes the vertex buffer with it.
void CachedTextGenerator::CreateStaticBuffers(GfxDevice& device)
{
    const size_t vertexCount = m_Vertices.size();
    if (vertexCount >= 65537 || vertexCount == 0)
        return;
    GfxBufferDesc vertexDesc;
    vertexDesc.size = static_cast<uint32_t>(vertexCount * sizeof(TextVertex));
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.usage = kGfxBufferUsageStatic;
    vertexDesc.stride = sizeof(TextVertex);
    m_VertexBuffer = device.CreateBuffer(&vertexDesc);
    if (m_VertexBuffer == nullptr)
        return;
    device.UpdateBuffer(m_VertexBuffer, m_Vertices.data(), 0);

    dynamic_array<uint8_t> indices(kMemTempAlloc);
    dynamic_array<int32_t> all(kMemTempAlloc);
    // All materials count as one run, so a single index buffer serves every submesh through its
    // index offset.
    all.push_back(static_cast<int32_t>(vertexCount / 4));
    FillTextIndices(indices, all, 0);
    GfxBufferDesc indexDesc;
    indexDesc.size = static_cast<uint32_t>(indices.size());
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.usage = kGfxBufferUsageStatic;
    indexDesc.stride = 2;
    m_IndexBuffer = device.CreateBuffer(&indexDesc);
    if (m_IndexBuffer == nullptr)
    {
        device.DeleteBuffer(m_VertexBuffer);
        m_VertexBuffer = nullptr;
        return;
    }
    device.UpdateBuffer(m_IndexBuffer, indices.data(), 0);
    m_BufferDevice = &device;
}

// The device is recorded once both buffers exist, so null means there is nothing to free and a
// second call is harmless.
void CachedTextGenerator::DeleteStaticBuffers()
{
    if (m_BufferDevice == nullptr)
        return;
    // Buffers of a device that is gone went with it.
    if (GetGfxDevicePtr() == m_BufferDevice)
    {
        if (m_VertexBuffer != nullptr)
            m_BufferDevice->DeleteBuffer(m_VertexBuffer);
        if (m_IndexBuffer != nullptr)
            m_BufferDevice->DeleteBuffer(m_IndexBuffer);
    }
    m_VertexBuffer = m_IndexBuffer = nullptr;
    m_BufferDevice = nullptr;
}

void CachedTextGenerator::RenderSubMesh(GfxDevice& device, uint32_t channelMask, int32_t subMesh)
{
    if (subMesh < 0 || subMesh >= static_cast<int32_t>(m_QuadsPerMaterial.size()))
        return;
    const int32_t q = m_QuadsPerMaterial[subMesh];
    if (q <= 0)
        return;
    // Quads that come before this submesh. With counts 3 and 2, submesh 1 has f = 3 and q = 2: it
    // starts at index byte 36 and vertex 12 and draws 12 indices over 8 vertices.
    int32_t f = 0;
    for (int32_t i = 0; i < subMesh; ++i)
        f += m_QuadsPerMaterial[i];
    VertexLayout* layout = GetTextVertexFormat().GetLayout();
    VertexDeclaration* declaration = layout != nullptr ? layout->GetVertexDeclaration(device, channelMask) : nullptr;

    // Text drawn a single time never pays for static buffers. The flag belongs to the whole
    // generator, so a second submesh already takes this path in the first frame. If the buffers
    // can't be made, the draw falls through to streaming and the next one tries again.
    if (m_DrawnOnce)
    {
        if (m_VertexBuffer == nullptr)
            CreateStaticBuffers(device);
        if (m_VertexBuffer != nullptr)
        {
            GfxVertexStream stream;
            stream.buffer = m_VertexBuffer;
            stream.stride = sizeof(TextVertex);
            GfxDrawRange range;
            range.topology = kPrimitiveTriangles;
            range.firstIndexByte = static_cast<uint32_t>(6 * f) * 2;
            range.indexCount = static_cast<uint32_t>(6 * q);
            range.firstVertex = static_cast<uint32_t>(4 * f);
            range.vertexCount = static_cast<uint32_t>(4 * q);
            device.DrawBuffers(m_IndexBuffer, kPrimitiveTriangles, &stream, 1, &range, 1, declaration);
            return;
        }
    }

    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    // Quads need no indices here. Without a chunk nothing is drawn and the generator does not
    // count as drawn.
    if (!vbo.GetChunk(sizeof(TextVertex), static_cast<uint32_t>(4 * q), 0, kPrimitiveQuads, chunk))
        return;
    std::memcpy(chunk.vertexPointer, m_Vertices.data() + 4 * static_cast<size_t>(f), sizeof(TextVertex) * 4 * q);
    vbo.ReleaseChunk(static_cast<uint32_t>(4 * q), 0);
    vbo.DrawChunk(declaration);
    m_DrawnOnce = true;
}

// Returns null when no font is given and no default font is found. The settings are normalised
// before the search, so that requests with the same result share one generator.
CachedTextGenerator* GetCachedTextGenerator(const uint16_t* text, int32_t length, TextRendering::FontImpl* font,
                                            int32_t anchor, int32_t alignment, bool richText, bool pixelCorrect,
                                            ColorRGBA32 color, int32_t size, float wrapWidth, float tabSize,
                                            float lineSpacing, float scale, int32_t style, int32_t keepAlive)
{
    if (font == nullptr)
    {
        PPtr<TextRendering::Font>& fallback = DefaultFont();
        TextRendering::Font* resolved = fallback.ResolveChecked();
        if (resolved == nullptr)
        {
            resolved = TextRendering::GetDefaultFont();
            fallback = resolved;
        }
        if (resolved == nullptr)
            return nullptr;
        font = &resolved->GetImpl();
    }
    length = text != nullptr ? std::max(length, 0) : 0;
    // Kept for the warning below, since fonts that aren't dynamic have both values zeroed.
    const int32_t askedSize = size, askedStyle = style;
    if (!font->IsDynamic())
        size = style = 0;
    else
        size = std::min(size, kMaxCachedSize);
    // Alignment 3 follows the anchor's column: anchor 5 gives 5 % 3 = 2.
    if (anchor >= 0 && anchor <= 8 && alignment == 3)
        alignment = anchor % 3;
    const InstanceID fontID = font->GetOwner().GetInstanceID();

    std::vector<CachedTextGenerator*>& list = Generators();
    for (CachedTextGenerator* g : list)
    {
        // Anchor 9 accepts a generator of any anchor and alignment; a new one made for it is
        // stored with anchor 0. The text is compared last, once the lengths agree. keepAlive is
        // not compared, so a hit keeps the value it was created with.
        if (g->m_Font != fontID || (anchor != 9 && (g->m_Anchor != anchor || g->m_Alignment != alignment)) ||
            g->m_RichText != richText || g->m_PixelCorrect != pixelCorrect || !(g->m_Color == color) ||
            g->m_Size != size || g->m_WrapWidth != wrapWidth || g->m_TabSize != tabSize ||
            g->m_LineSpacing != lineSpacing || g->m_Scale != scale || g->m_Style != style ||
            g->m_Text.size() != static_cast<size_t>(length) ||
            (length > 0 && std::memcmp(g->m_Text.data(), text, sizeof(uint16_t) * length) != 0))
            continue;
        g->m_LastFrame = CurrentFrame();
        return g;
    }

    // Reached on a miss only, so text that stays cached does not repeat the warning on each
    // lookup.
    if (!font->IsDynamic() && (askedSize != 0 || askedStyle != 0))
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    CachedTextGenerator* g = new CachedTextGenerator();
    if (length > 0)
        g->m_Text.assign(text, text + length);
    g->m_Font = fontID;
    g->m_Anchor = anchor == 9 ? 0 : anchor;
    g->m_Alignment = alignment;
    g->m_RichText = richText;
    g->m_PixelCorrect = pixelCorrect;
    g->m_Color = color;
    g->m_Size = size;
    g->m_WrapWidth = wrapWidth;
    g->m_TabSize = tabSize;
    g->m_LineSpacing = lineSpacing;
    g->m_Scale = scale;
    g->m_Style = style;
    g->m_KeepAlive = keepAlive;
    g->Generate(*font);
    g->m_LastFrame = CurrentFrame();
    list.push_back(g);
    return g;
}

void EvictUnusedTextGenerators()
{
    if (s_Generators == nullptr)
        return;
    std::vector<CachedTextGenerator*>& list = *s_Generators;
    const int64_t now = CurrentFrame();
    // Goes from the back because erase shifts the later elements. With m_KeepAlive 2 and a last
    // use in frame 10, a generator survives frame 12 (2 < 2 is false) and is deleted in frame 13.
    for (size_t i = list.size(); i-- > 0;)
        if (static_cast<int64_t>(list[i]->m_KeepAlive) < now - list[i]->m_LastFrame)
        {
            delete list[i];
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
}

// Deletes regardless of age, so no pointer from an earlier lookup may be used afterwards. Each
// destructor frees its buffers through their device only while that device is the current one.
void ClearTextGenerators()
{
    if (s_Generators == nullptr)
        return;
    std::vector<CachedTextGenerator*>& list = *s_Generators;
    for (size_t i = list.size(); i-- > 0;)
        delete list[i];
    list.clear();
}

int32_t GetCachedTextGeneratorCount() { return s_Generators != nullptr ? static_cast<int32_t>(s_Generators->size()) : 0; }
