// The text base's vertex builders: a laid-out character's four vertex
// records (positions, colours, atlas coordinates), their copy into the
// character's mesh buffer, and the underline, strikethrough and highlight
// quads that go straight into buffer 0. Both components use them as they
// stand.

#include <algorithm>
#include <cmath>

#include "managed/engine/Debug.h"
#include "managed/text-mesh/assets/SettingsData.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/components/ValueUtil.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        Color32 Tint(Color32 c, Color tint) { return Color32(static_cast<Color>(c) * tint); }

        // Corners in record order: top-left, bottom-left, top-right, bottom-right.
        void SetPositions(MTX_CharacterInfo& c)
        {
            c.vertexTopLeft.position = c.topLeftCorner;
            c.vertexBottomLeft.position = c.bottomLeftCorner;
            c.vertexTopRight.position = c.topRightCorner;
            c.vertexBottomRight.position = c.bottomRightCorner;
        }

        void SetColors(MTX_CharacterInfo& c, Color32 topLeft, Color32 bottomLeft, Color32 topRight, Color32 bottomRight)
        {
            c.vertexTopLeft.vertexColor = topLeft;
            c.vertexBottomLeft.vertexColor = bottomLeft;
            c.vertexTopRight.vertexColor = topRight;
            c.vertexBottomRight.vertexColor = bottomRight;
        }

        void WarnMissingUnderscore(MTX_TextBase& text)
        {
            if (!MTX_SettingsData::get_suppressWarnings())
                Debug::LogWarning(mrt::Str("The font has no underscore glyph (U+005F): underline, strikethrough and highlight are not drawn."),
                                  mrt::RefTo<Object>(&text));
        }

        // The buffer holds at least `vertices` positions afterwards.
        void EnsureVertices(MTX_MeshInfo& buffer, int32_t vertices)
        {
            // ResizeBuffers is given quads, four vertices each: a need of 24 vertices asks for 6.
            if (buffer.positions->Length() < vertices)
                buffer.ResizeBuffers(vertices / 4);
        }

        // Packs a position along the run (0..511) and a bottom or top side (0 or 511) the way
        // PackTexCoord does: 511 on the top side gives 511 * 4096 + 511 = 2093567, which a float
        // still holds exactly.
        float PackedSide(float f, bool top) { return f * 4096.0f + (top ? 511.0f : 0.0f); }
    }

    // Two 0..1 coordinates become whole steps of 0..511 in one float, x in the multiples of 4096
    // and y below them: (0.5, 1) gives 255 * 4096 + 511 = 1044991. x is truncated before the
    // multiplication, otherwise its fraction would spill into y's part.
    Vector2 MTX_TextBase::PackTexCoord(float x, float y, float scale)
    {
        return Vector2(std::trunc(x * 511.0f) * 4096.0f + std::trunc(y * 511.0f), scale);
    }

    // Fills the vertex records of the character at charCount. The record's four corners must
    // already be set, since they are copied as they stand, and activeElement and activeFont must
    // belong to this character. Nothing reaches a mesh buffer until FillCharacterGeometry runs.
    void MTX_TextBase::StoreGlyphVertices(Color32 vertexColor, float padding, float stylePadding)
    {
        MTX_CharacterInfo& c = layoutInfo->characters[static_cast<size_t>(charCount)];
        SetPositions(c);

        Color32 k = vertexColor;
        // The lower alpha wins, so a colour with alpha 255 on a text with color32.a 100 is drawn
        // at 100.
        k.a = std::min(vertexColor.a, color32.a);
        // A colour stack index above 1 switches the text's own gradient off unless ignoreColorTags
        // is set. With the gradient on, a preset takes precedence over cornerColors.
        if (!gradientEnabled || (!ignoreColorTags && colorStack.index > 1))
            SetColors(c, k, k, k, k);
        else if (gradientPreset)
            SetColors(c, Tint(k, gradientPreset->topLeft), Tint(k, gradientPreset->bottomLeft), Tint(k, gradientPreset->topRight),
                      Tint(k, gradientPreset->bottomRight));
        else
            SetColors(c, Tint(k, cornerColors.topLeft), Tint(k, cornerColors.bottomLeft), Tint(k, cornerColors.topRight),
                      Tint(k, cornerColors.bottomRight));
        // Multiplies the colours just stored instead of replacing them, so this gradient combines
        // with the flat colour or the text's own gradient and has to come after both.
        if (activeGradientPreset)
        {
            const MTX_ColorGradientPreset& g = *activeGradientPreset;
            SetColors(c, Tint(c.vertexTopLeft.vertexColor, g.topLeft), Tint(c.vertexBottomLeft.vertexColor, g.bottomLeft),
                      Tint(c.vertexTopRight.vertexColor, g.topRight), Tint(c.vertexBottomRight.vertexColor, g.bottomRight));
        }

        if (!materialHasFeature)
            stylePadding = 0.0f;
        const MTX_ElementRecord& glyph = *activeElement;
        const MTX_FaceMetrics& face = *activeFont->faceMetrics;
        // The atlas rectangle grows by the padding on each side. With atlasX 100, width 20, pad 5
        // and an atlas 512 wide, u runs from 95/512 to 125/512; with atlasY 40 and height 30 in a
        // 512 high atlas, v runs from 437/512 at the bottom to 477/512 at the top.
        const float pad = padding + stylePadding;
        const float left = (glyph.atlasX - pad) / face.atlasWidth;
        const float right = (glyph.atlasX + pad + glyph.width) / face.atlasWidth;
        // The atlas's y runs downward.
        const float top = 1.0f - (glyph.atlasY - pad) / face.atlasHeight;
        const float bottom = 1.0f - (glyph.atlasY + pad + glyph.height) / face.atlasHeight;
        c.vertexBottomLeft.texCoord0 = Vector2(left, bottom);
        c.vertexTopLeft.texCoord0 = Vector2(left, top);
        c.vertexTopRight.texCoord0 = Vector2(right, top);
        c.vertexBottomRight.texCoord0 = Vector2(right, bottom);
    }

    // The sprite counterpart of StoreGlyphVertices: same record and same need for finished
    // corners, but colour starts from activeSpriteColor and the coordinates come from the sprite
    // sheet without padding.
    void MTX_TextBase::StoreSpriteVertices(Color32 vertexColor)
    {
        MTX_CharacterInfo& c = layoutInfo->characters[static_cast<size_t>(charCount)];
        SetPositions(c);

        Color32 s = activeSpriteColor;
        if (spriteTint)
        {
            // Stays set after the call: the gradient test below reads it, and a later sprite is
            // tinted through the other branch until the flag is cleared.
            activeSpriteTint = true;
            s = MTX_ValueUtil::MultiplyColor32(activeSpriteColor, vertexColor);
        }
        else if (activeSpriteTint)
            s = MTX_ValueUtil::MultiplyColor32(activeSpriteColor, vertexColor);
        Color32 k = s;
        // vertexColor's alpha counts only while the sprite's alpha is below color32.a: with s.a
        // 200, color32.a 255 and vertexColor.a 128 the result is 128. Otherwise color32.a is taken
        // as it is.
        k.a = s.a < color32.a ? std::min(s.a, vertexColor.a) : color32.a;

        // Corner colours reach a sprite only while it is tinted; gradient
        // tags never do.
        if (!gradientEnabled || (!ignoreColorTags && colorStack.index > 1) || !activeSpriteTint)
            SetColors(c, k, k, k, k);
        else
        {
            // One choice covers all four corners, so preset and corner colours never mix within a
            // sprite.
            const bool preset = static_cast<bool>(gradientPreset);
            const Color tl = preset ? gradientPreset->topLeft : cornerColors.topLeft;
            const Color bl = preset ? gradientPreset->bottomLeft : cornerColors.bottomLeft;
            const Color tr = preset ? gradientPreset->topRight : cornerColors.topRight;
            const Color br = preset ? gradientPreset->bottomRight : cornerColors.bottomRight;
            SetColors(c, MTX_ValueUtil::MultiplyColor32(k, Color32(tl)), MTX_ValueUtil::MultiplyColor32(k, Color32(bl)),
                      MTX_ValueUtil::MultiplyColor32(k, Color32(tr)), MTX_ValueUtil::MultiplyColor32(k, Color32(br)));
        }

        // Sprite sheets count y upward: no flip.
        const MTX_ElementRecord& sprite = *activeElement;
        // Divides by the texture's real size, not by face metrics as glyphs do: atlasX 64 and
        // width 32 on a texture 256 wide give u 0.25 to 0.375.
        const mrt::Ref<Texture>& texture = activeSpriteSheet->spriteSheet;
        const float w = static_cast<float>(texture->get_width());
        const float h = static_cast<float>(texture->get_height());
        c.vertexBottomLeft.texCoord0 = Vector2(sprite.atlasX / w, sprite.atlasY / h);
        c.vertexTopLeft.texCoord0 = Vector2(sprite.atlasX / w, (sprite.atlasY + sprite.height) / h);
        c.vertexTopRight.texCoord0 = Vector2((sprite.atlasX + sprite.width) / w, (sprite.atlasY + sprite.height) / h);
        c.vertexBottomRight.texCoord0 = Vector2((sprite.atlasX + sprite.width) / w, sprite.atlasY / h);
    }

    void MTX_TextBase::FillCharacterQuad(int32_t element, int32_t vertexBase)
    {
        FillCharacterGeometry(element, vertexBase, false);
    }

    // Appends the character's quad to the buffer of its material slot. The place is the buffer's
    // used vertex count, which moves on by 4, or by 8 with a back face, so the order of calls is
    // the order in the mesh. The streams are not grown here and must already have room.
    void MTX_TextBase::FillCharacterGeometry(int32_t element, int32_t vertexBase, bool boxGeometry)
    {
        (void)vertexBase;
        MTX_CharacterInfo& c = layoutInfo->characters[static_cast<size_t>(element)];
        MTX_MeshInfo& buffer = layoutInfo->meshes[static_cast<size_t>(c.materialSlot)];
        const int32_t v = buffer.usedVertexCount;
        // Kept in the record so the character's vertices can be found again in its buffer.
        c.firstVertex = v;
        // Buffer order: bottom-left, top-left, top-right, bottom-right.
        const MTX_GlyphVertex* quad[4] = {&c.vertexBottomLeft, &c.vertexTopLeft, &c.vertexTopRight, &c.vertexBottomRight};
        for (int32_t k = 0; k < 4; ++k)
        {
            (*buffer.positions)[v + k] = quad[k]->position;
            (*buffer.texCoords0)[v + k] = quad[k]->texCoord0;
            (*buffer.texCoords1)[v + k] = quad[k]->texCoord1;
            (*buffer.vertexColors)[v + k] = quad[k]->vertexColor;
        }
        if (!boxGeometry)
        {
            buffer.usedVertexCount = v + 4;
            return;
        }
        // The back face, fontSize x fontScale behind the front one.
        const Vector3 depth(0.0f, 0.0f, fontSize * fontScale);
        // Repeats the front face's corners and texture coordinates, moved back by depth; only the
        // colour differs, a fixed value that ignores the record's.
        for (int32_t k = 0; k < 4; ++k)
        {
            (*buffer.positions)[v + 4 + k] = quad[k]->position + depth;
            (*buffer.texCoords0)[v + 4 + k] = quad[k]->texCoord0;
            (*buffer.texCoords1)[v + 4 + k] = quad[k]->texCoord1;
            (*buffer.vertexColors)[v + 4 + k] = Color32(255, 255, 128, 255);
        }
        buffer.usedVertexCount = v + 8;
    }

    void MTX_TextBase::FillSpriteQuad(int32_t element, int32_t vertexBase) { FillCharacterGeometry(element, vertexBase, false); }

    // Draws a stroke from start to end as three quads cut from the underscore glyph: a left cap, a
    // stretched middle and a right cap. It writes 12 vertices at index and moves index past them;
    // without the glyph, index stays put. The buffer's used vertex count is not touched, so index
    // is the caller's only account of what was added.
    void MTX_TextBase::BuildLineDecoration(int32_t& index, Color32 decorationColor, Vector3 start, Vector3 end, float startScale, float endScale,
                                           float largestScale, float xScale)
    {
        if (!underscoreGlyph)
        {
            WarnMissingUnderscore(*this);
            return;
        }
        const int32_t i = index;
        MTX_MeshInfo& buffer = layoutInfo->meshes[0];
        EnsureVertices(buffer, i + 12);

        // Both ends drop to the lower y, which keeps the stroke level when its ends were given
        // different heights.
        start.y = end.y = std::min(start.y, end.y);
        const MTX_GlyphRecord& glyph = *underscoreGlyph;
        const float p = materialPadding;
        const float gw = glyph.width;
        const float gh = glyph.height;
        const float l = largestScale;
        const float run = end.x - start.x;
        // Each cap is half the scaled glyph wide, or half the run when the run is shorter than the
        // glyph. With glyph width 20 and scale 0.5, a run of 40 gets caps of 5 and a middle of 30;
        // a run of 6 gets caps of 3 and a middle of no width.
        const float w = run < gw * l ? run / 2.0f : gw / 2.0f * l;
        const Vector3 down(0.0f, -(gh + p) * l, 0.0f);
        const Vector3 up(0.0f, p * l, 0.0f);
        const Vector3 across(w, 0.0f, 0.0f);

        // Bound after EnsureVertices, so that it refers to the array with room for the new
        // vertices.
        mrt::Array<Vector3>& pos = *buffer.positions;
        pos[i] = start + down;
        pos[i + 1] = start + up;
        pos[i + 2] = pos[i + 1] + across;
        pos[i + 3] = pos[i] + across;
        // The middle quad starts on the left cap's inner edge, and the right cap on the middle's
        // far edge; copying the positions leaves no gap between them.
        pos[i + 4] = pos[i + 3];
        pos[i + 5] = pos[i + 2];
        pos[i + 6] = end + up - across;
        pos[i + 7] = end + down - across;
        pos[i + 8] = pos[i + 7];
        pos[i + 9] = pos[i + 6];
        pos[i + 10] = end + up;
        pos[i + 11] = end + down;

        const MTX_FaceMetrics& face = *fontAsset->faceMetrics;
        const float atlasW = face.atlasWidth;
        const float atlasH = face.atlasHeight;
        // The geometry is padded at the largest scale, so the padding in the atlas is corrected
        // for the scale at each end: padding 5, startScale 0.5 and largestScale 1 give 2.5.
        const float ps = p * startScale / l;
        const float pe = p * endScale / l;
        const float bottom = 1.0f - (glyph.atlasY + p + gh) / atlasH;
        const float top = 1.0f - (glyph.atlasY - p) / atlasH;
        const float middle = (glyph.atlasX - ps + gw / 2.0f) / atlasW;
        // The caps take the glyph's two halves with their outer padding. The middle quad takes a
        // sliver around the glyph's centre, 0.4995 to 0.5005 when middle is 0.5, so stretching it
        // over a long run shows no shape of the glyph.
        const float quadU[3][2] = {{(glyph.atlasX - ps) / atlasW, middle},
                                   {middle + middle * -0.001f, middle + middle * 0.001f},
                                   {(glyph.atlasX + pe + gw / 2.0f) / atlasW, (glyph.atlasX + pe + gw) / atlasW}};
        mrt::Array<Vector2>& uv0 = *buffer.texCoords0;
        for (int32_t q = 0; q < 3; ++q)
        {
            const int32_t b = i + q * 4;
            uv0[b] = Vector2(quadU[q][0], bottom);
            uv0[b + 1] = Vector2(quadU[q][0], top);
            uv0[b + 2] = Vector2(quadU[q][1], top);
            uv0[b + 3] = Vector2(quadU[q][1], bottom);
        }

        // x: the position along the run and the side; y: the x scale.
        const float scale = std::fabs(xScale);
        // Needs a run other than 0, as it divides by it. On a run of 40, a vertex 5 from the start
        // gives 5 / 40 * 511 = 63.875, cut to 63.
        auto along = [&](int32_t vertex) { return std::trunc((pos[vertex].x - start.x) / run * 511.0f); };
        mrt::Array<Vector2>& uv1 = *buffer.texCoords1;
        // The outer edges take the exact ends 0 and 511; the vertices between are worked out from
        // their positions, so the mapping runs on across all three quads.
        uv1[i] = Vector2(PackedSide(0.0f, false), scale);
        uv1[i + 1] = Vector2(PackedSide(0.0f, true), scale);
        uv1[i + 2] = Vector2(PackedSide(along(i + 2), true), scale);
        uv1[i + 3] = Vector2(PackedSide(along(i + 2), false), scale);
        for (int32_t v = i + 4; v < i + 10; ++v)
        {
            // Vertices 1 and 2 of each quad are its top ones.
            const int32_t corner = (v - i) % 4;
            uv1[v] = Vector2(PackedSide(along(v), corner == 1 || corner == 2), scale);
        }
        uv1[i + 10] = Vector2(PackedSide(511.0f, true), scale);
        uv1[i + 11] = Vector2(PackedSide(511.0f, false), scale);

        mrt::Array<Color32>& colors = *buffer.vertexColors;
        for (int32_t v = i; v < i + 12; ++v)
            colors[v] = decorationColor;
        index = i + 12;
    }

    // Lays one flat quad over the area between two opposite corners: start supplies the left x and
    // the lower edge, end the right x and the upper edge, going by the buffer's vertex order. It
    // shares buffer 0 and the running index with BuildLineDecoration and advances index by 4.
    void MTX_TextBase::BuildHighlight(int32_t& index, Color32 highlight, Vector3 start, Vector3 end)
    {
        if (!underscoreGlyph)
        {
            WarnMissingUnderscore(*this);
            return;
        }
        const int32_t i = index;
        MTX_MeshInfo& buffer = layoutInfo->meshes[0];
        EnsureVertices(buffer, i + 4);

        mrt::Array<Vector3>& pos = *buffer.positions;
        pos[i] = start;
        pos[i + 1] = Vector3(start.x, end.y, 0.0f);
        pos[i + 2] = end;
        pos[i + 3] = Vector3(end.x, start.y, 0.0f);

        const MTX_GlyphRecord& glyph = *underscoreGlyph;
        const MTX_FaceMetrics& face = *fontAsset->faceMetrics;
        // All four vertices sample the same point, the middle of the underscore glyph, so the quad
        // is filled evenly whatever its size.
        const Vector2 centre((glyph.atlasX + glyph.width / 2.0f) / face.atlasWidth, 1.0f - (glyph.atlasY + glyph.height / 2.0f) / face.atlasHeight);
        Color32 color = highlight;
        // The highlight can't be more opaque than tagColor.
        color.a = std::min(highlight.a, tagColor.a);
        for (int32_t v = i; v < i + 4; ++v)
        {
            (*buffer.texCoords0)[v] = centre;
            (*buffer.texCoords1)[v] = Vector2(0.0f, 1.0f);
            (*buffer.vertexColors)[v] = color;
        }
        index = i + 4;
    }
}
