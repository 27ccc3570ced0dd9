/*
 * Holds a game project's rules and moves its state to and from a save record. A project starts
 * with empty lists and a company's id and bonus; loading then injects the shared services and
 * fills the fields from the record, turning ids back into shared objects. Rule methods read that
 * state together with the company: they judge follow-up work, novelty, milestones and sales
 * figures. Progress flags live in the details object, which passes through the save record whole
 * and also carries the creation record. The Bind functions and the final registration describe
 * these classes to the managed runtime.
 */
#include "game/model/company/GameProject.h"

#include "Platform/Injection/Container.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/EventRecords.h"

#include <limits>
#include <vector>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/messages/LocalText.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"

namespace Game
{
    // Takes the company as an argument and tolerates absent details or staff, while
    // CanBeFollowedUp asks the director for the company and needs both to be present.
    bool GameProject::CanGetFollowUpWork(const Company& owner) const
    {
        // The current week must lie strictly after the release week, so a game released this week
        // does not qualify yet. A release week of zero or less is refused before any date is
        // computed from it.
        if (releaseWeek <= 0 || owner.week <= releaseWeek || (details && details->followUpFlag))
            return false;
        // Calendar years are compared, not elapsed weeks. A game released in year 3 qualifies
        // through the end of year 4 and is refused from the first week of year 5, whether it came
        // out early or late in year 3.
        if (Company::WeeksToDate(owner.week)->year - Company::WeeksToDate(releaseWeek)->year >= 2)
            return false;
        // One staff member whose condition carries this project's id is enough to refuse, so the
        // same game cannot be given out again while that condition stands. Members without a
        // condition are passed over.
        if (owner.staff)
            for (const mrt::Ref<Character>& member : *owner.staff)
                if (member && member->condition && mrt::String::Equals(member->condition->projectId, id))
                    return false;
        return true;
    }

    using TextList = mrt::List<mrt::Ref<mrt::String>>;

    // The containers are created up front because readers such as GetContributionShare look into
    // them without a null test.
    GameProjectDetails::GameProjectDetails()
        : contributions(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, double>>()),
          tags(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>()), notes(mrt::New<TextList>()),
          milestoneFlags(mrt::New<TextFlagTable>()), TopGameStaffIds(mrt::New<TextList>())
    {
    }

    // Each name is given apart from its member pointer, so renaming a C++ member does not change
    // the name the runtime knows. The two have to be kept in step by hand, and a new member stays
    // unknown to the runtime until it gets a line here.
    void GameProjectDetails::Bind(mrt::ClassBuilder<GameProjectDetails>& c)
    {
        c.Field("contributions", &GameProjectDetails::contributions);
        // CheckSalesMilestones raises this when check 1 or check 4 yields a value, and compares it
        // with the score tier before asking for check 4.
        c.Field("milestoneCount", &GameProjectDetails::milestoneCount);
        // The divisor in GetContributionShare. It is stored apart from the contributions table, so
        // code that changes one has to keep the other in agreement or the shares no longer add up
        // to 1.
        c.Field("contributionTotal", &GameProjectDetails::contributionTotal);
        c.Field("tags", &GameProjectDetails::tags);
        c.Field("onSale", &GameProjectDetails::onSale);
        c.Field("milestoneRecord", &GameProjectDetails::milestoneRecord);
        c.Field("fitNoticeShown", &GameProjectDetails::fitNoticeShown);
        c.Field("milestoneFlagA", &GameProjectDetails::milestoneFlagA);
        c.Field("milestoneFlagB", &GameProjectDetails::milestoneFlagB);
        c.Field("followUpFlag", &GameProjectDetails::followUpFlag);
        c.Field("unitPrice", &GameProjectDetails::unitPrice);
        c.Field("notes", &GameProjectDetails::notes);
        c.Field("milestoneFlags", &GameProjectDetails::milestoneFlags);
        c.Field("specialMarkerA", &GameProjectDetails::specialMarkerA);
        c.Field("specialMarkerB", &GameProjectDetails::specialMarkerB);
        c.Field("timeTotalStarted", &GameProjectDetails::timeTotalStarted);
        c.Field("forceComplete", &GameProjectDetails::forceComplete);
        c.Field("lastItemQueued", &GameProjectDetails::lastItemQueued);
        c.Field("fullyDeveloped", &GameProjectDetails::fullyDeveloped);
        c.Field("BugFixingDone", &GameProjectDetails::BugFixingDone);
        c.Field("BugFixStartTime", &GameProjectDetails::BugFixStartTime);
        c.Field("AreaAssignments", &GameProjectDetails::AreaAssignments);
        c.Field("QualityCredits", &GameProjectDetails::QualityCredits);
        c.Field("RateCBase", &GameProjectDetails::RateCBase);
        c.Field("ReviewSeen", &GameProjectDetails::ReviewSeen);
        c.Field("IsExtension", &GameProjectDetails::IsExtension);
        c.Field("IsServiceGame", &GameProjectDetails::IsServiceGame);
        c.Field("MinorPenalty", &GameProjectDetails::MinorPenalty);
        c.Field("MinorBonus", &GameProjectDetails::MinorBonus);
        c.Field("NameEdited", &GameProjectDetails::NameEdited);
        c.Field("EventAmount", &GameProjectDetails::EventAmount);
        c.Field("AdvanceTaken", &GameProjectDetails::AdvanceTaken);
        c.Field("InvestorRefused", &GameProjectDetails::InvestorRefused);
        c.Field("TopHit", &GameProjectDetails::TopHit);
        c.Field("RepeatsLastCombination", &GameProjectDetails::RepeatsLastCombination);
        c.Field("SpecialistsMatched", &GameProjectDetails::SpecialistsMatched);
        c.Field("PredecessorTooRecent", &GameProjectDetails::PredecessorTooRecent);
        c.Field("BenchmarkReset", &GameProjectDetails::BenchmarkReset);
        c.Field("TrendFactor", &GameProjectDetails::TrendFactor);
        c.Field("StaffScore", &GameProjectDetails::StaffScore);
        c.Field("ScoreBeforeRaise", &GameProjectDetails::ScoreBeforeRaise);
        c.Field("TopGameStaffIds", &GameProjectDetails::TopGameStaffIds);
        c.Field("Withdrawn", &GameProjectDetails::Withdrawn);
        c.Field("ProfitableThisWeek", &GameProjectDetails::ProfitableThisWeek);
        // When positive, GetSalesFigures divides the week's revenue by this to get back to the
        // amount from which units are counted.
        c.Field("ProjectTermValue", &GameProjectDetails::ProjectTermValue);
        c.Field("ChartBaseWeek", &GameProjectDetails::ChartBaseWeek);
        c.Field("ExtensionPotential", &GameProjectDetails::ExtensionPotential);
        c.Field("IsFirstSalesWeek", &GameProjectDetails::IsFirstSalesWeek);
        c.Field("RunningCostHistory", &GameProjectDetails::RunningCostHistory);
        c.Field("AudienceAtRelease", &GameProjectDetails::AudienceAtRelease);
        c.Field("FlopRelease", &GameProjectDetails::FlopRelease);
        c.Field("HadReleaseLoss", &GameProjectDetails::HadReleaseLoss);
        c.Field("ResultPercent", &GameProjectDetails::ResultPercent);
        c.Field("ResultCode", &GameProjectDetails::ResultCode);
        c.Field("TopHitEventShown", &GameProjectDetails::TopHitEventShown);
        c.Field("SponsorHighStakes", &GameProjectDetails::SponsorHighStakes);
        c.Field("SponsorName", &GameProjectDetails::SponsorName);
        c.Field("Interview", &GameProjectDetails::Interview);
        c.Field("GenreQuiz", &GameProjectDetails::GenreQuiz);
        c.Field("ContractLocks", &GameProjectDetails::ContractLocks);
        c.Field("ProjectTermInt", &GameProjectDetails::ProjectTermInt);
        c.Field("decisionAvailable", &GameProjectDetails::decisionAvailable);
        c.Field("decisionTaken", &GameProjectDetails::decisionTaken);
        c.Field("decisionOpened", &GameProjectDetails::decisionOpened);
        // GameProject keeps its own reference to the creation record but does not bind it.
        // ToSaveData stores that reference here, and FromSaveData takes it back, so the record
        // travels with the details.
        c.Field("creation", &GameProjectDetails::creation);
    }

