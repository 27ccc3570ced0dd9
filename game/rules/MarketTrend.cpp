/*
 * Draws the market trend for a company, announces its start and end, and turns it into a factor
 * for a game. The state lives in the company's progress record and is made on first use, which is
 * why the weekly update and the factor both fetch it through GetTrendState. PickNewTrend first
 * sets the time of the next change, then either ends the running trend or may start a new one, and
 * Announce schedules the notice. Random numbers come from the company, so the number and order of
 * draws shape its later sequence.
 */
#include "game/rules/MarketTrend.h"
#include "game/rules/ReleaseRules.h"

#include <vector>

#include "Platform/ManagedRuntime/MathLib.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"

namespace Game
{
    // Pick chooses by position, so reordering these changes which group a given draw yields. The
    // texts are also compared with a project's audienceText.
    const char16_t* const MarketTrend::kTargetGroups[3] = {u"young", u"everyone", u"mature"};

    namespace
    {
        // A null text matches nothing, so a record without a kind falls through every test.
        bool Is(const mrt::Ref<mrt::String>& text, const char16_t* fixed) { return text && text->View() == fixed; }
        mrt::Ref<mrt::String> Loca(const char* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }

        // The list element at floor(r x count), drawn from the company.
        template <class T> const T& Pick(Company* company, const std::vector<T>& items)
        {
            // One number is drawn even for a single element. With three items, 0.5 gives
            // floor(1.5) = 1, the second; the clamp covers a product that reaches the size. The
            // list must not be empty, since size - 1 would wrap round.
            const double r = company->NextRandom();
            size_t i = static_cast<size_t>(mrt::Math::Floor(r * static_cast<double>(items.size())));
            if (i >= items.size())
                i = items.size() - 1;
            return items[i];
        }
    }

    // Without a director the clock reads 0.
    double MarketTrend::Elapsed() { return Director ? Director->GetGameTimeMs() : 0.0; }

    mrt::Ref<TrendState> MarketTrend::GetTrendState(Company* company)
    {
        if (!company->progress->trendState)
        {
            // Stored before the draw, because PickNewTrend reads the state back from the progress
            // record.
            company->progress->trendState = mrt::New<TrendState>();
            PickNewTrend(company);
        }
        return company->progress->trendState;
    }

    void MarketTrend::UpdateWeekly(Company* company)
    {
        const mrt::Ref<TrendState> state = GetTrendState(company);
        // A state made by the call above already has its next change in the future, so a first
        // call does not draw twice.
        if (state->NextChangeMs <= Elapsed())
            PickNewTrend(company);
    }

    void MarketTrend::PickNewTrend(Company* company)
    {
        const mrt::Ref<TrendState>& state = company->progress->trendState;
        const double r1 = company->NextRandom();
        // Set before any early return, so a period without a trend also has an end instead of
        // being drawn again each week. A draw of 0.5 gives (6 + 24) * 4 * 1000 = 120000 ms, which
        // is 30 weeks.
        state->NextChangeMs = Elapsed() + (r1 * 12 + 24) * 4 * 1000;
        // At office level 1 no trend is started; only the time moves on.
        if (company->officeLevel == 1)
            return;
        const mrt::Ref<MarketTrendRecord> old = state->Current;
        state->Current = nullptr;
        // A trend never follows a trend directly: its end fills a period.
        if (old)
        {
            Announce(company, old, nullptr);
            return;
        }
        // Half of the draws leave this period without a trend.
        if (company->NextRandom() < 0.5)
            return;

        // One number selects the kind by bands: up to 0.5 a genre, up to 0.7 a new topic, up to
        // 0.95 a target group, below 0.96 nothing, and the rest an unusual combination. A draw of
        // 0.8 thus gives a target group.
        const double r3 = company->NextRandom();
        mrt::Ref<MarketTrendRecord> next;
        if (r3 <= 0.5)
        {
            const auto genres = Weekly->GetAvailableGenres(company);
            std::vector<mrt::Ref<GameGenreType>> list(genres->begin(), genres->end());
            // Returning here keeps Pick from an empty list; Current is already null, so the period
            // simply has no trend.
            if (list.empty())
                return;
            const mrt::Ref<GameGenreType> genre = Pick(company, list);
            next = mrt::New<MarketTrendRecord>();
            next->Kind = mrt::String::New(kGenreKind);
            next->GenreId = genre->id;
            next->DisplayText = Loca("trend_genre_prefix") + genre->get_DisplayName();
        }
        else if (r3 <= 0.7)
        {
            next = mrt::New<MarketTrendRecord>();
            next->Kind = mrt::String::New(kNewTopicKind);
            next->DisplayText = Loca("trend_new_topic");
        }
        else if (r3 <= 0.95)
        {
            // Without this research the draw is spent and the period stays empty; no other kind
            // takes its place.
            if (!company->HasResearchedExpoPavilion())
                return;
            const std::vector<const char16_t*> groups(std::begin(kTargetGroups), std::end(kTargetGroups));
            next = mrt::New<MarketTrendRecord>();
            next->Kind = mrt::String::New(kTargetGroupKind);
            next->TargetGroup = mrt::String::New(Pick(company, groups));
            next->DisplayText = Loca("trend_target_group_prefix") + Weekly->GetLocalizedTextFor(next->TargetGroup);
        }
        else if (r3 < 0.96)
            return;
        else
        {
            next = mrt::New<MarketTrendRecord>();
            next->Kind = mrt::String::New(kUnusualComboKind);
            next->Strength = 1.0;
            next->DisplayText = Loca("trend_unusual_combination");
        }
        state->Current = next;
        Announce(company, nullptr, next);
    }

