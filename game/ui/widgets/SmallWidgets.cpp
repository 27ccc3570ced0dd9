/*
 * Holds the logic of several independent small widgets, mostly thin setters that pass values to
 * texts, images and active flags. The skill popup has an order of calls: Show stores the record
 * and writes the starting texts, StartCount animates the value from that record, and Finish hides
 * the popup and tells its listeners. ListRow looks up its content on demand and keeps it, and the
 * installer binds scene objects into a container. The registration at the end covers the classes
 * of all of them.
 */
#include "game/ui/widgets/SmallWidgets.h"

#include <string>
#include <vector>

#include "Platform/Injection/Container.h"
#include "game/foundation/core/CoroutineKitRunner.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/ui/widgets/WidgetTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::RtlTextSetter;

    using WidgetParts::Required;

    namespace
    {
        // Values are fractions shown on a scale of 500 points: 0.25 becomes "125".
        mrt::Ref<mrt::String> RoundedPoints(double fraction) { return mrt::Str(std::to_string(StaticHelpers::RoundToInt(fraction * 500.0))); }
    }

    // ThreeLineText

    void ThreeLineText::Show(const mrt::Ref<Lines>& lines)
    {
        // Anything but exactly three lines hides the whole widget. An empty string among the three
        // hides only its own line, and the others stay.
        if (!lines || lines->Count() != 3)
        {
            Hide();
            return;
        }
        SetLine((*lines)[0], lineOne);
        SetLine((*lines)[1], lineTwo);
        SetLine((*lines)[2], lineThree);
        // Activated last, once the lines have their new texts.
        get_CachedGameObject()->SetActive(true);
    }

    // A hidden line keeps its old text, which is replaced when the line is next shown.
    void ThreeLineText::SetLine(const mrt::Ref<mrt::String>& text, const mrt::Ref<TextIconWidget>& line)
    {
        const bool shown = !mrt::String::IsNullOrEmpty(text);
        Required(line).SetActive(shown);
        if (shown)
            line->SetText(text);
    }

    void ThreeLineText::Hide() { get_CachedGameObject()->SetActive(false); }

    void ThreeLineText::Bind(mrt::ClassBuilder<ThreeLineText>& c)
    {
        c.Field("lineOne", &ThreeLineText::lineOne);
        c.Field("lineTwo", &ThreeLineText::lineTwo);
        c.Field("lineThree", &ThreeLineText::lineThree);
    }

    // ListRow

    void ListRow::Awake() { rect = get_CachedRectTransform(); }

    // Looks for the content on first use and keeps it. While none is found, each call searches
    // again, so content added later is still picked up. The argument true includes inactive
    // children.
    mrt::Ref<SelectableListItemBase> ListRow::get_ContentView()
    {
        if (!contentView)
            contentView = get_gameObject()->GetComponentInChildren<SelectableListItemBase>(true);
        return contentView;
    }

    // Empties the row for another use but keeps its content view. The content is recognised by its
    // game object among the row's direct children, so it has to sit directly under the row to be
    // spared.
    void ListRow::ClearExtras()
    {
        const mrt::Ref<VE::Transform> t = get_transform();
        // The children are gathered before any is destroyed, so the index loop doesn't run over a
        // list that changes.
        std::vector<mrt::Ref<VE::GameObject>> children;
        for (int32_t i = 0; i < t->get_childCount(); ++i)
            children.push_back(t->GetChild(i)->get_gameObject());
        if (const mrt::Ref<SelectableListItemBase> content = get_ContentView())
            std::erase(children, content->get_gameObject());
        for (const mrt::Ref<VE::GameObject>& child : children)
            VE::Object::Destroy(child);
        // Drops the old id, so the emptied row no longer passes for the item it showed.
        itemId = kClearedId;
    }

    void ListRow::SetSelected(bool selected)
    {
        // A row with no bound item ignores the selection; it is not remembered for an item bound
        // later.
        if (boundItem)
            boundItem->SetSelected(selected);
    }

    void ListRow::RestartAnimation()
    {
        // A behaviour set on the field is used as it is. Otherwise the first one found is kept for
        // later restarts.
        if (!restartable)
            restartable = get_gameObject()->GetComponentInChildren<VE::Behaviour>(true);
        StaticHelpers::RestartBehaviour(restartable);
    }

    void ListRow::Bind(mrt::ClassBuilder<ListRow>& c)
    {
        c.Field("restartable", &ListRow::restartable);
        c.Field("itemId", &ListRow::itemId);
        c.Method("Awake", &ListRow::Awake);
    }

    // StarBar

    void StarBar::SetStars(int32_t count)
    {
        // With a starWidth of 20, a count of 12 is cut to 10 and gives a width of 200.01. A
        // negative count is treated as 0.
        const int32_t stars = StaticHelpers::Clamp(count, 0, 10);
        const mrt::Ref<VE::RectTransform> rect = Required(bar).get_rectTransform();
        const VE::Vector2 size = rect->get_sizeDelta();
        // The small addition keeps the bar from having a width of exactly zero at no stars. The
        // height is left unchanged.
        rect->set_sizeDelta(VE::Vector2(starWidth * static_cast<float>(stars) + 0.01f, size.y));
    }

    void StarBar::Bind(mrt::ClassBuilder<StarBar>& c)
    {
        c.Field("bar", &StarBar::bar);
        c.Field("starWidth", &StarBar::starWidth);
    }

    // LabelledCheckbox, PlainLabel, FailingProbe

    void LabelledCheckbox::SetLabel(const mrt::Ref<mrt::String>& text) { RtlTextSetter::SetCanvasText(labelText, text); }

    void LabelledCheckbox::SetGraphicColour(const VE::Color& colour) { Required(graphic).set_color(colour); }

    void LabelledCheckbox::Bind(mrt::ClassBuilder<LabelledCheckbox>& c)
    {
        c.Field("labelText", &LabelledCheckbox::labelText);
        c.Field("graphic", &LabelledCheckbox::graphic);
    }

    void PlainLabel::SetText(const mrt::Ref<mrt::String>& value) { RtlTextSetter::SetCanvasText(text, value); }

    void PlainLabel::Bind(mrt::ClassBuilder<PlainLabel>& c) { c.Field("text", &PlainLabel::text); }

    FailingProbe::FailingProbe() { logger = TallowinCommonCore::Logger::For<FailingProbe>(); }

    // Logs the error on each call and reports failure, whatever the state.
    bool FailingProbe::Probe()
    {
        Required(logger).Error(WidgetTexts::kFailingProbeError);
        return false;
    }

    void FailingProbe::Bind(mrt::ClassBuilder<FailingProbe>& c) { c.Method("Probe", &FailingProbe::Probe); }

    // SkillPopup

    void SkillPopupRecord::Bind(mrt::ClassBuilder<SkillPopupRecord>& c)
    {
        c.Field("sprite", &SkillPopupRecord::sprite);
        c.Field("oldValue", &SkillPopupRecord::oldValue);
        c.Field("newValue", &SkillPopupRecord::newValue);
        c.Field("gain", &SkillPopupRecord::gain);
    }

    SkillPopup::SkillPopup() = default;

    // Writes the texts for the start of the count: the gain with its prefix and the old value. The
    // new value appears only through StartCount. The gain is taken from the record, not worked out
    // from the two values.
    void SkillPopup::Show(const mrt::Ref<SkillPopupRecord>& r)
    {
        // Stored before the check, so a null record throws here and also leaves StartCount with
        // nothing to count.
        record = r;
        if (!record)
            mrt::ThrowNullReference();
        const mrt::Ref<SkillPopupRecord>& rec = record;
        RtlTextSetter::SetCanvasText(gainText, mrt::Str(std::u16string_view(WidgetTexts::kSkillGainPrefix)) + RoundedPoints(rec->gain));
        RtlTextSetter::SetCanvasText(valueText, RoundedPoints(rec->oldValue));
        Required(icon).set_sprite(rec->sprite);
    }

    // Runs the value text from the old to the new value over countDuration. The tween works on the
    // fractions and each step scales them to points, so 0.2 to 0.3 counts from 100 to 150.
    void SkillPopup::StartCount()
    {
        if (!record)
            return;
        // The tween may outlast the popup, so its step holds the popup weakly.
        const mrt::WeakRef<SkillPopup> self(mrt::Ref<SkillPopup>(this));
        auto step = FloatAction::FromCallable([self](float value) {
            const mrt::Ref<SkillPopup> alive = self.Lock();
            // A reference can still be held after the engine has destroyed its object, so the
            // popup, its text and its game object are each tested before the text is written.
            if (!VE::Object::op_Implicit(alive) || !VE::Object::op_Implicit(alive->valueText) || !VE::Object::op_Implicit(alive->get_gameObject()))
                return;
            RtlTextSetter::SetCanvasText(alive->valueText, mrt::Str(std::to_string(VE::Mathf::RoundToInt(value * 500.0f))));
        });
        // The runner is installed before the coroutine is handed to the scheduler.
        CoroutineKitRunner::Install();
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, static_cast<float>(record->oldValue),
                                                              static_cast<float>(record->newValue), countDuration, 0.0f));
    }

    void SkillPopup::Finish()
    {
        // Hidden before the listeners run, so one that activates the popup again is not undone by
        // this call. With no listener the popup is still hidden, and only a warning is logged.
        Hide();
        if (!Finished)
        {
            VE::Debug::LogWarning(mrt::Str("SkillPopup: the popup finished and nobody listens"));
            return;
        }
        Finished.Invoke(mrt::Ref<SkillPopup>(this));
    }

    void SkillPopup::Hide() { TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(mrt::Ref<VE::Component>(this), false); }

    void SkillPopup::Bind(mrt::ClassBuilder<SkillPopup>& c)
    {
        c.Field("countDuration", &SkillPopup::countDuration);
        c.Field("icon", &SkillPopup::icon);
        c.Field("valueText", &SkillPopup::valueText);
        c.Field("gainText", &SkillPopup::gainText);
    }

    // SceneObjectsInstaller

    void SceneObjectsInstaller::InstallBindings()
    {
        // Checked before the slots, so a missing container throws even when all three are empty.
        if (!Container)
            mrt::Throw<mrt::InvalidOperationException>("the installer has no container");
        for (const mrt::Ref<VE::Object>& o : {first, second, third})
            if (o)
                Container->Bind(o->GetClass()).ToInstance(o);
    }

    void SceneObjectsInstaller::Bind(mrt::ClassBuilder<SceneObjectsInstaller>& c)
    {
        c.Field("first", &SceneObjectsInstaller::first);
        c.Field("second", &SceneObjectsInstaller::second);
        c.Field("third", &SceneObjectsInstaller::third);
    }

    // Bind only describes the members of a class; the class itself is registered here, so a new
    // widget needs a line in this list as well.
    void RegisterListAndPopupWidgetClasses(mrt::Assembly& a)
    {
        a.Register<ThreeLineText>("Game", "ThreeLineText");
        a.Register<ListRow>("Game", "ListRow");
        a.Register<StarBar>("Game", "StarBar");
        a.Register<LabelledCheckbox>("Game", "LabelledCheckbox");
        a.Register<PlainLabel>("Game", "PlainLabel");
        a.Register<FailingProbe>("Game", "FailingProbe");
        a.Register<SkillPopupRecord>("Game", "SkillPopupRecord");
        a.Register<SkillPopup>("Game", "SkillPopup");
        a.Register<SceneObjectsInstaller>("Game", "SceneObjectsInstaller");
        a.Register<MarkerBehaviour>("Game", "MarkerBehaviour");
        a.Register<PlaceholderBehaviour>("Game", "PlaceholderBehaviour");
    }
}
