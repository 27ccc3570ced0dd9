// The sales set-up of a released game: its potential, its fans and its
// chart entry, with the release losses and press notes of the revenue
// share.

#include <algorithm>
#include <cmath>
#include <string>

#include "game/model/data/RulesSettings.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/SalesSimulator.h"

namespace Game
{
    namespace
    {
        using Texts = std::vector<LocalText>;

        LocalText LocText(const char16_t* key) { return LocalText::Lookup(mrt::Str(key)); }

        // The number goes after an underscore, so LocN(u"press_company_line", 2) looks up
        // "press_company_line_2". The digits are plain ASCII, which is why widening each char is
        // enough.
        LocalText LocN(const std::u16string& prefix, int32_t n)
        {
            std::u16string key = prefix + u"_";
            for (char ch : std::to_string(n))
                key.push_back(static_cast<char16_t>(ch));
            return LocalText::Lookup(mrt::Str(key));
        }

        // PickRandom over the company's generator: the rules never pass an empty list.
        template <class T> T Pick(const mrt::Ref<Company>& company, const std::vector<T>& items)
        {
            // A draw of 0.5 over 5 items gives index 2. The min keeps the index inside the list
            // even if r * count reaches count. With an empty list the index would be -1, so
            // callers must make sure there is at least one item.
            const int32_t count = static_cast<int32_t>(items.size());
            const double r = company->NextRandom();
            return items[static_cast<size_t>(std::min(count - 1, StaticHelpers::FloorToInt(r * count)))];
        }

        // One of the numbered texts prefix_1 .. prefix_count.
        LocalText PickLine(const mrt::Ref<Company>& company, const std::u16string& prefix, int32_t count)
        {
            Texts lines;
            for (int32_t i = 1; i <= count; ++i)
                lines.push_back(LocN(prefix, i));
            return Pick(company, lines);
        }

        constexpr const char16_t* kGuardPatternKey = u"press_guard_pattern";
        constexpr const char16_t* kLossPatternKey = u"press_loss_pattern";
    }

    // Returns the first item whose Category3 matches the guard category, or null when there is no
    // list or no match. The item may still have no Level, so callers test that separately.
    mrt::Ref<ResearchItem> SalesSimulator::GetGuardItem(const mrt::Ref<GameProject>& game)
    {
        if (!game->valuedResearch)
            return nullptr;
        for (const mrt::Ref<ResearchItem>& item : *game->valuedResearch)
            if (item && item->Category3 && mrt::String::Equals(item->Category3, mrt::Str(kGuardCategory)))
                return item;
        return nullptr;
    }

