#pragma once

// One card of the sales chart board: a released game (kinds 1 and 2) or a
// platform (kind 3) with its title, two text lines and a small bar chart of
// its weeks. It slides in from the side and opens sideways like a drawer,
// by a tap on its handle or by dragging it, to show more of its chart and
// two action buttons. Only one card of the board is open at a time.

#include <cstdint>
#include <string>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class RectTransform;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class ChartBar;
    class Character;
    class DragPositionRelay;
    class GameProject;
    class IGameSession;
    class SalesChartBoard;

    // What the card's two buttons start, as the game flow offers it.
    class ISalesCardActions : public mrt::Object
    {
        MRT_CLASS(ISalesCardActions, mrt::Object)
    public:
        // Whether a released game may get follow-up work.
        virtual bool IsFollowUpCandidate(GameProject*) { return true; }
        // Whether the member is free for new work.
        virtual bool IsAvailable(Character* member);
        virtual void StartFollowUp(const mrt::Ref<mrt::String>&) {}
        virtual void StartStaffFollowUp(const mrt::Ref<mrt::String>&, Character*, bool) {}
    };

    // The last texts the board wrote on a card.
    class CardTexts final : public mrt::Object
    {
        MRT_CLASS(CardTexts, mrt::Object)
    public:
        mrt::Ref<mrt::String> position;
        mrt::Ref<mrt::String> total;
        static void Bind(mrt::ClassBuilder<CardTexts>& c);
    };

    class GameCard : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(GameCard, TallowinCommonCore::CommonBehaviour)
    public:
        using Bars = mrt::List<mrt::Ref<ChartBar>>;
        using Objects = mrt::List<mrt::Ref<VezozEngine::GameObject>>;
        static constexpr float kShrinkSeconds = 0.5f;

        GameCard();

        // The root's director, view registry and sound when not set.
        mrt::Ref<IGameSession> director;
        mrt::Ref<ISalesCardActions> actions;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> titleText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> leftText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> rightText;
        mrt::Ref<DragPositionRelay> dragHandle;
        mrt::Ref<VezozEngine::RectTransform> panel;
        float expandDuration = 0.3f;
        mrt::Ref<VezozEngine::AnimationCurve> expandCurve;
        mrt::Ref<VezozEngine::RectTransform> collapsedReference;
        mrt::Ref<VezozEngine::RectTransform> expandedReference;
        mrt::Ref<VezozEngine::Transform> chartParent;
        mrt::Ref<ChartBar> barPrefab;
        mrt::Ref<VezozEngine::GameObject> markerPrefab;
        mrt::Ref<VezozEngine::AnimationCurve> slideCurve;
        mrt::Ref<ButtonWidget> actionA;
        mrt::Ref<ButtonWidget> actionB;
        float slideDuration = 0.4f;
        float alternateCollapsedHeight = 60.0f;
        mrt::Ref<VezozEngine::AnimationCurve> heightCurve;
        mrt::Ref<mrt::String> gameId;
        // Kept for the board.
        mrt::Ref<CardTexts> texts;
        double position = 0;
        double total = 0;
        mrt::Ref<Bars> firstBars;
        mrt::Ref<Bars> secondBars;
        // The week columns.
        mrt::Ref<Objects> markers;
        bool expanded = false;
        bool dragging = false;
        float dragStartX = 0;
        float dragStartProgress = 0;
        float progress = 0;
        bool ready = false;
        // The board that placed the card (else the first board of the scene).
        mrt::WeakRef<SalesChartBoard> board;
        int32_t kind = 0;
        // The device's large-screen answer; the root's when not set.
        mrt::Function<bool()> isLargeScreen;

        int32_t get_Kind() const { return kind; }
        void set_Kind(int32_t value) { kind = value; }
        bool get_IsExpanded() const { return expanded; }
        bool get_IsReady() const { return ready; }

        void Start();
        void Update();
        // Collapsed at once, the buttons captioned, both text lines empty.
        void Reset();
        void SetTitle(const mrt::Ref<mrt::String>& text);
        void SetLeftText(const mrt::Ref<mrt::String>& text);
        void SetRightText(const mrt::Ref<mrt::String>& text);
        void Localize();
        // The special tag is red, another tag green, none blue; height 0.
        mrt::Ref<ChartBar> AddBar(const mrt::Ref<mrt::String>& tag);
        mrt::Ref<ChartBar> AddBar(bool tagged) { return AddBar(tagged ? mrt::String::Empty() : nullptr); }
        mrt::Ref<VezozEngine::Transform> AddMarker();
        void ClearMarkers();
        // Direction 0 slides in from one panel width aside, 1 back out.
        void SlideIn(float direction, const mrt::Ref<mrt::Action<>>& done);
        void ShrinkToCollapsed();
        void SetExpanded(bool value, bool animate);
        void SetExpandedIfChanged(bool value, bool animate)
        {
            if (value != expanded)
                SetExpanded(value, animate);
        }
        void ToggleExpanded();
        void OnDrag(float x);
        void OnEndDrag();
        void ApplyProgress(float p);
        float GetCollapsedHeight();
        void BindActionA();
        void BindActionB();
        // The first member of the staff the director reports free, when the
        // card's game may get follow-up work; else none.
        mrt::Ref<Character> FindFreeStaff();
        void OnActionA();
        void OnActionB();
        // Every tween of the card stops.
        void StopTweens();

        // The card's own tween tag on the coroutine kit.
        std::string TweenTag() const;

        static void Bind(mrt::ClassBuilder<GameCard>& c);

    private:
        mrt::Ref<SalesChartBoard> Board();
        mrt::Ref<IGameSession> Director();
        mrt::Ref<GameProject> ReleasedGame();
        mrt::Ref<VezozEngine::RectTransform> OwnRect();
        void RunExpandTween(float from, float to);
        void ShowNoFreeStaffHint();
        mrt::Ref<VezozEngine::RectTransform> ownRect;
        corokit::CoroutineHandle expandTween;
        bool actionBHidden = false;
    };

    void RegisterGameCardClasses(mrt::Assembly& assembly);
}
