// The native side of the managed Canvas, CanvasGroup, CanvasRenderer,
// RectTransformUtility and UISystemProfilerApi. Only the receiver check
// raises (NullReferenceException with an empty message); everything else
// reports through the log.

#include "Runtime/Export/UI/UIBindings.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasBatchDrawing.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtil.h"
#include "Runtime/UI/UIVertexStreams.h"

// The same list is named again in RegisterUIBindings, so the calls declared here and the calls
// registered there come from one source.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/UIModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
// These three helpers raise when the receiver has no native object, so callers may use the
// reference unchecked. Object arguments go through ScriptingBindingArgument instead, which can
// give null.
UI::Canvas& CanvasSelf(mrt::Object* self) { return *ScriptingBindingSelf<UI::Canvas>(self); }
UI::CanvasGroup& GroupSelf(mrt::Object* self) { return *ScriptingBindingSelf<UI::CanvasGroup>(self); }
UI::CanvasRenderer& RendererSelf(mrt::Object* self) { return *ScriptingBindingSelf<UI::CanvasRenderer>(self); }

// Climbs the parent links until a canvas has none. A canvas without a parent is its own root, so
// there is always a result.
UI::Canvas& RootOf(UI::Canvas& canvas)
{
    UI::Canvas* c = &canvas;
    while (c->GetParentCanvas() != nullptr)
        c = c->GetParentCanvas();
    return *c;
}

// The nearest canvas from this one up that is a root or overrides sorting.
UI::Canvas& SortingSourceOf(UI::Canvas& canvas)
{
    // Take a root with order 5 and a nested canvas with order 9. If the nested one does not
    // override sorting, the walk moves on to the root and finds 5; if it does, the walk stops
    // there and finds 9. The root ends the walk whatever its own flag says.
    UI::Canvas* c = &canvas;
    while (c->GetParentCanvas() != nullptr && !c->GetOverrideSorting())
        c = c->GetParentCanvas();
    return *c;
}

mrt::Ref<mrt::Object> WrapperOf(Object* object)
{
    // A null object becomes an empty reference without asking for a wrapper, so callers can pass
    // on the result of a getter that may find nothing.
    return object != nullptr ? ScriptingWrapperForObject(object) : mrt::Ref<mrt::Object>();
}

// The element classes of the stream lists, looked up once per scripting run.
UIVertexStreamClasses StreamClasses()
{
    UIVertexStreamClasses classes;
    const char core[] = "VezozEngine.CoreModule.dll";
    // The classes come from three assemblies: UIVertex from the text rendering module, the vector
    // and colour types from the core module, and Int32 from mscorlib. Moving a managed type to
    // another assembly means changing its lookup here too.
    classes.vertex = FindScriptingClass("VezozEngine.TextRenderingModule.dll", "VezozEngine", "UIVertex");
    classes.vector3 = FindScriptingClass(core, "VezozEngine", "Vector3");
    classes.color32 = FindScriptingClass(core, "VezozEngine", "Color32");
    classes.vector2 = FindScriptingClass(core, "VezozEngine", "Vector2");
    classes.vector4 = FindScriptingClass(core, "VezozEngine", "Vector4");
    classes.int32 = FindScriptingClass("mscorlib.dll", "System", "Int32");
    return classes;
}
}

// Canvas ------------------------------------------------------------------------

