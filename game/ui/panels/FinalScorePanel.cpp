/*
 * Turns a company's career into a table of score lines and plays them one by one until a total is
 * recorded. BuildScoreLines makes the table in one go; OnShown resets the state, and Advance, fed
 * by Update, steps from the first gap through line and gap until Record runs. Two clocks run side
 * by side: engineTime drives the flying line and the landing of points, while speedFactor scales
 * the sequence's waits. ShowLine queues points in pending, AddPoints moves them to the counter,
 * and Record sums the lines afresh. Record also shows the continue button, which leads to Finish.
 */
#include "game/ui/panels/FinalScorePanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Coroutines/CoroutineScheduler.h"

#include "Platform/ManagedRuntime/Format.h"
#include "game/model/RunningGame.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/SaveManager.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/ui/widgets/EndEventScheduler.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/RollingNumber.h"
#include "managed/common-framework/Core/VezozExtensions.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Object.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // The text key is the prefix with the line's number behind it, so number 4 reads
        // final_score_line_4. A new line number needs a text under its own key.
        mrt::Ref<mrt::String> LinePattern(int32_t number)
        {
            return StaticHelpers::LocaGet(mrt::String::New(std::u16string(FinalScorePanel::kLineKeyPrefix) + std::u16string(mrt::ToString(number)->View())));
        }
        mrt::Ref<mrt::String> NameOf(const GameProject& g) { return g.name ? g.name : mrt::Str(""); }
        // Below zero for a game that cost more than it earned.
        double Profit(const GameProject& g) { return g.totalRevenue - g.totalCost; }
        mrt::Ref<mrt::String> Count(size_t n) { return mrt::ToString(static_cast<int64_t>(n)); }
        // The sums of lines 8 and 9: the shortest text that reads back as the same number.
        mrt::Ref<mrt::String> Plain(double x) { return mrt::ToString(x, u"R"); }

        void AddMostFrequentLine(std::vector<ScoreLine>& out, int32_t number, const FinalScorePanel::Names& names)
        {
            const mrt::Ref<FinalScorePanel::Names> most = FinalScorePanel::MostFrequent(names);
            if (!most)
                return;
            std::u16string joined;
            for (int32_t i = 0; i < most->Count(); ++i)
            {
                if (i > 0)
                    joined += FinalScorePanel::kNameSeparator;
                joined += (*most)[i]->View();
            }
            // Tied names share one count, so counting the first of them serves for all. For A, B,
            // A, B, C the line gets the names A and B and the count 2.
            size_t count = 0;
            for (const mrt::Ref<mrt::String>& n : names)
                count += mrt::String::Equals(n, (*most)[0]) ? 1 : 0;
            out.push_back({StaticHelpers::FormatArgs(LinePattern(number), {mrt::String::New(joined), Count(count)}), 0, number});
        }
    }

    FinalScorePanel::FinalScorePanel() = default;

    mrt::Ref<FinalScorePanel::Names> FinalScorePanel::MostFrequent(const Names& names)
    {
        // The two vectors run in parallel: counts[i] belongs to distinct[i], and both grow
        // together when a name is first met. That also keeps the names in order of first
        // appearance.
        std::vector<mrt::Ref<mrt::String>> distinct;
        std::vector<int32_t> counts;
        for (const mrt::Ref<mrt::String>& n : names)
        {
            auto it = std::find_if(distinct.begin(), distinct.end(), [&](const mrt::Ref<mrt::String>& d) { return mrt::String::Equals(d, n); });
            if (it == distinct.end())
            {
                distinct.push_back(n);
                counts.push_back(1);
            }
            else
                ++counts[static_cast<size_t>(it - distinct.begin())];
        }
        // An empty list has no largest element to read, so it counts as 0 and ends at the same
        // test as a list of names that occur once each.
        const int32_t most = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
        if (most < 2)
            return nullptr;
        auto result = mrt::New<Names>();
        for (size_t i = 0; i < distinct.size(); ++i)
            if (counts[i] == most)
                result->Add(distinct[i]);
        return result;
    }

    std::vector<ScoreLine> FinalScorePanel::BuildScoreLines(const Company& company, const FitOf& fitOf)
    {
        // The company's lists are read without a null test, so they must exist, though they may be
        // empty. Null games are dropped here once, and the steps below rely on that.
        std::vector<ScoreLine> out;
        std::vector<mrt::Ref<GameProject>> released;
        for (const mrt::Ref<GameProject>& g : *company.releasedGames)
            if (g)
                released.push_back(g);

        // Sized games: the four sizes in order; other size texts are left out.
        std::vector<mrt::Ref<GameProject>> bySize[4];
        // The position in this array is also the index into bySize and sizeFactors and gives the
        // line number as 10 + s. The orders have to change together.
        const char16_t* sizes[4] = {WeeklyProcessor::kSize1, WeeklyProcessor::kSize2, WeeklyProcessor::kSize3, WeeklyProcessor::kSize4};
        for (const mrt::Ref<GameProject>& g : released)
            for (int s = 0; s < 4; ++s)
                if (g->categoryText && g->categoryText->View() == sizes[s])
                    bySize[s].push_back(g);
        std::vector<mrt::Ref<GameProject>> sized;
        for (const auto& list : bySize)
            sized.insert(sized.end(), list.begin(), list.end());

        // Facts. Stable sorts: ties keep the release order.
        if (!released.empty())
        {
            std::vector<mrt::Ref<GameProject>> byCost = released;
            std::stable_sort(byCost.begin(), byCost.end(), [](const auto& a, const auto& b) { return a->totalCost > b->totalCost; });
            out.push_back({StaticHelpers::FormatArgs(LinePattern(1), {NameOf(*byCost[0]), TextFormat::ShortNumber(byCost[0]->totalCost)}), 0, 1});
            std::vector<mrt::Ref<GameProject>> byProfit = released;
            std::stable_sort(byProfit.begin(), byProfit.end(), [](const auto& a, const auto& b) { return Profit(*a) > Profit(*b); });
            out.push_back({StaticHelpers::FormatArgs(LinePattern(2), {NameOf(*byProfit.front()), TextFormat::ShortNumber(Profit(*byProfit.front()))}), 0, 2});
            if (released.size() >= 2)
                out.push_back({StaticHelpers::FormatArgs(LinePattern(3), {NameOf(*byProfit.back()), TextFormat::ShortNumber(Profit(*byProfit.back()))}), 0, 3});
        }
        const auto topics = mrt::New<Names>();
        const auto genres = mrt::New<Names>();
        for (const mrt::Ref<GameProject>& g : released)
        {
            topics->Add(g->topic ? g->topic->get_DisplayName() : mrt::Str(""));
            genres->Add(g->genre ? g->genre->get_DisplayName() : mrt::Str(""));
        }
        AddMostFrequentLine(out, 4, *topics);
        AddMostFrequentLine(out, 5, *genres);

        // Scored categories.
        auto counted = [&](int32_t number, double n, double points) {
            out.push_back({StaticHelpers::FormatArgs(LinePattern(number), {Count(static_cast<size_t>(n))}), points, number});
        };
        // The counted lines follow one scheme, a number in the text and a fixed worth per piece:
        // 12 known items show 12 and bring 1200 points.
        counted(6, company.knownItems->Count(), company.knownItems->Count() * 100.0);
        counted(7, company.researched->Count(), company.researched->Count() * 100.0);
        double design = 0, tech = 0;
        for (const mrt::Ref<GameProject>& g : sized)
        {
            design += g->designPoints;
            tech += g->techPoints;
        }
        out.push_back({StaticHelpers::FormatArgs(LinePattern(8), {Plain(design)}), design * 10, 8});
        out.push_back({StaticHelpers::FormatArgs(LinePattern(9), {Plain(tech)}), tech * 10, 9});
        // Each game brings score times size factor times genre fit. A game of the second size with
        // a score of 8 and a fit of 0.5 brings 8 * 5000 * 0.5 = 20000. With a fit of 0 it brings
        // nothing but is still counted in the line's text.
        const double sizeFactors[4] = {1000.0 / 10.0, 5000, 10000, 50000};
        for (int s = 0; s < 4; ++s)
        {
            double points = 0;
            for (const mrt::Ref<GameProject>& g : bySize[s])
                points += g->score * sizeFactors[s] * fitOf(*g);
            counted(10 + s, static_cast<double>(bySize[s].size()), points);
        }
        // The two rating bands do not overlap: a score of 8 is good, 9 is great and no longer
        // good, and 7 is neither. Three good games and one great one bring 300000 and 2000000
        // points.
        size_t good = 0, great = 0, shared = 0;
        for (const mrt::Ref<GameProject>& g : sized)
        {
            good += g->score > 7.6 && g->score < 9 ? 1 : 0;
            great += g->score >= 9 ? 1 : 0;
            shared += g->details && g->details->ProjectTermValue.HasValue() ? 1 : 0;
        }
        counted(14, static_cast<double>(good), good * 100000.0);
        counted(15, static_cast<double>(great), great * 2000000.0);
        counted(16, static_cast<double>(shared), shared * 1000.0);
        counted(17, static_cast<double>(sized.size() - shared), (sized.size() - shared) * 5000.0);
        if (const mrt::Ref<GameProject> best = company.GetBestSellingGame())
            out.push_back({StaticHelpers::FormatArgs(LinePattern(18), {NameOf(*best), TextFormat::ShortNumber(best->unitsSold)}), best->score * 1000000, 18});
        const double audience = static_cast<double>(company.audience);
        out.push_back({StaticHelpers::FormatArgs(LinePattern(19), {TextFormat::ShortNumber(audience)}), audience * 4, 19});
        // The text shows the cash as it is, debt included, but the points stay between 0 and the
        // cap. Cash of 2000000 brings 20000 points, a debt brings 0, and from 555555500 upwards
        // the cap holds.
        out.push_back({StaticHelpers::FormatArgs(LinePattern(20), {TextFormat::ShortNumber(company.cash)}),
                       std::clamp(company.cash * 0.01, 0.0, kCashPointsCap), 20});
        double platformPoints = 0;
        for (const mrt::Ref<Platform>& p : *company.ownPlatforms)
            if (p)
                platformPoints += p->Rating * 1000000;
        counted(21, company.ownPlatforms->Count(), platformPoints);
        return out;
    }

    mrt::Ref<mrt::String> FinalScorePanel::Restyle(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            return text;
        // Works on a copy. A text without a break marker goes back unchanged, even if it holds a
        // quoted name.
        std::u16string s(text->View());
        const size_t br = s.find(kBreakMarker);
        if (br == std::u16string::npos)
            return text;
        // The insertion lies behind the break marker, so the positions of a quoted name before it
        // do not move. The markers are searched only afterwards, and a pair beyond the break is
        // left alone.
        s.insert(br + 1, kOpenMarkup);
        s += kCloseMarkup;
        const size_t left = s.find(kLeftMarker);
        const size_t right = s.find(kRightMarker);
        if (left != std::u16string::npos && right != std::u16string::npos && right < s.find(kBreakMarker) && left < right)
        {
            s.insert(left, kOpenMarkup);
            // The opening markup has just pushed the right marker along by its own length, and one
            // more step passes the marker itself. With the marker at 9 and a markup of 15
            // characters the closing part goes in at 25.
            s.insert(right + std::char_traits<char16_t>::length(kOpenMarkup) + 1, kCloseMarkup);
        }
        return mrt::String::New(s);
    }

    double FinalScorePanel::CountedTotal(const std::vector<ScoreLine>& lines)
    {
        // The threshold applies to each line by itself, not to the sum: two lines of 0.6 points
        // add nothing. ShowLine queues points by the same test, so the counter ends on the figure
        // that is recorded, apart from rounding.
        double total = 0;
        for (const ScoreLine& l : lines)
            if (l.points >= 1)
                total += l.points;
        return total;
    }

    double FinalScorePanel::GenreFit(const GameProject& game) const { return GenreFitOf(genres.Get(), game); }

    double FinalScorePanel::GenreFitOf(const GameGenres* genres, const GameProject& game)
    {
        // Without genres, or for a game lacking its topic or first genre, the fit is 0 and the
        // game earns nothing in its size line. The second genre may be missing.
        if (!genres || !game.topic || !game.genre)
            return 0;
        return genres->GetGenreFit(game.topic->GenreFit, game.genre, game.secondGenre);
    }

    double FinalScorePanel::TotalOf(const Company& company, const GameGenres* genres)
    {
        // Takes the same table, fit and sum as the panel's own run, so the figure can be had
        // without showing the panel. Any change to the scoring has to stay in these shared methods
        // to keep the two equal.
        return CountedTotal(BuildScoreLines(company, [genres](const GameProject& g) { return GenreFitOf(genres, g); }));
    }

    void FinalScorePanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // The handler holds the panel weakly, so the button, itself held by the panel, does not
        // keep it alive in a circle.
        mrt::WeakRef<FinalScorePanel> self{mrt::Ref<FinalScorePanel>(this)};
        if (continueButton)
            continueButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<FinalScorePanel> panel = self.Lock())
                    panel->OnContinue();
            }));
        if (flyingLine)
        {
            flyingLine->SetActive(false);
            // The resting place is read once, before any flight moves the line. ShowLine puts the
            // line back there for each new entry.
            const VE::Vector3 p = flyingLine->get_transform()->get_position();
            flyingStartX = p.x;
            flyingStartY = p.y;
            flyingStartZ = p.z;
        }
    }

    void FinalScorePanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // The running game when the scene names none.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnShown(argument);
        speedFactor = 1.0f;
        // The last row is one of the children destroyed just below, so the reference goes first.
        lastRow = nullptr;
        request = mrt::As<NoticeArgs>(argument);
        TallowinCommonCore::VezozExtensions::DestroyChildren(linesParent);
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // The name goes straight into the text: it is no header with a child text.
        if (const auto text = mrt::As<VE::TextMesh::MTX_TextBase>(companyNameText); text && company)
            VE::TextMesh::RtlTextSetter::SetCanvasText(text, company->name);
        if (flyingLine)
            flyingLine->SetActive(false);
        // From here on everything a former showing left behind is cleared: counted sum, queued
        // points, table and both clocks. A roll still under way is stopped before the counter is
        // reset, or it could write an old total over the new start.
        countedPoints = 0;
        recordedTotal = mrt::Nullable<double>();
        pending.clear();
        lines.clear();
        shownLines = 0;
        sequence->ResetClock();
        sequence->Wait(lineGap);
        engineTime = 0;
        corokit::CoroutineScheduler::StopByTag(kCounterTag);
        RollingNumber::ResetOn(scoreCounter);
        sequence->Start();
        if (!achievements && appRoot)
            achievements = appRoot->achievements;
        if (achievements)
        {
            achievements->Report(mrt::Str(kFirstFixedAchievement));
            if (company && specialEntryOn && specialEntryOn(*company))
                achievements->Report(mrt::Str(kSecondFixedAchievement));
        }
        if (runningGame)
            runningGame->CheckAchievements();
        if (continueButton)
            TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(continueButton, false);
    }

    void FinalScorePanel::Update()
    {
        PanelBase::Update();
        // Unscaled time keeps the score running whatever the game's own time scale is.
        if (get_IsVisible())
            Advance(VE::Time::get_unscaledDeltaTime());
    }

    void FinalScorePanel::Advance(float seconds)
    {
        engineTime += seconds;
        // Points land half a second of engine time after their line shows.
        for (size_t i = 0; i < pending.size();)
            if (pending[i].at <= engineTime)
            {
                AddPoints(pending[i].points);
                // The index stays where it is after an erase, because the next entry has moved
                // into this place.
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        // The flying line is drawn before the sequence moves on, so the frame that ends the step
        // still places it before the step hides it.
        if (sequence->StepAs<Step>() == Step::LineShown)
        {
            ShowFlyingPoints();
            // The fly-in: the last tenth of the line's interval, in engine time.
            const float flightStart = lineShownAt + 0.9f * lineInterval;
            const float flight = 0.1f * lineInterval;
            // With an interval of 1 second the flight runs from 0.9 to 1.0. Under fast-forward the
            // step ends after about a tenth of the interval, before the flight would begin, and
            // the row simply appears. A zero interval jumps to the end instead of dividing by
            // zero.
            if (engineTime >= flightStart)
                PlaceFlyingLine(flight > 0 ? std::min(1.0f, (engineTime - flightStart) / flight) : 1.0f);
        }

        sequence->PassTime(seconds * speedFactor);
        // One call may end several steps: at ten times the speed a frame of 0.12 seconds covers
        // 1.2 seconds of waits, enough for a gap and a whole line at the default times.
        while (sequence->TakeDue())
            switch (sequence->StepAs<Step>())
            {
                case Step::FirstGap:
                {
                    const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
                    if (company)
                        lines = BuildScoreLines(*company, [this](const GameProject& g) { return GenreFit(g); });
                    // A company yields at least the scored lines, so the table is empty only when
                    // there is no company. Record then stores no score but still shows the
                    // continue button, so the player can leave.
                    if (lines.empty())
                        Record();
                    else
                        ShowLine();
                    break;
                }
                case Step::LineShown:
                    if (flyingLine)
                        flyingLine->SetActive(false);
                    if (lastRow)
                        lastRow->SetActive(true);
                    sequence->GoTo(Step::LineGap);
                    sequence->Wait(lineGap);
                    break;
                case Step::LineGap:
                    // The line step repeats once per line.
                    if (shownLines < static_cast<int32_t>(lines.size()))
                        ShowLine();
                    else
                        Record();
                    break;
                default:
                    break;
            }
    }

    void FinalScorePanel::ShowLine()
    {
        // The caller makes sure that a line is left; shownLines is its index here and is raised
        // further down.
        const ScoreLine& line = lines[static_cast<size_t>(shownLines)];
        const mrt::Ref<mrt::String> text = Restyle(line.text);
        if (flyingLine)
        {
            flyingLine->SetActive(true);
            flyingLine->get_transform()->set_position(VE::Vector3(flyingStartX, flyingStartY, flyingStartZ));
            WidgetExtensions::SetChildText(flyingLine->get_transform(), text);
        }
        flyingTarget = line.points;
        if (flyingPoints)
            flyingPoints->get_gameObject()->SetActive(line.points > 0);
        if (lineTemplate && linesParent)
        {
            // The row is made at once but kept hidden: it already has its place in the list, which
            // gives the flight its target, and it appears when the line's step ends.
            lastRow = mrt::As<VE::GameObject>(VE::Object::Instantiate(lineTemplate, linesParent, false));
            if (lastRow)
            {
                lastRow->get_transform()->set_localScale(VE::Vector3(1, 1, 1));
                WidgetExtensions::SetChildText(lastRow->get_transform(), text);
                lastRow->SetActive(false);
            }
        }
        // A line worth less than one point can show its points part as +0, but nothing is queued
        // for it.
        if (line.points >= 1)
            pending.push_back({engineTime + kPointDelay, line.points});
        lineShownAt = engineTime;
        ShowFlyingPoints();
        ++shownLines;
        sequence->GoTo(Step::LineShown);
        sequence->Wait(lineInterval);
    }

    void FinalScorePanel::ShowFlyingPoints()
    {
        if (!flyingPoints || flyingTarget <= 0)
            return;
        // The count starts at 0 and stops at the target: for 1000 points it reads +500 after a
        // quarter of a second. At half a second it is complete, just when the queued points fall
        // due.
        const float t = std::min(1.0f, (engineTime - lineShownAt) / kFlyingCountSeconds);
        const auto shown = static_cast<int64_t>(std::floor(flyingTarget * t));
        VE::TextMesh::RtlTextSetter::SetCanvasText(flyingPoints, mrt::Str("+") + mrt::ToString(shown));
    }

    void FinalScorePanel::AddPoints(double points)
    {
        // The sum keeps its fractions and only the shown figure is rounded down. Two additions of
        // 10.6 show 21, where rounding each would show 20.
        countedPoints += points;
        // Each addition rolls on from wherever the digits are; a fast-forward
        // quickens the roll as it quickens the lines. The roll of an earlier
        // addition stops first: left running, a longer one ends after the
        // last and leaves its older total on the counter.
        if (const mrt::Ref<RollingNumber> rolling = mrt::As<RollingNumber>(scoreCounter))
            rolling->StopRolling();
        const mrt::WeakRef<FinalScorePanel> self(mrt::RefTo(this));
        RollingNumber::RollOn(scoreCounter, static_cast<int64_t>(std::floor(countedPoints)), StepDurationProvider::FromCallable([self] {
                                  const auto panel = self.Lock();
                                  // The speed is read when the roll asks for its length, so 0.35
                                  // seconds become 0.035 under fast-forward. If the panel is gone
                                  // the answer is 0.
                                  return panel ? panel->counterRollTime / panel->speedFactor : 0.0f;
                              }),
                              kCounterTag);
    }

    void FinalScorePanel::PlaceFlyingLine(float t)
    {
        if (!flyingLine || !lastRow)
            return;
        const VE::Vector3 from(flyingStartX, flyingStartY, flyingStartZ);
        const VE::Vector3 to = lastRow->get_transform()->get_position();
        flyingLine->get_transform()->set_position(VE::Vector3(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
        // At the end of the flight the line returns to its resting place, ready for the next
        // entry.
        if (t >= 1.0f)
            flyingLine->get_transform()->set_position(from);
    }

    void FinalScorePanel::Record()
    {
        // Under fast-forward the last lines' points may not have landed yet:
        // the record takes the sum of every counted line, and the counter
        // catches up as they land.
        const double total = CountedTotal(lines);
        recordedTotal = total;
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // The screen's data leaves the store to the game's store (the
        // screen's installer hands it over), as the records page that lists
        // these scores takes it.
        if (saveManager && company)
            saveManager->RecordBest(company->id ? company->id : company->name, company->name, total);
        if (continueButton)
            TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(continueButton, true);
        // Leaving the gap step for good keeps Advance from recording again on a later frame.
        // Advance still lands queued points after this.
        sequence->GoTo(Step::Done);
    }

    void FinalScorePanel::OnContinue()
    {
        mrt::WeakRef<FinalScorePanel> self{mrt::Ref<FinalScorePanel>(this)};
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<FinalScorePanel> panel = self.Lock())
                panel->Finish();
        }));
    }

    void FinalScorePanel::Finish()
    {
        // The notice is taken from the queue and the closing event scheduled before the game
        // resumes, so the running game finds both settled. The caller's OnDone follows, and the
        // change of screen comes last.
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (company && request && request->Notification)
            company->get_NotificationQueue()->Remove(request->Notification);
        if (company)
            EndEventScheduler::ScheduleEndEvent(*company);
        if (runningGame)
            runningGame->ResumeGame(true);
        if (request && request->OnDone)
            request->OnDone();
        RunScreenTransition(mrt::Str(UiStates::kInGame));
    }

    void FinalScorePanel::OnOutsideTap(int32_t count)
    {
        PanelBase::OnOutsideTap(count);
        // The speed stays up for the rest of this showing; OnShown sets it back to 1.
        speedFactor = kFastSpeed;
    }

    void FinalScorePanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (continueButton)
            continueButton->SetText(StaticHelpers::LocaGet(mrt::Str(kContinueKey)));
    }

    void FinalScorePanel::Bind(mrt::ClassBuilder<FinalScorePanel>& c)
    {
        // The strings are the names these members go by in reflection, so they can stay as they
        // are when a C++ member is renamed. The genres, the achievements and the special-entry
        // test are not bound and have to be set from code.
        c.Field("runningGame", &FinalScorePanel::runningGame);
        c.Field("saveManager", &FinalScorePanel::saveManager);
        c.Field("companyNameText", &FinalScorePanel::companyNameText);
        c.Field("continueButton", &FinalScorePanel::continueButton);
        c.Field("linesParent", &FinalScorePanel::linesParent);
        c.Field("lineTemplate", &FinalScorePanel::lineTemplate);
        c.Field("flyingLine", &FinalScorePanel::flyingLine);
        c.Field("flyingPoints", &FinalScorePanel::flyingPoints);
        c.Field("scoreCounter", &FinalScorePanel::scoreCounter);
        c.Field("lineGap", &FinalScorePanel::lineGap);
        c.Field("lineInterval", &FinalScorePanel::lineInterval);
        c.Field("counterRollTime", &FinalScorePanel::counterRollTime);
        c.Method("OnContinue", &FinalScorePanel::OnContinue);
    }

    void RegisterFinalScorePanelClasses(mrt::Assembly& assembly)
    {
        assembly.Register<FinalScorePanel>("Game", "FinalScorePanel");
    }
}
