/*
 * Keeps the stack of nested clip rectangles for one GUI event and gives that event mouse
 * coordinates local to the topmost clip. Begin saves the screen mouse position, Push and Pop must
 * balance between it and End, and End puts the screen values back. Push and Pop finish in Apply,
 * which recomputes the event from the saved values and, for a repaint, also sets the device
 * matrices and the clip rectangle. That rectangle becomes a matrix into a small texture with a
 * transparent border, created on demand and cached by instance ID like the GUI materials.
 */
#include "Modules/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Input/InputEvent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ShaderScriptBindings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    const Rectf kUnboundedRect(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    // The offset of 10000 cancels the rectangle's origin of -10000, so without a clip local
    // coordinates equal screen coordinates.
    const GUIClipEntry kUnclippedEntry = {kUnboundedRect, kUnboundedRect, Vector2f(10000.0f, 10000.0f),
                                          Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)};
    // The built-in matrix slot the GUI shaders read the clip transform from.
    const int kShaderMatGUIClipTexture = 14;
    // One 8-bit alpha channel.
    const int32_t kClipTextureFormat = 1;

    // Transforms a point at z = 0 with perspective division. A w too close to zero gives the
    // origin instead of infinities that would spread through the rectangles.
    Vector2f MapPoint(const Matrix4x4f& m, const Vector2f& p)
    {
        const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
        const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
        float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
        if (std::fabs(w) <= 0.0000001f)
            return Vector2f(0.0f, 0.0f);
        return Vector2f(x / w, y / w);
    }

    // Two opposite corners are enough for a matrix that scales, mirrors or translates. The min and
    // max restore a positive size after mirroring: x 10 to 30 scaled by -1 gives x0 -30 and width
    // 20.
    Rectf MapRectBounds(const Matrix4x4f& m, const Rectf& r)
    {
        const Vector2f a = MapPoint(m, Vector2f(r.x, r.y));
        const Vector2f b = MapPoint(m, Vector2f(r.x + r.width, r.y + r.height));
        const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        return Rectf(x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0);
    }

    // Separate rectangles give size zero, not a negative one: 0 to 10 and 20 to 30 give x0 20, x1
    // 10 and width 0.
    Rectf Intersect(const Rectf& a, const Rectf& b)
    {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
        return Rectf(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }

    bool ContainsHalfOpen(const Rectf& r, const Vector2f& p)
    {
        return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
    }

    // An offscreen colour target gives its own size. With the back buffer or no active target the
    // screen size is used, and without a screen manager the stored GUI screen size.
    Vector2f TargetSize(int32_t display)
    {
        (void)display;
        if (GfxDevice* device = GetGfxDevicePtr())
            if (device->GetActiveRenderTargetCount() > 0)
                if (RenderSurfaceBase* surface = device->GetActiveRenderColorSurface(0))
                    if (!surface->backBuffer)
                        return Vector2f((float)surface->width, (float)surface->height);
        // One display in this system; the screen is its size.
        if (ScreenManager* screen = GetScreenManagerPtr())
            return Vector2f((float)screen->GetWidth(), (float)screen->GetHeight());
        return GetGUIScreenSize();
    }
}

GUIClipState::GUIClipState()
    : m_Clips(kMemEditorGui), m_Matrices(kMemEditorGui), m_MousePosition(0.0f, 0.0f), m_PreviousPosition(0.0f, 0.0f),
      m_VisibleRect(kUnboundedRect), m_Scale(1.0f), m_MouseInside(0)
{
}

const GUIClipEntry& GUIClipState::GetTopmost() const
{
    return m_Clips.empty() ? kUnclippedEntry : m_Clips.back();
}

// The event is read first because Apply overwrites its position and delta. The earlier mouse
// position is worked back from the delta: 50 with delta 5 gives 45.
void GUIClipState::Begin(InputEvent& event)
{
    m_MousePosition = event.mousePosition;
    m_PreviousPosition = Vector2f(event.mousePosition.x - event.delta.x, event.mousePosition.y - event.delta.y);
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_EffectiveMatrix.SetIdentity();
    m_EffectiveInverse.SetIdentity();
    m_Clips.clear();
    m_Matrices.clear();
    Apply(event);
}

