/*
 * Draws a texture into a GUI rectangle, either as one quad or as a nine-cell grid whose border
 * cells keep their own texture strips. The short overloads fill in defaults and pass on to the
 * full DrawGUITexture. That one snaps the rectangle to pixels, fills a dynamic vertex chunk, sets
 * the material's properties and draws the chunk once per requested pass. Snapping depends on the
 * shared GUI matrix, its inverse and the screen size, so these must be set before drawing. The two
 * built-in materials are made on demand and remembered by instance id.
 */
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
Matrix4x4f s_GUIMatrix;
Matrix4x4f s_GUIInverse;
float s_ScreenWidth = 0.0f;
float s_ScreenHeight = 0.0f;
InstanceID s_TextureMaterial = 0;
InstanceID s_RoundedRectMaterial = 0;

struct GUIPropertyIds
{
    int32_t mainTex, mainTexST, mainTexTexelSize, mainTexHDR;
    int32_t rect, borderWidths, cornerRadiuses, pixelScale, manualTex2SRGB;

    GUIPropertyIds()
    {
        mainTex = GetPropertyNameId("_MainTex");
        mainTexST = GetPropertyNameId("_MainTex_ST");
        mainTexTexelSize = GetPropertyNameId("_MainTex_TexelSize");
        mainTexHDR = GetPropertyNameId("_MainTex_HDR");
        rect = GetPropertyNameId("_Rect");
        borderWidths = GetPropertyNameId("_BorderWidths");
        cornerRadiuses = GetPropertyNameId("_CornerRadiuses");
        pixelScale = GetPropertyNameId("_PixelScale");
        manualTex2SRGB = GetPropertyNameId("_ManualTex2SRGB");
    }
};
const GUIPropertyIds& Ids()
{
    // The names are looked up on the first call, not at program load, and the ids are reused
    // afterwards.
    static const GUIPropertyIds ids;
    return ids;
}

// Twelve bytes of position, four of colour and eight of uv make the 24 checked below. The order
// must match the vertex layout used for the draw.
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "GUI vertices are 24 bytes");

Material* CachedGUIMaterial(InstanceID& cache, const char* shaderName)
{
    // Holding an id instead of a pointer means a material that has been destroyed is simply not
    // found, and a new one is made.
    Object* cached = cache != 0 ? FindObjectInRegistry(cache) : nullptr;
    if (cached != nullptr && cached->Is<Material>())
        return static_cast<Material*>(cached);
    // Clearing the id first leaves the cache empty if the shader can't be found, so the next call
    // tries again.
    cache = 0;
    ScriptMapper* mapper = GetScriptMapperIfLoaded();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kHiddenBuiltinHideFlags);
    cache = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

float Clamp(float value, float low, float high)
{
    return std::max(low, std::min(value, high));
}

// The UV scale of a texture stored larger than its data (padded to a size
// the device can sample).
Vector2f PaddedTextureScale(const Texture& texture)
{
    // Mip-mapped textures lose their top levels under the master limit, so both sizes are shifted
    // alike. With data width 101, stored width 128 and limit 1, the scale is 50 / 64 = 0.78125. A
    // stored size shifted down to 0 gives scale 1 instead of a division by zero.
    const int32_t limit = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    const int32_t storedWidth = texture.GetGPUWidth() >> limit, storedHeight = texture.GetGPUHeight() >> limit;
    const float sx = storedWidth < 1 ? 1.0f : (float)(texture.GetDataWidth() >> limit) / (float)storedWidth;
    const float sy = storedHeight < 1 ? 1.0f : (float)(texture.GetDataHeight() >> limit) / (float)storedHeight;
    return Vector2f(sx, sy);
}
}

void SetGUIMatrix(const Matrix4x4f& matrix, const Matrix4x4f& inverse)
{
    // The inverse is taken as given, not computed. It must belong to the matrix, or snapped points
    // come back in the wrong place.
    s_GUIMatrix = matrix;
    s_GUIInverse = inverse;
}

void SetGUIScreenSize(float width, float height)
{
    s_ScreenWidth = width;
    s_ScreenHeight = height;
}

const Matrix4x4f& GetGUIMatrix()
{
    return s_GUIMatrix;
}

