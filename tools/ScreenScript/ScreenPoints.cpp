/*
 * Turns objects of the running screens into window points and writes the input lines that press,
 * move and release there. An object first becomes a screen pixel, through its canvas or the main
 * camera, and that pixel is then scaled and flipped into a window point. The line writers expect
 * such finished points and only format text, so the conversion has to come first. Steps that can
 * fail return false with the reason in why, and chained steps stop at the first failure. Points
 * are worked out afresh on each call, so one taken before a layout change or a resize may no
 * longer fit.
 */
#include "tools/ScreenScript/ScreenPoints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/AppShell/WindowBackend.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"

namespace screenscript
{
    namespace
    {
        constexpr uint16_t kMainCameraTag = 5;
        // A tap's button stays down this long (a few frames, as a finger's tap).
        constexpr double kTapSeconds = 0.1;
    }

    std::string PointText(const appshell::Point& p)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%.3f %.3f", p.x, p.y);
        return buffer;
    }

    // Six decimals keep frame times distinct: a sixtieth of a second is written as 0.016667.
    std::string SecondsText(double seconds)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%.6f", seconds);
        return buffer;
    }

    Camera* MainCamera()
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(Camera::GetTypeStatic(), objects, false);
        for (Object* object : objects)
        {
            Camera* camera = static_cast<Camera*>(object);
            GameObject* owner = camera->GetGameObjectPtr();
            // The first camera that passes all the tests wins, in the order the search returned
            // them. The owner is tested for null before its tag is read.
            if (owner != nullptr && owner->GetTag() == kMainCameraTag && owner->IsActiveInHierarchy() && camera->GetEnabled())
                return camera;
        }
        return nullptr;
    }

    bool ScreenPointOf(GameObject& object, Vector3f& point, std::string& why)
    {
        Transform* transform = object.QueryTransform();
        if (UI::RectTransform* rect = object.QueryComponent<UI::RectTransform>())
        {
            const UI::RectTransform::Rect r = rect->GetRect();
            // The centre is worked out in the rect's own space and then transformed, because the
            // transform's origin need not be the middle. A rect that starts at x -20 and is 200
            // wide has its centre at 80, not at 0.
            const Vector3f world = rect->TransformPoint(Vector3f(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f));
            UI::Canvas* canvas = UI::FindCanvasUpwards(transform);
            if (canvas == nullptr)
            {
                why = "it is on no canvas";
                return false;
            }
            // The root canvas decides, so an object on a nested canvas follows the mode and camera
            // of the outermost one. A null camera means that the world position is taken as pixels
            // as it stands, which also applies to a root canvas of another mode that has no
            // camera.
            Camera* camera = canvas->GetRootCanvas().GetRenderMode() == UI::kRenderModeOverlay ? nullptr : canvas->GetRootCanvas().GetCamera();
            point = camera != nullptr ? camera->WorldToScreenPoint(world, 0) : world;
            return true;
        }
        Camera* camera = MainCamera();
        if (camera == nullptr)
        {
            why = "no main camera shows it";
            return false;
        }
        Renderer* renderer = object.QueryComponent<Renderer>();
        // The middle of the bounds is preferred because an object's position may lie at its edge.
        // Without a renderer the position is all there is to go by.
        const Vector3f world = renderer != nullptr ? renderer->GetWorldAABB().m_Center : transform->GetPosition();
        point = camera->WorldToScreenPoint(world, 0);
        return true;
    }

    bool WindowPointOfPixels(const Vector3f& pixels, appshell::Point& out, std::string& why)
    {
        appshell::WindowBackend* backend = appshell::WindowBackend::Current();
        if (backend == nullptr || !backend->IsOpen())
        {
            why = "input needs a window or -offscreen";
            return false;
        }
        // The engine's screen is the size the game renders at, which a
        // resized window stretches over its own: the point is where the
        // window's touch lands on that pixel (the player's touch mapping
        // turned around).
        const appshell::Size bounds = appshell::GetMainScreen().GetBoundsSize();
        const ScreenManager* screen = GetScreenManagerPtr();
        double width = screen != nullptr ? screen->GetWidth() : 0.0, height = screen != nullptr ? screen->GetHeight() : 0.0;
        // Without a usable engine screen size the window's own pixel size stands in, and the test
        // after it keeps a zero size from reaching the divisions below.
        if (width <= 0 || height <= 0)
        {
            width = backend->GetPixelWidth();
            height = backend->GetPixelHeight();
        }
        if (width <= 0 || height <= 0 || bounds.width <= 0 || bounds.height <= 0)
        {
            why = "the screen has no size";
            return false;
        }
        out.x = pixels.x * bounds.width / width;
        // The y axis is flipped before scaling. For a 1280 x 720 screen in a window of 640 x 360
        // points, pixel (320, 180) becomes x 320 * 640 / 1280 = 160 and y (720 - 180) * 360 / 720
        // = 270.
        out.y = (height - pixels.y) * bounds.height / height;
        return true;
    }

    bool WindowPointOfObject(GameObject& object, appshell::Point& out, std::string& why)
    {
        Vector3f pixels;
        // The short circuit matters: if the first step fails, the unset pixels are never converted
        // and its reason stays in why.
        return ScreenPointOf(object, pixels, why) && WindowPointOfPixels(pixels, out, why);
    }

    bool WindowRectOfObject(GameObject& object, appshell::Point& lowerLeft, appshell::Point& upperRight, std::string& why)
    {
        UI::RectTransform* rect = object.QueryComponent<UI::RectTransform>();
        if (rect == nullptr)
        {
            why = "it has no rect transform";
            return false;
        }
        UI::Canvas* canvas = UI::FindCanvasUpwards(object.QueryTransform());
        if (canvas == nullptr)
        {
            why = "it is on no canvas";
            return false;
        }
        Camera* camera = canvas->GetRootCanvas().GetRenderMode() == UI::kRenderModeOverlay ? nullptr : canvas->GetRootCanvas().GetCamera();
        const UI::RectTransform::Rect r = rect->GetRect();
        const auto toPixels = [&](float x, float y) {
            const Vector3f world = rect->TransformPoint(Vector3f(x, y, 0.0f));
            return camera != nullptr ? camera->WorldToScreenPoint(world, 0) : world;
        };
        // Each corner is converted separately, and the outputs count only when both succeed, since
        // the first may already be written when the second fails. On a screen 720 high, shown at
        // the same size, corners at pixel heights 100 and 200 come out at 620 and 520, so
        // lowerLeft has the larger y.
        return WindowPointOfPixels(toPixels(r.x, r.y), lowerLeft, why) && WindowPointOfPixels(toPixels(r.x + r.width, r.y + r.height), upperRight, why);
    }

    std::string TapLines(const appshell::Point& point)
    {
        return "0 mouse down " + PointText(point) + "\n" + SecondsText(kTapSeconds) + " mouse up " + PointText(point) + "\n";
    }

    std::string DragLines(const appshell::Point& a, const appshell::Point& b, double seconds, double frameSeconds)
    {
        std::string lines = "0 mouse down " + PointText(a) + "\n";
        // The frame time must be above 0. At least one move is written, so a drag of 0 seconds
        // still reaches b. For 0.25 seconds at 0.1 a frame, 2.5 rounds up to 3 moves.
        const int moves = std::max(1, (int)std::ceil(seconds / frameSeconds));
        for (int i = 1; i <= moves; ++i)
        {
            const double t = (double)i / moves;
            const appshell::Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            // The extra frame in front delays every move after the press. In the same example the
            // moves fall at 0.183333, 0.266667 and 0.35, and the release follows three frames
            // after the last one, at 0.65.
            lines += SecondsText(frameSeconds + seconds * t) + " mouse move " + PointText(p) + "\n";
        }
        lines += SecondsText(frameSeconds + seconds + 3 * frameSeconds) + " mouse up " + PointText(b) + "\n";
        return lines;
    }

    std::string SwipeLines(const appshell::Point& a, const appshell::Point& b, double seconds, double frameSeconds)
    {
        std::string lines = "0 mouse down " + PointText(a) + "\n";
        // A rounding slack, so that a whole number of frames stays whole.
        const int moves = std::max(1, (int)std::ceil(seconds / frameSeconds - 1e-6));
        for (int i = 1; i <= moves; ++i)
        {
            const double t = (double)i / moves;
            const appshell::Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            // Counting from i - 1 puts the first move at time 0, already one step away from a.
            // With 0.25 seconds at 0.1 a frame the moves fall at 0, 0.083333 and 0.166667, the
            // last of them at b, and the release comes at 0.25 with no hold before it.
            lines += SecondsText(seconds * (i - 1) / moves) + " mouse move " + PointText(p) + "\n";
        }
        lines += SecondsText(seconds) + " mouse up " + PointText(b) + "\n";
        return lines;
    }

    // The key is held as long as a tap's button, so its press and release are likewise 0.1 seconds
    // apart.
    std::string BackKeyLines() { return "0 key down Escape\n" + SecondsText(kTapSeconds) + " key up Escape\n"; }
}
