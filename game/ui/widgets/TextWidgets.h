#pragma once

// Small display widgets of the panels' layouts: a text that pops, a text
// with a badge, a number that counts up, a label with its value, a row whose
// icon follows a kind code, and the root of a button prefab.

#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    class ISpriteLookup;

    class PopText : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(PopText, VezozEngine::MonoBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> firstText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> secondText;

        void SetText(const mrt::Ref<mrt::String>& text);
        void SetTexts(const mrt::Ref<mrt::String>& first, const mrt::Ref<mrt::String>& second);
        void SetScale(float factor);
        // From the start factor to 1 over the duration; ignored while a pop runs.
        void Pop(float startFactor, float duration);
        void OnPopEnded() { runningPop = nullptr; }
        bool IsPopping() const { return runningPop != nullptr; }

        static void Bind(mrt::ClassBuilder<PopText>& c);

    private:
        mrt::Ref<mrt::IEnumerator> runningPop;
    };

    class LabelWithBadge : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(LabelWithBadge, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;
        mrt::Ref<VezozEngine::GameObject> badge;

        void SetText(const mrt::Ref<mrt::String>& value);
        void SetBadgeShown(bool shown);
        void HideBadge() { SetBadgeShown(false); }

        static void Bind(mrt::ClassBuilder<LabelWithBadge>& c);
    };

    class CountUpNumber : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(CountUpNumber, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> captionText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> numberText;
        // Shown only for a number other than 0.
        mrt::Ref<VezozEngine::GameObject> numberObject;
        float countDelay = 0.25f;
        float countDuration = 0.75f;

        void SetText(const mrt::Ref<mrt::String>& text);
        // The nearest integer, ties to even.
        void SetNumber(double value);
        // From 0 after the delay, on the coroutine kit; 0 starts nothing.
        void CountTo(double value);
        void OnCountStep(float v);

        static void Bind(mrt::ClassBuilder<CountUpNumber>& c);
    };

    class RecordEntry : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(RecordEntry, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> labelText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> valueText;

        void SetLabel(const mrt::Ref<mrt::String>& text);
        void SetValue(const mrt::Ref<mrt::String>& text);

        static void Bind(mrt::ClassBuilder<RecordEntry>& c);
    };

    class KindRow : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(KindRow, TallowinCommonCore::CommonBehaviour)
    public:
        // The sprites of kinds 4 and 5 and of every other kind but 0 and 6.
        static constexpr const char16_t* kKindFourSprite = u"kind_icon_contract";
        static constexpr const char16_t* kKindFiveSprite = u"kind_icon_engine";
        static constexpr const char16_t* kDefaultSprite = u"kind_icon_game";
        // Their kinds in the settings' kind icons.
        static constexpr const char16_t* kKindFour = u"contract";
        static constexpr const char16_t* kKindFive = u"engine";
        static constexpr const char16_t* kDefaultKind = u"game";

        KindRow();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        mrt::Ref<ISpriteLookup> sprites;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> headerText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> valueText;
        mrt::Ref<VezozEngine::UI::Image> icon;

        void SetHeader(const mrt::Ref<mrt::String>& text);
        void SetText(const mrt::Ref<mrt::String>& text);
        void SetTextColour(const VezozEngine::Color& colour);
        // The image shows exactly when there is a sprite.
        void SetIcon(const mrt::Ref<VezozEngine::Sprite>& sprite);
        void SetKind(int32_t kind);

        static void Bind(mrt::ClassBuilder<KindRow>& c);
    };

    class ButtonHolder : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ButtonHolder, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<ButtonWidget> button;
        mrt::Ref<ButtonWidget> get_Button() const { return button; }
        static void Bind(mrt::ClassBuilder<ButtonHolder>& c);
    };

    void RegisterTextWidgetClasses(mrt::Assembly& assembly);
}