    // The flat form of a project. Genres, topic, platforms and extras appear as ids and the bundle
    // as a number, because those objects are shared with the catalogues or the company and have to
    // be looked up again on loading.
    void GameProjectSaveRecord::Bind(mrt::ClassBuilder<GameProjectSaveRecord>& c)
    {
        using R = GameProjectSaveRecord;
        c.Field("salesScore", &R::salesScore);
        c.Field("bugs", &R::bugs);
        c.Field("extraFigure", &R::extraFigure);
        c.Field("totalCost", &R::totalCost);
        c.Field("unitsSold", &R::unitsSold);
        c.Field("previousFigure", &R::previousFigure);
        c.Field("designPoints", &R::designPoints);
        // Zero stands for no bundle, so a real bundle numbered 0 would not be found again on
        // loading.
        c.Field("bundleKey", &R::bundleKey);
        c.Field("figureB", &R::figureB);
        c.Field("figureA", &R::figureA);
        c.Field("features", &R::features);
        c.Field("valuedResearch", &R::valuedResearch);
        c.Field("details", &R::details);
        c.Field("bugsInFlight", &R::bugsInFlight);
        c.Field("categoryText", &R::categoryText);
        c.Field("genreId", &R::genreId);
        c.Field("bonus", &R::bonus);
        c.Field("id", &R::id);
        c.Field("figureC", &R::figureC);
        c.Field("extraRef", &R::extraRef);
        c.Field("extraIds", &R::extraIds);
        c.Field("weekCost", &R::weekCost);
        c.Field("currentFigure", &R::currentFigure);
        c.Field("weekExtra", &R::weekExtra);
        c.Field("weekRevenue", &R::weekRevenue);
        c.Field("reviewValue", &R::reviewValue);
        c.Field("platformIds", &R::platformIds);
        c.Field("releaseWeek", &R::releaseWeek);
        c.Field("multiplier", &R::multiplier);
        c.Field("totalRevenue", &R::totalRevenue);
        c.Field("flagD", &R::flagD);
        c.Field("reviews", &R::reviews);
        c.Field("salesHistory", &R::salesHistory);
        c.Field("score", &R::score);
        c.Field("secondGenreId", &R::secondGenreId);
        c.Field("predecessorId", &R::predecessorId);
        c.Field("salesEnded", &R::salesEnded);
        c.Field("state", &R::state);
        c.Field("audienceText", &R::audienceText);
        c.Field("techPoints", &R::techPoints);
        c.Field("name", &R::name);
        c.Field("topicId", &R::topicId);
        c.Field("figureD", &R::figureD);
        c.Field("unitsLimit", &R::unitsLimit);
        // A zero here makes FromSaveData ask the sales rules for the unit.
        c.Field("salesScoreUnit", &R::salesScoreUnit);
        c.Field("flagC", &R::flagC);
        c.Field("counterE", &R::counterE);
    }