    // Works on local copies of score, units and o, and writes the outcome to the game and its
    // details at the end. The steps share the company's random generator, so adding, dropping or
    // moving a draw shifts the values that later steps receive.
    void SalesSimulator::SetUpRelease(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        const mrt::Ref<GameProjectDetails>& rec = game->details;
        rec->AudienceAtRelease = company->audience;
        const int32_t year = company->get_CurrentDate()->year;
        // Only this local value is clamped or, for a flop, lowered to 1. game->score stays as it
        // is, and RollChartEntry reads that one.
        double score = std::clamp(game->score, 1.0, 10.0);

        // The draw comes last in the condition, so it is used up only from year 12 on and with the
        // setting enabled. The flop then happens in about three of four releases.
        if (year > 11 && RulesSettings && RulesSettings->LateFlopRisk && company->NextRandom() <= 0.75)
        {
            const double r = company->NextRandom();
            auto n = mrt::New<Notification>(mrt::Str(kSalesReportTag), LocText(kFlopTextKey), LocText(kFlopButtonKey), 2.8 * r + 3.3);
            n->tag = mrt::Str(kSalesReportTag);
            n->type = NotificationType::General;
            n->showMarker = true;
            n->highlight = true;
            Schedule(company, n);
            rec->FlopRelease = true;
            score = 1;
        }

        const int64_t audience = company->audience;
        // The first 1,500,000 of the audience count in full and the rest at a tenth: 2,500,000
        // gives 1,500,000 + 100,000 = 1,600,000.
        const int64_t reach = std::min<int64_t>(1500000, audience) + std::max<int64_t>(0, audience - 1500000) / 10;
        const std::array<double, 3> potentials = ComputeReleasePotentials(company, game, year, reach, score);
        const double r1 = company->NextRandom();
        const double s = potentials[0] + potentials[1] + potentials[2];
        double o = score / 10;
        // The score decides up to 80 percent of the summed potential and luck up to 20 percent.
        // With score 8 and s = 100,000 this gives 64,000 units plus at most 20,000.
        double units = std::floor(o * s * 0.8 + r1 * 0.2 * s);

        if (company->progress->LevelChainOpen)
        {
            mrt::Ref<ReleaseLossRoll> roll = RollReleaseLoss(company, game, score);
            if (roll->Fraction > 0)
                rec->HadReleaseLoss = true;
            // A press note is considered in 30 percent of releases. With a guard a second draw
            // cuts that to 6 percent overall; without one the note needs an actual loss.
            if (company->NextRandom() <= 0.3)
            {
                if (roll->HasGuard)
                {
                    if (company->NextRandom() < 0.2)
                        ScheduleGuardPressNote(company, game);
                }
                else if (roll->Fraction > 0)
                    ScheduleLossPressNote(company, game);
            }
            // For units = 1,000 and Fraction = 0.25, lost is 250, kept is 750 and ResultPercent
            // becomes 100 - 0.1 * 750 = 25. The share must be computed before units is overwritten
            // with kept.
            const double lost = std::nearbyint(static_cast<float>(units * roll->Fraction));
            const double kept = units - lost;
            // Without units nothing was lost (100 / 0 would make the share NaN).
            rec->ResultPercent = units == 0 ? 0.0 : StaticHelpers::RoundToDecimals(100 - 100 / units * kept, 2);
            units = kept;
            // A guard costs one score point in the fan calculation below: score 8 gives 0.7
            // instead of 0.8. The units were computed with the earlier o and are not affected.
            if (roll->HasGuard)
                o = std::clamp(score - 1, 1.0, 10.0) / 10;
        }

        const double audienceNow = static_cast<double>(company->audience);
        double fans = 0;
        const bool tooRecent = rec->PredecessorTooRecent;
        // Good games win 5 to 10 percent of the reach as fans, so a reach of 1,000,000 brings
        // 50,000 to 100,000.
        if (score >= 7 && !tooRecent)
            fans = 0.05 * static_cast<double>(reach) + 0.05 * static_cast<double>(reach) * company->NextRandom();
        // The else branch takes low scores and also any release too soon after its predecessor,
        // whatever its score. There fans turns negative: with o = 0.3 and an audience of 100,000
        // the loss is at most 0.7 * 100,000 * 0.25 = 17,500.
        if (score >= 5 && !tooRecent)
        {
            // Sold units add fans on top of the reach bonus. 100,000 units at o = 0.8 give 400
            // plus up to 500, and a tenth of that when the project term is set and the sales
            // target does not exceed the reach.
            double g = 0.005 * units * o + 0.005 * units * company->NextRandom();
            if (rec->ProjectTermValue.HasValue() && SalesTarget(game) - reach <= 0)
                g = g / 10;
            fans += std::floor(g);
        }
        else
            fans = -company->NextRandom() * (1 - o) * audienceNow * 0.25;

        // The price must be set before unitsLimit is raised, because that limit is units times
        // price, an amount of money and not a count.
        game->salesScoreUnit = GetUnitPrice(game);
        // Applied after the fans and the loss share are settled, so the extra 45 percent raises
        // only the sales limit.
        if (rec->IsServiceGame && game->categoryText && mrt::String::Equals(game->categoryText, mrt::Str(kSize4)))
            units = units * 1.45;
        game->unitsLimit += units * game->salesScoreUnit;
        game->figureA = fans;

        // Both figures start from the same entry; -1 means the game does not chart.
        const int32_t c = RollChartEntry(company, game);
        game->figureC = c;
        game->figureD = c;
        if (Reporter)
            Reporter->Report(company, mrt::Str(kReleaseEvent));
    }

