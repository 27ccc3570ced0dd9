// Job candidates drawn from a staff search's seed, their names, and hiring one.

#include <algorithm>
#include <cmath>
#include <set>
#include <span>

#include "Platform/Injection/Container.h"
#include "game/flow/DirectorState.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/NoticeBuilder.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/rules/TutorialController.h"
#include "game/model/names/NameLists.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {
        // Hint number passed to Tutorial at the end of each completed hire.
        constexpr int32_t kHiringHint = 39;
        // Upper bound on the ids drawn again after a first duplicate; it keeps the redraw loop in
        // HireCandidate finite.
        constexpr int32_t kMaxExtraIdDraws = 50;
        // Added to the elapsed game time at hiring to give the new member's vacationDueTime.
        constexpr double kSecondTimeFieldMs = 192000;
        // Stored as a positive amount and negated where it is used, so a hire passes -0.4 to
        // AdjustEfficiency.
        constexpr double kProgressTimerDrop = 0.4;
        // After this many taken names in a row the list is checked for any free name at all.
        constexpr int32_t kDrawsBeforeCheck = 64;

        using Texts = GameUiController::Texts;

        // A null list counts as empty, so the scans and draws below need no null check of their
        // own.
        int32_t CountOf(const mrt::Ref<Texts>& list) { return list ? list->Count() : 0; }

        // A null name is looked up as the empty string instead of being dereferenced.
        bool Taken(const std::set<std::u16string>& taken, const mrt::Ref<mrt::String>& name)
        {
            return taken.count(std::u16string(name ? name->View() : std::u16string_view())) > 0;
        }

        bool AnyFree(const mrt::Ref<Texts>& list, const std::set<std::u16string>& taken)
        {
            for (int32_t i = 0; i < CountOf(list); ++i)
                if (!Taken(taken, (*list)[i]))
                    return true;
            return false;
        }

        // Joins the parts exactly as FullName does, with the same separator; if the two differed,
        // the lookup would miss taken names and report them as free. It can visit every first and
        // last name pair, so DrawFreeName calls it only now and then.
        bool AnyFreeCombination(const mrt::Ref<Texts>& first, const mrt::Ref<Texts>& last, const std::set<std::u16string>& taken)
        {
            for (int32_t i = 0; i < CountOf(first); ++i)
                for (int32_t j = 0; j < CountOf(last); ++j)
                {
                    std::u16string name((*first)[i]->View());
                    name += GameUiController::kNameSeparator;
                    name += (*last)[j]->View();
                    if (!taken.count(name))
                        return true;
                }
            return false;
        }

        // Chooses the list by which skill dominates. With a = 300 and b = 700, a / b is about
        // 0.43, so a B list is used; with 500 and 500 neither ratio is under 0.5 and a mixed list
        // is used. If both are zero the ratios are NaN, both comparisons fail and the result is
        // again a mixed list. The reference points into the lists Names() keeps, so it stays valid
        // after the call.
        const mrt::Ref<Texts>& SpecialistList(bool alt, double a, double b)
        {
            GameUiController::NameLists& n = GameUiController::Names();
            if (a / b < 0.5)
                return alt ? n.SpecialistNamesB2 : n.SpecialistNamesB1;
            if (b / a < 0.5)
                return alt ? n.SpecialistNamesA2 : n.SpecialistNamesA1;
            return alt ? n.SpecialistNamesMixed2 : n.SpecialistNamesMixed1;
        }
    }

    namespace
    {
        // The first office desk no staff member holds; 0 (no desk) when all are taken.
        int32_t NextFreeDesk(const Company& company)
        {
            // Desks are numbered from 1, which leaves 0 free to mean no desk.
            for (int32_t desk = 1; desk <= StaffSearchScreen::kDeskCount; ++desk)
            {
                bool held = false;
                for (const mrt::Ref<Character>& member : *company.staff)
                    held = held || (member && member->seat == desk);
                if (!held)
                    return desk;
            }
            return 0;
        }

        mrt::Ref<Texts> ListOf(std::span<const char16_t* const> names)
        {
            auto list = mrt::New<Texts>();
            for (const char16_t* name : names)
                list->Add(mrt::Str(name));
            return list;
        }
    }

    // The lists are passed by position and share one type, so swapping two would still compile and
    // silently hand out the wrong names. Note that the second first-name list comes before the
    // first.
    GameUiController::NameLists& GameUiController::Names()
    {
        // Filled once from the game's compiled lists and never destroyed, so
        // nothing is let go after the runtime has stopped.
        static NameLists* lists = new NameLists{
            ListOf(::Game::NameLists::SpecialistsA1()), ListOf(::Game::NameLists::SpecialistsB1()), ListOf(::Game::NameLists::SpecialistsMixed1()),
            ListOf(::Game::NameLists::SpecialistsA2()), ListOf(::Game::NameLists::SpecialistsB2()), ListOf(::Game::NameLists::SpecialistsMixed2()),
            ListOf(::Game::NameLists::FirstNames2()),   ListOf(::Game::NameLists::FirstNames1()),   ListOf(::Game::NameLists::LastNames())};
        return *lists;
    }

    // Draws from the generator if there is one, else from the company, else uses 0.0, which
    // selects the first entry. An empty or null list gives null without consuming a draw.
    mrt::Ref<mrt::String> GameUiController::PickRandom(const mrt::Ref<Texts>& list, MersenneTwister* generator, Company* company)
    {
        const int32_t count = CountOf(list);
        if (count == 0)
            return nullptr;
        const double r = generator ? generator->NextDouble() : (company ? company->NextRandom() : 0.0);
        // With 10 names and r = 0.37 this picks index 3. The min keeps the index inside the list
        // even if r were to reach 1.
        return (*list)[std::min(count - 1, static_cast<int32_t>(std::floor(r * count)))];
    }

    mrt::Ref<mrt::String> GameUiController::PickSpecialistName(MersenneTwister* generator, bool altSet, double pointsA, double pointsB)
    {
        return PickRandom(SpecialistList(altSet, pointsA, pointsB), generator);
    }

    namespace
    {
        // The first name is drawn before the last name; swapping the two would change the names a
        // given seed yields. Null if either list is empty.
        mrt::Ref<mrt::String> FullName(const mrt::Ref<Texts>& first, MersenneTwister* g)
        {
            mrt::Ref<mrt::String> a = GameUiController::PickRandom(first, g);
            mrt::Ref<mrt::String> b = GameUiController::PickRandom(GameUiController::Names().LastNames, g);
            if (!a || !b)
                return nullptr;
            return a + mrt::Str(GameUiController::kNameSeparator) + b;
        }
    }

    mrt::Ref<mrt::String> GameUiController::PickName1(MersenneTwister* generator) { return FullName(Names().FirstNames1, generator); }
    mrt::Ref<mrt::String> GameUiController::PickName2(MersenneTwister* generator) { return FullName(Names().FirstNames2, generator); }
    // Gives a first name alone, drawn from the company's own random numbers and not from a
    // search's seed.
    mrt::Ref<mrt::String> GameUiController::RandomFirstName1(Company* company) { return PickRandom(Names().FirstNames1, nullptr, company); }
    mrt::Ref<mrt::String> GameUiController::RandomFirstName2(Company* company) { return PickRandom(Names().FirstNames2, nullptr, company); }

    namespace
    {
        // The entry of the staff-search component with the key; null: none.
        mrt::Ref<SpecializationEntry> FindSpecialization(const mrt::Ref<mrt::List<mrt::Ref<SpecializationEntry>>>& entries,
                                                         const mrt::Ref<mrt::String>& key)
        {
            // The first entry with a matching key wins; null entries are skipped.
            if (entries)
                for (const mrt::Ref<SpecializationEntry>& e : *entries)
                    if (e && mrt::String::Equals(e->Key, key))
                        return e;
            return nullptr;
        }

        // A candidate's name that no one holds yet, drawn from the list the
        // candidate's kind and name set give; null when every name of it is
        // taken (a list of taken names would make the draw endless).
        mrt::Ref<mrt::String> DrawFreeName(MersenneTwister* g, bool special, bool alt, double pointsA, double pointsB,
                                           const std::set<std::u16string>& taken)
        {
            for (int32_t attempt = 1;; ++attempt)
            {
                const mrt::Ref<mrt::String> name = special ? GameUiController::PickSpecialistName(g, alt, pointsA, pointsB)
                                                           : (alt ? GameUiController::PickName2(g) : GameUiController::PickName1(g));
                if (name && !Taken(taken, name))
                    return name;
                // A null name means a list is empty, so the check runs at once and ends the loop.
                // Otherwise it runs on attempts 64, 128 and so on, because scanning after each
                // taken name would be costly.
                if (!name || attempt % kDrawsBeforeCheck == 0)
                {
                    GameUiController::NameLists& names = GameUiController::Names();
                    // Must look at the same list the draw above uses, or the loop could give up
                    // too early or never end.
                    const bool any = special ? AnyFree(SpecialistList(alt, pointsA, pointsB), taken)
                                             : AnyFreeCombination(alt ? names.FirstNames2 : names.FirstNames1, names.LastNames, taken);
                    if (!any)
                        return nullptr;
                }
            }
        }
    }

    // Builds the batch from one generator started with the search's seed. Besides the seed, the
    // result depends on the search quality, the specialization, the office level, the progress
    // flag and the names already on staff.
    mrt::Ref<mrt::List<mrt::Ref<Candidate>>> GameUiController::GenerateCandidates()
    {
        auto candidates = mrt::New<mrt::List<mrt::Ref<Candidate>>>();
        Company* company = Director ? Director->Company.Get() : nullptr;
        if (!company)
            return candidates;

        mrt::Ref<StaffSearch> search = Director->UiState ? mrt::As<StaffSearch>(Director->UiState->StaffSearch) : nullptr;
        if (!search)
        {
            search = mrt::New<StaffSearch>();
            search->Quality = 0.1;
            search->SpecializationKey = mrt::Str("");
        }
        // The seed is written back into the search, so calling again with the same search restarts
        // the same random sequence.
        if (!search->Seed.hasValue)
            search->Seed = std::floor(company->NextRandom() * 65535);

        const double q = search->Quality;
        const mrt::Ref<SpecializationEntry> spec = FindSpecialization(Specializations, search->SpecializationKey);

        auto g = mrt::New<MersenneTwister>(static_cast<int32_t>(search->Seed.value));
        // Gives 2 to 5 candidates: quality 0.1 gives floor(0.3 * 3 + 2) = 2, 0.5 gives 4, and 0.8
        // or more gives 5.
        const int32_t count = static_cast<int32_t>(std::floor(std::clamp(q + 0.2, 0.0, 1.0) * 3 + 2));
        std::set<std::u16string> taken;
        // Starting from the staff's names keeps a candidate from sharing a name with someone
        // already employed.
        for (const mrt::Ref<Character>& member : *company->staff)
            if (member && member->name)
                taken.insert(std::u16string(member->name->View()));
        // Lives outside the loop on purpose: a raise below carries over to all later candidates of
        // the batch.
        double boost = company->officeLevel == 4 ? 0.8 : 0.4;
        const bool evenNameSets = company->progress && company->progress->EvenNameSets;

        int32_t retries = 0;
        int32_t made = 0;
        bool listsRanOut = false;
        // Each pass consumes random numbers in a set order. Adding, removing or moving a draw
        // changes every later value, and so the candidates a stored seed produces.
        while (made < count && !listsRanOut)
        {
            // Quality raises the floor of the roll: at 0.6 base runs from 0.2 up to 1, at 0 from 0
            // up to 1.
            const double base = q / 3 + (1 - q / 3) * g->NextDouble();
            if (g->NextDouble() >= 0.95)
                boost += 0.2;
            // With base 0.5 and boost 0.4, k is 0.4 and stars is 2. At that boost k stays below
            // 0.6, so more than 2 stars needs a higher boost.
            const double k = base * boost + 0.2;
            const double stars = std::clamp(std::floor(k * 5), 1.0, 5.0);
            double shareB = 0;
            double free = 1;
            // The entry reserves part of the points for each skill and leaves the rest free.
            // ShareA 0.5 and ShareB 0.2 leave 0.3; without an entry all points are free.
            if (spec)
            {
                if (spec->ShareA != 0)
                    free = 1 - spec->ShareA;
                if (spec->ShareB != 0)
                {
                    shareB = spec->ShareB;
                    free -= shareB;
                }
            }
            // n splits the free points, while o and p both decide whether the candidate is special
            // and later set TraitC and TraitD.
            const double n = g->NextDouble();
            const double o = g->NextDouble();
            const double p = g->NextDouble();
            const bool special = p > 0.5 && base > 0.5 && o > 0.5;
            // An ordinary candidate may be thrown away and rolled again, at most twice before one
            // is kept. Quality 0.3 gives a 0.4 chance, capped at 0.7. The extra number is drawn
            // only if the first two conditions hold.
            if (!special && retries <= 1 && g->NextDouble() <= std::clamp(q + 0.1, 0.0, 0.7))
            {
                ++retries;
                continue;
            }
            const double points = stars * 200;
            // Continuing the example, 3 stars give 600 points; with n = 0.5, B gets 120 + 90 = 210
            // and A the remaining 390. Taking A as the remainder keeps the sum equal to points.
            const double pointsB = points * shareB + points * free * n;
            const double pointsA = points - pointsB;
            const bool alt = g->NextDouble() < (evenNameSets ? 0.5 : 0.25);

            const mrt::Ref<mrt::String> name = DrawFreeName(g.Get(), special, alt, pointsA, pointsB, taken);
            if (!name)
            {
                // Candidates made so far are still reported and returned, so the list can be
                // shorter than count.
                listsRanOut = true;
                break;
            }
            // Keeps names distinct within the batch as well.
            taken.insert(std::u16string(name->View()));

            // About 10000 per star, varied by up to a fifth and rounded down to whole thousands: 3
            // stars with a random product of 0.33 give 31980, stored as 31000.
            const double salary = std::floor((stars * 10000 + stars * 10000 * 0.2 * g->NextDouble() * g->NextSign()) / 1000) * 1000;
            auto c = mrt::New<Candidate>();
            c->Name = name;
            c->Level = k;
            c->SkillA = pointsA / 500;
            c->SkillB = pointsB / 500;
            c->TraitC = boost * o + 0.2;
            c->TraitD = boost * p + 0.2;
            c->Salary = salary;
            c->IsSpecial = special;
            c->AltNameSet = alt;
            candidates->Add(c);
            // The next candidate gets its own two rerolls.
            retries = 0;
            ++made;
        }

        if (Reporter)
        {
            auto batch = mrt::New<CandidateBatch>();
            batch->Candidates = candidates;
            batch->Search = search;
            batch->Generator = g;
            Reporter->Report(batch, mrt::Str(kCandidatesEvent));
        }
        return candidates;
    }

    // Turns a candidate into a staff member. The checks come first, so a refused hire leaves the
    // staff and the saved search as they were.
    void GameUiController::HireCandidate(const mrt::Ref<Candidate>& c)
    {
        Company* company = Director ? Director->Company.Get() : nullptr;
        if (!company || !c)
            return;
        // Only a free desk takes a hire: a hiring screen answered twice, or a
        // search outlasting the office's last seat, must not seat two at one desk.
        if (company->staff->Count() >= StaffSearchScreen::SeatsOf(company->officeLevel) || NextFreeDesk(*company) == 0)
        {
            if (Log)
                Log->Error(mrt::Str(kOfficeFullError) + (c->Name ? c->Name : mrt::String::Empty()));
            return;
        }
        // Read now because the saved search is cleared further down, while its RoleCode is still
        // needed for the new member's state.
        mrt::Ref<StaffSearch> search = Director->UiState ? mrt::As<StaffSearch>(Director->UiState->StaffSearch) : nullptr;
        mrt::Ref<Character> s = CharacterFactory ? CharacterFactory->Create() : mrt::New<Character>();
        if (!s->director)
            s->director = Director;

        // The new member is not in the staff list yet, so the scan cannot match it against itself.
        auto idTaken = [company](const mrt::Ref<mrt::String>& id) {
            for (const mrt::Ref<Character>& member : *company->staff)
                if (member && mrt::String::Equals(member->id, id))
                    return true;
            return false;
        };
        s->id = Director->NewGuidString();
        if (idTaken(s->id))
        {
            if (Log)
                Log->Error(mrt::Str(kDuplicateIdError) + s->id);
            // Stops at the first unused id.
            for (int32_t i = 0; i < kMaxExtraIdDraws && idTaken(s->id); ++i)
                s->id = Director->NewGuidString();
            if (idTaken(s->id) && Log)
                Log->Error(mrt::Str(kNoFreeIdError) + s->id);
        }

        s->name = c->Name;
        // The skills cross over by letter: SkillB becomes design and SkillA becomes tech.
        s->designSkill = c->SkillB;
        s->techSkill = c->SkillA;
        s->speedSkill = c->TraitC;
        // Rounds the level down to a fifth: 0.47 * 5 = 2.35 becomes 2, stored as 0.4. The
        // experience threshold and salary class are looked up with the same whole number, 2 here.
        s->experienceRating = std::floor(c->Level * 5) / 5;
        // A hire starts with the experience of his level, not the founder's nothing.
        if (s->experienceLevels)
            s->experience = s->experienceLevels->GetThresholdAt(std::floor(c->Level * 5));
        if (SalaryTable)
            s->salaryClass = SalaryTable->Get(static_cast<int32_t>(std::floor(c->Level * 5)));
        s->researchSkill = c->TraitD;
        s->salary = c->Salary;
        s->efficiency = 0.05;
        s->state = search ? search->RoleCode : 0;
        s->altNameSet = c->AltNameSet;
        // The time fields below are written through condition, so it has to exist by then.
        if (!s->condition)
            s->condition = mrt::New<CharacterCondition>();
        Director->AssignAppearance(s.Get());
        s->condition->hireTime = Director->ElapsedGameMs;
        s->condition->vacationDueTime = Director->ElapsedGameMs + kSecondTimeFieldMs;
        s->condition->workload = 0.0;

        // The search is used up by the hire; the next GenerateCandidates falls back to the default
        // quality and a new seed unless another search is saved.
        if (Director->UiState)
            Director->UiState->StaffSearch = nullptr;
        // Runs before the new member is added, so only the existing staff get the drop.
        for (const mrt::Ref<Character>& member : *company->staff)
            if (member)
                member->AdjustEfficiency(-kProgressTimerDrop);
        // Found before the member joins the list, so only desks held by others count.
        s->seat = NextFreeDesk(*company);
        company->staff->Add(s);

        if (Tutorial)
            Tutorial->ShowHintNumber(kHiringHint);
        if (Reporter)
        {
            // The order matters to whoever reads the pair: the staff member first, then the
            // candidate he came from.
            auto pair = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
            pair->Add(s);
            pair->Add(c);
            Reporter->Report(pair, mrt::Str(kHiredEvent));
        }
        if (Views)
            Views->EnsureStaffViews();
        if (DataRegistry)
            DataRegistry->UnlockNewResearchItems(company);
        if (Views)
            Views->PlaceNewView(s.Get());
        // The new member walks in from the door.
        s->Arrive();
        // The count already includes the new member, so this starts with the hire that makes
        // three.
        if (company->staff->Count() > 2)
            Director->SchedulePersonalNoticeA();
        RefreshStatus();
        if (c->IsSpecial && AchievementReports)
            AchievementReports->Report(mrt::Str(kSpecialistAchievement));
        if (Views)
            if (mrt::Ref<ISymbolBubble> bubble = Views->GetSymbolBubble(s.Get()))
                bubble->SetSymbol(1);
    }
}
