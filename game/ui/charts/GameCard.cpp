/*
 * Runs one card of the sales board: it slides in, opens and closes by click or drag, and offers
 * two actions for the game or platform whose id it holds. Click and drag both lead to
 * ApplyProgress, which turns a progress of 0 (collapsed) to 1 (expanded) into sizes and a text
 * alpha. Update looks the id up again on each call to set the buttons. Tweens run under tags made
 * from the card's address and hold the card weakly. The end of SlideIn makes the card ready; an
 * animated opening is refused before that.
 */
#include "game/ui/charts/GameCard.h"

#include <algorithm>
#include <cmath>

#include "game/flow/StaffActionCatalog.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/ui/charts/ChartTexts.h"
#include "game/ui/charts/SalesChartBoard.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Core/MathHelpers.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {

        // A curve without keys (as a scene authored in code holds) is the straight line.
        float Curve(const mrt::Ref<VE::AnimationCurve>& curve, float t) { return curve && curve->get_length() > 0 ? curve->Evaluate(t) : t; }

        void PlayClick()
        {
            if (const mrt::Ref<ISoundService> sound = RunningGame::Sound())
                sound->PlayClick();
        }

        // Picks a random index into a list of count entries, so the caller must rule out an empty
        // list first. The shared source is seeded here if nothing has done so yet.
        int32_t Draw(int32_t count)
        {
            if (!TallowinCommonCore::RandomSource::get_Shared())
                TallowinCommonCore::RandomSource::Seed();
            return TallowinCommonCore::RandomSource::get_Shared()->Next(0, count);
        }

        void SetAlpha(const mrt::Ref<VE::TextMesh::MTX_TextBase>& text, float alpha)
        {
            if (!text)
                return;
            VE::Color c = text->get_color();
            c.a = alpha;
            text->set_color(c);
        }
    }

    // The default rule. FindFreeStaff and OnActionB create a plain ISalesCardActions to fall back
    // on when the card has no actions set.
    bool ISalesCardActions::IsAvailable(Character* member) { return StaffActionCatalog::IsCharacterAvailable(member); }

    void CardTexts::Bind(mrt::ClassBuilder<CardTexts>& c)
    {
        c.Field("position", &CardTexts::position);
        c.Field("total", &CardTexts::total);
    }

    // The lists exist from the start, so AddMarker and ClearMarkers can use them without a null
    // check.
    GameCard::GameCard() : texts(mrt::New<CardTexts>()), firstBars(mrt::New<Bars>()), secondBars(mrt::New<Bars>()), markers(mrt::New<Objects>()) {}

    // The address differs between living cards, so stopping one card's tweens leaves the others
    // running. The opening tween adds "_expand" to this tag, which lets it be stopped without
    // ending a slide.
    std::string GameCard::TweenTag() const { return "sales_card_" + std::to_string(reinterpret_cast<uintptr_t>(this)); }

    // A director set on the card goes before the running game's. The result can be null, which
    // ReleasedGame and Update check.
    mrt::Ref<IGameSession> GameCard::Director() { return director ? director : RunningGame::Director(); }

    // The board is held weakly, so callers must expect null.
    mrt::Ref<SalesChartBoard> GameCard::Board() { return board.Lock(); }

    mrt::Ref<VE::RectTransform> GameCard::OwnRect()
    {
        if (!ownRect)
            ownRect = mrt::Cast<VE::RectTransform>(get_transform());
        return ownRect;
    }

    // Finds the card's game by id among the company's released games. Null when the director, the
    // company, its list or the id is missing, and also for an id that is only a platform's.
    mrt::Ref<GameProject> GameCard::ReleasedGame()
    {
        const mrt::Ref<IGameSession> d = Director();
        const mrt::Ref<Company> company = d ? d->GetCompany() : nullptr;
        if (!company || !company->releasedGames || !gameId)
            return nullptr;
        for (const mrt::Ref<GameProject>& game : *company->releasedGames)
            if (game && mrt::String::Equals(game->id, gameId))
                return game;
        return nullptr;
    }

    void GameCard::Start()
    {
        // The listeners capture the card weakly, so the handle they hang on does not keep it
        // alive; an event after the card is gone does nothing.
        const mrt::WeakRef<GameCard> self{mrt::Ref<GameCard>(this)};
        if (dragHandle)
        {
            dragHandle->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<GameCard> card = self.Lock())
                    card->ToggleExpanded();
            }));
            dragHandle->onDrag->AddListener(PositionEvent::Callback::FromCallable([self](VE::Vector2 p) {
                if (const mrt::Ref<GameCard> card = self.Lock())
                    card->OnDrag(p.x);
            }));
            // The end position is not used: OnEndDrag decides from the progress that the last
            // OnDrag left.
            dragHandle->onEndDrag->AddListener(PositionEvent::Callback::FromCallable([self](VE::Vector2) {
                if (const mrt::Ref<GameCard> card = self.Lock())
                    card->OnEndDrag();
            }));
        }
        // The bar and marker prefabs serve as templates and stay hidden; AddBar and AddMarker
        // switch each copy on.
        if (barPrefab)
            barPrefab->get_gameObject()->SetActive(false);
        if (markerPrefab)
            markerPrefab->SetActive(false);
    }

    void GameCard::Reset()
    {
        // Stopped first, so that no running tween writes an older progress over the collapsed
        // state set below. The ready flag keeps its value.
        StopTweens();
        expanded = false;
        dragging = false;
        progress = 0;
        ApplyProgress(0);
        if (actionA)
            actionA->SetText(Loc(ChartTexts::kActionAKey));
        if (actionB)
            actionB->SetText(Loc(ChartTexts::kActionBKey));
        SetLeftText(mrt::String::Empty());
        SetRightText(mrt::String::Empty());
    }

    void GameCard::SetTitle(const mrt::Ref<mrt::String>& text) { VE::TextMesh::RtlTextSetter::SetCanvasText(titleText, text); }
    void GameCard::SetLeftText(const mrt::Ref<mrt::String>& text) { VE::TextMesh::RtlTextSetter::SetCanvasText(leftText, text); }
    void GameCard::SetRightText(const mrt::Ref<mrt::String>& text) { VE::TextMesh::RtlTextSetter::SetCanvasText(rightText, text); }

    // Renews only the two button labels; the title and side texts are handed in from outside and
    // stay as they are.
    void GameCard::Localize()
    {
        if (actionA)
            actionA->SetText(Loc(ChartTexts::kActionAKey));
        if (actionB)
            actionB->SetText(Loc(ChartTexts::kActionBKey));
    }

    mrt::Ref<ChartBar> GameCard::AddBar(const mrt::Ref<mrt::String>& tag)
    {
        const mrt::Ref<ChartBar> bar = VE::Object::Instantiate(barPrefab, chartParent);
        bar->get_gameObject()->SetActive(true);
        // The bar starts flat, with a vertical scale of 0, until a height is set.
        bar->get_transform()->set_localScale(VE::Vector3(1, 0, 1));
        // No tag gives blue, the special tag red, and any other tag green.
        if (!tag)
            bar->SetColor(SalesChartBoard::kBlue);
        else if (mrt::String::Equals(tag, mrt::Str(std::u16string_view(ChartTexts::kSpecialBarTag))))
            bar->SetColor(SalesChartBoard::kRed);
        else
            bar->SetColor(SalesChartBoard::kGreen);
        return bar;
    }

    mrt::Ref<VE::Transform> GameCard::AddMarker()
    {
        const mrt::Ref<VE::GameObject> marker = VE::Object::Instantiate(markerPrefab, chartParent);
        // Kept so that ClearMarkers can destroy it later; the column itself is returned for bars
        // to be attached to.
        markers->Add(marker);
        marker->SetActive(true);
        return marker->get_transform();
    }

    void GameCard::ClearMarkers()
    {
        // A marker whose engine object is already gone is skipped; the list is emptied in either
        // case.
        for (const mrt::Ref<VE::GameObject>& marker : *markers)
            if (VE::Object::op_Implicit(marker))
                VE::Object::Destroy(marker);
        markers->Clear();
    }

    // The tween runs from direction to 1 - direction: 0 moves the panel in from the right, 1 moves
    // it out again. With a width of 600 and a straight curve, t = 0.25 puts the panel at x = 450.
    // The card refuses animated opening until the slide has ended.
    void GameCard::SlideIn(float direction, const mrt::Ref<mrt::Action<>>& done)
    {
        ready = false;
        const mrt::WeakRef<GameCard> self{mrt::Ref<GameCard>(this)};
        const auto step = FloatAction::FromCallable([self](float t) {
            const mrt::Ref<GameCard> card = self.Lock();
            if (!card || !card->panel)
                return;
            // Read again at each step, so a panel resized during the slide still starts from its
            // own width.
            const float width = card->panel->get_rect().get_width();
            card->panel->set_anchoredPosition(VE::Vector2::Lerp(VE::Vector2(width, 0), VE::Vector2(0, 0), Curve(card->slideCurve, t)));
        });
        const auto end = DoneAction::FromCallable([self, done] {
            if (const mrt::Ref<GameCard> card = self.Lock())
            {
                card->ready = true;
                card->ApplyProgress(0);
            }
            // Called even if the card is gone by then, so whoever waits for the slide still hears
            // of its end.
            if (done)
                done->Invoke();
        });
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, end, direction, 1.0f - direction, slideDuration, 0.0f), TweenTag());
    }

    // The alternate height applies only when the board has three or more active cards and the
    // screen is not large. A card without a board uses the reference height. A set isLargeScreen
    // function is asked in place of AppRoot.
    float GameCard::GetCollapsedHeight()
    {
        const float reference = collapsedReference ? collapsedReference->get_rect().get_height() : 0.0f;
        const mrt::Ref<SalesChartBoard> b = Board();
        if (!b || b->GetActiveCount() < 3 || (isLargeScreen ? isLargeScreen() : AppRoot::IsLargeScreen()))
            return reference;
        return alternateCollapsedHeight;
    }

    void GameCard::ShrinkToCollapsed()
    {
        const mrt::Ref<VE::RectTransform> rect = OwnRect();
        // Start and target are fixed here, so a change in the number of active cards during the
        // tween does not move the target. Only the height of the card's own rect changes: from 300
        // to 200 with a straight curve, half way gives 250.
        const float from = rect->get_sizeDelta().y;
        const float to = GetCollapsedHeight();
        const mrt::WeakRef<GameCard> self{mrt::Ref<GameCard>(this)};
        const auto step = FloatAction::FromCallable([self, from, to](float t) {
            const mrt::Ref<GameCard> card = self.Lock();
            // The managed card can outlive its engine object, so both are checked before the rect
            // is touched.
            if (!card || !VE::Object::op_Implicit(mrt::Ref<VE::Object>(card)))
                return;
            const mrt::Ref<VE::RectTransform> r = card->OwnRect();
            r->set_sizeDelta(VE::Vector2(r->get_sizeDelta().x, VE::Mathf::Lerp(from, to, Curve(card->heightCurve, t))));
            VE::UI::LayoutRebuilder::MarkLayoutForRebuild(r);
        });
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, 0.0f, 1.0f, kShrinkSeconds, 0.0f), TweenTag());
    }

    // Sets all sizes for one progress value without storing it; callers keep progress themselves.
    // A missing reference counts as size 0. With a straight curve, heights of 200 and 500 give 350
    // at p = 0.5.
    void GameCard::ApplyProgress(float p)
    {
        const VE::Vector2 c = collapsedReference ? collapsedReference->get_rect().get_size() : VE::Vector2(0, 0);
        const VE::Vector2 e = expandedReference ? expandedReference->get_rect().get_size() : VE::Vector2(0, 0);
        const float k = Curve(expandCurve, p);
        if (panel)
            panel->set_sizeDelta(VE::Vector2(VE::Mathf::Lerp(c.x, e.x, k), VE::Mathf::Lerp(c.y, e.y, k)));
        // The card's own rect starts from GetCollapsedHeight, which may be the alternate height,
        // while the panel starts from the reference. Both end at the expanded height.
        OwnRect()->set_sizeDelta(VE::Vector2(0, VE::Mathf::Lerp(GetCollapsedHeight(), e.y, k)));
        // The board's column sets its cards one under the other: an opening
        // card pushes the cards below it down rather than opening under them.
        VE::UI::LayoutRebuilder::MarkLayoutForRebuild(OwnRect());
        // The alpha follows p itself and not the curve, so the right text is invisible on a closed
        // card.
        SetAlpha(rightText, p);
    }

    void GameCard::RunExpandTween(float from, float to)
    {
        // Two opening tweens at once would both write progress, so the earlier one goes first.
        corokit::CoroutineScheduler::StopByTag(TweenTag() + "_expand");
        const mrt::WeakRef<GameCard> self{mrt::Ref<GameCard>(this)};
        const auto step = FloatAction::FromCallable([self](float t) {
            if (const mrt::Ref<GameCard> card = self.Lock())
            {
                // The tween's value is the progress itself, since from and to are given as
                // progress values.
                card->progress = t;
                card->ApplyProgress(t);
            }
        });
        expandTween = corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, from, to, expandDuration, 0.0f), TweenTag() + "_expand");
    }

    void GameCard::SetExpanded(bool value, bool animate)
    {
        // A refused call leaves expanded as it was, so callers that act on the result must read it
        // afterwards.
        if (animate && !ready)
            return;
        expanded = value;
        corokit::CoroutineScheduler::StopByTag(TweenTag() + "_expand");
        if (!animate)
        {
            progress = value ? 1.0f : 0.0f;
            ApplyProgress(progress);
            return;
        }
        // Runs the whole way from the opposite end, whatever progress holds now, so this is for a
        // real change of state. OnEndDrag starts its own tween from the current progress instead.
        RunExpandTween(value ? 0.0f : 1.0f, value ? 1.0f : 0.0f);
    }

    void GameCard::ToggleExpanded()
    {
        // During a drag the release decides the state, so a click must not change it as well.
        if (dragging)
            return;
        SetExpanded(!expanded, true);
        // Read after the call, because a card that is not ready stays closed and must not collapse
        // the others.
        if (expanded)
            if (const mrt::Ref<SalesChartBoard> b = Board())
                b->CollapseOthers(this);
    }

    void GameCard::OnDrag(float x)
    {
        // Only the first event of a drag records where it began, closes the other cards and locks
        // the handle; OnEndDrag unlocks it.
        if (!dragging)
        {
            if (const mrt::Ref<SalesChartBoard> b = Board())
                b->CollapseOthers(this);
            dragStartX = x;
            dragStartProgress = expanded ? 1.0f : 0.0f;
            if (dragHandle)
                dragHandle->SetInteractable(false);
        }
        dragging = true;
        const VE::Vector2 c = collapsedReference ? collapsedReference->get_rect().get_size() : VE::Vector2(0, 0);
        const VE::Vector2 e = expandedReference ? expandedReference->get_rect().get_size() : VE::Vector2(0, 0);
        const float span = e.x - c.x;
        // Moving left opens the card. With widths of 200 and 600 the span is 400, so a closed card
        // dragged from x = 500 to 300 reaches 0.5. Equal widths keep the starting progress instead
        // of dividing by zero. The value is not clamped here and can leave the range 0 to 1.
        progress = dragStartProgress + (span != 0 ? (dragStartX - x) / span : 0.0f);
        ApplyProgress(progress);
    }

    void GameCard::OnEndDrag()
    {
        dragging = false;
        // Halves go to the even target, so exactly half way closes.
        const float target = std::nearbyint(std::clamp(progress, 0.0f, 1.0f));
        // The rounding gives exactly 0 or 1, so the comparison is exact. A card dragged to 1.2 has
        // the target 1 and runs back from 1.2; one already on its target needs no tween.
        expanded = target == 1.0f;
        if (progress != target)
            RunExpandTween(progress, target);
        if (dragHandle)
            dragHandle->SetInteractable(true);
    }

    // The opening tween runs under its own tag, so both tags are stopped.
    void GameCard::StopTweens()
    {
        corokit::CoroutineScheduler::StopByTag(TweenTag());
        corokit::CoroutineScheduler::StopByTag(TweenTag() + "_expand");
    }

    // Start does not bind the two action buttons, so this and BindActionB have to be called
    // separately. Old listeners are cleared first, so that binding again does not run the action
    // twice per click.
    void GameCard::BindActionA()
    {
        if (!actionA)
            return;
        const mrt::WeakRef<GameCard> self{mrt::Ref<GameCard>(this)};
        actionA->ClearClickListeners();
        actionA->BindClick(ButtonWidget::Handler::FromCallable([self] {
            if (const mrt::Ref<GameCard> card = self.Lock())
                card->OnActionA();
        }));
    }

    void GameCard::BindActionB()
    {
        if (!actionB)
            return;
        const mrt::WeakRef<GameCard> self{mrt::Ref<GameCard>(this)};
        actionB->ClearClickListeners();
        actionB->BindClick(ButtonWidget::Handler::FromCallable([self] {
            if (const mrt::Ref<GameCard> card = self.Lock())
                card->OnActionB();
        }));
    }

    void GameCard::Update()
    {
        const mrt::Ref<GameProject> game = ReleasedGame();
        if (actionB)
        {
            // A card of no released game counts as not blocked.
            const bool blocked = game && game->details && game->details->Withdrawn;
            // The flag remembers what was last applied, so the button is switched on or off only
            // when the blocked state changes. While shown, it can be pressed only if a free staff
            // member is found.
            if (!actionBHidden)
            {
                if (blocked)
                {
                    actionB->get_gameObject()->SetActive(false);
                    actionBHidden = true;
                }
                else
                    actionB->SetInteractable(FindFreeStaff() != nullptr);
            }
            else if (!blocked)
            {
                actionB->get_gameObject()->SetActive(true);
                actionBHidden = false;
            }
        }
        if (actionA)
        {
            // An own platform closes once it is to be discontinued, a
            // released game once it is withdrawn; the game's rule decides
            // when an id is both.
            const mrt::Ref<IGameSession> d = Director();
            const mrt::Ref<Company> company = d ? d->GetCompany() : nullptr;
            if (company && company->ownPlatforms)
                for (const mrt::Ref<Platform>& p : *company->ownPlatforms)
                    if (p && mrt::String::Equals(p->id, gameId))
                        actionA->SetInteractable(!p->FreezeSize);
            // Has to come after the platform loop to overwrite what that set. An id that is
            // neither a platform nor a released game leaves the button as it is.
            if (game)
                actionA->SetInteractable(!(game->details && game->details->Withdrawn));
        }
    }

    // Returns the first available member in staff order, or null when the card has no released
    // game, the game is no follow-up candidate or nobody is free. Update calls this often, so it
    // should stay cheap and change nothing.
    mrt::Ref<Character> GameCard::FindFreeStaff()
    {
        const mrt::Ref<GameProject> game = ReleasedGame();
        if (!game)
            return nullptr;
        const mrt::Ref<ISalesCardActions> act = actions ? actions : mrt::New<ISalesCardActions>();
        if (!act->IsFollowUpCandidate(game.Get()))
            return nullptr;
        // The director cannot be null here, as ReleasedGame has just found a game through it.
        const mrt::Ref<Company> company = Director()->GetCompany();
        if (!company || !company->staff)
            return nullptr;
        for (const mrt::Ref<Character>& member : *company->staff)
            if (member && act->IsAvailable(member.Get()))
                return member;
        return nullptr;
    }

    void GameCard::OnActionA()
    {
        PlayClick();
        // A press on a locked button still plays the click and shakes the button. An open button
        // without actions set does nothing more.
        if (actionA && actionA->IsInteractable())
        {
            if (actions)
                actions->StartFollowUp(gameId);
        }
        else if (actionA)
            actionA->Shake();
    }

    void GameCard::OnActionB()
    {
        PlayClick();
        // Looked up again on the click, since the member that opened the button in Update may be
        // busy by now.
        const mrt::Ref<Character> free = FindFreeStaff();
        if (actionB && actionB->IsInteractable() && free)
        {
            if (actions)
                actions->StartStaffFollowUp(gameId, free.Get(), false);
            return;
        }
        if (actionB)
            actionB->Shake();
        const mrt::Ref<GameProject> game = ReleasedGame();
        const mrt::Ref<ISalesCardActions> act = actions ? actions : mrt::New<ISalesCardActions>();
        // The hint is given only when missing staff is the reason; a game that is no candidate
        // gets the shake alone.
        if (game && act->IsFollowUpCandidate(game.Get()) && !free)
            ShowNoFreeStaffHint();
    }

    // Lets a random staff member who is not on vacation say that nobody is free. The caller must
    // have found a released game first, because the director is used unchecked. With everyone on
    // vacation, or no view to speak through, no hint appears.
    void GameCard::ShowNoFreeStaffHint()
    {
        const mrt::Ref<Company> company = Director()->GetCompany();
        if (!company || !company->staff)
            return;
        std::vector<mrt::Ref<Character>> present;
        for (const mrt::Ref<Character>& member : *company->staff)
            if (member && member->state != StaffState::Vacation)
                present.push_back(member);
        if (present.empty())
            return;
        const mrt::Ref<Character> speaker = present[static_cast<size_t>(Draw(static_cast<int32_t>(present.size())))];
        const mrt::Ref<IViewRegistry> views = RunningGame::Views();
        if (!views)
            return;
        const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(views->FindOrCreateView(speaker.Get(), false));
        if (!view)
            return;
        // The wording depends on the whole staff, including those on vacation: with two employees
        // and one away, the general text is used although only one can speak.
        view->ShowBubble(Loc(company->staff->Count() == 1 ? ChartTexts::kNoFreeStaffHintSoloKey : ChartTexts::kNoFreeStaffHintKey));
    }

    void GameCard::Bind(mrt::ClassBuilder<GameCard>& c)
    {
        // The strings are the names reflection knows the members by, separate from the C++ names.
        // State the card works out itself, such as progress, expanded and ready, is not listed.
        c.Field("director", &GameCard::director);
        c.Field("actions", &GameCard::actions);
        c.Field("titleText", &GameCard::titleText);
        c.Field("leftText", &GameCard::leftText);
        c.Field("rightText", &GameCard::rightText);
        c.Field("dragHandle", &GameCard::dragHandle);
        c.Field("panel", &GameCard::panel);
        c.Field("expandDuration", &GameCard::expandDuration);
        c.Field("expandCurve", &GameCard::expandCurve);
        c.Field("collapsedReference", &GameCard::collapsedReference);
        c.Field("expandedReference", &GameCard::expandedReference);
        c.Field("chartParent", &GameCard::chartParent);
        c.Field("barPrefab", &GameCard::barPrefab);
        c.Field("markerPrefab", &GameCard::markerPrefab);
        c.Field("slideCurve", &GameCard::slideCurve);
        c.Field("actionA", &GameCard::actionA);
        c.Field("actionB", &GameCard::actionB);
        c.Field("slideDuration", &GameCard::slideDuration);
        c.Field("alternateCollapsedHeight", &GameCard::alternateCollapsedHeight);
        c.Field("heightCurve", &GameCard::heightCurve);
        c.Field("gameId", &GameCard::gameId);
        c.Method("Start", &GameCard::Start);
        c.Method("Update", &GameCard::Update);
        c.Method("ToggleExpanded", &GameCard::ToggleExpanded);
    }

    void RegisterGameCardClasses(mrt::Assembly& a)
    {
        // Registered like a concrete class, because the card creates plain instances of it as its
        // fallback.
        a.Register<ISalesCardActions>("Game", "ISalesCardActions");
        a.Register<CardTexts>("Game", "CardTexts");
        a.Register<GameCard>("Game", "GameCard");
    }
}
