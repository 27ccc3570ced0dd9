/*
 * Runs an entry as a small state machine stepped from outside. PlaceAt, MoveTo and PlayRemoval all
 * lead to StartMove, and Step carries the move on until it arrives. What arrival means depends on
 * isLeaving: either the fly-out is over and Removed fires, or the entry has reached its slot and
 * goes live. The attention effect is a separate timer in Step that runs whether or not the entry
 * moves. ResetEntry puts both timers and the flags back to idle.
 */
#include "game/ui/widgets/SideNotificationEntry.h"

#include <algorithm>
#include <cmath>

#include "managed/ui/Controls/Button.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        void ShowEntryPart(const mrt::Ref<VE::GameObject>& object, bool shown)
        {
            if (object)
                object->SetActive(shown);
        }
    }

    void SideNotificationEntry::Awake()
    {
        const mrt::Ref<VE::UI::Button> button = get_gameObject()->GetComponent<VE::UI::Button>();
        if (!button)
            return;
        if (!button->get_onClick())
            button->set_onClick(mrt::New<VE::UI::Button::ButtonClickedEvent>());
        // The listener holds the entry weakly, so the button's event does not keep it alive.
        const mrt::WeakRef<SideNotificationEntry> self(mrt::RefTo(this));
        button->get_onClick()->AddListener(VE::Events::EventCallback<>::FromCallable([self] {
            if (const auto entry = self.Lock())
                entry->Tap();
        }));
    }

    // Removed stays set across a reset. The start point and times of a move are left too, because
    // StartMove writes them before Step reads them.
    void SideNotificationEntry::ResetEntry()
    {
        notification = nullptr;
        shownAt = 0;
        isLive = false;
        attentionStarted = false;
        isBlinking = false;
        isMandatory = false;
        wasAutoShown = false;
        isLeaving = false;
        pictureKind = 0;
        tapHandler = {};
        moving = false;
        moveTarget = nullptr;
        // A negative time means that no attention effect is running; zero or more is the time it
        // has run.
        attentionElapsed = -1;
        attentionDone = {};
        ShowEntryPart(decisionMarker, false);
        ShowEntryPart(tutorialMarker, false);
        ShowEntryPart(highlight, false);
        ShowEntryPart(hasIconMarker, false);
    }

    void SideNotificationEntry::PlaceAt(const mrt::Ref<VE::Transform>& start, const mrt::Ref<VE::Transform>& anchor, bool immediate, double gameTimeMs)
    {
        if (immediate || !start)
        {
            if (anchor)
                get_transform()->set_position(anchor->get_position());
            // Ends a move still under way, which Step would otherwise carry on from its old start
            // point.
            moving = false;
            if (immediate)
            {
                isLive = true;
                shownAt = gameTimeMs;
                return;
            }
        }
        else
        {
            get_transform()->set_position(start->get_position());
        }
        // Without a start point the entry already stands on its anchor, so this move covers no
        // distance. It still lasts moveSeconds, and Step makes the entry live only after that.
        StartMove(anchor);
    }

    void SideNotificationEntry::MoveTo(const mrt::Ref<VE::Transform>& anchor) { StartMove(anchor); }

    // Starts from wherever the entry stands now, so a new target in mid-move causes no jump. With
    // no target it stays in place for moveSeconds and then counts as arrived.
    void SideNotificationEntry::StartMove(const mrt::Ref<VE::Transform>& target)
    {
        moveTarget = target;
        moveFrom = get_transform()->get_position();
        moveElapsed = 0;
        // The further the slot, the longer the move: moveSeconds per 100 units.
        const VE::Vector3 to = target ? target->get_position() : moveFrom;
        const float distance = std::sqrt((to.x - moveFrom.x) * (to.x - moveFrom.x) + (to.y - moveFrom.y) * (to.y - moveFrom.y));
        // moveSeconds is also the shortest duration. At 0.25, a distance of 400 units takes 1
        // second, while 40 units would give 0.1 and is raised to 0.25.
        moveDuration = std::max(moveSeconds * distance / 100.0f, moveSeconds);
        moving = true;
    }

    // A second call while the effect runs restarts the time and replaces the callback, so the
    // earlier one is not called. attentionStarted stays true after the effect ends, until
    // ResetEntry.
    void SideNotificationEntry::StartAttention(mrt::Function<void()> done)
    {
        attentionStarted = true;
        attentionElapsed = 0;
        attentionDone = std::move(done);
    }

    void SideNotificationEntry::StartBlink() { isBlinking = true; }

    void SideNotificationEntry::PlayRemoval(const mrt::Ref<VE::Transform>& exitPoint)
    {
        isLeaving = true;
        // From here on a tap returns false, so an entry flying out can't be chosen.
        tapHandler = {};
        StartMove(exitPoint);
    }

    bool SideNotificationEntry::Tap()
    {
        // A copy: the handler clears it.
        const TapHandler handler = tapHandler;
        return handler && handler(mrt::RefTo(this));
    }

    void SideNotificationEntry::Step(float deltaSeconds, double gameTimeMs)
    {
        if (attentionElapsed >= 0)
        {
            attentionElapsed += deltaSeconds;
            if (attentionElapsed >= attentionSeconds)
            {
                // The timer and the callback are cleared before the call, so that a callback which
                // starts a new effect doesn't have it wiped afterwards.
                attentionElapsed = -1;
                const mrt::Function<void()> done = std::move(attentionDone);
                attentionDone = {};
                if (done)
                    done();
            }
        }
        if (!moving)
            return;
        moveElapsed += deltaSeconds;
        const float t = moveDuration > 0 ? std::min(moveElapsed / moveDuration, 1.0f) : 1.0f;
        // The target's position is read again on each step, so the entry follows a slot that
        // shifts during the move. The duration stays as StartMove set it.
        const VE::Vector3 to = moveTarget ? moveTarget->get_position() : moveFrom;
        get_transform()->set_position(VE::Vector3(moveFrom.x + (to.x - moveFrom.x) * t, moveFrom.y + (to.y - moveFrom.y) * t,
                                                  moveFrom.z + (to.z - moveFrom.z) * t));
        if (t < 1.0f)
            return;
        // The move's state is settled before Removed runs, so its handler may reset the entry or
        // start a new move.
        moving = false;
        if (isLeaving)
        {
            isLeaving = false;
            if (Removed)
                Removed(mrt::RefTo(this));
            return;
        }
        // Only the first arrival sets the time. A live entry that moves to another slot keeps its
        // shownAt.
        if (!isLive)
        {
            isLive = true;
            shownAt = gameTimeMs;
        }
    }

    void SideNotificationEntry::Bind(mrt::ClassBuilder<SideNotificationEntry>& c)
    {
        c.Field("headerText", &SideNotificationEntry::headerText);
        c.Field("decisionMarker", &SideNotificationEntry::decisionMarker);
        c.Field("tutorialMarker", &SideNotificationEntry::tutorialMarker);
        c.Field("highlight", &SideNotificationEntry::highlight);
        c.Field("hasIconMarker", &SideNotificationEntry::hasIconMarker);
        c.Field("typeIcon", &SideNotificationEntry::typeIcon);
        c.Field("customIcon", &SideNotificationEntry::customIcon);
        c.Field("blinkLead", &SideNotificationEntry::blinkLead);
        c.Field("moveSeconds", &SideNotificationEntry::moveSeconds);
        c.Field("attentionSeconds", &SideNotificationEntry::attentionSeconds);
        c.Method("Awake", &SideNotificationEntry::Awake);
        c.Method("Tap", &SideNotificationEntry::Tap);
    }

    void RegisterSideNotificationEntryClasses(mrt::Assembly& a) { a.Register<SideNotificationEntry>("Game", "SideNotificationEntry"); }
}
