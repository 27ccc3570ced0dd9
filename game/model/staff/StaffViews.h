#pragma once

// The staff figures of the office as the staff model drives them: a member's
// view, its symbol bubble and the registry of the views.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace VezozEngine
{
    class Collider2D;
}

namespace Game
{
    class Character;
    class CharacterViewState;
    class SkillGain;
    class SkillGainEvent;
    class UiFacade;

    // The bubble widget above a staff member.
    class ISymbolBubble : public mrt::Object
    {
        MRT_CLASS(ISymbolBubble, mrt::Object)
    public:
        virtual int32_t GetSymbol() = 0;
        virtual void SetSymbol(int32_t symbol) = 0;
        // A skill gain joins the bubble's display list.
        virtual void AddSkillGainEvent(const mrt::Ref<SkillGainEvent>&) {}
        virtual void SetAnimating(bool) {}
    };

    // One staff member's figures and bubbles, as the character drives them.
    // Activity keys are the character's; showing an activity plays its
    // entry, leaving it plays its exit.
    class ICharacterView : public mrt::Object
    {
        MRT_CLASS(ICharacterView, mrt::Object)
    public:
        virtual void ShowActivity(const mrt::Ref<mrt::String>&) {}
        virtual void LeaveActivity(const mrt::Ref<mrt::String>&) {}
        // Un-pauses the desk and Work figures, whose loops go on.
        virtual void ContinueWork() {}
        // Un-pauses the figure of an activity.
        virtual void ResumeActivity(const mrt::Ref<mrt::String>&) {}
        // A new hire walks in: the Idle figure's loop only.
        virtual void PlayArrival() {}
        virtual void SetBoostMarks(bool) {}
        virtual double GetIdleFigureOpacity() { return 1.0; }
        virtual void SetIdleFigureOpacity(double) {}
        virtual void ShowPointBubble(int32_t, const mrt::Ref<mrt::String>&, double, double) {}
        virtual void ShowBugFixedBubble(int32_t, double, double) {}
        virtual void ShowSkillGains(const mrt::Ref<mrt::List<mrt::Ref<SkillGain>>>&) {}
        // A line of speech above the member, for the given seconds.
        virtual void ShowSpeech(const mrt::Ref<mrt::String>&, double) {}
        // The speech bubble as the game's screens ask for it: the display
        // time in milliseconds, the bubble's own 800 when none is given.
        static constexpr double kDefaultBubbleMilliseconds = 800;
        void ShowBubble(const mrt::Ref<mrt::String>& text, mrt::Nullable<double> milliseconds = {})
        {
            ShowSpeech(text, milliseconds.GetValueOrDefault(kDefaultBubbleMilliseconds) / 1000.0);
        }
        // Shows the member's current figures again (after a specialty is taken).
        virtual void Refresh() {}
        // The progress of the research or training the member runs, shown
        // over him while it runs and taken away when it ends.
        virtual void ShowItemProgress() {}
        virtual void HideItemProgress() {}
        // False once the view's scene object has been destroyed.
        virtual bool IsAlive() { return true; }
        // The figures' visual state, for the staff member's save record.
        virtual mrt::Ref<CharacterViewState> GetSavedViewState();
        // The collider of the figure a tap on the office picks the member by;
        // null while the view has no figure in the office scene.
        virtual mrt::Ref<VezozEngine::Collider2D> GetFigureCollider();
    };

    // The staff figures of the office.
    class IViewRegistry : public mrt::Object
    {
        MRT_CLASS(IViewRegistry, mrt::Object)
    public:
        // While set, a tap on the office opens no command menu.
        bool menuBlocked = false;
        // The character's view; made unless noCreate. Null when there is none.
        virtual mrt::Ref<mrt::Object> FindOrCreateView(Character* character, bool noCreate) = 0;
        // The same view as a member's view (null when it is none): asked
        // for by the staff several times a frame, so a registry that knows
        // its views' type answers without the cast.
        virtual mrt::Ref<ICharacterView> FindOrCreateCharacterView(Character* character, bool noCreate)
        {
            return mrt::As<ICharacterView>(FindOrCreateView(character, noCreate));
        }
        virtual mrt::Ref<ISymbolBubble> GetSymbolBubble(Character* character) = 0;
        virtual void RemoveView(Character* character) = 0;
        virtual void SwitchBoostOn(Character* character) = 0;
        // Whether any view exists at all.
        virtual bool HasAnyViews() { return false; }
        // Refreshes the lab rooms' views and the office's views for its level.
        virtual void RefreshLabViews() {}
        virtual void RefreshOfficeViews() {}
        // A game started or loaded: the whole office scene built for the
        // company as it stands (the office's own views by default).
        virtual void InitScene() { RefreshOfficeViews(); }
        // The three steps of the office view after a facility was bought.
        virtual void ResetOfficeView() {}
        virtual void RebuildOfficeItems() {}
        virtual void ShowFacilities() {}
        // Shows both parts of the office's event item.
        virtual void ShowEventItem() {}
        // The labs' budget displays.
        virtual void RefreshLabBudgets() {}
        // The sprite of a skill gain of the point kind (design, tech,
        // research, speed) that the member's popup shows; none without art.
        virtual mrt::Ref<mrt::Object> GetSkillGainStyle(const mrt::Ref<mrt::String>&) { return nullptr; }
        // The staff member's view plays its special animation.
        virtual void PlaySpecialAnimation(Character*) {}
        // The facade to the development display; null while the views hold none.
        virtual mrt::Ref<UiFacade> GetUiFacade();
        // The per-tick update of every view, and the refresh of their symbol bubbles.
        virtual void UpdateViews() {}
        virtual void UpdateViewSymbols() {}
        // After a hire: a view for every staff member, then the newest one placed and refreshed.
        virtual void EnsureStaffViews() {}
        virtual void PlaceNewView(Character*) {}
        // The company moved to another office level: the office's assets and
        // every staff view are made again for it, and the hire spot follows
        // the new level's desks.
        virtual void StartOfficeMove() { RefreshOfficeViews(); }
        // The office scene's calls: a member's desk shown, the camera's room
        // changed (null: none), the overlays that follow the office refreshed.
        virtual void ShowDesk(Character*) {}
        virtual void OnRoomChanged(mrt::Nullable<int32_t>) {}
        virtual void RefreshOverlays() {}
        // Every frame: the side rooms' workers' figures and bubbles follow the workers.
        virtual void UpdateOfficeActors() {}
    };
}