void GUIClipState::Push(InputEvent& event, const Rectf& r, Vector2f s, const Vector2f& o, bool resetOffset)
{
    float x, y, xMax, yMax;
    Vector2f parentGlobalScroll(0.0f, 0.0f), parentRenderOffset(0.0f, 0.0f);
    if (!m_Clips.empty())
    {
        const GUIClipEntry& p = m_Clips.back();
        x = r.x + p.rect.x + p.scrollOffset.x;
        y = r.y + p.rect.y + p.scrollOffset.y;
        xMax = r.x + r.width + p.rect.x + p.scrollOffset.x;
        yMax = r.y + r.height + p.rect.y + p.scrollOffset.y;
        if (x < p.rect.x)
        {
            s.x += x - p.rect.x;
            x = p.rect.x;
        }
        if (y < p.rect.y)
        {
            s.y += y - p.rect.y;
            y = p.rect.y;
        }
        // The outer max keeps the size from turning negative when the child lies wholly outside:
        // parent 100 to 300 and child 350 to 400 give xMax 350 and width 0.
        xMax = std::max(std::min(xMax, p.rect.x + p.rect.width), x);
        yMax = std::max(std::min(yMax, p.rect.y + p.rect.height), y);
        parentGlobalScroll = p.globalScrollOffset;
        parentRenderOffset = p.renderOffset;
    }
    else
    {
        x = r.x;
        y = r.y;
        xMax = r.x + r.width;
        yMax = r.y + r.height;
    }
    const float w = xMax - x, h = yMax - y;
    GUIClipEntry entry;
    entry.unclippedRect = r;
    if (!resetOffset)
    {
        entry.rect = Rectf(x, y, w, h);
        entry.scrollOffset = s;
        entry.globalScrollOffset = Vector2f(parentGlobalScroll.x + s.x, parentGlobalScroll.y + s.y);
        entry.renderOffset = Vector2f(parentRenderOffset.x + o.x, parentRenderOffset.y + o.y);
    }
    else
    {
        const float kx = 1.0f / (m_Matrix.Get(0, 0) + 0.000001f);
        const float ky = 1.0f / (m_Matrix.Get(1, 1) + 0.000001f);
        // Scales the rectangle about its centre by the inverse of the matrix scale: at scale 2 a
        // width of 100 at x 0 becomes about 50 at x 25.
        entry.rect = Rectf(x + w * (1.0f - kx) / 2.0f, y + h * (1.0f - ky) / 2.0f, w * kx, h * ky);
        entry.scrollOffset = Vector2f(m_Matrix.Get(0, 3) * kx, m_Matrix.Get(1, 3) * ky);
        entry.globalScrollOffset = Vector2f(parentGlobalScroll.x + entry.scrollOffset.x,
                                            parentGlobalScroll.y + entry.scrollOffset.y);
        entry.renderOffset = Vector2f(o.x + entry.scrollOffset.x + entry.rect.x, o.y + entry.scrollOffset.y + entry.rect.y);
    }
    m_Clips.push_back(entry);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    if (m_Clips.empty())
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    // Apply works from the saved screen position, so the parent's mouse coordinates come back
    // without undoing the popped clip's offsets.
    m_Clips.pop_back();
    Apply(event);
}

void GUIClipState::Clear()
{
    // Does not call Apply, so the event and the visible rectangle keep their values; End restores
    // the event itself.
    m_Clips.clear_dealloc();
}

void GUIClipState::End(InputEvent& event)
{
    // Ignored or used events may leave clips on the stack without a report; the next Begin empties
    // it.
    if (event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed && !m_Clips.empty())
    {
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.");
        Clear();
    }
    m_Scale = 1.0f;
    // Begin took the delta off the position, so this difference yields the original delta again,
    // the wheel amount of a scroll event included.
    event.delta = Vector2f(m_MousePosition.x - m_PreviousPosition.x, m_MousePosition.y - m_PreviousPosition.y);
    event.mousePosition = m_MousePosition;
    SetGUIScreenSize(0.0f, 0.0f);
}

