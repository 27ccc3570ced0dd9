// The pointer's messages: each frame the hits of the GUI layer, the 3D and
// the 2D ray casts are found per camera (a later camera that clears the
// background and hits nothing hides an earlier camera's 3D or 2D hit), then
// each kind sends down, drag, up, up-as-button, enter, over and exit against
// its own last and pressed hits.

#include <cmath>
#include <limits>

#include "managed/engine/Application/Display.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Light.h"
#include "managed/engine/Graphics/RenderTexture.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    namespace
    {
        // One hit: the object under the pointer and the camera that found it. A default-made value
        // means nothing was hit.
        struct MouseHitInfo
        {
            mrt::Ref<GameObject> target;
            mrt::Ref<Camera> camera;

            bool Present() const { return VezozEngine::Object::op_Implicit(target) && VezozEngine::Object::op_Implicit(camera); }
            // The camera counts too: the same object seen through another camera is a different
            // hit and leads to an exit and a new enter. Two empty hits compare equal, so callers
            // still test Present before they send.
            static bool Compare(const MouseHitInfo& a, const MouseHitInfo& b)
            {
                return VezozEngine::Object::op_Equality(a.target, b.target) && VezozEngine::Object::op_Equality(a.camera, b.camera);
            }
            // Call only on a hit that is Present, since the target is dereferenced. An object
            // without a handler for the message is no error.
            void SendMessage(const char16_t* name) const
            {
                target->SendMessage(mrt::String::New(name), nullptr, SendMessageOptions::DontRequireReceiver);
            }
        };

        // Index 0 is the GUI layer, 1 the 3D ray cast and 2 the 2D ray cast; the arrays in
        // MouseState share this order.
        constexpr int kHitKinds = 3;

        // What has to survive between frames. For each kind, last is the previous call's hit,
        // pressed is the hit that took the button press and is kept until release, and current is
        // refilled on each call.
        struct MouseState
        {
            // Set by SetMouseMoved; makes the next DoSendMouseEvents skip the hit search once.
            bool mouseUsed = false;
            MouseHitInfo last[kHitKinds];
            MouseHitInfo pressed[kHitKinds];
            MouseHitInfo current[kHitKinds];
            mrt::Ref<mrt::Array<mrt::Ref<Camera>>> cameras;
        };

        // Created on first use and never deleted, so its object references are not released during
        // static destruction at exit.
        MouseState& TheMouseState()
        {
            static MouseState* s_State = new MouseState();
            return *s_State;
        }

        // A camera without a GUI layer leaves the hit of an earlier camera in place; a camera
        // whose layer finds no element clears it.
        void HitTestLegacyGUI(const mrt::Ref<Camera>& camera, Vector3 position, MouseHitInfo& hit)
        {
            const mrt::Ref<GUILayer> layer = camera->get_gameObject()->GetComponent<GUILayer>();
            if (!VezozEngine::Object::op_Implicit(layer))
                return;
            const mrt::Ref<GUIElement> element = layer->HitTest(Vector2(position.x, position.y));
            if (VezozEngine::Object::op_Implicit(element))
            {
                hit.target = element->get_gameObject();
                hit.camera = camera;
            }
            else
                hit = MouseHitInfo();
        }

        // Sends one kind's messages: first the button ones against the pressed hit, then the hover
        // ones against the last hit. Press on A, move to B, release: A gets OnMouseDown,
        // OnMouseDrag while the button is held, then OnMouseUp, although the pointer is over B by
        // then.
        void SendMouseEventsOfKind(int kind, const MouseHitInfo& hit)
        {
            MouseState& state = TheMouseState();
            const bool down = Input::GetMouseButtonDown(0);
            const bool held = Input::GetMouseButton(0);
            if (down)
            {
                if (hit.Present())
                {
                    // Remembered until release, so drag and up go to this object wherever the
                    // pointer moves.
                    state.pressed[kind] = hit;
                    state.pressed[kind].SendMessage(u"OnMouseDown");
                }
            }
            else if (!held)
            {
                if (state.pressed[kind].Present())
                {
                    // Sent only when the release happens over the same object through the same
                    // camera, and ahead of OnMouseUp.
                    if (MouseHitInfo::Compare(hit, state.pressed[kind]))
                        state.pressed[kind].SendMessage(u"OnMouseUpAsButton");
                    state.pressed[kind].SendMessage(u"OnMouseUp");
                    // This branch runs on each frame with the button up; clearing the hit keeps
                    // OnMouseUp to one per press.
                    state.pressed[kind] = MouseHitInfo();
                }
            }
            else if (state.pressed[kind].Present())
                state.pressed[kind].SendMessage(u"OnMouseDrag");

            if (MouseHitInfo::Compare(hit, state.last[kind]))
            {
                if (hit.Present())
                    hit.SendMessage(u"OnMouseOver");
            }
            else
            {
                // Moving from A to B sends, within one call, exit to A, then enter and over to B.
                if (state.last[kind].Present())
                    state.last[kind].SendMessage(u"OnMouseExit");
                if (hit.Present())
                {
                    hit.SendMessage(u"OnMouseEnter");
                    hit.SendMessage(u"OnMouseOver");
                }
            }
            // Stored even when empty, so leaving an object for empty space sends its exit once.
            state.last[kind] = hit;
        }
    }

    void SendMouseEvents::SetMouseMoved() { TheMouseState().mouseUsed = true; }

    // Forgets hovered and pressed objects without telling them: no exit or up follows for them.
    void SendMouseEvents::ResetState()
    {
        MouseState& state = TheMouseState();
        state = MouseState();
    }

    void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
    {
        MouseState& state = TheMouseState();
        const Vector3 mouse = Input::get_mousePosition();
        const int32_t count = Camera::get_allCamerasCount();
        // The array is reused while the number of cameras stays the same, which saves an
        // allocation on each frame.
        if (!state.cameras || state.cameras->Length() != count)
            state.cameras = mrt::Array<mrt::Ref<Camera>>::New(count);
        Camera::GetAllCameras(state.cameras);
        for (MouseHitInfo& hit : state.current)
            hit = MouseHitInfo();

        // When the search is skipped the hits stay empty: a hovered object gets its exit, a held
        // press still drags, and a release sends OnMouseUp without OnMouseUpAsButton.
        if (!state.mouseUsed)
        {
            for (int32_t c = 0; c < state.cameras->Length(); ++c)
            {
                const mrt::Ref<Camera> camera = (*state.cameras)[c];
                if (!VezozEngine::Object::op_Implicit(camera))
                    continue;
                if (skipRTCameras != 0 && VezozEngine::Object::op_Inequality(camera->get_targetTexture(), nullptr))
                    continue;
                Vector3 position = mouse;
                const Vector3 relative = Display::RelativeMouseAt(mouse);
                // A zero vector is taken as no per-display position, and the plain mouse position
                // is used. Otherwise x and y are relative to a display and z is its index: z = 1
                // passes only cameras that target display 1.
                if (!(relative.x == 0.0f && relative.y == 0.0f && relative.z == 0.0f))
                {
                    const int32_t display = static_cast<int32_t>(relative.z);
                    if (display != camera->get_targetDisplay())
                        continue;
                    // The screen size serves display 0 and an index outside the display array;
                    // other displays use their own system size.
                    float width = static_cast<float>(Screen::get_width());
                    float height = static_cast<float>(Screen::get_height());
                    const mrt::Ref<mrt::Array<mrt::Ref<Display>>> displays = Display::get_displays();
                    if (camera->get_targetDisplay() > 0 && displays && camera->get_targetDisplay() < displays->Length())
                    {
                        width = static_cast<float>((*displays)[camera->get_targetDisplay()]->get_systemWidth());
                        height = static_cast<float>((*displays)[camera->get_targetDisplay()]->get_systemHeight());
                    }
                    // On a display 1920 wide, x = 960 gives u = 0.5 and goes on, x = 2000 gives
                    // about 1.04 and the camera is skipped.
                    const float u = relative.x / width, v = relative.y / height;
                    if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f)
                        continue;
                    position = relative;
                }
                const Rect rect = camera->get_pixelRect();
                // The upper edges are excluded, so with two cameras side by side, each 960 wide, x
                // = 960 belongs to the right one only.
                if (!(position.x >= rect.m_XMin && position.x < rect.m_XMin + rect.m_Width && position.y >= rect.m_YMin && position.y < rect.m_YMin + rect.m_Height))
                    continue;
                // Comes before the event mask test, so a camera with an event mask of 0 still
                // finds GUI elements.
                HitTestLegacyGUI(camera, position, state.current[0]);
                if (camera->get_eventMask() == 0)
                    continue;
                const Ray ray = camera->ScreenPointToRay(position);
                const float z = ray.get_direction().z;
                // Stretches the clip depth along a slanted ray: far 101, near 1 and z = 0.5 give a
                // length of 200. A z near 0 would divide by zero, so the ray is made endless.
                const float distance = Mathf::Approximately(0.0f, z)
                                           ? std::numeric_limits<float>::infinity()
                                           : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / z);
                // A layer must be in both masks: culling 0110 and event 0011 leave 0010.
                const int32_t mask = camera->get_cullingMask() & camera->get_eventMask();
                const CameraClearFlags clear = camera->get_clearFlags();
                const bool clearsBackground = clear == CameraClearFlags::Skybox || clear == CameraClearFlags::SolidColor;
                const mrt::Ref<GameObject> hit3D = camera->RaycastTry(ray, distance, mask);
                if (VezozEngine::Object::op_Implicit(hit3D))
                    state.current[1] = MouseHitInfo{hit3D, camera};
                else if (clearsBackground)
                    state.current[1] = MouseHitInfo();
                // Judged apart from the 3D cast, so a 3D and a 2D object can both be hit in one
                // frame and both get messages.
                const mrt::Ref<GameObject> hit2D = camera->RaycastTry2D(ray, distance, mask);
                if (VezozEngine::Object::op_Implicit(hit2D))
                    state.current[2] = MouseHitInfo{hit2D, camera};
                else if (clearsBackground)
                    state.current[2] = MouseHitInfo();
            }
        }
        // Runs even after a skipped search, because exit, drag and up messages may still be due.
        for (int kind = 0; kind < kHitKinds; ++kind)
            SendMouseEventsOfKind(kind, state.current[kind]);
        state.mouseUsed = false;
    }
}