    // Creates the containers and default texts first, so that a project made without a company is
    // still usable by code that walks its lists. Injected services are not available yet at this
    // time.
    GameProject::GameProject(const mrt::Ref<Company>& company)
        : platforms(mrt::New<mrt::List<mrt::Ref<Platform>>>()), categoryText(mrt::Str(std::u16string_view(kDefaultCategory))),
          audienceText(mrt::Str(std::u16string_view(kDefaultAudience))), extras(mrt::New<mrt::List<mrt::Ref<ConfigurationItem>>>()),
          salesHistory(mrt::New<mrt::List<double>>()), features(mrt::New<mrt::List<mrt::Ref<ResearchItem>>>()),
          reviews(mrt::New<mrt::List<mrt::Ref<GameReview>>>()), details(mrt::New<GameProjectDetails>())
    {
        // Without a company the project gets no id and no bonus from here.
        if (!company)
            return;
        id = company->NewId();
        if (company->carriedBonus.HasValue())
        {
            const double v = company->carriedBonus.Value();
            bonus = v;
            // The project takes the whole carried bonus and leaves a third, rounded down, for the
            // next one. A carried 10 gives this project 10 and leaves 3; the next gets 3 and
            // leaves 1; the one after gets 1 and leaves 0.
            company->carriedBonus = mrt::Math::Floor(v / 3.0);
        }
    }

    // Keeps the order of extras, repeats included, so that SetExtrasFromIds can rebuild the list
    // position by position.
    mrt::Ref<TextList> GameProject::GetExtraIds() const
    {
        auto ids = mrt::New<TextList>();
        for (const mrt::Ref<ConfigurationItem>& e : *extras)
        {
            if (!e)
                mrt::ThrowNullReference();
            ids->Add(e->id);
        }
        return ids;
    }

    // Resolves each id against the injected configuration, so it can run only after injection. The
    // new list replaces extras and is also returned: the caller holds the project's own list, not
    // a copy.
    mrt::Ref<mrt::List<mrt::Ref<ConfigurationItem>>> GameProject::SetExtrasFromIds(const mrt::Ref<TextList>& ids)
    {
        if (!ids || !configuration)
            mrt::ThrowNullReference();
        mrt::Ref<mrt::List<mrt::Ref<ConfigurationItem>>> all = configuration->GetItems();
        auto result = mrt::New<mrt::List<mrt::Ref<ConfigurationItem>>>();
        for (const mrt::Ref<mrt::String>& wanted : *ids)
        {
            // The first item with a matching id wins. An id that matches nothing adds a null,
            // which keeps the result as long as the id list and each entry at the position of its
            // id.
            mrt::Ref<ConfigurationItem> found;
            if (all)
                for (const mrt::Ref<ConfigurationItem>& e : *all)
                    if (e && mrt::String::Equals(e->id, wanted))
                    {
                        found = e;
                        break;
                    }
            result->Add(found);
        }
        extras = result;
        return result;
    }

    // Reports the booked totals plus the week still waiting to be booked, without changing the
    // project, so it can be called repeatedly without counting the week twice.
    GameProject::SalesFigures GameProject::GetSalesFigures() const
    {
        SalesFigures f{salesScore, totalRevenue, totalCost, figureB};
        // Pending revenue decides whether there is a pending week at all: without it, a pending
        // cost or extra is ignored too.
        if (!weekRevenue.HasValue())
            return f;
        // The pending week as the next step books it: units from the base
        // before a contract's share, money as paid.
        const double r = weekRevenue.Value();
        const mrt::Nullable<double> term = details ? details->ProjectTermValue : mrt::Nullable<double>();
        // With revenue 1000, a term of 0.25 and a unit of 10, the base is 4000 and 400 units are
        // added, while revenue rises by 1000. With no term, or one of zero or less, the base is
        // the revenue itself, which also avoids a division by zero.
        const double base = term.HasValue() && term.Value() > 0 ? r / term.Value() : r;
        // A unit of zero or less would make the division meaningless, so no units are added then,
        // though money and cost still count.
        if (salesScoreUnit > 0)
            f.units += mrt::Math::Floor(base / salesScoreUnit);
        f.revenue += mrt::Math::Floor(r);
        if (weekCost.HasValue())
            f.cost += mrt::Math::Floor(weekCost.Value());
        if (weekExtra.HasValue())
            f.fans += weekExtra.Value();
        return f;
    }