int32_t CanvasBindings::get_renderMode(mrt::Object* self) { return CanvasSelf(self).GetRenderMode(); }
// Being a root depends only on having no parent. A nested canvas that overrides sorting is still
// not a root.
bool CanvasBindings::get_isRootCanvas(mrt::Object* self) { return CanvasSelf(self).GetParentCanvas() == nullptr; }
// Read from the root canvas, while the setter passes the value to the very canvas it was called
// on. A nested canvas therefore reports its root's factor: with 1 on the root and 2 set on the
// nested canvas, reading the nested one gives the root's value.
float CanvasBindings::get_scaleFactor(mrt::Object* self) { return RootOf(CanvasSelf(self)).GetScaleFactor(); }
void CanvasBindings::set_scaleFactor(mrt::Object* self, float value) { CanvasSelf(self).SetScaleFactor(value); }
float CanvasBindings::get_referencePixelsPerUnit(mrt::Object* self)
{
    // Follows the scale factor's rule: the root answers reads, and the setter addresses the canvas
    // itself.
    return RootOf(CanvasSelf(self)).GetReferencePixelsPerUnit();
}
void CanvasBindings::set_referencePixelsPerUnit(mrt::Object* self, float value)
{
    CanvasSelf(self).SetReferencePixelsPerUnit(value);
}
bool CanvasBindings::get_pixelPerfect(mrt::Object* self) { return CanvasSelf(self).GetPixelPerfect(); }
int32_t CanvasBindings::get_renderOrder(mrt::Object* self) { return CanvasSelf(self).GetRenderOrder(); }
bool CanvasBindings::get_overrideSorting(mrt::Object* self) { return CanvasSelf(self).GetOverrideSorting(); }
void CanvasBindings::set_overrideSorting(mrt::Object* self, bool value) { CanvasSelf(self).SetOverrideSorting(value); }
// Reads from the canvas that decides the sorting, whereas the setter stores on the canvas itself.
// An order set on a nested canvas thus shows up here only once that canvas overrides sorting.
int32_t CanvasBindings::get_sortingOrder(mrt::Object* self) { return SortingSourceOf(CanvasSelf(self)).GetSortingOrder(); }
// Values from -32768 to 32767 pass unchanged and others wrap round. 40000 is 0x9C40 and becomes
// 40000 - 65536 = -25536; 65537 becomes 1. Masking in unsigned arithmetic first keeps the low bits
// of a negative value intact.
void CanvasBindings::set_sortingOrder(mrt::Object* self, int32_t value)
{
    // The stored order is 16 bits wide: the low half, sign-extended.
    CanvasSelf(self).SetSortingOrder(int32_t(int16_t(uint16_t(uint32_t(value) & 0xFFFFu))));
}
int32_t CanvasBindings::get_targetDisplay(mrt::Object* self) { return CanvasSelf(self).GetTargetDisplay(); }
// Asks the canvas itself, unlike the sorting order, which may be answered by a canvas further up.
int32_t CanvasBindings::get_sortingLayerID(mrt::Object* self) { return CanvasSelf(self).GetSortingLayerID(); }
void CanvasBindings::set_sortingLayerID(mrt::Object* self, int32_t id) { CanvasSelf(self).SetSortingLayerID(id); }
int32_t CanvasBindings::get_additionalShaderChannels(mrt::Object* self)
{
    return CanvasSelf(self).GetAdditionalShaderChannels();
}
void CanvasBindings::set_additionalShaderChannels(mrt::Object* self, int32_t value)
{
    CanvasSelf(self).SetAdditionalShaderChannels(value);
}
// The result is never empty on account of a missing root, because a canvas without a parent yields
// itself.
mrt::Ref<mrt::Object> CanvasBindings::get_rootCanvas(mrt::Object* self) { return WrapperOf(&RootOf(CanvasSelf(self))); }
mrt::Ref<mrt::Object> CanvasBindings::get_worldCamera(mrt::Object* self)
{
    // The camera belongs to the root canvas, so nested canvases all report the same one. If the
    // root has none, the result is an empty reference.
    return WrapperOf(RootOf(CanvasSelf(self)).GetCamera());
}
mrt::Ref<mrt::Object> CanvasBindings::GetDefaultCanvasMaterial() { return WrapperOf(UI::GetDefaultUIMaterial()); }
// A run nobody looks at skips the canvases' layout: their scalers need not follow the screen either.
bool CanvasBindings::AreUpdatesSkipped() { return UI::AreCanvasLayoutsSkipped(); }
mrt::Ref<mrt::Object> CanvasBindings::GetETC1SupportedCanvasMaterial()
{
    return WrapperOf(UI::GetETC1SupportedCanvasMaterial());
}

// CanvasGroup -------------------------------------------------------------------