void GUIClipState::Apply(InputEvent& event)
{
    // Nothing pushes a GUI matrix, so the parent matrix is the identity.
    m_EffectiveMatrix = m_Matrix;
    m_EffectiveInverse = m_InverseMatrix;
    const Vector3f ax = m_EffectiveMatrix.GetAxisX(), ay = m_EffectiveMatrix.GetAxisY();
    m_Scale = (std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z) + std::sqrt(ay.x * ay.x + ay.y * ay.y + ay.z * ay.z)) / 2.0f;

    const Rectf parentBounds = MapRectBounds(m_EffectiveInverse, kUnboundedRect);
    const Vector2f localMouse = MapPoint(m_InverseMatrix, m_MousePosition);
    const Vector2f localPrevious = MapPoint(m_InverseMatrix, m_PreviousPosition);
    const Vector2f effectiveMouse = MapPoint(m_EffectiveInverse, m_MousePosition);
    Vector2f mouse = localMouse, previous = localPrevious;
    if (m_Clips.empty())
    {
        m_VisibleRect = parentBounds;
        m_MouseInside = ContainsHalfOpen(m_VisibleRect, effectiveMouse) ? -1 : 0;
    }
    else
    {
        const GUIClipEntry& e = m_Clips.back();
        if (e.rect.width <= 0.00001f || e.rect.height <= 0.00001f || parentBounds.width <= 0.00001f ||
            parentBounds.height <= 0.00001f)
            m_VisibleRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        else
        {
            // In local coordinates the clip begins at minus the scroll: a scroll of -20, as in the
            // example at Push, makes the visible part start at 20.
            const Rectf local(-e.scrollOffset.x, -e.scrollOffset.y, e.rect.width, e.rect.height);
            const Rectf bounds(parentBounds.x - e.rect.x - e.scrollOffset.x, parentBounds.y - e.rect.y - e.scrollOffset.y,
                               parentBounds.width, parentBounds.height);
            m_VisibleRect = Intersect(local, bounds);
        }
        mouse = Vector2f(localMouse.x - e.rect.x - e.scrollOffset.x, localMouse.y - e.rect.y - e.scrollOffset.y);
        previous = Vector2f(localPrevious.x - e.rect.x - e.scrollOffset.x, localPrevious.y - e.rect.y - e.scrollOffset.y);
        // Inside is stored as -1, so it has to be tested against zero. The test takes the mouse
        // before the clip's origin and scroll are subtracted, because e.rect is not in local
        // coordinates.
        m_MouseInside = ContainsHalfOpen(e.rect, effectiveMouse) ? -1 : 0;
    }
    event.mousePosition = mouse;
    // A wheel event's delta holds the wheel movement, which must not be replaced by mouse travel.
    if (event.type != InputEvent::kScrollWheel)
        event.delta = Vector2f(mouse.x - previous.x, mouse.y - previous.y);

    if (event.type != InputEvent::kRepaint)
        return;
    const GUIClipEntry& e = GetTopmost();
    const Vector2f target = TargetSize(event.displayIndex);
    const float tw = target.x, th = target.y;
    SetGUIScreenSize(tw, th);
    // The clip's share of the target: 400 of 800 gives 0.5. A target without extent gives 0
    // instead of a division by zero.
    const float kx = tw > 0.0f ? std::max(e.rect.width, 0.0f) / tw : 0.0f;
    const float ky = th > 0.0f ? std::max(e.rect.height, 0.0f) / th : 0.0f;
    const Vector2f p0 = MapPoint(m_EffectiveMatrix, Vector2f(e.rect.x - e.renderOffset.x, e.rect.y - e.renderOffset.y));
    Matrix4x4f c;
    c.SetScale(Vector3f(kx, ky, 1.0f));
    c.Get(0, 3) = p0.x * kx;
    c.Get(1, 3) = p0.y * ky;
    GfxDevice* device = GetGfxDevicePtr();
    const Vector2f q0 = MapPoint(m_EffectiveMatrix, Vector2f(-e.scrollOffset.x, -e.scrollOffset.y));
    const float qx = q0.x * kx, qy = q0.y * ky;
    const float ppp = GetGUIState().m_PixelsPerPoint;
    Matrix4x4f ortho;
    // The larger y is passed before the smaller, so y grows downward as GUI coordinates do. Sizes
    // are divided from pixels into points: 400 at 2 pixels per point spans 200.
    ortho.SetOrtho(qx, qx + e.rect.width / ppp, qy + e.rect.height / ppp, qy, -1.0f, 100.0f);
    const Matrix4x4f projection = ortho * c * m_EffectiveMatrix;
    Matrix4x4f inverse;
    InvertMatrix4x4Full(projection, inverse);
    SetGUIMatrix(projection, inverse);
    if (device != nullptr)
    {
        device->SetViewport(RectInt(0, 0, (int)tw, (int)th));
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f());
        device->UpdateViewProjectionMatrix();
    }
    SetGUIClipRect(m_VisibleRect);
}

// Maps the rectangle onto 0.0625 to 0.9375 of the texture, the 14 opaque texels of 16, so points
// outside fall on the transparent border. For x 100 and width 200 the scale is 0.004375 and the
// offset -0.375: 100 gives 0.0625 and 300 gives 0.9375.
Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& r)
{
    Matrix4x4f t;
    // A side without extent maps onto coordinate 0, the transparent border:
    // an infinite scale would give infinity minus infinity in the shader.
    const float sx = r.width > 0.0f ? 0.875f / r.width : 0.0f;
    const float sy = r.height > 0.0f ? 0.875f / r.height : 0.0f;
    t.Get(0, 0) = sx;
    t.Get(0, 3) = r.width > 0.0f ? 0.0625f - r.x * sx : 0.0f;
    t.Get(1, 1) = sy;
    t.Get(1, 3) = r.height > 0.0f ? 0.0625f - r.y * sy : 0.0f;
    t.Get(2, 2) = 0.0f;
    t.Get(2, 3) = 1.0f;
    return t;
}