Vector2f GetGUIScreenSize()
{
    return Vector2f(s_ScreenWidth, s_ScreenHeight);
}

Vector2f SnapPointToPixels(const Vector2f& point, Vector2f* pixel)
{
    // Until a screen size is set there is no pixel grid and the divisions below would be by zero,
    // so the point passes through unsnapped, also into the pixel output.
    if (!(s_ScreenWidth > 0.0f && s_ScreenHeight > 0.0f))
    {
        if (pixel != nullptr)
            *pixel = point;
        return point;
    }
    const Matrix4x4f& m = s_GUIMatrix;
    // The point has z 0, and the bottom matrix row is not read, so there is no perspective divide
    // and the matrix must be affine. The results are expected in the -1 to 1 range across the
    // screen.
    const float cx = m.Get(0, 0) * point.x + m.Get(0, 1) * point.y + m.Get(0, 3);
    const float cy = m.Get(1, 0) * point.x + m.Get(1, 1) * point.y + m.Get(1, 3);
    const float cz = (m.Get(2, 0) * point.x + m.Get(2, 1) * point.y + m.Get(2, 3)) / 2.0f;
    // The bias below one half sends a point exactly between pixels down.
    const float px = std::floor(s_ScreenWidth * (cx + 1.0f) / 2.0f + 0.48f);
    // On a screen 100 high, cy 0.01 gives 50.5 + 0.48 and so pixel 50, while cy 0.012 gives 50.6 +
    // 0.48 and so pixel 51.
    const float py = std::floor(s_ScreenHeight * (cy + 1.0f) / 2.0f + 0.48f);
    if (pixel != nullptr)
        *pixel = Vector2f(px, py);
    // The whole pixel goes back to the -1 to 1 range and through the inverse, so the caller gets
    // GUI coordinates. Depth is only halved and doubled again, so it returns unchanged.
    const float nx = px / s_ScreenWidth * 2.0f - 1.0f, ny = py / s_ScreenHeight * 2.0f - 1.0f, nz = 2.0f * cz;
    const Matrix4x4f& i = s_GUIInverse;
    return Vector2f(i.Get(0, 0) * nx + i.Get(0, 1) * ny + i.Get(0, 2) * nz + i.Get(0, 3),
                    i.Get(1, 0) * nx + i.Get(1, 1) * ny + i.Get(1, 2) * nz + i.Get(1, 3));
}

Rectf SnapRectToPixels(const Rectf& rect, Rectf* pixelRect)
{
    Vector2f pixelMin, pixelMax;
    // Each corner snaps by itself and the size is their difference, so two rectangles sharing an
    // edge coordinate still meet after snapping. The size can therefore change by a pixel, and a
    // thin rectangle can shrink to 0.
    const Vector2f a = SnapPointToPixels(Vector2f(rect.x, rect.y), &pixelMin);
    const Vector2f b = SnapPointToPixels(Vector2f(rect.x + rect.width, rect.y + rect.height), &pixelMax);
    if (pixelRect != nullptr)
        *pixelRect = Rectf(pixelMin.x, pixelMin.y, pixelMax.x - pixelMin.x, pixelMax.y - pixelMin.y);
    return Rectf(a.x, a.y, b.x - a.x, b.y - a.y);
}

Material* GetGUITextureMaterial()
{
    return CachedGUIMaterial(s_TextureMaterial, "Hidden/Internal-GUITexture");
}

Material* GetGUIRoundedRectMaterial()
{
    return CachedGUIMaterial(s_RoundedRectMaterial, "Hidden/Internal-GUIRoundedRect");
}

