/*
 * Shows one card per selling entry, with a column of bars for each recent week. AddSingle and
 * AddSeries get a card from CreateCard, which reuses one from pool or copies a template, and put
 * it in active; AddWeek extends such a card, and Retire moves it back to pool. A tween on the
 * chart clock moves the card's total, and Tick writes the text from it. The texts follow only
 * after Start has registered the board as a ticker. Update runs the whenShown hook once, which is
 * how a refresh waits for the board to show.
 */
#include "game/ui/charts/SalesChartBoard.h"

#include <algorithm>
#include <cmath>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/flow/SessionParts.h"
#include "game/flow/AppRoot.h"
#include "game/flow/DirectorClock.h"
#include "game/model/root/LanguageChanges.h"
#include "game/ui/charts/ChartTexts.h"
#include "game/ui/widgets/PanelHeader.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;

    // Game time in seconds, so 2500 ms gives 2.5; without a director, or while presentation is
    // suppressed, engine time takes its place.
    float ChartClock::Now(IGameSession* director)
    {
        if (AppRoot::IsPresentationSuppressed() || !director)
            return VE::Time::get_time();
        return static_cast<float>(director->GetGameTimeMs() / 1000.0);
    }

    // A tween may outlive the session, so it holds the director weakly and reads engine time once
    // the director is gone.
    mrt::Ref<mrt::Delegate<float()>> ChartClock::Of(const mrt::Ref<IGameSession>& director)
    {
        const mrt::WeakRef<IGameSession> weak(director);
        return mrt::Delegate<float()>::FromCallable([weak] { return Now(weak.Lock().Get()); });
    }

    void ChartClock::Register(const mrt::Ref<IGameSession>& director, ITicker* ticker)
    {
        if (DirectorClock* clock = SessionParts::AreasOf(director.Get()).clock)
            clock->AddTicker(ticker);
    }

    SalesChartBoard::SalesChartBoard()
        : logger(TallowinCommonCore::Logger::For<SalesChartBoard>()), pool(mrt::New<Cards>()), active(mrt::New<Cards>())
    {
    }

    // The object's address makes the tag unique among living boards, so StopByTag in one board
    // leaves another's tweens running.
    std::string SalesChartBoard::TweenTag() const { return std::string(ChartTexts::kBoardTweenTag) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)); }

    mrt::Ref<IGameSession> SalesChartBoard::Director() { return director ? director : RunningGame::Director(); }

    void SalesChartBoard::Start()
    {
        // The flag keeps a repeated Start from adding the board to the clock twice, which would
        // tick it twice.
        if (!registered)
        {
            ChartClock::Register(Director(), this);
            registered = true;
        }
        for (const mrt::Ref<GameCard>& t : {kindTwoTemplate, kindOneTemplate, kindThreeTemplate})
            if (t)
                t->get_gameObject()->SetActive(false);
    }

    void SalesChartBoard::OnEnable() { ListenToLanguageChanges(RunningGame::LanguageChanged(), languageHandler, this, &SalesChartBoard::OnLanguageChanged); }

    void SalesChartBoard::OnDisable() {}

    void SalesChartBoard::OnDestroy()
    {
        StopTweens(TweenTag(), tweens);
        if (languageHandler)
            RunningGame::LanguageChanged().Remove(languageHandler);
    }

    // Position and total need no call here: UpdateTexts builds them with the new captions on the
    // next Tick, finds them different and writes them.
    void SalesChartBoard::OnLanguageChanged()
    {
        for (const mrt::Ref<GameCard>& card : *active)
            card->Localize();
    }

    void SalesChartBoard::Tick(double)
    {
        // The director keeps its tickers; a board whose scene went has nothing to write.
        if (!VE::Object::op_Implicit(mrt::Ref<VE::Object>(this)))
            return;
        for (const mrt::Ref<GameCard>& card : *active)
            UpdateTexts(*card);
    }

    float SalesChartBoard::GetTime() { return ChartClock::Now(Director().Get()); }

    void SalesChartBoard::StartTween(const std::string& tag, Tweens& list, std::shared_ptr<corokit::ICoroutine> routine)
    {
        list.push_back(corokit::CoroutineScheduler::Run(std::move(routine), tag));
    }

    void SalesChartBoard::StopTweens(const std::string& tag, Tweens& list)
    {
        corokit::CoroutineScheduler::StopByTag(tag);
        list.clear();
    }

    // Searches active only, so a retired card waiting in pool is not found under its last id. The
    // first match wins.
    mrt::Ref<GameCard> SalesChartBoard::FindCard(const std::function<bool(GameCard&)>& predicate) const
    {
        for (const mrt::Ref<GameCard>& card : *active)
            if (predicate(*card))
                return card;
        return nullptr;
    }

    mrt::Ref<GameCard> SalesChartBoard::FindCard(const mrt::Ref<mrt::String>& id) const
    {
        return FindCard([&id](GameCard& card) { return mrt::String::Equals(card.gameId, id); });
    }

    // Gives 1 for a released service game, 2 for other released games, 3 for a platform and 0 for
    // an unknown id, which is logged. CreateCard picks template and buttons by this number. A game
    // has to be in releasedGames before its card is made, or it gets none.
    int32_t SalesChartBoard::KindOf(const mrt::Ref<mrt::String>& id)
    {
        const mrt::Ref<Company> company = Director() ? Director()->GetCompany() : nullptr;
        if (company && company->releasedGames)
            for (const mrt::Ref<GameProject>& game : *company->releasedGames)
                if (game && mrt::String::Equals(game->id, id))
                    return game->details && game->details->IsServiceGame ? 1 : 2;
        if (company)
            for (const mrt::Ref<Company::Platforms>& list : {company->ownPlatforms, company->availablePlatforms})
                if (list)
                    for (const mrt::Ref<Platform>& p : *list)
                        if (p && mrt::String::Equals(p->id, id))
                            return 3;
        logger->ErrorCategory4096(mrt::Str(ChartTexts::kUnknownEntryError) + (id ? id : mrt::String::Empty()));
        return 0;
    }

    // Runs on each tick for each active card, so it compares with the texts last written and
    // touches a label only on a change. The total is cut to whole units first: while a tween runs
    // from 500.2 to 500.9 the text stays the same.
    void SalesChartBoard::UpdateTexts(GameCard& card)
    {
        const mrt::Ref<mrt::String> position = card.position > 0
                                                   ? StaticHelpers::LocaGet(mrt::Str(std::u16string_view(ChartTexts::kPositionCaptionKey))) +
                                                         mrt::Str(std::to_string(static_cast<int64_t>(card.position)))
                                                   : mrt::String::Empty();
        const mrt::Ref<mrt::String> total = StaticHelpers::LocaGet(mrt::Str(std::u16string_view(ChartTexts::kTotalCaptionKey))) +
                                            TextFormat::ShortNumber(std::floor(card.total));
        if (!mrt::String::Equals(position, card.texts->position))
        {
            card.SetRightText(position);
            card.texts->position = position;
        }
        if (!mrt::String::Equals(total, card.texts->total))
        {
            card.SetLeftText(total);
            card.texts->total = total;
        }
    }

    // The card comes back shown and titled but in neither list; the caller fills its columns and
    // adds it to active. Null means an unknown id or a template not set, and callers then do
    // nothing.
    mrt::Ref<GameCard> SalesChartBoard::CreateCard(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& name, double position, double total)
    {
        const int32_t kind = KindOf(id);
        const mrt::Ref<GameCard> prototype = kind == 1 ? kindOneTemplate : kind == 2 ? kindTwoTemplate : kind == 3 ? kindThreeTemplate : nullptr;
        if (!prototype)
            return nullptr;
        mrt::Ref<GameCard> card;
        // The kinds have different templates, so only a pooled card of the same kind can be
        // reused.
        for (const mrt::Ref<GameCard>& pooled : *pool)
            if (pooled->get_Kind() == kind)
            {
                card = pooled;
                break;
            }
        if (!card)
        {
            card = VE::Object::Instantiate(prototype, prototype->get_transform()->get_parent());
            card->get_transform()->set_localScale(VE::Vector3(1, 1, 1));
            // A copy of a hidden template wakes (and finds its parts) only once shown.
            card->get_gameObject()->SetActive(true);
            pool->Add(card);
        }
        card->board = mrt::Ref<SalesChartBoard>(this);
        if (!card->director)
            card->director = director;
        if (!card->actions)
            card->actions = actions;
        card->Reset();
        pool->Remove(card);
        // Remove slides a leaving card to 1, so a reused one has to be brought back to 0.
        card->SlideIn(0, nullptr);
        card->set_Kind(kind);
        card->ClearMarkers();
        card->firstBars->Clear();
        card->secondBars->Clear();
        card->SetTitle(name);
        card->get_gameObject()->SetActive(true);
        card->gameId = id;
        // Fresh texts, so that UpdateTexts does not compare a reused card with what its last entry
        // showed.
        card->texts = mrt::New<CardTexts>();
        card->position = position;
        card->total = total;
        UpdateTexts(*card);
        // Kind 1, the service game, gets both actions; a platform only A, another released game
        // only B.
        if (kind == 1 || kind == 3)
            card->BindActionA();
        if (kind == 1 || kind == 2)
            card->BindActionB();
        return card;
    }

    // Starts from the bar's present height. AddWeek may destroy the column during the tween, so
    // the bar is held weakly and checked before each write.
    void SalesChartBoard::AnimateBar(const mrt::Ref<ChartBar>& bar, double target, float duration)
    {
        const mrt::WeakRef<ChartBar> weak(bar);
        const auto step = FloatAction::FromCallable([weak](float h) {
            const mrt::Ref<ChartBar> b = weak.Lock();
            if (VE::Object::op_Implicit(mrt::Ref<VE::Object>(b)))
                b->SetHeightScale(h);
        });
        StartTween(TweenTag(), tweens,
                   StaticHelpers::TweenWithClock(ChartClock::Of(Director()), step, nullptr, static_cast<float>(bar->GetHeightScale()),
                                                 static_cast<float>(target), duration, 0.0f));
    }

    void SalesChartBoard::AnimateTotal(const mrt::Ref<GameCard>& card, double target)
    {
        const mrt::WeakRef<GameCard> weak(card);
        const auto step = FloatAction::FromCallable([weak](float value) {
            if (const mrt::Ref<GameCard> c = weak.Lock())
                c->total = value;
        });
        StartTween(TweenTag(), tweens,
                   StaticHelpers::TweenWithClock(ChartClock::Of(Director()), step, nullptr, static_cast<float>(card->total),
                                                 static_cast<float>(target), cardTweenDuration, 0.0f));
    }

    void SalesChartBoard::AddSingle(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& name, mrt::Nullable<double> weekly,
                                    mrt::Nullable<double> secondWeekly, double position, double total, double divisor,
                                    mrt::Nullable<double> unitFactor)
    {
        const mrt::Ref<GameCard> card = CreateCard(id, name, position, total);
        if (!card)
            return;
        const mrt::Ref<VE::Transform> column = card->AddMarker();
        // kPlatformDivisor doubles as the mark of a platform, which gets the other sort of bar.
        const mrt::Ref<ChartBar> bar = card->AddBar(divisor != kPlatformDivisor);
        bar->AttachTo(column);
        card->firstBars->Add(bar);
        active->Add(card);
        const mrt::Ref<Company> company = Director() ? Director()->GetCompany() : nullptr;
        // At week 12.25 a quarter is gone, so the bar takes 0.75 of cardTweenDuration; without a
        // company it takes all of it.
        const double week = company ? company->week : 0;
        // The bar is complete when the week ends.
        AnimateBar(bar, 1.0, cardTweenDuration * static_cast<float>(1.0 - (week - std::floor(week))));
        double target = total;
        // Revenue 900 with a factor of 1.5 and a divisor of 20 adds 30 units, so a total of 500
        // climbs to 530.
        if (weekly.hasValue)
            target = total + (unitFactor.hasValue ? weekly.value / unitFactor.value : weekly.value) / divisor;
        AnimateTotal(card, target);
        // The red bar's height is its share of the target total: 2000 over a divisor of 20 is 100,
        // which against 400 gives 0.25.
        if (secondWeekly.hasValue && secondWeekly.value != 0)
        {
            const mrt::Ref<ChartBar> red = card->AddBar(mrt::Str(std::u16string_view(ChartTexts::kSpecialBarTag)));
            red->AttachTo(column);
            card->secondBars->Add(red);
            AnimateBar(red, secondWeekly.value / divisor / target, cardTweenDuration);
        }
        Relayout();
    }

    // Takes weekly and second as its own and may shorten them, so callers pass copies; weekly must
    // not be null, second may be. Heights are set at once, with no tween.
    void SalesChartBoard::AddSeries(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& name, const mrt::Ref<Values>& weekly,
                                    const mrt::Ref<Values>& second, double position, double total, double divisor)
    {
        const mrt::Ref<GameCard> card = CreateCard(id, name, position, total);
        if (!card)
            return;
        // Both lists lose their first week together, so that one index still means the same week
        // in each.
        if (weekly->Count() >= kWeekWindow + 1)
        {
            weekly->RemoveAt(0);
            if (second && second->Count() > 0)
                second->RemoveAt(0);
        }
        // The tallest week gets height 1: values 50, 100 and 25 give 0.5, 1 and 0.25. The second
        // values use the same scale, so the two bars of a column can be compared. With no positive
        // value the scale is 0 and the bars stay flat, which avoids a division by zero.
        double scale = 0;
        for (const double v : *weekly)
            scale = std::max(scale, v);
        for (int32_t i = 0; i < weekly->Count(); ++i)
        {
            const mrt::Ref<VE::Transform> column = card->AddMarker();
            const mrt::Ref<ChartBar> bar = card->AddBar(divisor != kPlatformDivisor);
            bar->AttachTo(column);
            bar->SetHeightScale(scale > 0 ? (*weekly)[i] / scale : 0);
            card->firstBars->Add(bar);
            if (second && i < second->Count())
            {
                const mrt::Ref<ChartBar> red = card->AddBar(mrt::Str(std::u16string_view(ChartTexts::kSpecialBarTag)));
                red->AttachTo(column);
                red->SetHeightScale(scale > 0 ? (*second)[i] / scale : 0);
                card->secondBars->Add(red);
            }
        }
        active->Add(card);
        Relayout();
    }

    // weeklyValues has to end with the new week, for its last value becomes the new bar. An id
    // without an active card is ignored, as is an empty list.
    void SalesChartBoard::AddWeek(const mrt::Ref<mrt::String>& id, mrt::Nullable<double> weekly, const mrt::Ref<Values>& weeklyValues,
                                  const mrt::Ref<Values>& secondValues, double total, double divisor, double position,
                                  mrt::Nullable<double> unitFactor)
    {
        const mrt::Ref<GameCard> card = FindCard(id);
        if (!card || !weeklyValues || weeklyValues->Count() == 0)
            return;
        card->position = position;
        const mrt::Ref<VE::Transform> column = card->AddMarker();
        // A full window loses its oldest column, with its bars and its value. The marker is read
        // before it leaves the list, since Destroy still needs it.
        if (weeklyValues->Count() >= kWeekWindow + 1)
        {
            const mrt::Ref<VE::GameObject> oldest = (*card->markers)[0];
            card->markers->RemoveAt(0);
            VE::Object::Destroy(oldest);
            if (card->firstBars->Count() > 0)
                card->firstBars->RemoveAt(0);
            if (card->secondBars->Count() > 0)
                card->secondBars->RemoveAt(0);
            weeklyValues->RemoveAt(0);
        }
        // Taken after the oldest week is gone, so that week no longer sets the scale: 40, 80 and
        // 60 give the new bar 0.75.
        double scale = 0;
        for (const double v : *weeklyValues)
            scale = std::max(scale, v);
        const auto height = [scale](double v) { return scale > 0 ? v / scale : 0.0; };
        const mrt::Ref<ChartBar> bar = card->AddBar(divisor != kPlatformDivisor);
        bar->AttachTo(column);
        card->firstBars->Add(bar);
        AnimateBar(bar, height((*weeklyValues)[weeklyValues->Count() - 1]), cardTweenDuration);
        // Without this week's value the total goes to the given total, as a first week's does.
        const double target = weekly.hasValue ? total + weekly.value / unitFactor.GetValueOrDefault(1.0) / divisor : total;
        AnimateTotal(card, target);
        // Only the last second value is read, so this list is not shortened above.
        if (secondValues && secondValues->Count() > 0)
        {
            const mrt::Ref<ChartBar> red = card->AddBar(mrt::Str(std::u16string_view(ChartTexts::kSpecialBarTag)));
            red->AttachTo(column);
            card->secondBars->Add(red);
            AnimateBar(red, height((*secondValues)[secondValues->Count() - 1]), cardTweenDuration);
        }
    }

    // The caller needs a reference of its own, as active gives up its one here. Relayout then
    // closes the gap in the cards' names.
    void SalesChartBoard::Retire(const mrt::Ref<GameCard>& card)
    {
        card->StopTweens();
        card->get_gameObject()->SetActive(false);
        active->Remove(card);
        if (!pool->Contains(card))
            pool->Add(card);
        Relayout();
    }

    void SalesChartBoard::Remove(const mrt::Ref<mrt::String>& id, bool animated)
    {
        const mrt::Ref<GameCard> card = FindCard(id);
        if (!card)
            return;
        if (!animated)
        {
            Retire(card);
            return;
        }
        const mrt::WeakRef<SalesChartBoard> self{mrt::Ref<SalesChartBoard>(this)};
        const mrt::WeakRef<GameCard> weak(card);
        // The card stays in active while it slides out. Clear may retire it before that, hence the
        // check in the callback.
        card->SlideIn(1, DoneAction::FromCallable([self, weak] {
            const mrt::Ref<SalesChartBoard> board = self.Lock();
            const mrt::Ref<GameCard> c = weak.Lock();
            if (board && c && board->active->Contains(c))
                board->Retire(c);
        }));
    }

    void SalesChartBoard::Clear()
    {
        // Remove takes cards out of active, so the loop runs over a copy.
        const std::vector<mrt::Ref<GameCard>> cards(active->begin(), active->end());
        for (const mrt::Ref<GameCard>& card : cards)
            Remove(card->gameId, false);
        // A pooled card stays alive, so a total still running would go on writing into it after
        // its reuse.
        StopTweens(TweenTag(), tweens);
    }

    // The intro card stays in pool and out of active: Tick and Clear pass it by, and CreateCard
    // can take it for the first game of kind 2.
    void SalesChartBoard::ShowIntroCard()
    {
        mrt::Ref<GameCard> card;
        for (const mrt::Ref<GameCard>& pooled : *pool)
            if (pooled->get_Kind() == 2)
            {
                card = pooled;
                break;
            }
        if (!card && kindTwoTemplate)
        {
            card = VE::Object::Instantiate(kindTwoTemplate, kindTwoTemplate->get_transform()->get_parent());
            card->get_gameObject()->SetActive(true);
            card->board = mrt::Ref<SalesChartBoard>(this);
            card->set_Kind(2);
            pool->Add(card);
        }
        if (!card)
            return;
        card->get_gameObject()->SetActive(true);
        card->SlideIn(0, nullptr);
    }

    void SalesChartBoard::CollapseOthers(GameCard* card)
    {
        for (const mrt::Ref<GameCard>& other : *active)
            if (other.Get() != card)
                other->SetExpandedIfChanged(false, true);
    }

    // Has to follow each change of active, because the names go by its order: when the second of
    // three leaves, Card 3 becomes Card 2.
    void SalesChartBoard::Relayout()
    {
        // The cards take their place's name ("Card 1" the first), so that a
        // copy of a template is found by where it shows.
        int32_t place = 0;
        for (const mrt::Ref<GameCard>& card : *active)
        {
            card->ShrinkToCollapsed();
            const mrt::Ref<mrt::String> name = mrt::Str("Card " + std::to_string(++place));
            if (!mrt::String::Equals(card->get_gameObject()->get_name(), name))
                card->get_gameObject()->set_name(name);
        }
    }

    void SalesChartBoard::Update()
    {
        if (!whenShown)
            return;
        // The hook is cleared before it runs, so one that it sets itself is kept for the next
        // Update.
        const mrt::Function<void()> run = std::move(whenShown);
        whenShown = nullptr;
        run();
    }

    void SalesChartBoard::Bind(mrt::ClassBuilder<SalesChartBoard>& c)
    {
        c.Field("director", &SalesChartBoard::director);
        c.Field("actions", &SalesChartBoard::actions);
        c.Field("kindTwoTemplate", &SalesChartBoard::kindTwoTemplate);
        c.Field("kindOneTemplate", &SalesChartBoard::kindOneTemplate);
        c.Field("kindThreeTemplate", &SalesChartBoard::kindThreeTemplate);
        c.Field("cardTweenDuration", &SalesChartBoard::cardTweenDuration);
        c.Method("Start", &SalesChartBoard::Start);
        c.Method("OnEnable", &SalesChartBoard::OnEnable);
        c.Method("Update", &SalesChartBoard::Update);
        c.Method("OnDestroy", &SalesChartBoard::OnDestroy);
        c.Method("Clear", &SalesChartBoard::Clear);
        c.Method("Relayout", &SalesChartBoard::Relayout);
    }

    void RegisterSalesChartBoardClasses(mrt::Assembly& a) { a.Register<SalesChartBoard>("Game", "SalesChartBoard"); }
}