    // Tries the milestones in a fixed order and returns the first value found, so one call reports
    // at most one. The flags and the count in the details stop repeats across calls, which makes
    // calling this a change of state. Needs the injected services and the details.
    mrt::Nullable<double> GameProject::CheckSalesMilestones()
    {
        mrt::Ref<Company> c = director->GetCompany();
        mrt::Ref<GameProjectDetails> d = details;
        // Asked on each call whatever the age of the game, and ahead of the others, so a value
        // here postpones them to a later call.
        mrt::Nullable<double> a = milestones->Check(1, c.Get(), this);
        if (a.HasValue())
        {
            d->milestoneCount += 1;
            return a;
        }
        // The number of entries in the sales history stands for the weeks on sale, so the
        // thresholds below count entries, not calendar weeks since release.
        const int32_t weeks = salesHistory->Count();
        if (d->milestoneRecord && weeks > 1 && !d->milestoneRecord->flag)
        {
            // Set before the check, so this record is asked once even if the check yields nothing.
            // Its answer is returned either way, which means an empty one also ends this call
            // without trying the later checks.
            d->milestoneRecord->flag = true;
            return milestones->Check(2, c.Get(), this);
        }
        // A side notice rather than a milestone: it does not return, so the checks below still run
        // in the same call. It needs at least three history entries and a fit strictly under 0.8;
        // a fit of exactly 0.8 raises nothing. The flag limits it to one notice per game.
        if (c->HasResearchedExpoPavilion() && !d->fitNoticeShown && weeks > 2 && platformCatalog->GetAudienceFit(platforms, audienceText) < 0.8)
        {
            d->fitNoticeShown = true;
            fitNotifier->RaiseLowFitNotice(c.Get(), this);
        }
        if (weeks > 3)
        {
            // The review marks a top hit on the details; the top-hit event is
            // asked for such a game only.
            if (d->milestoneFlagA || d->TopHit)
            {
                // Nothing is recorded here when a value comes back, so this method by itself does
                // not keep check 3 from being asked again next time.
                mrt::Nullable<double> b = milestones->Check(3, c.Get(), this);
                if (b.HasValue())
                    return b;
            }
            if (weeks > 7)
            {
                // Scores of 10 and up give tier 3, from 8 tier 2, below that tier 1. As the next
                // test also wants a score of exactly 10, the tier is 3 whenever it passes, and in
                // effect milestoneCount may be at most 3.
                const int32_t tier = score >= 10 ? 3 : score >= 8 ? 2 : 1;
                if (tier >= d->milestoneCount && score == 10.0 && !d->milestoneFlagB)
                {
                    mrt::Nullable<double> u = milestones->Check(4, c.Get(), this);
                    // The count and flag change only when the check yields a value, so an empty
                    // answer leaves check 4 open for a later call.
                    if (u.HasValue())
                    {
                        d->milestoneCount += 1;
                        d->milestoneFlagB = true;
                        return u;
                    }
                }
            }
        }
        return {};
    }

    // The first genre is required and a missing one throws; the second is optional and adds the
    // separator only when present.
    mrt::Ref<mrt::String> GameProject::GetGenreText() const
    {
        if (!genre)
            mrt::ThrowNullReference();
        mrt::Ref<mrt::String> text = genre->get_DisplayName();
        if (secondGenre)
            text = text + mrt::Str(std::u16string_view(kGenreSeparator)) + secondGenre->get_DisplayName();
        return text;
    }

    // Builds the same shape as GetGenreText, but from LocalText parts instead of finished display
    // strings. A change to the layout of one belongs in the other as well.
    LocalText GameProject::GetGenreLocalText() const
    {
        if (!genre)
            mrt::ThrowNullReference();
        LocalText text = genre->GetDisplayText();
        if (secondGenre)
            text = text + LocalText(mrt::Str(std::u16string_view(kGenreSeparator))) + secondGenre->GetDisplayText();
        return text;
    }

    // Compares this project with the company's earlier games and records what is new about it.
    // Call it before the project joins either game list: otherwise it would meet itself there and
    // count as surpassed and repeated. Flags are only ever set to true here, never cleared, and
    // the creation record must already exist.
    void GameProject::MarkNovelty(const Company& company)
    {
        // The engine's level: what its parts are worth.
        const auto engineLevel = [](const ResearchBundle& engine) { return engine.qualityTotal; };
        GameCreationRecord& record = *creation;
        // Released and other games are joined into one local list so that both are judged by the
        // same loops. Either list may be absent.
        std::vector<mrt::Ref<GameProject>> earlier;
        if (company.releasedGames)
            earlier.assign(company.releasedGames->begin(), company.releasedGames->end());
        if (company.otherGames)
            earlier.insert(earlier.end(), company.otherGames->begin(), company.otherGames->end());
        const mrt::Ref<GameProject> predecessor = mrt::String::IsNullOrEmpty(predecessorId) ? nullptr : company.FindGameById(predecessorId);
        if (bundle)
        {
            bool surpassed = false;
            // A tie counts as surpassed. If the best earlier engine has level 40, this one needs
            // more than 40 to be the newest; with no earlier engine to compare, it is the newest
            // at any level.
            for (const mrt::Ref<GameProject>& g : earlier)
                surpassed = surpassed || (g && g->bundle && engineLevel(*g->bundle) >= engineLevel(*bundle));
            if (!surpassed)
                record.newestEngine = true;
        }
        bool repeated = false;
        bool knownTopic = false;
        for (const mrt::Ref<GameProject>& g : earlier)
        {
            if (!g)
                continue;
            // A combination is the exact trio of first genre, second genre and topic, compared as
            // object identity. Swapping the two genres therefore makes a different combination,
            // and two games without a second genre match on that part. The topic alone is compared
            // by id below.
            repeated = repeated || (g->secondGenre.Get() == secondGenre.Get() && g->genre.Get() == genre.Get() && g->topic.Get() == topic.Get());
            knownTopic = knownTopic || (g->topic && topic && mrt::String::Equals(g->topic->id, topic->id));
        }
        if (!repeated)
        {
            // Only a new combination changes the factor; a repeated one leaves it as it was.
            noveltyFactor = 2.0;
            record.newCombination = true;
        }
        if (!knownTopic)
            record.newTopic = true;
        if (predecessor)
        {
            // The engine number decides whether it is the same one, the level whether it is a
            // newer one. A different engine of equal or lower level sets neither flag, while a
            // predecessor with no engine makes any engine count as newer.
            if (bundle && predecessor->bundle && bundle->number == predecessor->bundle->number)
                record.sameEngineAsPredecessor = true;
            else if (bundle && (!predecessor->bundle || engineLevel(*bundle) > engineLevel(*predecessor->bundle)))
                record.newerEngineThanPredecessor = true;
        }
    }