    // Estimates the units for each of up to three platform slots: installed base times a
    // score-driven rate, then the bonus effect, then a cap at the base. The part that comes from
    // the audience goes into slot 0 after the cap, so it is not limited by the base.
    std::array<double, 3> SalesSimulator::ComputeReleasePotentials(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game,
                                                                   int32_t year, int64_t reach, double score)
    {
        const mrt::Ref<GameProjectDetails>& rec = game->details;
        const mrt::Ref<mrt::String> designated = mrt::Str(PlatformCatalog::kLeadingPlatformId);
        // The set-up has three slots; platforms beyond them are not counted.
        const int32_t n = game->platforms ? game->platforms->Count() : 0;
        const int32_t slots = std::min(n, 3);
        auto isDesignated = [&](const mrt::Ref<Platform>& p) { return designated && p->id && mrt::String::Equals(p->id, designated); };

        std::array<double, 3> base = {0, 0, 0};
        // Finds the lowest generation, at most 8, over all platforms including those beyond the
        // three slots. Designated platforms are skipped because they take this minimum as their
        // own generation below.
        double minGen = 8;
        for (int32_t j = 0; j < n; ++j)
        {
            const mrt::Ref<Platform>& p = (*game->platforms)[j];
            if (p && !isDesignated(p))
                minGen = std::min(minGen, static_cast<double>(p->Generation));
        }
        const double sizeFactor = GetSizeSalesFactor(game);
        for (int32_t j = 0; j < slots; ++j)
        {
            const mrt::Ref<Platform>& p = (*game->platforms)[j];
            if (!p)
                continue;
            const double gen = isDesignated(p) ? minGen : static_cast<double>(p->Generation);
            // The slot weights are 1.0 for one platform, 0.7 and 0.55 for two, and 0.7, 0.4 and
            // 0.3 for three or more. They add up to more than 1, so extra platforms raise the
            // total base.
            const double c = n == 1 ? 1.0 : j == 0 ? 0.7 : j == 1 ? (n == 2 ? 0.55 : 0.4) : 0.3;
            // Higher generations count for less: with minGen 2, a platform of generation 4 gets
            // half its base. Without a platform catalog the base is 0.
            base[j] += sizeFactor * (1 / gen) * minGen * c * (Platforms ? Platforms->GetInstalledBaseNow(p.Get(), company.Get()) : 0.0);
        }

        // The rate grows with the cube of the score and jumps above 9. Score 9 gives f = 1.458,
        // while score 10 gives 1000 / 65, about 15.4.
        double f = score * score * score;
        double d;
        if (score <= 9)
        {
            f = f / 100 * 0.2;
            d = company->officeLevel == 4 ? 1.25 : 1.0;
        }
        else
        {
            f = f / ((score - 9) * -35 + 100);
            d = year < 6 ? 0.65 : company->officeLevel == 4 ? 0.35 : 0.5;
        }
        // The constant 0.008 keeps a minimum rate for the weakest games. Score 8 with d = 1 gives
        // 1.024 / 15 * 0.2 + 0.008, about 0.0217.
        const double rate = d * f / 15 * 0.2 + 0.008;

        std::array<double, 3> rates = {rate, rate, rate};
        std::array<double, 3> result = {0, 0, 0};
        for (int32_t j = 0; j < slots; ++j)
        {
            const mrt::Ref<Platform>& p = (*game->platforms)[j];
            if (!p)
                continue;
            // The factor is asked for a list, so each platform goes in alone to get its own value.
            // The adjusted rate is used again for the bonus deduction.
            auto one = mrt::New<mrt::List<mrt::Ref<Platform>>>();
            one->Add(p);
            rates[j] = rates[j] * (Platforms ? Platforms->GetCombinedAudienceFactor(one, game->audienceText, false) : 1.0);
            result[j] += std::floor(base[j] * rates[j]);
        }

        if (game->bonus != 0)
        {
            const double h = std::min(500.0, game->bonus);
            // The bar is 8 only with both a milestone record and high stakes, otherwise 5. At
            // score 9, a bonus of 500 and a base of 1,000,000, the slot gains 0.8 * 1,000,000 *
            // 0.05 = 40,000; below the bar the bonus takes units away.
            const double needed = rec->milestoneRecord && rec->SponsorHighStakes ? 8 : 5;
            for (int32_t j = 0; j < slots; ++j)
            {
                if (score >= needed)
                    result[j] += std::floor((score - 5) / 5 * h / 500 * base[j] * 0.05);
                else
                    result[j] -= std::floor(score / 5 * h / 500 * base[j] * rates[j] * 0.25);
            }
        }
        for (int32_t j = 0; j < slots; ++j)
            result[j] = std::floor(std::min(result[j], base[j]));

        const double reachD = static_cast<double>(reach);
        if (!rec->ProjectTermValue.HasValue())
            result[0] += score / 10 * reachD;
        else
        {
            // With a project term only the target beyond the reach counts. Score 8, target
            // 3,000,000 and reach 1,000,000 add 1,600,000, which the loop then multiplies by ten
            // together with the platform units.
            result[0] += score / 10 * std::max(0.0, SalesTarget(game) - reachD);
            for (int32_t j = 0; j < slots; ++j)
                result[j] *= 10;
        }
        return result;
    }

