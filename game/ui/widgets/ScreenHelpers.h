#pragma once

// Small services of the in-game screen: the office's touch blocker, the
// cover behind a dialog, and the look-up of the one panel of a type.

#include <cstdint>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/PanelServices.h"
#include "game/ui/lists/RunningGame.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class CanvasRenderer;
    class GameObject;
    namespace UI
    {
        class Image;
    }
}

namespace Game
{
    class CameraHolder;
    class TitlePanel;

    // While enabled, the office camera takes no touches (the main screen
    // enables it while its command menu is open).
    class TouchBlocker final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(TouchBlocker, TallowinCommonCore::CommonBehaviour)
    public:
        bool get_Enabled() const { return blocking; }
        void set_Enabled(bool value) { blocking = value; }
        static void Bind(mrt::ClassBuilder<TouchBlocker>& c);

    private:
        bool blocking = false;
    };

    // The cover behind a modal dialog. It shows its cover object and, when
    // its wish changes, has the office camera holder blur the office behind
    // the panels or stop (`CameraHolder.SetBlurActive`; without an office
    // in the scenes the wish is only recorded).
    class BackgroundBlur final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(BackgroundBlur, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::GameObject> cover;
        mrt::Event<void(bool)> BlurChanged;

        void SetBlurred(bool blurred);
        bool get_IsBlurred() const { return isBlurred; }
        // How often the blur was switched on or off: repeated requests of one
        // state count once.
        int32_t get_ChangeCount() const { return changeCount; }
        static void Bind(mrt::ClassBuilder<BackgroundBlur>& c);

    private:
        bool isBlurred = false;
        int32_t changeCount = 0;
        // The office's holder, found at the first change and again once
        // its scene was unloaded.
        mrt::Ref<CameraHolder> holder;
    };

    // Marks the UI button behind a panel's content: the panel base finds it
    // when it wakes and makes its click the panel's back action.
    class BackgroundButton final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(BackgroundButton, TallowinCommonCore::CommonBehaviour)
    public:
        static void Bind(mrt::ClassBuilder<BackgroundButton>&) {}
    };

    // A title screen's shade over the title's own cover: while the cover shows
    // as a plain colour under it, the shade draws alone in the colour the two
    // give blended one over the other, and the cover is left out of the
    // drawing. The screen looks the same; two full-screen blends cost a
    // software rasteriser about as much as all the rest of the screen.
    class StackedShade final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StackedShade, TallowinCommonCore::CommonBehaviour)
    public:
        void LateUpdate();
        void OnDisable();
        static void Bind(mrt::ClassBuilder<StackedShade>& c);

        // A straight-alpha colour blended over another.
        static VezozEngine::Color Over(VezozEngine::Color below, VezozEngine::Color above);

    private:
        // The title's cover while it shows as a plain colour of this shade's
        // shape under it; null otherwise.
        mrt::Ref<VezozEngine::UI::Image> CoverBelow();
        void Release();

        mrt::Ref<TitlePanel> title;
        mrt::Ref<VezozEngine::UI::Image> image;
        mrt::Ref<VezozEngine::CanvasRenderer> culled;
        VezozEngine::Color own;
        bool composed = false;
    };

    // Shows or hides a game object only when that changes its own active
    // state (setting the same state again still walks its hierarchy); a
    // missing or destroyed object is left alone.
    void SetShownIfChanged(const mrt::Ref<VezozEngine::GameObject>& go, bool shown);

    // The one registered panel of a type, through the application root's
    // panel host; none when absent.
    struct ViewLookup
    {
        template <class T> static mrt::Ref<T> Find()
        {
            const mrt::Ref<IPanelHost> panels = RunningGame::Panels();
            return panels ? mrt::As<T>(panels->FindPanel(mrt::TypeOf<T>::Get())) : nullptr;
        }
        // The registered panel of the seam type, or its do-nothing default.
        template <class T> static mrt::Ref<T> FindOrDefault()
        {
            const mrt::Ref<IPanelHost> panels = RunningGame::Panels();
            return panels ? panels->GetPanel<T>() : DefaultPanelOf<T>();
        }
    };

    void RegisterScreenHelperClasses(mrt::Assembly& assembly);
}