void SetGUIClipRect(const Rectf& rect)
{
    const Rectf snapped = SnapRectToPixels(rect);
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    device->GetBuiltinParamValues().matrices[kShaderMatGUIClipTexture] = CalculateGUIClipTextureMatrix(snapped);
    // The matrix is written straight into the array, so the change has to be flagged by hand.
    device->GetBuiltinParamValues().isDirty = 1;
}

namespace IMGUI
{
namespace
{
    // IDs are kept instead of pointers: once an object is destroyed the lookup stops finding it,
    // and the next getter builds a new one.
    InstanceID s_ClipTexture = 0;
    InstanceID s_Materials[4] = {0, 0, 0, 0};
    const char* const kMaterialShaders[4] = {"Hidden/Internal-GUITextureBlit", "Hidden/Internal-GUITextureClip",
                                             "Hidden/Internal-GUITextureClipText", "Hidden/Internal-GUIRoundedRect"};

    // Zero in the outermost texel on each side, 255 within: at 16 by 16 that leaves 14 by 14
    // opaque texels, which the 0.0625 and 0.875 in CalculateGUIClipTextureMatrix rely on.
    void ClipTexel(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        *pixel = (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? 0 : 255;
    }

    Material* CachedMaterial(int index)
    {
        Object* cached = s_Materials[index] != 0 ? FindObjectInRegistry(s_Materials[index]) : nullptr;
        if (cached != nullptr && cached->Is<Material>())
            return static_cast<Material*>(cached);
        s_Materials[index] = 0;
        ScriptMapper* mapper = GetScriptMapperIfLoaded();
        Shader* shader = mapper != nullptr ? mapper->FindShader(kMaterialShaders[index]) : nullptr;
        // Creates the clip texture if needed and sets it globally before a new material is handed
        // out.
        GetGUIClipTexture();
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(shader, kHiddenBuiltinHideFlags);
        if (material == nullptr)
            return nullptr;
        // The text material samples a font's alpha; the others convert colours by hand.
        if (index != 2)
            material->SetFloat(GetPropertyNameId("_ManualTex2SRGB"), GetActiveColorSpace() == 1 ? 1.0f : 0.0f);
        s_Materials[index] = material->GetInstanceID();
        return material;
    }
}

Texture2D* GetGUIClipTexture()
{
    Object* cached = s_ClipTexture != 0 ? FindObjectInRegistry(s_ClipTexture) : nullptr;
    if (cached != nullptr && cached->Is<Texture2D>())
        return static_cast<Texture2D*>(cached);
    s_ClipTexture = 0;
    if (GetGfxDevicePtr() == nullptr)
        return nullptr;
    Texture2D* texture = MakeBuiltinTexture2D("VezozGUIClip", 16, 16, kClipTextureFormat, &ClipTexel, 0, false);
    if (texture == nullptr)
        return nullptr;
    texture->GetSettings().m_FilterMode = 0;
    texture->GetSettings().m_WrapU = texture->GetSettings().m_WrapV = texture->GetSettings().m_WrapW = 1;
    texture->ApplySettings();
    s_ClipTexture = texture->GetInstanceID();
    ShaderScripting::SetGlobalTexture(GetPropertyNameId("_GUIClipTexture"), texture);
    return texture;
}

Material* GetGUIBlitMaterial() { return CachedMaterial(0); }
Material* GetGUIBlendMaterial() { return CachedMaterial(1); }
Material* GetGUITextMaterial() { return CachedMaterial(2); }
Material* GetGUIRoundedRectMaterial() { return CachedMaterial(3); }

// Only forgets the IDs and destroys nothing; the next getter creates new objects.
void CleanupGUIClipResources()
{
    s_ClipTexture = 0;
    for (InstanceID& id : s_Materials)
        id = 0;
}

namespace
{
    // The engine's general shut-down forgets the cached ids too, also where no
    // GUI module ran: a later start may hand the same ids to other objects.
    void ForgetResourcesAtCleanup(void*) { CleanupGUIClipResources(); }
    InitCleanupNode s_ResourceNode;
    struct ResourceNodeRegistrar
    {
        // Registered for cleanup alone. s_ResourceNode is declared first, so it is destroyed after
        // the registrar, whose destructor still needs it.
        ResourceNodeRegistrar() { RegisterInitCleanupNode(&s_ResourceNode, nullptr, &ForgetResourcesAtCleanup, kInitOrderDefault, nullptr); }
        ~ResourceNodeRegistrar() { UnregisterInitCleanupNode(&s_ResourceNode); }
    } s_ResourceNodeRegistrar;
}
}
