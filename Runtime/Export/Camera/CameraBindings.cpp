// The native side of VezozEngine.Camera, VezozEngine.Light and
// VezozEngine.GUILayer.

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Utilities/DynamicArray.h"

// The macro names the list that the next include expands. It takes a new value for each of the
// three lists, so the included header has to undefine it at its end.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Camera.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Light.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUILayer.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    // Dereferences without a test, so it relies on ScriptingBindingSelf not returning null.
    Camera& Self(mrt::Object* self) { return *ScriptingBindingSelf<Camera>(self); }

    // Managed value types share the engine's float layouts; copies keep the
    // managed memory's alignment out of the question.
    template<class T>
    T In(const void* p)
    {
        // T must be a plain value type without managed references, and p must point to at least
        // sizeof(T) readable bytes.
        T value;
        std::memcpy(static_cast<void*>(&value), p, sizeof(T));
        return value;
    }
    template<class T>
    void Out(void* p, const T& value)
    {
        // Overwrites sizeof(T) bytes at p, so the caller must have provided a value of the
        // matching managed type.
        std::memcpy(p, static_cast<const void*>(&value), sizeof(T));
    }

    // The tag the main camera's game object carries.
    constexpr uint32_t kMainCameraTag = 5;
}

float CameraBindings::get_nearClipPlane(mrt::Object* self) { return Self(self).GetNear(); }
float CameraBindings::get_farClipPlane(mrt::Object* self) { return Self(self).GetFar(); }
float CameraBindings::get_orthographicSize(mrt::Object* self) { return Self(self).GetOrthographicSize(); }
void CameraBindings::set_orthographicSize(mrt::Object* self, float value) { Self(self).SetOrthographicSize(value); }
bool CameraBindings::get_orthographic(mrt::Object* self) { return Self(self).GetOrthographic(); }
void CameraBindings::set_orthographic(mrt::Object* self, bool value) { Self(self).SetOrthographic(value); }
float CameraBindings::get_depth(mrt::Object* self) { return Self(self).GetDepth(); }
void CameraBindings::set_depth(mrt::Object* self, float value) { Self(self).SetDepth(value); }
void CameraBindings::get_velocity_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetVelocity()); }
// The mask is unsigned in the engine and signed in scripts; the casts keep its bits, so a mask
// with all 32 bits set reads as -1.
int32_t CameraBindings::get_cullingMask(mrt::Object* self) { return (int32_t)Self(self).GetCullingMask(); }
void CameraBindings::set_cullingMask(mrt::Object* self, int32_t value) { Self(self).SetCullingMask((uint32_t)value); }
int32_t CameraBindings::get_eventMask(mrt::Object* self) { return (int32_t)Self(self).GetEventMask(); }
void CameraBindings::set_useOcclusionCulling(mrt::Object* self, bool value) { Self(self).SetUseOcclusionCulling(value); }
void CameraBindings::set_backgroundColor_Injected(mrt::Object* self, void* value)
{
    Self(self).SetBackgroundColor(In<ColorRGBAf>(value));
}
int32_t CameraBindings::get_clearFlags(mrt::Object* self) { return (int32_t)Self(self).GetClearFlags(); }
void CameraBindings::set_clearFlags(mrt::Object* self, int32_t value) { Self(self).SetClearFlags((uint32_t)value); }
// This rectangle is normalized, while the pixel properties below all come from
// GetCameraRect(true).
void CameraBindings::get_rect_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetNormalizedViewportRect()); }
void CameraBindings::get_pixelRect_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetCameraRect(true)); }
// The cast cuts off any fraction, so a width of 1279.6 would read as 1279.
int32_t CameraBindings::get_pixelWidth(mrt::Object* self) { return (int32_t)Self(self).GetCameraRect(true).width; }
int32_t CameraBindings::get_pixelHeight(mrt::Object* self) { return (int32_t)Self(self).GetCameraRect(true).height; }
ScriptingObjectPtr CameraBindings::get_targetTexture(mrt::Object* self)
{
    // The camera stores an instance id and not a pointer, so the texture is looked up anew on each
    // read.
    return ScriptingBindingObjectResult(PPtr<RenderTexture>(Self(self).GetTargetTextureID()).ResolveChecked());
}
void CameraBindings::set_targetTexture(mrt::Object* self, mrt::Object* texture)
{
    Camera& camera = Self(self);
    RenderTexture* target = ScriptingBindingArgument<RenderTexture>(texture);
    // Surfaces first, so that the camera binds made ones; a failure is
    // logged by the texture.
    if (target != nullptr && !target->IsCreated())
        target->Create();
    // Id 0 means no target texture. The result of Create isn't tested, so the texture is assigned
    // even if its surfaces couldn't be made.
    camera.SetTargetTexture(target != nullptr ? target->GetInstanceID() : 0);
}
int32_t CameraBindings::get_targetDisplay(mrt::Object* self) { return Self(self).GetTargetDisplay(); }
void CameraBindings::get_worldToCameraMatrix_Injected(mrt::Object* self, void* ret)
{
    Out(ret, Self(self).GetWorldToCameraMatrix());
}
void CameraBindings::get_projectionMatrix_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetProjectionMatrix()); }
void CameraBindings::WorldToScreenPoint_Injected(mrt::Object* self, void* position, int32_t eye, void* ret)
{
    // The position is copied in before the result is written, so the caller may use the same
    // memory for both. The same holds for the other conversions below.
    Out(ret, Self(self).WorldToScreenPoint(In<Vector3f>(position), eye));
}
void CameraBindings::WorldToViewportPoint_Injected(mrt::Object* self, void* position, int32_t eye, void* ret)
{
    Out(ret, Self(self).WorldToViewportPoint(In<Vector3f>(position), eye));
}
void CameraBindings::ViewportToWorldPoint_Injected(mrt::Object* self, void* position, int32_t eye, void* ret)
{
    Out(ret, Self(self).ViewportToWorldPoint(In<Vector3f>(position), eye));
}
void CameraBindings::ScreenToWorldPoint_Injected(mrt::Object* self, void* position, int32_t eye, void* ret)
{
    Out(ret, Self(self).ScreenToWorldPoint(In<Vector3f>(position), eye));
}
void CameraBindings::ScreenToViewportPoint_Injected(mrt::Object* self, void* position, void* ret)
{
    Out(ret, Self(self).ScreenToViewportPoint(In<Vector3f>(position)));
}
void CameraBindings::ViewportToScreenPoint_Injected(mrt::Object* self, void* position, void* ret)
{
    Out(ret, Self(self).ViewportToScreenPoint(In<Vector3f>(position)));
}
void CameraBindings::ScreenPointToRay_Injected(mrt::Object* self, void* position, int32_t eye, void* ret)
{
    // Reads just two floats from position, unlike the point conversions above, which read three.
    Out(ret, Self(self).ScreenPointToRay(In<Vector2f>(position), eye));
}
ScriptingObjectPtr CameraBindings::RaycastTry_Injected(mrt::Object* self, void* ray, float distance, int32_t layerMask)
{
    return ScriptingBindingObjectResult(Self(self).RaycastTry(In<Ray>(ray), distance, layerMask));
}
ScriptingObjectPtr CameraBindings::RaycastTry2D_Injected(mrt::Object* self, void* ray, float distance, int32_t layerMask)
{
    return ScriptingBindingObjectResult(Self(self).RaycastTry2D(In<Ray>(ray), distance, layerMask));
}

