/*
 * Lets several covers share one screen without working against each other. BackgroundBlur turns
 * the wishes of all covers into one request to the camera holder. StackedShade checks each frame
 * whether it can stand in for the title's cover, takes over by blending the colours and culling
 * the cover's renderer, and undoes both in Release as soon as the conditions fail. The remaining
 * code registers the classes and guards SetActive calls.
 */
#include "game/ui/widgets/ScreenHelpers.h"

#include "managed/engine/Scripting/Resources.h"

#include "game/flow/CameraHolder.h"
#include "game/plugin-helpers/BlurBehind.h"
#include "game/ui/panels/TitlePanel.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/SideNotificationEntry.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    void TouchBlocker::Bind(mrt::ClassBuilder<TouchBlocker>& c)
    {
        c.Method("get_Enabled", &TouchBlocker::get_Enabled);
        c.Method("set_Enabled", &TouchBlocker::set_Enabled, {"value"});
    }

    void BackgroundBlur::SetBlurred(bool blurred)
    {
        // The cover object follows each request, even a repeated one; the count, the event and the
        // holder below react to a change only.
        if (cover)
            cover->SetActive(blurred);
        if (blurred == isBlurred)
            return;
        // Stored before the event is raised, so a listener reads the new state, and one that asks
        // for the same state again returns early.
        isBlurred = blurred;
        ++changeCount;
        BlurChanged.Invoke(blurred);
        if (!VezozEngine::Object::op_Implicit(holder))
            holder = VezozEngine::Object::FindObjectOfType<CameraHolder>();
        // The office's blur is one for every cover: a dialog closing over
        // another cover (the load list over the main menu) leaves it on
        // while that cover still wishes it.
        // The other cover may lie on a hidden screen (the main screen's, under
        // the menu): every live cover counts, active or not (a prefab's never
        // wishes).
        bool wished = blurred;
        // Only switching off needs the search. With covers A and B both blurred, closing B finds A
        // still wishing and passes true to the holder; closing A afterwards finds none and passes
        // false.
        if (!wished)
            if (const auto covers = VezozEngine::Resources::FindObjectsOfTypeAll<BackgroundBlur>())
                for (const mrt::Ref<BackgroundBlur>& other : *covers)
                    wished = wished || (VezozEngine::Object::op_Implicit(other) && other.Get() != this && other->isBlurred);
        if (VezozEngine::Object::op_Implicit(holder))
            holder->SetBlurActive(wished);
    }

    void BackgroundBlur::Bind(mrt::ClassBuilder<BackgroundBlur>& c)
    {
        c.Field("cover", &BackgroundBlur::cover);
        c.Method("SetBlurred", &BackgroundBlur::SetBlurred, {"blurred"});
    }

    VezozEngine::Color StackedShade::Over(VezozEngine::Color below, VezozEngine::Color above)
    {
        // The upper colour hides part of the lower one. With both alphas 0.5 the result is 0.5 +
        // 0.5 * 0.5 = 0.75; a red of 1 below and 0 above gives 0.25 / 0.75, about 0.33.
        const float alpha = above.a + below.a * (1.0f - above.a);
        // Two fully transparent colours would divide by zero in the channels.
        if (alpha <= 0.0f)
            return VezozEngine::Color(0.0f, 0.0f, 0.0f, 0.0f);
        auto channel = [&](float b, float a) { return (a * above.a + b * below.a * (1.0f - above.a)) / alpha; };
        return VezozEngine::Color(channel(below.r, above.r), channel(below.g, above.g), channel(below.b, above.b), alpha);
    }

    // Asked anew each frame, since the cover may be hidden, disabled or given another sprite in
    // between. LateUpdate must have found the image first, because its sprite is compared here.
    mrt::Ref<VezozEngine::UI::Image> StackedShade::CoverBelow()
    {
        // A published blur makes the cover show the blurred office, which no
        // one colour stands for.
        if (PluginHelpers::BlurBehind::BlurredTexture())
            return nullptr;
        // The title's panel lives in its own scene; found once.
        if (!VezozEngine::Object::op_Implicit(title))
            title = VezozEngine::Object::FindObjectOfType<TitlePanel>();
        if (!VezozEngine::Object::op_Implicit(title) || !VezozEngine::Object::op_Implicit(title->cameraHolder))
            return nullptr;
        const mrt::Ref<VezozEngine::GameObject> cover = title->cameraHolder->cover;
        // A shade that is itself the cover must not blend with itself and then cull its own
        // renderer.
        if (!VezozEngine::Object::op_Implicit(cover) || !cover->get_activeInHierarchy() || cover == get_gameObject())
            return nullptr;
        const mrt::Ref<VezozEngine::UI::Image> below = cover->GetComponent<VezozEngine::UI::Image>();
        if (!VezozEngine::Object::op_Implicit(below) || !below->get_enabled() || below->get_sprite() != image->get_sprite())
            return nullptr;
        return below;
    }

    void StackedShade::LateUpdate()
    {
        if (!VezozEngine::Object::op_Implicit(image))
            image = get_gameObject()->GetComponent<VezozEngine::UI::Image>();
        if (!VezozEngine::Object::op_Implicit(image))
            return;
        const mrt::Ref<VezozEngine::UI::Image> below = CoverBelow();
        if (!below)
        {
            Release();
            return;
        }
        // Another cover: the last one draws again first.
        const mrt::Ref<VezozEngine::CanvasRenderer> renderer = below->get_canvasRenderer();
        // On the first frame nothing is culled or composed yet, so this release changes nothing.
        // On a change of cover it also restores the own colour, which is then read again below.
        if (renderer != culled)
            Release();
        if (!composed)
        {
            // Taken once per composition. Reading the image each frame would blend the cover into
            // an already blended colour: 0.5 over 0.5 gives alpha 0.75, then 0.875, and so on.
            // While composed, the image's colour therefore belongs to this class.
            own = image->get_color();
            composed = true;
        }
        const VezozEngine::Color combined = Over(below->get_color(), own);
        const VezozEngine::Color now = image->get_color();
        if (now.r != combined.r || now.g != combined.g || now.b != combined.b || now.a != combined.a)
            image->set_color(combined);
        culled = renderer;
        // Checked each frame, so a cull flag cleared elsewhere is set again.
        if (VezozEngine::Object::op_Implicit(culled) && !culled->get_cull())
            culled->set_cull(true);
    }

    // May be called at any time and repeatedly. The colour is restored only after a composition,
    // since own holds no colour of the image before that.
    void StackedShade::Release()
    {
        if (VezozEngine::Object::op_Implicit(culled))
            culled->set_cull(false);
        culled = nullptr;
        if (composed && VezozEngine::Object::op_Implicit(image))
            image->set_color(own);
        composed = false;
    }

    // Without this a hidden shade would leave the title's cover undrawn, as no further LateUpdate
    // would release it.
    void StackedShade::OnDisable() { Release(); }

    void StackedShade::Bind(mrt::ClassBuilder<StackedShade>& c)
    {
        c.Method("LateUpdate", &StackedShade::LateUpdate);
        c.Method("OnDisable", &StackedShade::OnDisable);
    }

    void RegisterScreenHelperClasses(mrt::Assembly& a)
    {
        a.Register<StackedShade>("Game", "StackedShade");
        a.Register<IconRegistry>("Game", "IconRegistry");
        a.Register<TouchBlocker>("Game", "TouchBlocker");
        a.Register<BackgroundBlur>("Game", "BackgroundBlur");
        a.Register<BackgroundButton>("Game", "BackgroundButton");
        RegisterSideNotificationEntryClasses(a);
    }

    void SetShownIfChanged(const mrt::Ref<VezozEngine::GameObject>& go, bool shown)
    {
        if (VezozEngine::Object::op_Implicit(go) && go->get_activeSelf() != shown)
            go->SetActive(shown);
    }
}