    // Returns the member's part of the total as a fraction: 30 out of a total of 120 gives 0.25.
    // The details must be present.
    double GameProject::GetContributionShare(const mrt::Ref<Character>& member) const
    {
        if (!member)
            mrt::ThrowNullReference();
        const double total = details->contributionTotal;
        // The bound is the smallest positive double, so this in effect tests for a total of zero,
        // where the division below would yield infinity or not a number. Small but real totals
        // still pass.
        if (mrt::Math::Abs(total) <= std::numeric_limits<double>::denorm_min())
            return 0.0;
        double value = 0;
        // A member without an id, or one who contributed nothing to this project, has a share of
        // zero rather than being an error.
        if (!member->id || !details->contributions->TryGetValue(member->id, value))
            return 0.0;
        return value / total;
    }

    // A project without a category text counts as not fixed.
    bool GameProject::IsNotFixedCategory() const
    {
        return !categoryText || categoryText->View() != kFixedCategory;
    }

    // Applies the limits of CanGetFollowUpWork to the director's current company: no earlier
    // follow-up, a week after release, fewer than two calendar years gone by, and no staff member
    // whose condition names this project.
    bool GameProject::CanBeFollowedUp() const
    {
        if (details->followUpFlag)
            return false;
        mrt::Ref<Company> c = director->GetCompany();
        if (!(c->week > releaseWeek))
            return false;
        const int32_t y0 = Company::WeeksToDate(releaseWeek)->year;
        if (c->get_CurrentDate()->year - 2 >= y0)
            return false;
        for (const mrt::Ref<Character>& member : *c->staff)
            if (member && member->condition && mrt::String::Equals(member->condition->projectId, id))
                return false;
        return true;
    }

    // Builds the record without copying the deeper objects: details, reviews and sales history are
    // the project's own. Later changes to them show in the record, so it has to be written out
    // before the game moves on if it is to be a snapshot.
    mrt::Ref<GameProjectSaveRecord> GameProject::ToSaveData() const
    {
        auto r = mrt::New<GameProjectSaveRecord>();
        r->salesScore = salesScore;
        r->bugs = bugs;
        // A zero is left out of the record; FromSaveData then leaves the field untouched.
        if (!(extraFigure == 0.0))
            r->extraFigure = extraFigure;
        r->totalCost = totalCost;
        r->unitsSold = unitsSold;
        r->previousFigure = previousFigure;
        r->designPoints = designPoints;
        r->bundleKey = bundle ? bundle->number : 0;
        r->figureB = figureB;
        r->figureA = figureA;
        // Created even when the project has no feature list, so a null list comes back from a save
        // as an empty one. For valuedResearch below, null stays null.
        r->features = mrt::New<mrt::List<mrt::Ref<ResearchItemImportable>>>();
        if (features)
            for (const mrt::Ref<ResearchItem>& f : *features)
            {
                if (!f)
                    mrt::ThrowNullReference();
                r->features->Add(f->ToImportable());
            }
        if (valuedResearch)
        {
            // Each record carries the item's own value, so that loading the
            // projects after the company keeps the company's values.
            r->valuedResearch = mrt::New<mrt::List<mrt::Ref<SavedResearchValue>>>();
            for (const mrt::Ref<ResearchItem>& item : *valuedResearch)
            {
                if (!item)
                    mrt::ThrowNullReference();
                auto v = mrt::New<SavedResearchValue>();
                v->id = item->Id;
                v->value = item->SavedValue;
                r->valuedResearch->Add(v);
            }
        }
        // Must precede the writing of the details, since the record has no field of its own for
        // the creation data. The method is const, yet this changes the details object the project
        // points to.
        if (details)
            details->creation = creation;
        r->details = details;
        r->bugsInFlight = bugsInFlight;
        r->categoryText = categoryText;
        r->genreId = genre ? genre->id : nullptr;
        r->bonus = bonus;
        r->id = id;
        r->figureC = figureC;
        r->extraRef = extraRef;
        r->extraIds = GetExtraIds();
        r->weekCost = weekCost;
        r->currentFigure = currentFigure;
        r->weekExtra = weekExtra;
        r->weekRevenue = weekRevenue;
        // An absent review value is written as zero, and FromSaveData reads zero as absent. A
        // genuine zero therefore cannot be told apart after loading.
        r->reviewValue = reviewValue.GetValueOrDefault();
        r->platformIds = mrt::New<TextList>();
        for (const mrt::Ref<Platform>& p : *platforms)
        {
            if (!p)
                mrt::ThrowNullReference();
            r->platformIds->Add(p->id);
        }
        r->releaseWeek = releaseWeek;
        r->multiplier = multiplier;
        r->totalRevenue = totalRevenue;
        r->flagD = flagD;
        r->reviews = reviews;
        r->salesHistory = salesHistory;
        r->score = score;
        r->secondGenreId = secondGenre ? secondGenre->id : nullptr;
        r->predecessorId = predecessorId;
        r->salesEnded = salesEnded;
        r->state = state;
        r->audienceText = audienceText;
        r->techPoints = techPoints;
        r->name = name;
        r->topicId = topic ? topic->id : nullptr;
        r->figureD = figureD;
        r->unitsLimit = unitsLimit;
        r->flagC = flagC;
        r->counterE = counterE;
        return r;
    }