float CanvasGroupBindings::get_alpha(mrt::Object* self) { return GroupSelf(self).GetAlpha(); }
// The value is forwarded as the script gave it; this layer applies no clamping.
void CanvasGroupBindings::set_alpha(mrt::Object* self, float value) { GroupSelf(self).SetGroupAlpha(value); }
bool CanvasGroupBindings::get_interactable(mrt::Object* self) { return GroupSelf(self).GetInteractable(); }
void CanvasGroupBindings::set_interactable(mrt::Object* self, bool value) { GroupSelf(self).SetInteractable(value); }
bool CanvasGroupBindings::get_blocksRaycasts(mrt::Object* self) { return GroupSelf(self).GetBlocksRaycasts(); }
void CanvasGroupBindings::set_blocksRaycasts(mrt::Object* self, bool value) { GroupSelf(self).SetBlocksRaycasts(value); }
bool CanvasGroupBindings::get_ignoreParentGroups(mrt::Object* self) { return GroupSelf(self).GetIgnoreParentGroups(); }

// CanvasRenderer ----------------------------------------------------------------

void CanvasRendererBindings::set_hasPopInstruction(mrt::Object* self, bool value)
{
    RendererSelf(self).SetHasPopInstruction(value);
}
int32_t CanvasRendererBindings::get_materialCount(mrt::Object* self) { return RendererSelf(self).GetMaterialCount(); }
// The count is also the limit that GetMaterial checks its index against, so a script has to raise
// it before it can read a slot back.
void CanvasRendererBindings::set_materialCount(mrt::Object* self, int32_t count) { RendererSelf(self).SetMaterialCount(count); }
// Pop materials have a count of their own, separate from the ordinary materials.
void CanvasRendererBindings::set_popMaterialCount(mrt::Object* self, int32_t count)
{
    RendererSelf(self).SetPopMaterialCount(count);
}
int32_t CanvasRendererBindings::get_absoluteDepth(mrt::Object* self) { return RendererSelf(self).GetAbsoluteDepth(); }
bool CanvasRendererBindings::get_hasMoved(mrt::Object* self) { return RendererSelf(self).HasMoved(); }
bool CanvasRendererBindings::get_cull(mrt::Object* self) { return RendererSelf(self).GetCull(); }
void CanvasRendererBindings::set_cull(mrt::Object* self, bool value) { RendererSelf(self).SetCull(value); }

void CanvasRendererBindings::SetColor_Injected(mrt::Object* self, void* color)
{
    // The receiver is resolved before the colour is read, so a missing renderer raises without the
    // address being touched. The size copied is that of the native colour, which has to match the
    // managed layout.
    UI::CanvasRenderer& renderer = RendererSelf(self);
    ColorRGBAf c;
    std::memcpy(&c, color, sizeof(c));
    renderer.SetColor(c);
}

void CanvasRendererBindings::GetColor_Injected(mrt::Object* self, void* color)
{
    // Copies into a local first, so a receiver that raises leaves the caller's colour as it was.
    const ColorRGBAf c = RendererSelf(self).GetColor();
    std::memcpy(color, &c, sizeof(c));
}

void CanvasRendererBindings::EnableRectClipping_Injected(mrt::Object* self, void* rect)
{
    UI::CanvasRenderer& renderer = RendererSelf(self);
    Rectf r;
    std::memcpy(&r, rect, sizeof(r));
    // The rectangle is passed as a corner and a size, not as two corners.
    renderer.EnableRectClipping(r.x, r.y, r.width, r.height);
}

void CanvasRendererBindings::DisableRectClipping(mrt::Object* self) { RendererSelf(self).DisableRectClipping(); }

void CanvasRendererBindings::SetMaterial(mrt::Object* self, mrt::Object* material, int32_t index)
{
    // Resolving the receiver in a statement of its own guarantees that a bad receiver raises
    // before the other argument is looked at. The setters below keep this order.
    UI::CanvasRenderer& renderer = RendererSelf(self);
    // A null material is passed on as a null pointer, and the index goes through unchecked, unlike
    // in GetMaterial.
    renderer.SetMaterial(ScriptingBindingArgument<Material>(material), index);
}

mrt::Ref<mrt::Object> CanvasRendererBindings::GetMaterial(mrt::Object* self, int32_t index)
{
    UI::CanvasRenderer& renderer = RendererSelf(self);
    // An index outside the slots gives an empty reference instead of raising. With a count of 2,
    // indexes 0 and 1 go on, while -1 and 2 stop here.
    if (index < 0 || index >= renderer.GetMaterialCount())
        return mrt::Ref<mrt::Object>();
    // The slot holds an instance ID and not a pointer. An ID of 0 means that no material is
    // assigned, so no wrapper is looked up for it.
    const int32_t id = renderer.GetMaterialID(index);
    return id != 0 ? ScriptingWrapperForInstanceID(id) : mrt::Ref<mrt::Object>();
}

