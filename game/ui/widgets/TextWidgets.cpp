/*
 * Passes strings, numbers, colours and sprites on to the text, image and game objects that a
 * layout assigns to the bound fields. Strings from callers go through RtlTextSetter, while the
 * digits of a number are written straight to their text component. Two widgets work over time: the
 * pop runs as a coroutine of the widget itself, the count on the coroutine kit's scheduler, and
 * both reach back to their widget through a weak reference. The kind row turns a code into an
 * icon, from the running game's settings or from its own sprite lookup.
 */
#include "game/ui/widgets/TextWidgets.h"

#include <string>

#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/WidgetTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::RtlTextSetter;

    using WidgetParts::Required;

    // PopText

    void PopText::SetText(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(secondText, text); }

    void PopText::SetTexts(const mrt::Ref<mrt::String>& first, const mrt::Ref<mrt::String>& second)
    {
        RtlTextSetter::SetCanvasText(firstText, first);
        RtlTextSetter::SetCanvasText(secondText, second);
    }

    void PopText::SetScale(float factor) { Required(secondText).get_transform()->set_localScale(VE::Vector3(factor, factor, factor)); }

    // The coroutine handle doubles as the busy flag that IsPopping reads. For example, Pop(1.5,
    // 0.2) sets the scale to 1.5 at once and tweens it down to 1; a second call before OnPopEnded
    // returns at the check, so its start factor is dropped and not queued.
    void PopText::Pop(float startFactor, float duration)
    {
        if (runningPop)
            return;
        SetScale(startFactor);
        // The widget holds runningPop and the tween holds these callbacks, so a strong reference
        // captured here would close a loop.
        const mrt::WeakRef<PopText> self(mrt::Ref<PopText>(this));
        auto step = FloatAction::FromCallable([self](float factor) {
            if (const mrt::Ref<PopText> alive = self.Lock())
                alive->SetScale(factor);
        });
        auto ended = DoneAction::FromCallable([self] {
            if (const mrt::Ref<PopText> alive = self.Lock())
            {
                // Sets the resting scale exactly, whatever value the last step delivered, before
                // OnPopEnded lets the next pop in.
                alive->SetScale(1.0f);
                alive->OnPopEnded();
            }
        });
        // Stored before it is started: if the tween ended inside StartCoroutine, OnPopEnded would
        // clear the field first, and an assignment after that would leave the widget busy for
        // good.
        runningPop = TimedRoutines::TweenValue(step, nullptr, ended, startFactor, 1.0f, duration);
        StartCoroutine(runningPop);
    }

    void PopText::Bind(mrt::ClassBuilder<PopText>& c)
    {
        c.Field("firstText", &PopText::firstText);
        c.Field("secondText", &PopText::secondText);
    }

    // LabelWithBadge

    void LabelWithBadge::SetText(const mrt::Ref<mrt::String>& value) { RtlTextSetter::SetCanvasText(text, value); }

    void LabelWithBadge::SetBadgeShown(bool shown) { Required(badge).SetActive(shown); }

    void LabelWithBadge::Bind(mrt::ClassBuilder<LabelWithBadge>& c)
    {
        c.Field("text", &LabelWithBadge::text);
        c.Field("badge", &LabelWithBadge::badge);
    }

    // CountUpNumber

    void CountUpNumber::SetText(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(captionText, text); }

    // The object is hidden by the unrounded value, so 0.4 shows the object with the text 0, while
    // exactly 0 hides it. The text is written in both cases.
    void CountUpNumber::SetNumber(double value)
    {
        Required(numberObject).SetActive(value != 0.0);
        Required(numberText).set_Text(mrt::Str(std::to_string(StaticHelpers::RoundToInt(value))));
    }

    void CountUpNumber::CountTo(double value)
    {
        // Shown before the delay has passed, so the number text keeps its former content until the
        // first step arrives.
        Required(numberObject).SetActive(value != 0.0);
        if (value == 0.0)
            return;
        // The scheduler is not tied to this behaviour, so the count can outlast the widget. Lock
        // covers a widget that is no longer referenced, and op_Implicit one that is still
        // referenced but already destroyed in the engine.
        const mrt::WeakRef<CountUpNumber> self(mrt::Ref<CountUpNumber>(this));
        auto step = FloatAction::FromCallable([self](float v) {
            if (const mrt::Ref<CountUpNumber> alive = self.Lock(); VE::Object::op_Implicit(alive))
                alive->OnCountStep(v);
        });
        // Done at every count that starts, so the widget does not depend on someone else having
        // set up the kit's runner earlier.
        CoroutineKitRunner::Install();
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, 0.0f, static_cast<float>(value), countDuration, countDelay));
    }

    // Tween values are fractional; rounding keeps the display whole, so a step of 3.7 shows 4.
    void CountUpNumber::OnCountStep(float v) { Required(numberText).set_Text(mrt::Str(std::to_string(VE::Mathf::RoundToInt(v)))); }

    void CountUpNumber::Bind(mrt::ClassBuilder<CountUpNumber>& c)
    {
        c.Field("captionText", &CountUpNumber::captionText);
        c.Field("numberText", &CountUpNumber::numberText);
        c.Field("numberObject", &CountUpNumber::numberObject);
        c.Field("countDelay", &CountUpNumber::countDelay);
        c.Field("countDuration", &CountUpNumber::countDuration);
    }

    // RecordEntry

    void RecordEntry::SetLabel(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(labelText, text); }
    void RecordEntry::SetValue(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(valueText, text); }

    void RecordEntry::Bind(mrt::ClassBuilder<RecordEntry>& c)
    {
        c.Field("labelText", &RecordEntry::labelText);
        c.Field("valueText", &RecordEntry::valueText);
    }

    // KindRow

    KindRow::KindRow() { logger = TallowinCommonCore::Logger::For<KindRow>(); }

    void KindRow::SetHeader(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(headerText, text); }
    void KindRow::SetText(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(valueText, text); }
    void KindRow::SetTextColour(const VE::Color& colour) { Required(valueText).set_Color(colour); }

    void KindRow::SetIcon(const mrt::Ref<VE::Sprite>& sprite)
    {
        Required(icon).set_sprite(sprite);
        icon->set_enabled(sprite != nullptr);
    }

    // Codes 0 and 6 mean no icon, 4 and 5 have their own, and any other value, negative ones
    // included, gets the default. The two sources use different keys: kind 4 asks the settings for
    // "contract", but without settings it asks the sprite lookup for "kind_icon_contract".
    void KindRow::SetKind(int32_t kind)
    {
        if (kind == 0 || kind == 6)
        {
            SetIcon(nullptr);
            return;
        }
        // The settings' kind icons; a lookup of screens without the settings has its own.
        if (const mrt::Ref<GameConfig> settings = RunningGame::Settings())
        {
            // With settings present the sprite lookup is not consulted, even when no icon is
            // found: a null result goes to SetIcon, which hides the image.
            SetIcon(settings->FindKindIcon(mrt::Str(kind == 4 ? kKindFour : kind == 5 ? kKindFive : kDefaultKind)));
            return;
        }
        const char16_t* name = kind == 4 ? kKindFourSprite : kind == 5 ? kKindFiveSprite : kDefaultSprite;
        const mrt::Ref<mrt::String> key = mrt::Str(std::u16string_view(name));
        // The cast gives null for a result that is not a sprite. That is logged with the key, and
        // the null still goes on to SetIcon, so the row hides its image and does not keep the
        // previous kind's icon.
        const mrt::Ref<VE::Sprite> sprite = mrt::As<VE::Sprite>(Required(sprites).FindById(key));
        if (!sprite)
            Required(logger).Error(mrt::Str(WidgetTexts::kMissingSpriteError) + key);
        SetIcon(sprite);
    }

    // The sprite lookup is not bound, so a layout cannot fill it: code has to assign it before
    // SetKind runs without settings.
    void KindRow::Bind(mrt::ClassBuilder<KindRow>& c)
    {
        c.Field("headerText", &KindRow::headerText);
        c.Field("valueText", &KindRow::valueText);
        c.Field("icon", &KindRow::icon);
    }

    void ButtonHolder::Bind(mrt::ClassBuilder<ButtonHolder>& c) { c.Field("button", &ButtonHolder::button); }

    void RegisterTextWidgetClasses(mrt::Assembly& a)
    {
        a.Register<PopText>("Game", "PopText");
        a.Register<LabelWithBadge>("Game", "LabelWithBadge");
        a.Register<CountUpNumber>("Game", "CountUpNumber");
        a.Register<RecordEntry>("Game", "RecordEntry");
        a.Register<KindRow>("Game", "KindRow");
        a.Register<ButtonHolder>("Game", "ButtonHolder");
    }
}