    namespace
    {
        // Ends the load with a FormatException that names the field and the id. The id must not be
        // null, as its text goes into the message.
        [[noreturn]] void RefuseUnknownId(const char* member, const mrt::Ref<mrt::String>& id)
        {
            mrt::Throw<mrt::FormatException>(std::string("GameProjectSaveRecord: ") + member + " names nothing the game knows: \"" + id->ToUtf8() + "\"");
        }
    }

    // Fills the project from a record, using the injected director and catalogues, so injection
    // has to come first. A null record changes nothing. An unknown genre, topic or platform throws
    // partway, after name and id are already replaced, so a project whose load failed should not
    // be kept.
    void GameProject::FromSaveData(const mrt::Ref<GameProjectSaveRecord>& r, const mrt::Ref<Company>& c)
    {
        if (!r)
            return;
        name = r->name;
        // A record with a missing or empty id gets a fresh one, since follow-ups and staff
        // conditions find the project by its id.
        id = (r->id && r->id->Length() > 0) ? r->id : director->NewGuidString();
        if (r->genreId || r->secondGenreId)
        {
            mrt::Ref<mrt::List<mrt::Ref<GameGenreType>>> all = genres->GetAll();
            // Returns the catalogue's own object or null. Sharing that object matters, because
            // MarkNovelty compares genres by identity.
            auto find = [&](const mrt::Ref<mrt::String>& gid) -> mrt::Ref<GameGenreType> {
                for (const mrt::Ref<GameGenreType>& g : *all)
                    if (g && mrt::String::Equals(g->id, gid))
                        return g;
                return nullptr;
            };
            if (r->genreId)
                genre = find(r->genreId);
            if (r->secondGenreId)
                secondGenre = find(r->secondGenreId);
            // The game's rules read the genre of every game without a test:
            // an id the data does not know marks a damaged or foreign save. An
            // unknown second genre is only dropped, as the second is optional.
            if (r->genreId && !genre)
                RefuseUnknownId("genreId", r->genreId);
        }
        if (r->topicId)
        {
            // Cleared first, so that an unknown id is noticed below instead of leaving an older
            // topic in place.
            topic = nullptr;
            if (topics->topics)
                for (const mrt::Ref<Topic>& t : *topics->topics)
                    if (t && mrt::String::Equals(t->id, r->topicId))
                    {
                        topic = t;
                        break;
                    }
            if (!topic)
                RefuseUnknownId("topicId", r->topicId);
        }
        if (r->platformIds)
        {
            // An id that resolves to nothing marks a damaged or foreign
            // save: the game would show and sell the game on no platform.
            mrt::Ref<mrt::List<mrt::Ref<Platform>>> catalogue = platformCatalog->GetAllPlatforms();
            platforms = mrt::New<mrt::List<mrt::Ref<Platform>>>();
            for (const mrt::Ref<mrt::String>& pid : *r->platformIds)
            {
                mrt::Ref<Platform> found;
                // Keeps the first match across both lists: the catalogue is searched before the
                // company's own platforms, so it wins if an id occurs in both. Without a company
                // only the catalogue counts.
                auto search = [&](const mrt::Ref<mrt::List<mrt::Ref<Platform>>>& list) {
                    if (list && !found)
                        for (const mrt::Ref<Platform>& p : *list)
                            if (p && mrt::String::Equals(p->id, pid))
                            {
                                found = p;
                                return;
                            }
                };
                search(catalogue);
                if (c)
                    search(c->ownPlatforms);
                if (!found)
                    RefuseUnknownId("platformIds", pid ? pid : mrt::Str("null"));
                platforms->Add(found);
            }
        }
        categoryText = r->categoryText;
        audienceText = r->audienceText;
        predecessorId = r->predecessorId;
        bonus = r->bonus;
        techPoints = r->techPoints;
        bugs = r->bugs;
        bugsInFlight = r->bugsInFlight;
        designPoints = r->designPoints;
        score = r->score;
        reviews = r->reviews;
        totalCost = r->totalCost;
        unitsSold = r->unitsSold;
        unitsLimit = r->unitsLimit;
        salesScore = r->salesScore;
        // An absent history keeps the list from the constructor, because CheckSalesMilestones
        // counts its entries without a null test.
        if (r->salesHistory)
            salesHistory = r->salesHistory;
        if (r->extraRef.HasValue())
            extraRef = r->extraRef;
        weekCost = r->weekCost;
        // Undoes the zero that ToSaveData writes for an absent review value, so the field stays
        // unset instead of becoming a value of zero.
        if (mrt::Math::Abs(r->reviewValue) > std::numeric_limits<double>::denorm_min())
            reviewValue = r->reviewValue;
        if (r->extraIds)
            SetExtrasFromIds(r->extraIds);
        previousFigure = r->previousFigure;
        figureA = r->figureA;
        figureB = r->figureB;
        figureC = r->figureC;
        releaseWeek = r->releaseWeek;
        state = r->state;
        figureD = r->figureD;
        // A stored unit wins; zero means it has to be computed, or stays zero without sales rules.
        // The rules are handed this project while features, bundle and details are not yet loaded,
        // so they can rely only on the fields assigned above. The revenue fallback further down
        // needs this unit.
        salesScoreUnit = r->salesScoreUnit != 0.0 ? r->salesScoreUnit : (salesRules ? salesRules->ComputeSalesScoreUnit(this) : 0.0);
        multiplier = r->multiplier;
        features = nullptr;
        if (r->features)
        {
            features = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
            // Entries that are null or convert to nothing are dropped without an error, unlike an
            // unknown platform, which stops the load.
            for (const mrt::Ref<ResearchItemImportable>& f : *r->features)
                if (f)
                    if (mrt::Ref<ResearchItem> item = f->ToResearchItem())
                        features->Add(item);
        }
        // The bundle is the company's own object, found by number, so the company's bundles must
        // be loaded before its projects. A number with no match leaves the project without a
        // bundle; zero or a missing company leaves the field alone.
        if (r->bundleKey != 0 && c)
        {
            bundle = nullptr;
            for (const mrt::Ref<ResearchBundle>& b : *c->researchBundles)
                if (b && b->number == r->bundleKey)
                {
                    bundle = b;
                    break;
                }
        }
        if (r->valuedResearch)
        {
            valuedResearch = mrt::New<mrt::List<mrt::Ref<ResearchItem>>>();
            for (const mrt::Ref<SavedResearchValue>& v : *r->valuedResearch)
                if (v)
                    if (mrt::Ref<ResearchItem> item = researchValueConverter->FromRecord(v))
                        valuedResearch->Add(item);
        }
        if (r->flagD)
            flagD = true;
        // Both objects exist after a load even if the record has neither, so the rule methods can
        // use them without a test. The creation record is looked up in the details chosen just
        // here, which fixes the order of these two lines.
        details = r->details ? r->details : mrt::New<GameProjectDetails>();
        creation = details->creation ? details->creation : mrt::New<GameCreationRecord>();
        currentFigure = r->currentFigure;
        weekExtra = r->weekExtra;
        weekRevenue = r->weekRevenue;
        // The saved flag as it stands: a game whose units reached their limit
        // keeps selling until the next weekly step ends its sales (with its
        // notice), and a running service game sells on at its limit, so
        // deriving the flag from the units here would end either early and
        // make the loaded career differ from the one that was saved.
        salesEnded = r->salesEnded;
        // A record without revenue gets it derived from units: 1200 units at 7.5 each give 9000.
        // This relies on salesScore and salesScoreUnit having been set above.
        totalRevenue = r->totalRevenue.HasValue() ? r->totalRevenue.Value() : mrt::Math::Floor(salesScore * salesScoreUnit);
        if (r->extraFigure.HasValue())
            extraFigure = r->extraFigure;
        flagC = r->flagC;
        counterE = r->counterE;
    }