void CanvasRendererBindings::SetPopMaterial(mrt::Object* self, mrt::Object* material, int32_t index)
{
    UI::CanvasRenderer& renderer = RendererSelf(self);
    renderer.SetPopMaterial(ScriptingBindingArgument<Material>(material), index);
}

void CanvasRendererBindings::SetTexture(mrt::Object* self, mrt::Object* texture)
{
    UI::CanvasRenderer& renderer = RendererSelf(self);
    renderer.SetTexture(ScriptingBindingArgument<Texture>(texture));
}

void CanvasRendererBindings::SetAlphaTexture(mrt::Object* self, mrt::Object* texture)
{
    UI::CanvasRenderer& renderer = RendererSelf(self);
    renderer.SetAlphaTexture(ScriptingBindingArgument<Texture>(texture));
}

void CanvasRendererBindings::SetMesh(mrt::Object* self, mrt::Object* mesh)
{
    UI::CanvasRenderer& renderer = RendererSelf(self);
    // The renderer is given whatever the argument resolves to, null included, just as with the
    // textures above.
    renderer.SetMesh(ScriptingBindingArgument<Mesh>(mesh));
}

void CanvasRendererBindings::Clear(mrt::Object* self) { RendererSelf(self).Clear(); }

void CanvasRendererBindings::SplitIndicesStreamsInternal(mrt::Object* vertices, mrt::Object* indices)
{
    // There is no renderer receiver in this call or the next two: they work on the managed lists
    // alone, using the element classes to know what the lists hold.
    SplitIndicesStreams(vertices, indices, StreamClasses());
}

void CanvasRendererBindings::SplitUIVertexStreamsInternal(mrt::Object* vertices, mrt::Object* positions, mrt::Object* colors,
                                                          mrt::Object* uv0, mrt::Object* uv1, mrt::Object* uv2,
                                                          mrt::Object* uv3, mrt::Object* normals, mrt::Object* tangents)
{
    // The list is filled by position and the entries all have the same type, so swapping two of
    // them would compile and silently send, say, normals into the tangents. The order must follow
    // the struct's fields.
    const UIVertexStreamLists lists = {vertices, positions, colors, uv0, uv1, uv2, uv3, normals, tangents};
    SplitUIVertexStreams(lists, StreamClasses());
}

void CanvasRendererBindings::CreateUIVertexStreamInternal(mrt::Object* vertices, mrt::Object* positions, mrt::Object* colors,
                                                          mrt::Object* uv0, mrt::Object* uv1, mrt::Object* uv2,
                                                          mrt::Object* uv3, mrt::Object* normals, mrt::Object* tangents,
                                                          mrt::Object* indices)
{
    // Uses the same nine positions as the split above. The index list is not one of them and
    // travels as its own argument.
    const UIVertexStreamLists lists = {vertices, positions, colors, uv0, uv1, uv2, uv3, normals, tangents};
    CreateUIVertexStream(lists, indices, StreamClasses());
}