void CleanupGUITextureDrawing()
{
    // Only the ids are dropped here; the materials themselves are not destroyed. The zero screen
    // size turns snapping off until it is set again.
    s_TextureMaterial = s_RoundedRectMaterial = 0;
    s_GUIMatrix = s_GUIInverse = Matrix4x4f();
    s_ScreenWidth = s_ScreenHeight = 0.0f;
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Material* material, int32_t pass)
{
    // The unit source rectangle selects the whole texture, and all-zero border widths mean a
    // filled rectangle, not an invisible one.
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), GUITextureBorders(), color, Vector4f(0, 0, 0, 0),
                   Vector4f(0, 0, 0, 0), material, pass);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const GUITextureBorders& borders, ColorRGBA32 color,
                    Material* material, int32_t pass)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), borders, color, Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0),
                   material, pass);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, const GUITextureBorders& borders,
                    ColorRGBA32 color, const Vector4f& borderWidths, const Vector4f& cornerRadiuses, Material* material,
                    int32_t pass)
{
    Material* defaultMaterial = GetGUITextureMaterial();
    // The result is ignored; the call matters only because it creates the rounded-rectangle
    // material if it isn't there yet.
    GetGUIRoundedRectMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    const Vector2f texel = texture->GetTexelSize();
    // This is 1 when the texel size is the inverse of the data width, so source coordinates then
    // pass through unchanged.
    const float scaleX = texel.x * (float)texture->GetDataWidth();
    const float scaleY = texel.y * (float)texture->GetDataHeight();
    const Rectf rect = SnapRectToPixels(screenRect);
    const float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    const float uLeft = scaleX * sourceRect.x, uRight = scaleX * (sourceRect.x + sourceRect.width);
    const float vBottom = scaleY * sourceRect.y, vTop = scaleY * (sourceRect.y + sourceRect.height);

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    if (!borders.Any())
    {
        if (!vbo.GetChunk(sizeof(GUIVertex), 4, 6, kPrimitiveTriangles, chunk) || chunk.vertexPointer == nullptr ||
            chunk.indexPointer == nullptr)
            return;
        GUIVertex* v = reinterpret_cast<GUIVertex*>(chunk.vertexPointer);
        // The larger y carries the lower v, because GUI y runs down while texture v runs up. Both
        // triangles share the diagonal 1-2 and have the same winding.
        v[0] = GUIVertex{x, y + h, 0.0f, color, uLeft, vBottom};
        v[1] = GUIVertex{x + w, y + h, 0.0f, color, uRight, vBottom};
        v[2] = GUIVertex{x, y, 0.0f, color, uLeft, vTop};
        v[3] = GUIVertex{x + w, y, 0.0f, color, uRight, vTop};
        const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
        std::copy(indices, indices + 6, chunk.indexPointer);
        vbo.ReleaseChunk(4, 6);
    }
    else
    {
        // Four columns by four rows make 16 vertices, and nine cells of six indices make 54.
        if (!vbo.GetChunk(sizeof(GUIVertex), 16, 54, kPrimitiveTriangles, chunk) || chunk.vertexPointer == nullptr ||
            chunk.indexPointer == nullptr)
            return;
        // Inner edges snap on their own; borders are in texels.
        const Vector2f innerMin = SnapPointToPixels(Vector2f(x + (float)borders.left, y + (float)borders.top));
        const Vector2f innerMax = SnapPointToPixels(Vector2f(x + w - (float)borders.right, y + h - (float)borders.bottom));
        // With x 10, w 100, left 8 and right 12, the columns are 10, 18, 98 and 110 if snapping
        // moves nothing. At a texel size of 1/64 and u from 0 to 1, the matching us are 0, 0.125,
        // 0.8125 and 1.
        const float columns[4] = {x, innerMin.x, innerMax.x, x + w};
        // Rows start at the larger y so that they pair with vs, which starts at vBottom.
        const float rows[4] = {y + h, innerMax.y, innerMin.y, y};
        const float us[4] = {uLeft, uLeft + (float)borders.left * texel.x, uRight - (float)borders.right * texel.x, uRight};
        const float vs[4] = {vBottom, vBottom + (float)borders.bottom * texel.y, vTop - (float)borders.top * texel.y, vTop};
        GUIVertex* v = reinterpret_cast<GUIVertex*>(chunk.vertexPointer);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                v[row * 4 + column] = GUIVertex{columns[column], rows[row], 0.0f, color, us[column], vs[row]};
        uint16_t* index = chunk.indexPointer;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // Row 1, column 2 gives a = 6 and the indices 6, 10, 7, 7, 10, 11, the same
                // winding as the single quad.
                const uint16_t a = (uint16_t)(row * 4 + column);
                const uint16_t cell[6] = {a, (uint16_t)(a + 4), (uint16_t)(a + 1), (uint16_t)(a + 1), (uint16_t)(a + 4),
                                          (uint16_t)(a + 5)};
                index = std::copy(cell, cell + 6, index);
            }
        vbo.ReleaseChunk(16, 54);
    }

    // A caller's material wins. The default can itself be null when its shader was not found,
    // hence the second test.
    if (material == nullptr)
        material = defaultMaterial;
    if (material == nullptr)
    {
        ErrorString("DrawGUITexture: material is null");
        return;
    }
    const GUIPropertyIds& ids = Ids();
    // These values are written into the material itself, including one passed by the caller, and
    // stay there after the draw.
    material->SetTexture(ids.mainTex, texture->GetInstanceID());
    material->SetFloat(ids.manualTex2SRGB, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);
    Vector2f stScale(1.0f, 1.0f);
    if (texture->GetDimension() == 2 &&
        (texture->GetDataWidth() != texture->GetGPUWidth() || texture->GetDataHeight() != texture->GetGPUHeight()))
        stScale = PaddedTextureScale(*texture);
    material->SetTextureScaleOffset(ids.mainTex, stScale, Vector2f(0.0f, 0.0f));
    const float width = std::max(w, 0.0f), height = std::max(h, 0.0f);
    material->SetVector(ids.rect, Vector4f(x, y, width, height));
    // Half the shorter side is the largest radius at which two corners still fit: a 100 by 40
    // rectangle allows 20.
    const float maxRadius = std::min(width, height) / 2.0f;
    const Vector4f radii(Clamp(cornerRadiuses.x, 0.0f, maxRadius), Clamp(cornerRadiuses.y, 0.0f, maxRadius),
                         Clamp(cornerRadiuses.z, 0.0f, maxRadius), Clamp(cornerRadiuses.w, 0.0f, maxRadius));
    material->SetVector(ids.cornerRadiuses, radii);
    // Only four zeros select the fill, where each width spans the full rectangle. One non-zero
    // width is enough for the others to stay 0. Otherwise a width stops where its radius begins:
    // width 100 and radius 20 cut a border of 90 to 80.
    const bool noBorders = borderWidths.x == 0.0f && borderWidths.y == 0.0f && borderWidths.z == 0.0f && borderWidths.w == 0.0f;
    const Vector4f widths = noBorders ? Vector4f(width, height, width, height)
                                      : Vector4f(Clamp(borderWidths.x, 0.0f, std::max(0.0f, width - radii.x)),
                                                 Clamp(borderWidths.y, 0.0f, std::max(0.0f, height - radii.y)),
                                                 Clamp(borderWidths.z, 0.0f, std::max(0.0f, width - radii.z)),
                                                 Clamp(borderWidths.w, 0.0f, std::max(0.0f, height - radii.w)));
    material->SetVector(ids.borderWidths, widths);

    const int32_t passCount = material->GetPassCount();
    // Pass -1 asks for all passes. With a pass count of 0 it gets through and draws nothing, while
    // pass 0 is reported as invalid.
    if (pass >= passCount || pass < -1)
    {
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.DrawTexture. Material=%s, npasses=%d", pass,
                                 material->GetName(), passCount));
        return;
    }
    GlobalShaderState* context = GlobalShaderState::Get();
    // The halo format is the GUI vertex's: position, colour, first uv.
    VertexLayout* layout = GetHaloVertexFormat().GetLayout();
    if (context == nullptr || layout == nullptr)
        return;
    // The range is half open: pass 2 runs from 2 to 3, and -1 runs from 0 to the pass count.
    const int32_t first = pass < 0 ? 0 : pass, end = pass < 0 ? passCount : pass + 1;
    for (int32_t p = first; p < end; ++p)
    {
        // A negative result means the pass can't be drawn, and the loop goes on to the next.
        // Otherwise the channels choose the vertex declaration, and the same chunk is drawn again
        // without refilling.
        const int32_t channels = material->SetPass(p, *context, 0, false);
        if (channels < 0)
            continue;
        vbo.DrawChunk(layout->GetVertexDeclaration(device, (uint32_t)channels));
    }
}