    // The callers pass exactly one of the two records: a new one for a start, an old one for an
    // end. If no text comes out, nothing is scheduled.
    void MarketTrend::Announce(Company* company, const mrt::Ref<MarketTrendRecord>& oldTrend, const mrt::Ref<MarketTrendRecord>& newTrend)
    {
        LocalText text;
        if (newTrend)
        {
            if (Is(newTrend->Kind, kGenreKind))
            {
                const std::vector<const char*> templates = {"trend_genre_notice_a", "trend_genre_notice_b"};
                const char* key = Pick(company, templates);
                mrt::Ref<GameGenreType> genre;
                // The record carries only the genre's id, so the genre is looked up again in the
                // list it was drawn from. Holding the list in the loop's own variable keeps it
                // alive while it is walked.
                for (const auto held = Weekly->GetAvailableGenres(company); const mrt::Ref<GameGenreType>& g : *held)
                    if (mrt::String::Equals(g->id, newTrend->GenreId))
                    {
                        genre = g;
                        break;
                    }
                if (!genre)
                    mrt::Throw<mrt::InvalidOperationException>("Sequence contains no matching element");
                text = LocalText::Format(LocalText::Lookup(mrt::Str(key)), {genre->GetDisplayText()});
            }
            else if (Is(newTrend->Kind, kNewTopicKind))
                text = LocalText::Lookup(mrt::Str("trend_new_topic_notice"));
            else if (Is(newTrend->Kind, kUnusualComboKind))
                text = LocalText::Lookup(mrt::Str("trend_unusual_combination_notice"));
            // A target-group trend starts without a notice.
        }
        else if (oldTrend)
        {
            // Drawn from a one-text list all the same: the draw keeps a
            // loaded game's random sequence.
            const std::vector<const char*> ended = {"trend_ended_notice"};
            text = LocalText::Lookup(mrt::Str(Pick(company, ended)));
        }
        // This is where target-group trends, which set no text above, leave without a notice.
        if (mrt::String::IsNullOrEmpty(text.Shown()))
            return;
        mrt::Ref<Notification> notice =
            mrt::New<Notification>(LocalText::Lookup(mrt::Str("trend_notice_header"), mrt::Str(StaticHelpers::kDefaultNote)), text);
        notice->type = kNoticeType;
        company->scheduledNotifications->Add(notice);
    }

    // The factor is 1.0 when nothing applies. It uses the director's company, and on a company
    // without a state the first call makes one, draws included.
    double MarketTrend::GetTrendFactor(GameProject* project)
    {
        const mrt::Ref<Company> company = Director->GetCompany();
        const mrt::Ref<MarketTrendRecord> t = GetTrendState(company.Get())->Current;
        if (!t)
            return 1.0;
        if (Is(t->Kind, kGenreKind))
            return project->genre && mrt::String::Equals(project->genre->id, t->GenreId) ? 1.2 : 1.0;
        if (Is(t->Kind, kNewTopicKind))
        {
            // One released game with the same topic removes the bonus. The game being judged must
            // not be in the list yet, or it would match itself.
            for (const mrt::Ref<GameProject>& g : *company->releasedGames)
                if (g->topic == project->topic)
                    return 1.0;
            return 1.2;
        }
        if (Is(t->Kind, kTargetGroupKind))
            return mrt::String::Equals(project->audienceText, t->TargetGroup) ? 1.2 : 1.0;
        if (Is(t->Kind, kUnusualComboKind))
        {
            // The usual order is turned round: a fit of 1 is punished with 0.85, 0.9 gives 1.1,
            // 0.8 gives 1.2, and any other value gives 1.4. The small tolerance absorbs rounding
            // in the computed fit.
            const double x = Weekly->GetTopicGenreFit(project, false);
            if (mrt::Math::Abs(x - 1) < 0.001)
                return 0.85;
            if (mrt::Math::Abs(x - 0.9) < 0.001)
                return 1.1;
            if (mrt::Math::Abs(x - 0.8) < 0.001)
                return 1.2;
            return 1.4;
        }
        return 1.0;
    }

    void MarketTrend::Bind(mrt::ClassBuilder<MarketTrend>& c)
    {
        // The injected services are used without null checks except for Director in Elapsed, so
        // injection has to come before the first draw that needs them.
        c.Field("Director", &MarketTrend::Director).Attr<injection::InjectAttribute>();
        c.Field("Genres", &MarketTrend::Genres).Attr<injection::InjectAttribute>();
        c.Field("Weekly", &MarketTrend::Weekly).Attr<injection::InjectAttribute>();
    }

    void RegisterMarketTrendClasses(mrt::Assembly& a)
    {
        a.Register<MarketTrend>("Game", "MarketTrend");
        // Registers the release rules along with the trend, so callers need no separate call for
        // them.
        RegisterReleaseRulesClasses(a);
    }
}
