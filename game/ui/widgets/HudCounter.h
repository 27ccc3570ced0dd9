#pragma once

// One figure of the development display: a number, an icon, a label and a
// tinted background. It can flash its number, fade with its display and
// show a small info popup for a moment when tapped.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/FadingWidget.h"
#include "managed/engine/Math/Color.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine
{
    class Animator;
}
namespace VezozEngine::UI
{
    class Graphic;
    class Image;
}

namespace Game
{
    class HudCounter : public FadingWidget
    {
        MRT_CLASS(HudCounter, FadingWidget)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> numberText;
        mrt::Ref<VezozEngine::UI::Image> icon;
        mrt::Ref<VezozEngine::Object> unused;
        mrt::Ref<VezozEngine::UI::Graphic> background;
        // Optional: plays the bump.
        mrt::Ref<VezozEngine::Animator> animator;
        mrt::Ref<ButtonWidget> infoButton;
        mrt::Ref<VezozEngine::GameObject> infoPopup;
        float infoDuration = 1.5f;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> labelText;

        void Start();
        void SetValue(int32_t value);
        void ShowValue(int32_t value) { SetValue(value); }
        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);
        void SetLabel(const mrt::Ref<mrt::String>& text);
        mrt::Ref<VezozEngine::UI::Graphic> get_Background() const { return background; }
        void SetColour(const VezozEngine::Color& colour);
        void RestoreColour();
        // The trigger of the counter's animator that plays the bump.
        static constexpr const char* kBumpTrigger = "Bump";
        static int32_t BumpTriggerId();
        // The number grew: the animator plays its bump; without an animator
        // nothing happens.
        void Bump();
        // At once, the running fades stopped.
        void SetShown(bool shown);
        void OnInfoClicked() { ShowInfo(); }
        // Taps while the popup shows are ignored: it hides infoDuration after
        // the first.
        void ShowInfo();
        void HideInfo();

        static void Bind(mrt::ClassBuilder<HudCounter>& c);

    private:
        VezozEngine::Color numberColour;
    };

    void RegisterHudCounterClasses(mrt::Assembly& assembly);
}