    // Picks a base loss from the score tables, adjusts it by how current the guard is and adds a
    // small random shift. While the level chain is closed it returns the fresh roll without
    // drawing or touching ResultCode.
    mrt::Ref<ReleaseLossRoll> SalesSimulator::RollReleaseLoss(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game, double score)
    {
        auto roll = mrt::New<ReleaseLossRoll>();
        if (!company->progress->LevelChainOpen)
            return roll;
        mrt::Ref<ResearchItem> guard = GetGuardItem(game);
        const bool hasGuard = guard && guard->Level.HasValue();
        // Turns the score into a table index from 0 to 9; a score of 7.6 rounds to 8 and reads
        // entry 7.
        const int32_t i = std::clamp(StaticHelpers::RoundToInt(score), 1, 10) - 1;
        double d;
        int32_t code;
        if (!hasGuard)
        {
            d = LossByScoreA[static_cast<size_t>(i)];
            code = 0;
        }
        else
        {
            const int32_t year = company->get_CurrentDate()->year;
            const float timeScale = Director ? Director->GetTimeScaleFactor() : 1.0f;
            // One guard level is expected per five years at time scale 1, up to 5. Year 12 expects
            // 2, and at scale 2 it expects 4.
            const int32_t expected = std::clamp(static_cast<int32_t>(static_cast<float>(year) / (5.0f / timeScale)), 0, 5);
            // A level that is not in GuardLevels leaves -1, which is below any expected value and
            // so counts as outdated.
            int32_t actual = -1;
            for (size_t k = 0; k < GuardLevels.size(); ++k)
                if (GuardLevels[k] == guard->Level.Value())
                    actual = static_cast<int32_t>(k);
            // Only the sign of the difference matters. A current guard uses table B, a newer one
            // 0.1 less, and an outdated one uses the table for unguarded games less 0.3.
            const int32_t diff = expected - actual;
            if (diff == 0)
            {
                d = LossByScoreB[static_cast<size_t>(i)];
                code = 1;
            }
            else if (diff < 0)
            {
                d = LossByScoreB[static_cast<size_t>(i)] - 0.1;
                code = 2;
            }
            else
            {
                d = LossByScoreA[static_cast<size_t>(i)] - 0.3;
                code = -1;
            }
        }
        game->details->ResultCode = code;
        // Codes 0 and -1, no guard or an outdated one, get up to 0.1 off. The draw is made only
        // for them.
        if (code < 1)
            d -= company->NextRandom() * 0.1;
        const double r = company->NextRandom();
        const int32_t sign = RandomSign(company);
        roll->HasGuard = hasGuard;
        // d may have gone below zero by now, so the clamp is needed; its upper end leaves at least
        // 2 percent of the units. With d = 0.4, r = 0.6 and a positive sign the result is 0.43.
        roll->Fraction = std::clamp(d + r * 0.05 * sign, 0.0, 0.98);
        return roll;
    }

    // Returns a chart position from 1 to 100, or -1 for no entry. Scores below 5 do not chart.
    int32_t SalesSimulator::RollChartEntry(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        const int32_t s = StaticHelpers::FloorToInt(game->score);
        double b;
        switch (s)
        {
        case 10: b = 1; break;
        case 9: b = 5; break;
        case 8: b = 10; break;
        case 7: b = 20; break;
        case 6: b = 40; break;
        case 5: b = 60; break;
        default: return -1;
        }
        // Separate statements fix the order of the draws; inside one expression C++ would not
        // guarantee it.
        const double r1 = company->NextRandom();
        const double r2 = company->NextRandom();
        const int32_t sign = RandomSign(company);
        // With b = 20, r1 = 0.5, r2 = 0.4 and a negative sign, c is 10 - 4 = 6 and the position
        // 26. With b = 60, r1 = 0.9 and r2 = 0 the result is 114, which misses the chart.
        const double c = b * r1 + b * 0.5 * r2 * sign;
        const double p = std::floor(b + c);
        if (p > 100)
            return -1;
        if (p <= 0)
            return 1;
        return static_cast<int32_t>(p);
    }

    LocalText SalesSimulator::PickCompanyLine(const mrt::Ref<Company>& company)
    {
        Texts lines = {LocalText::Format(LocN(u"press_company_line", 1), {company->name}), LocN(u"press_company_line", 2),
                       LocN(u"press_company_line", 3), LocN(u"press_company_line", 4),
                       LocalText::Format(LocText(u"press_founder_line"), {company->FounderNameText()})};
        return Pick(company, lines);
    }

    LocalText SalesSimulator::PickGameLine(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        return LocalText::Format(PickLine(company, u"press_game_line", 4), {game->name});
    }

