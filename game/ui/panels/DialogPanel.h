#pragma once

// The game's one modal question box: title, text, an optional icon and two
// buttons with a callback each. A button hides the dialog before its
// callback runs, so a callback may ask the next question at once. The
// dialog does not pause the game; callers that need a pause take it first.

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/PanelServices.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/IconRegistry.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    class DialogPanel final : public PanelBase, public IModalView
    {
        MRT_CLASS(DialogPanel, PanelBase)
    public:
        using Callback = mrt::Function<void()>;

        static constexpr const char16_t* kFirstButtonKey = u"dialog_button_yes";
        static constexpr const char16_t* kSecondButtonKey = u"dialog_button_no";
        static constexpr const char* kNoIconImageError = "DialogPanel: the dialog has no icon image to show an icon in";

        mrt::Ref<IconRegistry> iconRegistry;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> titleText;
        mrt::Ref<ButtonWidget> firstButton;
        // Also the back key's answer.
        mrt::Ref<ButtonWidget> secondButton;
        // The dialog shows while this object is active in the hierarchy.
        mrt::Ref<VezozEngine::GameObject> root;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> bodyText;
        mrt::Ref<VezozEngine::UI::Image> iconImage;
        mrt::Ref<VezozEngine::GameObject> titleRow;

        void Show(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                  const mrt::Ref<mrt::String>& firstCaption, const mrt::Ref<mrt::String>& secondCaption, Callback first, Callback second,
                  bool closeOnBack);
        void ShowWithDefaultButtons(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                                    Callback first, Callback second, bool closeOnBack);
        // One answer ("OK", also the back key's) that closes the dialog.
        void ShowMessage(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, Callback onClose);
        // Why a load was refused, in the player's words: a save of a newer
        // version of the game, or one that could not be read (`message` is
        // the director's report).
        void ShowLoadRefused(const mrt::Ref<mrt::String>& message, Callback onClose = {});
        static constexpr const char16_t* kOkKey = u"button_ok";
        static constexpr const char16_t* kLoadRefusedTitleKey = u"load_refused_title";
        static constexpr const char16_t* kLoadRefusedNewerKey = u"load_refused_newer";
        static constexpr const char16_t* kLoadRefusedUnreadableKey = u"load_refused_unreadable";
        void SetTitle(const mrt::Ref<mrt::String>& title);
        bool get_IsShown();
        void SetShown(bool shown);
        void Hide() { SetShown(false); }
        void SetButtonsVisible(bool visible);
        bool get_CloseOnBack() const { return closeOnBack; }
        void set_CloseOnBack(bool value) { closeOnBack = value; }
        void SetIcon(const mrt::Ref<mrt::String>& iconName);

        void OnElementStart() override;
        // The back key only: the base panel's frame does not run.
        void Update() override;

        // Also through the frame whose back key it answered: the panels
        // beneath that update later in the frame must not take the same key.
        bool IsModalShown() override;

        static void Bind(mrt::ClassBuilder<DialogPanel>& c);

    private:
        void SetUpButton(const mrt::Ref<ButtonWidget>& button, const mrt::Ref<mrt::String>& caption, Callback callback);
        // Hides, then runs the callback (a warning for none).
        void Finish(const Callback& callback);

        // The first answer at its authored place beside the second, or alone
        // in the middle.
        void PlaceFirstButton(bool alone);

        bool closeOnBack = false;
        Callback backCallback;
        int32_t backAnsweredFrame = -1;
        VezozEngine::Vector2 m_FirstPlace;
        bool m_FirstPlaceKept = false;
    };
}