    // The way from a record to a working project. No record gives null, while a missing container
    // throws, since the load cannot resolve ids without the injected services. The company may be
    // null, at the price of its own platforms and bundles not being found.
    mrt::Ref<GameProject> GameProject::Load(const mrt::Ref<GameProjectSaveRecord>& record, const mrt::Ref<Company>& company,
                                            const mrt::Ref<injection::Container>& container)
    {
        if (!record)
            return nullptr;
        if (!container)
            mrt::ThrowNullReference();
        mrt::Ref<GameProject> p = mrt::New<GameProject>(company);
        // Has to stand between construction and FromSaveData, which reads the genre, topic and
        // platform catalogues straight from the injected fields.
        container->Inject(p);
        p->FromSaveData(record, company);
        return p;
    }

    // The fields carrying the inject attribute are the services the container supplies; a service
    // added to the class needs that attribute here, or it is not marked for injection.
    void GameProject::Bind(mrt::ClassBuilder<GameProject>& c)
    {
        using P = GameProject;
        c.Field("configuration", &P::configuration).Attr<injection::InjectAttribute>();
        c.Field("milestones", &P::milestones).Attr<injection::InjectAttribute>();
        c.Field("director", &P::director).Attr<injection::InjectAttribute>();
        c.Field("platformCatalog", &P::platformCatalog).Attr<injection::InjectAttribute>();
        c.Field("fitNotifier", &P::fitNotifier).Attr<injection::InjectAttribute>();
        c.Field("genres", &P::genres).Attr<injection::InjectAttribute>();
        c.Field("topics", &P::topics).Attr<injection::InjectAttribute>();
        c.Field("salesRules", &P::salesRules).Attr<injection::InjectAttribute>();
        c.Field("researchValueConverter", &P::researchValueConverter).Attr<injection::InjectAttribute>();
        // From here on the fields are the project's own state, without the attribute. Binding a
        // field does not put it in a save: ToSaveData and FromSaveData copy by hand, so a new
        // saved field needs a line in both and in the record's Bind.
        c.Field("id", &P::id);
        c.Field("name", &P::name);
        c.Field("genre", &P::genre);
        c.Field("secondGenre", &P::secondGenre);
        c.Field("topic", &P::topic);
        c.Field("platforms", &P::platforms);
        c.Field("bundle", &P::bundle);
        c.Field("state", &P::state);
        c.Field("categoryText", &P::categoryText);
        c.Field("audienceText", &P::audienceText);
        c.Field("extras", &P::extras);
        c.Field("salesHistory", &P::salesHistory);
        c.Field("features", &P::features);
        c.Field("score", &P::score);
        c.Field("reviews", &P::reviews);
        c.Field("totalCost", &P::totalCost);
        c.Field("bonus", &P::bonus);
        c.Field("techPoints", &P::techPoints);
        c.Field("bugs", &P::bugs);
        c.Field("bugsInFlight", &P::bugsInFlight);
        c.Field("designPoints", &P::designPoints);
        c.Field("unitsSold", &P::unitsSold);
        c.Field("unitsLimit", &P::unitsLimit);
        // Not copied by ToSaveData, so its value does not survive a save and load.
        c.Field("unsavedValue", &P::unsavedValue);
        c.Field("releaseWeek", &P::releaseWeek);
        c.Field("figureA", &P::figureA);
        c.Field("figureB", &P::figureB);
        c.Field("figureC", &P::figureC);
        c.Field("previousFigure", &P::previousFigure);
        c.Field("figureD", &P::figureD);
        c.Field("reviewValue", &P::reviewValue);
        c.Field("currentFigure", &P::currentFigure);
        c.Field("weekExtra", &P::weekExtra);
        c.Field("multiplier", &P::multiplier);
        c.Field("totalRevenue", &P::totalRevenue);
        c.Field("details", &P::details);
        c.Field("salesEnded", &P::salesEnded);
        c.Field("predecessorId", &P::predecessorId);
        c.Field("salesScore", &P::salesScore);
        c.Field("weekRevenue", &P::weekRevenue);
        c.Field("extraFigure", &P::extraFigure);
        c.Field("flagC", &P::flagC);
        c.Field("counterE", &P::counterE);
        c.Field("valuedResearch", &P::valuedResearch);
        c.Field("extraRef", &P::extraRef);
        c.Field("weekCost", &P::weekCost);
        c.Field("flagD", &P::flagD);
        c.Field("salesScoreUnit", &P::salesScoreUnit);
    }

