/*
 * Runs the life of one tray icon: it is filled from a notification, flown to a slot, opened,
 * clicked and finally dismissed or reset for another use. Movement, pulse and label are tweens
 * started under tags unique to the icon, so starting or stopping one kind leaves the other kinds
 * and other icons alone. Flight and dismissal share one tag, so they replace each other. The step
 * functions read the slot, the start position and the canvas group from the icon's fields at each
 * step, and the tween callbacks hold their targets weakly.
 */
#include "game/ui/widgets/NotificationIcon.h"

#include <algorithm>
#include <cmath>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/flow/SessionParts.h"
#include "game/flow/DirectorClock.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/ui/charts/SalesChartBoard.h"
#include "game/ui/widgets/DisplayTexts.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // Allocated once and never freed, so the logger stays usable while other statics are being
        // destroyed at exit.
        const mrt::Ref<TallowinCommonCore::Logger>& Log()
        {
            static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<NotificationIcon>());
            return *s_Log;
        }
        // Without a curve, or with one that has no keys, progress stays linear: t = 0.25 gives
        // 0.25.
        float Curve(const mrt::Ref<VE::AnimationCurve>& curve, float t) { return curve && curve->get_length() > 0 ? curve->Evaluate(t) : t; }        bool Alive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Implicit(o); }
    }

    void NotificationCategoryTag::Bind(mrt::ClassBuilder<NotificationCategoryTag>& c) { c.Field("category", &NotificationCategoryTag::category); }

    // The tag list exists from the start because Start and SetCategory loop over it without a null
    // check.
    NotificationIcon::NotificationIcon() : categoryTags(mrt::New<Tags>()), labelText(mrt::String::Empty()) {}

    // The object's address makes the tag unique among living icons, so stopping "move" on one icon
    // cannot stop another's flight.
    std::string NotificationIcon::Tag(const char* what) const
    {
        return std::string("notification_icon_") + what + "_" + std::to_string(reinterpret_cast<uintptr_t>(this));
    }

    // Looked up on each call while no director is set, so the icon follows the running game rather
    // than a remembered one.
    mrt::Ref<IGameSession> NotificationIcon::Director() { return director ? director : RunningGame::Director(); }

    float NotificationIcon::GameClock() { return ChartClock::Now(Director().Get()); }

    void NotificationIcon::Start()
    {
        if (DirectorClock* clock = SessionParts::AreasOf(Director().Get()).clock)
        {
            // The clock holds the handler, and the handler holds the icon only weakly; otherwise
            // the subscription would keep the icon alive.
            const mrt::WeakRef<NotificationIcon> self{mrt::Ref<NotificationIcon>(this)};
            // A speed change (a pause among them) plays the new marker again.
            speedHandler = mrt::Action<>::FromCallable([self] {
                const mrt::Ref<NotificationIcon> icon = self.Lock();
                if (icon && icon->isNew && !icon->muted && icon->newMarker)
                    icon->SetNew(true);
            });
            // The handler is kept in a field because OnDestroy has to remove this same object.
            clock->add_SpeedChanged(speedHandler);
        }
        // Hides the tags of categories 1 to 8 and logs an error for each category without one; the
        // icon still works then, just with no mark for that category. A tag shown before Start is
        // hidden again here until SetCategory runs once more.
        for (int32_t category = kFirstCategory; category <= kLastCategory; ++category)
        {
            bool found = false;
            for (const mrt::Ref<NotificationCategoryTag>& tag : *categoryTags)
                if (tag && tag->category == category)
                {
                    found = true;
                    SetShownIfChanged(tag->get_gameObject(), false);
                }
            if (!found)
                Log()->Error(mrt::Str(std::string(DisplayTexts::kMissingCategoryTagError) + std::to_string(category)));
        }
    }

    void NotificationIcon::OnDestroy()
    {
        StopAll();
        if (speedHandler)
            if (DirectorClock* clock = SessionParts::AreasOf(Director().Get()).clock)
                clock->remove_SpeedChanged(speedHandler);
    }

    // Covers flight, dismissal and pulse. The label's tweens have their own tag and keep running.
    void NotificationIcon::StopAll()
    {
        corokit::CoroutineScheduler::StopByTag(Tag("move"));
        corokit::CoroutineScheduler::StopByTag(Tag("pulse"));
    }

    void NotificationIcon::Fill(const mrt::Ref<Notification>& n)
    {
        notification = n;
        // A null notification is stored, but the markers keep what they showed before.
        if (!n)
            return;
        SetShownIfChanged(importantMarker, n->highlight || n->type == 1);
        SetShownIfChanged(typeNineMarker, n->type == 9);
        const mrt::Ref<ISpriteLookup> lookup = sprites ? sprites : IconRegistry::GameAssets();
        // The sprite's name is the shared prefix followed by the type number, so a new type needs
        // a sprite named that way.
        if (typeIcon && lookup)
            typeIcon->set_sprite(mrt::As<VE::Sprite>(lookup->FindById(mrt::Str(std::u16string_view(DisplayTexts::kTypeIconPrefix)) + mrt::Str(std::to_string(n->type)))));
        SetCategory(n->GetCategory());
        // Stays null when the notification names no icon, and also when the named file is not
        // found; in both cases the type icon below remains visible.
        const mrt::Ref<VE::Sprite> custom = lookup && !mrt::String::IsNullOrEmpty(n->icon) ? mrt::As<VE::Sprite>(lookup->FindByFileName(n->icon)) : nullptr;
        SetShownIfChanged(customIconFrame, custom != nullptr);
        if (custom && customIcon)
            customIcon->set_sprite(custom);
        // Only the image component is switched, not its object, so just one of the two icons is
        // drawn.
        if (typeIcon)
            typeIcon->set_enabled(custom == nullptr);
    }

    void NotificationIcon::SetNew(bool value)
    {
        SetShownIfChanged(newMarker, value);
        isNew = value;
    }

    // Shows every tag of the given category and hides the rest; a category that no tag carries
    // hides them all.
    void NotificationIcon::SetCategory(int32_t category)
    {
        for (const mrt::Ref<NotificationCategoryTag>& tag : *categoryTags)
            if (tag)
                SetShownIfChanged(tag->get_gameObject(), tag->category == category);
    }

    void NotificationIcon::Reset()
    {
        // Stopped before the fields are restored, as a later step of a running fade or pulse would
        // overwrite the alpha set below.
        StopAll();
        opened = false;
        openedTime = 0;
        notification = nullptr;
        // -1 stands for no slot, since 0 is a valid index.
        slotIndex = -1;
        if (canvasGroup)
        {
            // Undoes a dismissal, which leaves the icon faded out and deaf to clicks.
            canvasGroup->set_alpha(1);
            canvasGroup->set_blocksRaycasts(true);
        }
        dismissing = false;
        SetShownIfChanged(extra, false);
        SetShownIfChanged(label, false);
        pulseLevel = 0;
        labelHiding = false;
    }

    // A flight leaves the icon unopened, so Open can still play its sound and show the label.
    // Instant placement marks it opened itself, and a later Open then does nothing.
    void NotificationIcon::PlaceAt(const mrt::Ref<VE::Transform>& anchor, const mrt::Ref<VE::Transform>& target, bool instant)
    {
        spawnAnchor = anchor;
        if (!instant)
        {
            MoveTo(target, anchor ? anchor->get_position() : VE::Vector3(0, 0, 0), moveDuration, 0);
            return;
        }
        startPosition = anchor ? anchor->get_position() : VE::Vector3(0, 0, 0);
        slot = target;
        // Runs the last step of a flight directly: with no move curve, progress 1 puts the icon
        // exactly on the slot.
        MoveStep(1);
        openedTime = Director() ? Director()->GetGameTimeMs() : 0;
        opened = true;
    }

    void NotificationIcon::MoveTo(const mrt::Ref<VE::Transform>& target, VE::Vector3 from, float duration, float delay)
    {
        // Two flights at once would both write the position, so the earlier one ends first.
        corokit::CoroutineScheduler::StopByTag(Tag("move"));
        slot = target;
        // Set right away, so that the icon waits at its starting point during a delay instead of
        // at its old place.
        if (moving)
            moving->set_position(from);
        startPosition = from;
        const mrt::WeakRef<NotificationIcon> self{mrt::Ref<NotificationIcon>(this)};
        const auto step = FloatAction::FromCallable([self](float t) {
            if (const mrt::Ref<NotificationIcon> icon = self.Lock(); icon && Alive(icon))
                icon->MoveStep(t);
        });
        corokit::CoroutineScheduler::Run(StaticHelpers::TweenWithClock(ChartClock::Of(Director()), step, nullptr, 0, 1, duration, delay), Tag("move"));
    }

    void NotificationIcon::MoveStep(float t)
    {
        if (!slot)
        {
            Log()->Error(mrt::Str(DisplayTexts::kNoSlotError) + (notification && notification->header ? notification->header : mrt::String::Empty()));
            return;
        }
        if (!moving)
            return;
        // Read anew at each step, so the flight still lands correctly when the slot itself moves
        // on the way.
        const VE::Vector3 to = slot->get_position();
        // The start takes the slot's x, which makes the flight run straight along the column. From
        // (10, 500, 0) to a slot at (40, 100, 0), a quarter of the way without a curve is (40,
        // 400, 0).
        const VE::Vector3 from(to.x, startPosition.y, startPosition.z);
        const float k = Curve(moveCurve, t);
        moving->set_position(VE::Vector3(VE::Mathf::Lerp(from.x, to.x, k), VE::Mathf::Lerp(from.y, to.y, k), VE::Mathf::Lerp(from.z, to.z, k)));
        VE::Vector3 local = moving->get_localPosition();
        // The world positions can carry a depth; clearing the local z keeps the icon in its
        // parent's plane.
        local.z = 0;
        moving->set_localPosition(local);
    }

    // Sends the icon to another slot from where it is now, at about the pace of a whole flight.
    // With the anchor at y 500, the slot at 100 and the icon at 200, a quarter of the way is left,
    // so 1.2 seconds become 0.3. An icon beyond the anchor is held to the full time, and an anchor
    // level with the slot leaves the duration unchanged, which also avoids dividing by zero.
    void NotificationIcon::MoveToSlot(const mrt::Ref<VE::Transform>& target, VE::Vector3 current)
    {
        float duration = moveDuration;
        if (spawnAnchor && target)
        {
            const float whole = std::fabs(spawnAnchor->get_position().y - target->get_position().y);
            // A short way left takes its share of the flight.
            if (whole > 0)
                duration *= std::clamp(std::fabs(current.y - target->get_position().y) / whole, 0.0f, 1.0f);
        }
        // An opened icon waits for reslotDelay before it moves; one still on its first flight
        // turns to the new slot at once.
        MoveTo(target, current, duration, opened ? reslotDelay : 0.0f);
    }

    void NotificationIcon::Dismiss(const mrt::Ref<VE::Transform>& target)
    {
        if (dismissing)
            return;
        // Stays set after the fade, so further calls are ignored until Reset clears it.
        dismissing = true;
        // The flight writes the same position as the dismissal and would pull the icon back to its
        // slot.
        corokit::CoroutineScheduler::StopByTag(Tag("move"));
        dismissTarget = target;
        const mrt::WeakRef<NotificationIcon> self{mrt::Ref<NotificationIcon>(this)};
        const auto step = FloatAction::FromCallable([self](float t) {
            if (const mrt::Ref<NotificationIcon> icon = self.Lock(); icon && Alive(icon))
                icon->DismissStep(t);
        });
        // A finished dismissal hands the icon back to whoever still waits for it.
        const auto done = DoneAction::FromCallable([self] {
            if (const mrt::Ref<NotificationIcon> icon = self.Lock(); icon && icon->removed)
                icon->removed->Invoke(icon);
        });
        corokit::CoroutineScheduler::Run(StaticHelpers::TweenWithClock(ChartClock::Of(Director()), step, done, 0, 1, dismissDuration, 0), Tag("move"));
        // A fading icon must not take clicks any more; they pass through to what lies behind it.
        if (canvasGroup)
            canvasGroup->set_blocksRaycasts(false);
    }

    // Moves only x, from the slot towards the target, and keeps the current height. From x 40 to x
    // 300, halfway without a curve is 170 with alpha 0.5. The curve shapes the movement alone; the
    // fade is linear. If a needed part is missing the steps do nothing, yet the tween still runs
    // to its end and reports the removal.
    void NotificationIcon::DismissStep(float t)
    {
        if (!slot || !dismissTarget || !moving || !canvasGroup)
            return;
        VE::Vector3 p = moving->get_position();
        p.x = VE::Mathf::Lerp(slot->get_position().x, dismissTarget->get_position().x, Curve(dismissCurve, t));
        moving->set_position(p);
        canvasGroup->set_alpha(1 - t);
    }

    // Any level but 0 starts the same single pulse; the number itself is only stored. A new call
    // replaces a running pulse, so the time starts over.
    void NotificationIcon::SetPulse(int32_t level)
    {
        pulseLevel = level;
        corokit::CoroutineScheduler::StopByTag(Tag("pulse"));
        if (level == 0)
            return;
        const mrt::WeakRef<NotificationIcon> self{mrt::Ref<NotificationIcon>(this)};
        const auto step = FloatAction::FromCallable([self](float t) {
            if (const mrt::Ref<NotificationIcon> icon = self.Lock(); icon && icon->canvasGroup)
                icon->canvasGroup->set_alpha(Curve(icon->pulseCurve, t));
        });
        // The curve may end at any value, so the end sets full visibility explicitly.
        const auto done = DoneAction::FromCallable([self] {
            if (const mrt::Ref<NotificationIcon> icon = self.Lock(); icon && icon->canvasGroup)
                icon->canvasGroup->set_alpha(1);
        });
        corokit::CoroutineScheduler::Run(StaticHelpers::TweenWithClock(ChartClock::Of(Director()), step, done, 0, 1, pulseDuration, 0), Tag("pulse"));
    }

    void NotificationIcon::Open()
    {
        // Sound, opening time and label belong to the first opening only; Reset makes the icon
        // ready for another.
        if (opened)
            return;
        if (const mrt::Ref<ISoundService> s = sound ? sound : RunningGame::Sound())
            s->Play(mrt::Str(std::u16string_view(DisplayTexts::kNotificationOpenSound)), kOpenVolume, 0);
        openedTime = Director() ? Director()->GetGameTimeMs() : 0;
        opened = true;
        if (labelText && labelText->Length() > 0)
            ShowLabel();
        VE::TextMesh::RtlTextSetter::SetCanvasText(labelTextComponent, labelText ? labelText : mrt::String::Empty());
    }

    void NotificationIcon::ShowLabel()
    {
        if (!label)
            return;
        // Activated before the width is read, as an inactive label's layout may be out of date.
        SetShownIfChanged(label, true);
        const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(label->get_transform());
        const float width = rect ? rect->get_rect().get_width() : 0;
        // Puts the label at minus half its width, the place where HideLabel's slide begins: a
        // width of 200 gives x -100.
        label->get_transform()->set_localPosition(VE::Vector3(-0.5f * width, 0, 0));
        const mrt::WeakRef<VE::CanvasGroup> group(labelGroup);
        const auto step = FloatAction::FromCallable([group](float a) {
            if (const mrt::Ref<VE::CanvasGroup> g = group.Lock(); g && Alive(g))
                g->set_alpha(a);
        });
        // This tween is given no game clock, unlike the flights and the pulse.
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, 0, 1, labelShowDuration, 0), Tag("label"));
    }

    // Slides the label from minus half to minus one and a half widths, for a width of 200 from x
    // -100 to -300, then hides it. The done action runs only after a finished slide with icon and
    // label still alive; without a label it is not called, so a caller cannot rely on it for
    // cleanup.
    void NotificationIcon::HideLabel(const mrt::Ref<mrt::Action<>>& done)
    {
        labelHiding = true;
        if (!label)
            return;
        const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(label->get_transform());
        // Measured once and captured, so the slide keeps its length even if the label's size
        // changes meanwhile.
        const float width = rect ? rect->get_rect().get_width() : 0;
        const mrt::WeakRef<NotificationIcon> self{mrt::Ref<NotificationIcon>(this)};
        const auto step = FloatAction::FromCallable([self, width](float x) {
            if (const mrt::Ref<NotificationIcon> icon = self.Lock(); icon && Alive(icon) && Alive(icon->label))
                icon->label->get_transform()->set_localPosition(VE::Vector3(x * width, 0, 0));
        });
        const auto end = DoneAction::FromCallable([self, done] {
            const mrt::Ref<NotificationIcon> icon = self.Lock();
            if (!icon || !Alive(icon) || !Alive(icon->label))
                return;
            icon->label->SetActive(false);
            if (done)
                done->Invoke();
        });
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, end, -0.5f, -1.5f, labelHideDuration, 0), Tag("label"));
    }

    void NotificationIcon::RaiseClicked()
    {
        if (!Alive(mrt::Ref<VE::Object>(this)) || !get_gameObject())
            return;
        // The icon stands still before the listeners run, so none of them competes with a flight
        // or pulse; this happens even when nobody listens.
        StopAll();
        if (!Clicked.Handlers())
        {
            VE::Debug::LogWarning(mrt::Str(DisplayTexts::kNoClickListenerWarning));
            return;
        }
        Clicked.Invoke(mrt::Ref<NotificationIcon>(this));
    }

    // The services and the running state, such as slot, opened and notification, are not
    // registered here; code assigns them.
    void NotificationIcon::Bind(mrt::ClassBuilder<NotificationIcon>& c)
    {
        c.Field("moveDuration", &NotificationIcon::moveDuration);
        c.Field("moveCurve", &NotificationIcon::moveCurve);
        c.Field("dismissDuration", &NotificationIcon::dismissDuration);
        c.Field("dismissCurve", &NotificationIcon::dismissCurve);
        c.Field("importantMarker", &NotificationIcon::importantMarker);
        c.Field("newMarker", &NotificationIcon::newMarker);
        c.Field("typeNineMarker", &NotificationIcon::typeNineMarker);
        c.Field("customIconFrame", &NotificationIcon::customIconFrame);
        c.Field("customIcon", &NotificationIcon::customIcon);
        c.Field("moving", &NotificationIcon::moving);
        c.Field("typeIcon", &NotificationIcon::typeIcon);
        c.Field("canvasGroup", &NotificationIcon::canvasGroup);
        c.Field("reslotDelay", &NotificationIcon::reslotDelay);
        c.Field("pulseCurve", &NotificationIcon::pulseCurve);
        c.Field("pulseDuration", &NotificationIcon::pulseDuration);
        c.Field("extra", &NotificationIcon::extra);
        c.Field("label", &NotificationIcon::label);
        c.Field("labelTextComponent", &NotificationIcon::labelTextComponent);
        c.Field("labelGroup", &NotificationIcon::labelGroup);
        c.Field("labelShowDuration", &NotificationIcon::labelShowDuration);
        c.Field("labelHideDuration", &NotificationIcon::labelHideDuration);
        c.Field("categoryTags", &NotificationIcon::categoryTags);
        c.Method("Start", &NotificationIcon::Start);
        c.Method("OnDestroy", &NotificationIcon::OnDestroy);
        c.Method("Open", &NotificationIcon::Open);
        c.Method("RaiseClicked", &NotificationIcon::RaiseClicked);
    }

    void RegisterNotificationIconClasses(mrt::Assembly& a)
    {
        a.Register<NotificationCategoryTag>("Game", "NotificationCategoryTag");
        a.Register<NotificationIcon>("Game", "NotificationIcon");
    }
}