    void SalesSimulator::ScheduleGuardPressNote(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        mrt::Ref<ResearchItem> guard = GetGuardItem(game);
        // Leaves before the first draw, so a guard without a level or above level 6 uses up no
        // random numbers.
        if (!guard || !guard->Level.HasValue() || guard->Level.Value() > 6)
            return;
        LocalText companyLine = PickCompanyLine(company);
        LocalText gameLine = PickGameLine(company, game);
        LocalText lineA = PickLine(company, u"press_guard_line_a", 5);
        LocalText lineB = PickLine(company, u"press_guard_line_b", 6);
        mrt::Ref<mrt::String> firstName = company->NextRandom() < 0.5 ? Ui->RandomFirstName1() : Ui->RandomFirstName2();
        // The order of the values must match the placeholders of the pattern text.
        LocalText text = LocalText::Format(LocText(kGuardPatternKey), {companyLine, gameLine, lineA, lineB, firstName});
        auto n = mrt::New<Notification>(LocalText::Lookup(mrt::Str(kPressHeaderKey), mrt::Str(u"press header")), text);
        n->buttonText = mrt::New<Notification::Texts>();
        // The delay lies between 2.5 and 9.5.
        n->delay = 7 * company->NextRandom() + 2.5;
        n->type = NotificationType::EventResult;
        Schedule(company, n);
    }

    void SalesSimulator::ScheduleLossPressNote(const mrt::Ref<Company>& company, const mrt::Ref<GameProject>& game)
    {
        const int32_t year = company->get_CurrentDate()->year;
        LocalText companyLine = PickCompanyLine(company);
        LocalText gameLine = PickGameLine(company, game);

        // The pool holds 13 lines, one more when there are further staff and three more from year
        // 15 on. Each has the same chance.
        Texts third;
        const LocalText genreName = game->genre ? game->genre->GetDisplayText() : LocalText(mrt::Str(""));
        third.push_back(LocalText::Format(LocN(u"press_loss_genre_line", 1), {genreName}));
        third.push_back(LocalText::Format(LocN(u"press_loss_genre_line", 2), {genreName}));
        // The number runs from 12 to 311 and is drawn even if another line is picked in the end.
        third.push_back(LocalText::Format(LocText(u"press_loss_number_line"), {12 + StaticHelpers::FloorToInt(300 * company->NextRandom())}));
        for (int32_t i = 1; i <= 10; ++i)
            third.push_back(LocN(u"press_loss_line", i));
        // The first staff entry is left out, and the count test makes sure that Pick gets at least
        // one member.
        if (company->staff && company->staff->Count() > 1)
        {
            std::vector<mrt::Ref<Character>> others;
            for (int32_t i = 1; i < company->staff->Count(); ++i)
                others.push_back((*company->staff)[i]);
            mrt::Ref<Character> member = Pick(company, others);
            third.push_back(LocalText::Format(LocText(u"press_loss_staff_line"), {member ? member->name : mrt::Str("")}));
        }
        if (year > 14)
            for (int32_t i = 1; i <= 3; ++i)
                third.push_back(LocN(u"press_loss_late_line", i));
        LocalText thirdLine = Pick(company, third);

        // Four quotes at first, a fifth from year 14 and a sixth from year 20. The texts are
        // numbered in that order, so later ones must go at the end.
        const int32_t fourthCount = 4 + (year > 13 ? 1 : 0) + (year > 19 ? 1 : 0);
        LocalText fourthLine = PickLine(company, u"press_loss_quote", fourthCount);
        LocalText fifthLine = company->NextRandom() < 0.5 ? PickLine(company, u"press_loss_extra", 5) : LocalText(mrt::Str(""));
        mrt::Ref<mrt::String> firstName = company->NextRandom() < 0.9 ? Ui->RandomFirstName1() : Ui->RandomFirstName2();
        LocalText seventhLine(mrt::Str(""));
        if (company->NextRandom() < 0.2)
        {
            Texts closing = {LocText(u"press_loss_closing_1")};
            if (company->HasReached(18, 9, 1))
                closing.push_back(LocText(u"press_loss_closing_2"));
            // The separator belongs to the optional line, so a note without a closing line gets
            // none.
            seventhLine = LocalText(mrt::Str(kLineSeparator)) + Pick(company, closing);
        }
        LocalText text = LocalText::Format(
            LocText(kLossPatternKey), {companyLine, gameLine, thirdLine, fourthLine, fifthLine, firstName, seventhLine});
        auto n = mrt::New<Notification>(LocalText::Lookup(mrt::Str(kPressHeaderKey), mrt::Str(u"press header")), text);
        n->buttonText = mrt::New<Notification::Texts>();
        n->delay = 7 * company->NextRandom() + 2.5;
        n->type = NotificationType::RuleMessage;
        Schedule(company, n);
    }
}