    void ContractLocks::Bind(mrt::ClassBuilder<ContractLocks>& c)
    {
        c.Field("TopicLocked", &ContractLocks::TopicLocked);
        c.Field("GenreLocked", &ContractLocks::GenreLocked);
        c.Field("SecondGenreLocked", &ContractLocks::SecondGenreLocked);
        c.Field("PlatformLocked", &ContractLocks::PlatformLocked);
        c.Field("TextALocked", &ContractLocks::TextALocked);
        c.Field("TextBLocked", &ContractLocks::TextBLocked);
    }

    void CreationLocks::Bind(mrt::ClassBuilder<CreationLocks>& c)
    {
        c.Field("topic", &CreationLocks::topic);
        c.Field("firstGenre", &CreationLocks::firstGenre);
        c.Field("secondGenre", &CreationLocks::secondGenre);
        c.Field("firstPlatform", &CreationLocks::firstPlatform);
        c.Field("audience", &CreationLocks::audience);
        c.Field("size", &CreationLocks::size);
        c.Field("option", &CreationLocks::option);
    }

    // MarkNovelty sets the engine, combination and topic flags among these. The record reaches the
    // save through the creation field of the details.
    void GameCreationRecord::Bind(mrt::ClassBuilder<GameCreationRecord>& c)
    {
        c.Field("optionOn", &GameCreationRecord::optionOn);
        c.Field("locks", &GameCreationRecord::locks);
        c.Field("featureValueSum", &GameCreationRecord::featureValueSum);
        c.Field("nameChanged", &GameCreationRecord::nameChanged);
        c.Field("newestEngine", &GameCreationRecord::newestEngine);
        c.Field("newCombination", &GameCreationRecord::newCombination);
        c.Field("newTopic", &GameCreationRecord::newTopic);
        c.Field("sameEngineAsPredecessor", &GameCreationRecord::sameEngineAsPredecessor);
        c.Field("newerEngineThanPredecessor", &GameCreationRecord::newerEngineThanPredecessor);
        c.Field("presetFlag", &GameCreationRecord::presetFlag);
    }

    // Makes the classes known to the runtime under explicit names that do not follow a C++ rename.
    // The nested factory uses a slash between outer and inner name, as .NET metadata writes nested
    // types.
    void RegisterGameProjectClasses(mrt::Assembly& a)
    {
        a.Register<ContractLocks>("Game", "ContractLocks");
        a.Register<CreationLocks>("Game", "CreationLocks");
        a.Register<GameCreationRecord>("Game", "GameCreationRecord");
        a.Register<MilestoneRecord>("Game", "MilestoneRecord");
        a.Register<GameProjectDetails>("Game", "GameProjectDetails");
        a.Register<GameProjectSaveRecord>("Game", "GameProjectSaveRecord");
        a.Register<GameProject>("Game", "GameProject");
        a.Register<GameProject::Factory>("Game", "GameProject/Factory");
    }
}