// A shortcut that builds one geometry block straight from the managed lists and gives it to both
// the mesh and the renderer. True means the work is done; false tells the caller to take the
// ordinary route through the mesh. The mesh and the renderer's current geometry are set only after
// filling has succeeded, so a refusal does not leave them with half-built data.
bool CanvasRendererBindings::TakeStreamsInternal(mrt::Object* self, mrt::Object* positions, mrt::Object* colors,
                                                 mrt::Object* uv0, mrt::Object* uv1, mrt::Object* uv2, mrt::Object* uv3,
                                                 mrt::Object* normals, mrt::Object* tangents, mrt::Object* indices,
                                                 mrt::Object* mesh)
{
    // Whatever this path does not take goes through the mesh, which reports
    // the faults; so nothing here raises or logs.
    UI::CanvasRenderer* renderer = ScriptingBindingArgument<UI::CanvasRenderer>(self);
    Mesh* target = ScriptingBindingArgument<Mesh>(mesh);
    // The null tests come first because the later conditions call into the mesh. This route
    // handles 16-bit indices only, so a mesh with another index format is turned down.
    if (renderer == nullptr || target == nullptr || !target->CanAccessFromScript() ||
        target->GetIndexFormat() != kMeshIndexFormat16)
        return false;
    // The first position, the combined vertex list, stays null because this route starts from
    // streams that are already split.
    const UIVertexStreamLists lists = {nullptr, positions, colors, uv0, uv1, uv2, uv3, normals, tangents};
    // Checks the lists before a geometry block is taken, so unsuitable lists cost neither an
    // allocation nor the renderer's spare.
    if (!AreUIVertexStreams(lists, indices))
        return false;
    // Reuses a block the renderer has to spare, which saves an allocation when streams are
    // submitted repeatedly. If there is none, a new block is created under the mesh's memory
    // label.
    MeshGeometryData* geometry = renderer->TakeSpareGeometry();
    if (geometry == nullptr)
        geometry = MeshGeometryData::Create(target->GetMemoryLabel());
    AABB bounds;
    if (!FillUIVertexGeometry(lists, indices, *geometry, bounds))
    {
        // The block was taken or created above and nobody else has been given it, so it has to be
        // released here before giving up. A spare that was taken is not put back.
        geometry->Release();
        return false;
    }
    // Mesh and renderer receive the same block with the same bounds, so the vertex data is not
    // copied a second time. From here on a change to the block would be seen by both.
    target->ShareGeometry(geometry, bounds);
    renderer->SetGeometry(geometry, bounds, true);
    return true;
}

// RectTransformUtility ----------------------------------------------------------

void RectTransformUtilityBindings::PixelAdjustPoint_Injected(void* point, mrt::Object* transform, mrt::Object* canvas, void* out)
{
    // The point is copied before the result is written, so the two addresses may coincide. This
    // utility has no receiver; the transform and canvas are plain arguments that may resolve to
    // null.
    Vector2f p;
    std::memcpy(&p, point, sizeof(p));
    const Vector2f adjusted =
        UI::PixelAdjustPoint(p, ScriptingBindingArgument<Transform>(transform), ScriptingBindingArgument<UI::Canvas>(canvas));
    std::memcpy(out, &adjusted, sizeof(adjusted));
}

void RectTransformUtilityBindings::PixelAdjustRect_Injected(mrt::Object* transform, mrt::Object* canvas, void* out)
{
    const UI::RectTransform::Rect r = UI::PixelAdjustRect(ScriptingBindingArgument<UI::RectTransform>(transform),
                                                          ScriptingBindingArgument<UI::Canvas>(canvas));
    // The transform's own rectangle type is converted to Rectf, because the bytes copied out must
    // have the layout of the managed rectangle.
    const Rectf rect(r.x, r.y, r.width, r.height);
    std::memcpy(out, &rect, sizeof(rect));
}

bool RectTransformUtilityBindings::PointInRectangle_Injected(void* point, mrt::Object* transform, mrt::Object* camera)
{
    Vector2f p;
    std::memcpy(&p, point, sizeof(p));
    // The camera is optional at this level: a null one is passed on as a null pointer for the test
    // to deal with.
    return UI::PointInRectangle(p, ScriptingBindingArgument<UI::RectTransform>(transform), ScriptingBindingArgument<Camera>(camera));
}

// UISystemProfilerApi -----------------------------------------------------------

void UISystemProfilerApiBindings::BeginSample(int32_t) {}
void UISystemProfilerApiBindings::EndSample(int32_t) {}
void UISystemProfilerApiBindings::AddMarker(mrt::String* name, mrt::Object* object)
{
    IcallStringArgument converted(name);
    converted.ToString();
    (void)ScriptingBindingArgument<Object>(object);
}

// May be called repeatedly and from several places; the registrations below run once per process.
void RegisterUIBindings()
{
    static std::atomic<bool> s_Done{false};
    // The exchange sets the flag and returns its old value in one step. If two threads arrive
    // together, just one sees false and registers, and the other returns at once.
    if (s_Done.exchange(true))
        return;
// Here the list is expanded inside the function body by the registration header, so a call added
// to the list is registered without any edit to this function.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/UIModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
}