ScriptingObjectPtr CameraBindings::get_main()
{
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    // Inactive objects aren't in this list, so a main camera on one of them isn't found.
    FindActiveGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* go : tagged)
    {
        // A tagged object without a camera, or with a disabled one, is passed over and the search
        // goes on; the first enabled camera in list order wins.
        Camera* camera = go != nullptr ? go->QueryComponent<Camera>() : nullptr;
        if (camera != nullptr && camera->GetEnabled())
            return ScriptingBindingObjectResult(camera);
    }
    // No match is an ordinary result: the script gets null, not an exception.
    return ScriptingObjectPtr();
}

ScriptingObjectPtr CameraBindings::get_current() { return ScriptingBindingObjectResult(GetRenderManager().GetCurrentCamera()); }

int32_t CameraBindings::GetAllCamerasCount() { return GetRenderManager().GetAllCamerasCount(); }

int32_t CameraBindings::GetAllCamerasImpl(mrt::ArrayBase* cam)
{
    if (cam == nullptr)
        RaiseScriptingException(CreateArgumentNullException("cam"));
    // Written from the array's own elements, and never past its end.
    const int32_t length = cam->Length();
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    // Works on a native copy of the same length as the managed array, since GetAllCameras writes
    // plain camera pointers.
    cameras.resize_initialized(length, nullptr);
    // The present elements are loaded first, so an entry that GetAllCameras leaves alone goes back
    // as the camera it was. With 4 elements and 2 cameras, elements 2 and 3 keep theirs.
    for (int32_t i = 0; i < length; ++i)
        cameras[i] = ScriptingBindingArgument<Camera>(cam->GetReference(i).Get());
    // The length is the upper limit: if there are more cameras than elements, for example because
    // one was added after the script asked for the count, the rest are left out.
    const int32_t written = GetRenderManager().GetAllCameras(cameras.data(), length);
    for (int32_t i = 0; i < length; ++i)
        cam->SetReference(i, ScriptingBindingObjectResult(cameras[i]));
    // This is the number GetAllCameras reported and may be less than the array's length, so a
    // caller should read only that many elements.
    return written;
}

void CameraBindings::Render(mrt::Object* self)
{
    Self(self).RenderOnDemand(kRenderFlagSetupTarget, 0, 0, &GetDefaultPerformRenderFunction());
}

void LightBindings::get_color_Injected(mrt::Object* self, void* ret) { Out(ret, ScriptingBindingSelf<Light>(self)->GetColor()); }
void LightBindings::set_color_Injected(mrt::Object* self, void* value)
{
    ScriptingBindingSelf<Light>(self)->SetColor(In<ColorRGBAf>(value));
}

ScriptingObjectPtr GUILayerBindings::HitTest_Injected(mrt::Object* self, void* screenPosition)
{
    // The screen position is read as two floats, and the element found is returned as its managed
    // object.
    return ScriptingBindingObjectResult(ScriptingBindingSelf<GUILayer>(self)->HitTest(In<Vector2f>(screenPosition)));
}
