// The driven player's choices, in this order: the draws, the shared
// readings of the game, resting, the office and the staff search, research,
// trainings and specialties, contracts, polishing and hiring, the next game's
// creation, the replies, interviews and the stage's team, the yearly show.

#include "tools/HeadlessDriver/DriverStrategy.h"

#include <algorithm>
#include <cmath>

#include "game/flow/StaffActionCatalog.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffState.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/rules/Contracts.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/rules/YearlyEvent.h"
#include "game/ui/GameUiController.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/model/data/SaveConversion.h"

namespace driver
{
    namespace
    {
        uint64_t Mix(uint64_t z)
        {
            z += 0x9E3779B97F4A7C15ull;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        }

        const char* const kCompanyNames[] = {"Bright", "Copper", "Lantern", "Maple", "North", "Pixel", "Quiet", "Rapid", "Silver", "Tidal"};
        const char* const kCompanyKinds[] = {"Games", "Studios", "Interactive", "Works", "Softworks"};

        // Sizes, smallest first, as the creation prompt offers them.
        const char16_t* const kSizes[4] = {Game::WeeklyProcessor::kSize1, Game::WeeklyProcessor::kSize2, Game::WeeklyProcessor::kSize3,
                                           Game::WeeklyProcessor::kSize4};
        const char16_t* const kAudiences[3] = {u"young", u"everyone", u"mature"};
        // The most of the cash a careful player spends on a stand at the yearly show.
        constexpr double kStandCashShare = 0.1;
        // A member trains once in four game years at most.
        constexpr double kTrainingEveryMs = 4 * kWeeksPerYear * 4000.0;
        // Beyond a dozen or so topics a new one adds little to the choice.
        constexpr int32_t kEnoughTopics = 12;

        bool IsNamed(const mrt::Ref<mrt::String>& name, const char16_t* expected) { return name && mrt::String::Equals(name, mrt::String::New(expected)); }

        bool IsFree(const Game::Character& member) { return member.state == Game::StaffState::Idle && !member.isWorking && !member.assignedItem; }

        bool HasSpecialist(const Game::Company& company)
        {
            if (company.staff)
                for (const mrt::Ref<Game::Character>& member : *company.staff)
                    if (member && member->condition && !mrt::String::IsNullOrEmpty(member->condition->SpecialtyId))
                        return true;
            return false;
        }

        // Months of the running costs a strategy keeps in hand when it spends
        // between games (the reckless keep nothing).
        double ReserveMonths(Strategy strategy)
        {
            switch (strategy)
            {
            case Strategy::Reckless: return 0;
            case Strategy::BestFit: return 9;
            case Strategy::Default: return 6;
            case Strategy::WorstFit: return 1e9;
            }
            return 1e9;
        }

        // An item a member researches already: the research screen does not
        // list it, so it is no one else's pick.
        bool BeingResearched(const Game::GameDirector& d, const Game::ResearchItem& item)
        {
            if (d.ActiveResearch)
                for (const mrt::Ref<Game::ResearchItem>& run : *d.ActiveResearch)
                    if (run && mrt::String::Equals(run->Id, item.Id))
                        return true;
            return false;
        }

        // A game whose makers were fewer than the team now; a game that
        // kept no record of its makers counts as the team's own.
        bool MadeBySmallerTeam(const Game::GameProject& game, int32_t staffCount)
        {
            const auto* makers = game.details ? game.details->contributions.Get() : nullptr;
            return makers && makers->Count() > 0 && makers->Count() < staffCount;
        }

        // What the creation panel's platform page lets a player take, the
        // owned first: a platform that has left the market is no longer
        // listed, and one the company does not own is taken only when the
        // cash pays its licence.
        std::vector<mrt::Ref<Game::Platform>> SelectablePlatforms(const Game::Company& company, Game::PlatformCatalog* catalog)
        {
            const auto selectable = [&](const mrt::Ref<Game::Platform>& p) {
                const bool owned = company.ownPlatforms && company.ownPlatforms->Contains(p);
                return (!catalog || catalog->IsOnMarket(p.Get())) && (owned || company.cash >= static_cast<double>(p->Price));
            };
            std::vector<mrt::Ref<Game::Platform>> platforms;
            for (const auto& list : {company.ownPlatforms, company.availablePlatforms})
                if (list)
                    for (const auto& p : *list)
                        if (p && selectable(p) && std::find(platforms.begin(), platforms.end(), p) == platforms.end())
                            platforms.push_back(p);
            return platforms;
        }
    }

    // ---- draws ----

    double DecisionRandom::Next(int64_t week)
    {
        if (week != m_Week)
        {
            m_Week = week;
            m_Counter = 0;
        }
        const uint64_t h = Mix(Mix(m_Seed) ^ Mix(static_cast<uint64_t>(week) * 0x100000001B3ull + m_Counter++));
        return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
    }

    int32_t DecisionRandom::Pick(int64_t week, int32_t count)
    {
        const double r = Next(week);
        if (count < 2)
            return 0;
        return std::min(count - 1, static_cast<int32_t>(std::floor(r * count)));
    }

    // ---- the shared readings of the game ----

    int32_t ReplyCount(const Game::Notification& n)
    {
        if (n.choices && n.choices->Count() > 0)
            return n.choices->Count();
        if (n.buttonText && n.buttonText->Count() > 1)
            return n.buttonText->Count();
        return 0;
    }

    int32_t KnownTopicCount(const Game::GameDirector& d)
    {
        int32_t topics = 0;
        if (d.WeeklyProcessor && d.WeeklyProcessor->Topics && d.WeeklyProcessor->Topics->topics)
            for (const auto& t : *d.WeeklyProcessor->Topics->topics)
                topics += t && d.Company->HasKnownItem(t->id) ? 1 : 0;
        return topics;
    }

    bool DueForRest(const Game::Character& member)
    {
        return member.condition && member.condition->needsVacation && member.state != Game::StaffState::Vacation &&
               member.state != Game::StaffState::Researching;
    }

    int64_t DriverStrategy::Week() const
    {
        if (!m_Director || !m_Director->Company)
            return 0;
        return static_cast<int64_t>(std::floor(m_Director->Company->week));
    }

    std::string DriverStrategy::CompanyName() const
    {
        const uint64_t h = Mix(m_Seed);
        return std::string(kCompanyNames[h % 10]) + " " + kCompanyKinds[(h / 10) % 5];
    }

    // ---- resting ----

    mrt::Ref<Game::Character> DriverStrategy::RestPick() const
    {
        if (!m_Director || !m_Director->Company || m_Kind == Strategy::WorstFit)
            return nullptr;
        for (const mrt::Ref<Game::Character>& member : *m_Director->Company->staff)
            if (member && DueForRest(*member))
                return member;
        return nullptr;
    }

    bool DriverStrategy::RestsDuringGame() const
    {
        const Game::Company* company = m_Director ? m_Director->Company.Get() : nullptr;
        return company && company->currentProject && company->officeLevel >= 2 && RestPick();
    }

    bool DriverStrategy::AnyoneResting() const
    {
        if (!m_Director || !m_Director->Company || m_Kind == Strategy::WorstFit)
            return false;
        for (const mrt::Ref<Game::Character>& member : *m_Director->Company->staff)
            if (member && member->state == Game::StaffState::Vacation)
                return true;
        return false;
    }

    // ---- the office and the staff search ----

    bool DriverStrategy::TakesOfficeOffer(int32_t level, double price) const
    {
        if (!m_Director || !m_Director->Company)
            return false;
        const Game::Company& c = *m_Director->Company;
        // What is left must carry the larger office's rent and the salaries for some years.
        double monthly = m_Director->WeeklyProcessor && m_Director->WeeklyProcessor->Offices ? m_Director->WeeklyProcessor->Offices->Get(level).monthlyCost : 0;
        for (const mrt::Ref<Game::Character>& member : *c.staff)
            monthly += member ? member->salary : 0;
        switch (m_Kind)
        {
        case Strategy::WorstFit: return false;
        case Strategy::Reckless: return true;
        case Strategy::BestFit: return c.cash - price >= monthly * 12 * 5;
        case Strategy::Default: return c.cash - price >= monthly * 12 * 3;
        }
        return false;
    }

    double DriverStrategy::StaffSearchSlider() const
    {
        Game::GameDirector& d = *m_Director;
        auto* ui = dynamic_cast<Game::GameUiController*>(d.GameUiController.Get());
        if (!ui || m_Kind == Strategy::WorstFit)
            return -1;
        auto screen = mrt::New<Game::StaffSearchScreen>();
        screen->Director = m_Director;
        screen->Ui = mrt::Ref<Game::GameUiController>(ui);
        if (!screen->CanSearch())
            return -1;
        // The search quality the strategy pays for; what is left must carry
        // the office's rent and every salary, the new member's too, for some
        // years (the reckless count on the next hit).
        const double cash = d.Company->cash;
        const double monthly = MonthlyCosts() + 20000;
        double slider = 30;
        double reserve = monthly * 12 * 4;
        if (m_Kind == Strategy::BestFit)
        {
            slider = cash > 2000000 ? 80 : 50;
            reserve = monthly * 12 * 4;
        }
        else if (m_Kind == Strategy::Reckless)
        {
            slider = 100;
            reserve = 0;
        }
        if (cash - screen->PriceOf(slider / 100) < reserve)
            return -1;
        return slider;
    }

    double DriverStrategy::MonthlyCosts() const
    {
        const Game::GameDirector& d = *m_Director;
        double monthly = d.WeeklyProcessor && d.WeeklyProcessor->Offices ? d.WeeklyProcessor->Offices->Get(d.Company->officeLevel).monthlyCost : 0;
        for (const mrt::Ref<Game::Character>& member : *d.Company->staff)
            monthly += member ? member->salary : 0;
        return monthly;
    }

    // ---- research ----

    ResearchChoice DriverStrategy::ResearchPick(bool topics)
    {
        ResearchChoice choice;
        Game::GameDirector& d = *m_Director;
        Game::Company& company = *d.Company;
        if (m_Kind == Strategy::WorstFit || !company.availableResearch || !d.UiState)
            return choice;
        mrt::Ref<Game::Character> researcher;
        for (const mrt::Ref<Game::Character>& member : *company.staff)
            if (member && IsFree(*member))
            {
                researcher = member;
                break;
            }
        if (!researcher)
            return choice;
        const double reserve = MonthlyCosts() * ReserveMonths(m_Kind);
        const auto running = [&](const Game::ResearchItem& item) { return BeingResearched(d, item); };
        const auto affordable = [&](const Game::ResearchItem& item) {
            return item.get_ResearchPointCost() <= company.researchPoints && company.cash - item.get_ResearchCost() >= reserve;
        };
        const auto take = [&](const mrt::Ref<Game::ResearchItem>& item, const mrt::Ref<mrt::String>& topicId) {
            choice.researcher = researcher;
            choice.item = item;
            choice.topicId = topicId;
            return choice;
        };
        // What the research screen offers: a genre the company cannot make
        // yet first, then topics and the other items by turns (a new topic
        // once the company has researched about as many items as it knows
        // topics beyond its first few), each in the order the screen lists them.
        const Game::GameDataRegistry* registry = d.DataRegistry.Get();
        for (const mrt::Ref<Game::ResearchItem>& item : *company.availableResearch)
            if (item && registry && registry->GenreUnlockItem && mrt::String::Equals(item->Id, registry->GenreUnlockItem->Id) && !running(*item) && affordable(*item))
                return take(item, nullptr);
        const int32_t known = KnownTopicCount(d);
        const int32_t items = company.researched ? company.researched->Count() : 0;
        const auto researchTopic = [&]() -> mrt::Ref<mrt::String> {
            const mrt::Ref<Game::ResearchItem>& topicRun = d.GetTopicResearchItem();
            if (!topics || !topicRun || !d.WeeklyProcessor || !affordable(*topicRun))
                return nullptr;
            const auto offers = d.WeeklyProcessor->GetTopicResearchOffers(&company);
            if (!offers || offers->Count() == 0)
                return nullptr;
            return (*offers)[m_Random.Pick(Week(), offers->Count())]->id;
        };
        if (known <= items + 4 && known < kEnoughTopics)
            if (const mrt::Ref<mrt::String> topic = researchTopic())
                return take(nullptr, topic);
        for (const mrt::Ref<Game::ResearchItem>& item : *company.availableResearch)
            if (item && !running(*item) && affordable(*item))
                return take(item, nullptr);
        if (known < kEnoughTopics)
            if (const mrt::Ref<mrt::String> topic = researchTopic())
                return take(nullptr, topic);
        return choice;
    }

    bool DriverStrategy::WantsResearch() const
    {
        // What Research would start, found without starting it.
        Game::GameDirector& d = *m_Director;
        Game::Company& company = *d.Company;
        if (m_Kind == Strategy::WorstFit || !company.availableResearch || !d.UiState)
            return false;
        bool someoneFree = false;
        for (const mrt::Ref<Game::Character>& member : *company.staff)
            someoneFree = someoneFree || (member && IsFree(*member));
        if (!someoneFree)
            return false;
        const double reserve = MonthlyCosts() * ReserveMonths(m_Kind);
        const auto affordable = [&](const Game::ResearchItem& item) {
            return item.get_ResearchPointCost() <= company.researchPoints && company.cash - item.get_ResearchCost() >= reserve;
        };
        for (const mrt::Ref<Game::ResearchItem>& item : *company.availableResearch)
            if (item && affordable(*item) && !BeingResearched(d, *item))
                return true;
        const mrt::Ref<Game::ResearchItem>& topicRun = d.GetTopicResearchItem();
        if (KnownTopicCount(d) >= kEnoughTopics || !topicRun || !d.WeeklyProcessor || !affordable(*topicRun))
            return false;
        const auto offers = d.WeeklyProcessor->GetTopicResearchOffers(&company);
        return offers && offers->Count() > 0;
    }

    // ---- trainings and specialties ----

    bool DriverStrategy::FounderOverdueForTraining() const
    {
        const Game::GameDirector& d = *m_Director;
        const Game::Company& company = *d.Company;
        if (!company.staff || company.staff->Count() == 0 || !company.releasedGames || company.releasedGames->Count() == 0)
            return false;
        const Game::Character* founder = (*company.staff)[0].Get();
        if (!founder || !founder->condition || !IsFree(*founder))
            return false;
        if (founder->condition->lastTrainingTime != 0)
            return d.ElapsedGameMs - founder->condition->lastTrainingTime > 2 * kTrainingEveryMs;
        // Never trained: counted from the first release, when trainings begin.
        const Game::GameProject* first = (*company.releasedGames)[0].Get();
        return first && (company.week - first->releaseWeek) * 4000.0 > 2 * kTrainingEveryMs;
    }

    mrt::Ref<Game::ResearchItem> DriverStrategy::SpecialtyPick(mrt::Ref<Game::Character>& member) const
    {
        Game::GameDirector& d = *m_Director;
        Game::Company& company = *d.Company;
        if (m_Kind != Strategy::BestFit || !d.StaffActions || !d.UiState || !d.WeeklyProcessor || !d.ItemCatalog ||
            !company.releasedGames || company.releasedGames->Count() == 0)
            return nullptr;
        // The areas the company's games need: those that fit the genre of its
        // latest game of the largest size it has made (a huge game's review
        // is capped by how many of them a specialist worked on).
        Game::GameProject* reference = nullptr;
        int32_t largest = 0;
        for (const mrt::Ref<Game::GameProject>& game : *company.releasedGames)
            if (game)
                if (const int32_t size = d.WeeklyProcessor->GetSizeRank(game.Get()); size >= largest)
                {
                    largest = size;
                    reference = game.Get();
                }
        // From the third size on (rank 5; the fourth is 6).
        if (!reference || largest < 5)
            return nullptr;
        const double reserve = MonthlyCosts() * ReserveMonths(m_Kind) * 2;
        const auto covered = [&](const mrt::Ref<mrt::String>& areaId) {
            for (const mrt::Ref<Game::Character>& member : *company.staff)
                if (member && member->condition && mrt::String::Equals(member->condition->SpecialtyId, areaId))
                    return true;
            return false;
        };
        const std::u16string prefix(Game::StaffActionCatalog::kDerivedIdPrefix);
        for (const mrt::Ref<Game::Character>& candidate : *company.staff)
        {
            if (!candidate || !IsFree(*candidate) || !candidate->condition)
                continue;
            const auto offered = d.StaffActions->GetAvailable(candidate.Get());
            mrt::Ref<Game::ResearchItem> chosen;
            double chosenFit = 0;
            for (const mrt::Ref<Game::ResearchItem>& action : *offered)
            {
                if (!action || !action->Id || !action->Id->StartsWith(prefix.c_str()))
                    continue;
                const mrt::Ref<mrt::String> areaId = mrt::String::New(action->Id->View().substr(prefix.size()));
                const mrt::Ref<Game::ConfigurationItem> area = d.ItemCatalog->FindItem(areaId);
                if (!area || covered(areaId) || company.cash - action->get_ResearchCost() < reserve)
                    continue;
                const double fit = d.ItemCatalog->GetItemGenreFit(area, reference);
                if (fit >= 0.9 && fit > chosenFit)
                {
                    chosen = action;
                    chosenFit = fit;
                }
            }
            if (!chosen)
                continue;
            member = candidate;
            return chosen;
        }
        return nullptr;
    }

    mrt::Ref<Game::ResearchItem> DriverStrategy::UpgradePick(mrt::Ref<Game::Character>& member) const
    {
        Game::GameDirector& d = *m_Director;
        Game::Company& company = *d.Company;
        if (m_Kind == Strategy::WorstFit || !d.StaffActions || !d.UiState || company.officeLevel != 4 || !company.staff)
            return nullptr;
        // Slot 5 makes a member a lead of the first kind, slot 6 of the second.
        const mrt::Ref<Game::ResearchItem> upgrades[2] = {d.StaffActions->Slot(5), d.StaffActions->Slot(6)};
        bool wanted[2] = {true, true};
        for (const mrt::Ref<Game::Character>& m : *company.staff)
            if (m && m->condition)
            {
                wanted[0] = wanted[0] && !m->condition->SpecialistFirstFlag;
                wanted[1] = wanted[1] && !m->condition->SpecialistSecondFlag;
            }
        for (int32_t k = 0; k < 2; ++k)
            wanted[k] = wanted[k] && upgrades[k] && upgrades[k]->Id && !BeingResearched(d, *upgrades[k]);
        if (!wanted[0] && !wanted[1])
            return nullptr;
        const double reserve = MonthlyCosts() * ReserveMonths(m_Kind) * 2;
        for (const mrt::Ref<Game::Character>& candidate : *company.staff)
        {
            if (!candidate || !IsFree(*candidate) || !candidate->condition)
                continue;
            const auto offered = d.StaffActions->GetAvailable(candidate.Get());
            // The lead designer's course first for a member whose design is the stronger.
            const bool designFirst = candidate->DesignPoints() >= candidate->TechPoints();
            for (int32_t k : {designFirst ? 0 : 1, designFirst ? 1 : 0})
            {
                if (!wanted[k])
                    continue;
                for (const mrt::Ref<Game::ResearchItem>& action : *offered)
                    if (action && mrt::String::Equals(action->Id, upgrades[k]->Id) && company.cash - action->get_ResearchCost() >= reserve &&
                        company.researchPoints >= action->get_ResearchPointCost())
                    {
                        member = candidate;
                        return action;
                    }
            }
        }
        return nullptr;
    }

    mrt::Ref<mrt::List<mrt::Ref<Game::TrainingDefinition>>> DriverStrategy::OfferedTrainings(Game::TrainingCatalog& catalog, Game::Character* member)
    {
        // Without a staff action catalogue (a bare test game) every training is booked directly.
        if (!m_Director->StaffActions)
            return catalog.definitions;
        auto offered = mrt::New<mrt::List<mrt::Ref<Game::TrainingDefinition>>>();
        const mrt::Ref<Game::StaffActionCatalog::Actions> actions = m_Director->StaffActions->GetAvailable(member);
        for (const mrt::Ref<Game::ResearchItem>& action : *actions)
            if (action && action->IsTraining)
                if (const mrt::Ref<Game::TrainingDefinition> t = catalog.FindById(action->Id))
                    offered->Add(t);
        return offered;
    }

    mrt::Ref<Game::ResearchItem> DriverStrategy::TrainingPick(mrt::Ref<Game::Character>& trainee)
    {
        Game::GameDirector& d = *m_Director;
        Game::Company& company = *d.Company;
        const mrt::Ref<Game::TrainingCatalog> catalog = d.GetTrainingCatalog();
        if (m_Kind == Strategy::WorstFit || !catalog || !catalog->definitions || !d.UiState)
            return nullptr;
        // A member trains once in four game years at most, and only once the
        // first game is out: before that the cash goes into the game.
        if (!company.releasedGames || company.releasedGames->Count() == 0)
            return nullptr;

        const double reserve = MonthlyCosts() * ReserveMonths(m_Kind) * 2;
        for (const mrt::Ref<Game::Character>& member : *company.staff)
        {
            if (!member || !IsFree(*member) || !member->condition)
                continue;
            if (member->condition->lastTrainingTime != 0 && d.ElapsedGameMs - member->condition->lastTrainingTime < kTrainingEveryMs)
                continue;

            // Of the trainings the staff research offers the member, the one
            // that raises his weakest skill below its cap, the dearest the cash allows.
            const double skills[4] = {member->techSkill, member->designSkill, member->researchSkill, member->speedSkill};
            mrt::Ref<Game::ResearchItem> chosen;
            double chosenSkill = 2, chosenPrice = 0;
            const mrt::Ref<mrt::List<mrt::Ref<Game::TrainingDefinition>>> offered = OfferedTrainings(*catalog, member.Get());
            for (const mrt::Ref<Game::TrainingDefinition>& t : *offered)
            {
                if (!t || t->baseAmount <= 0)
                    continue;
                const double factors[4] = {t->techFactor, t->designFactor, t->researchFactor, t->speedFactor};
                int32_t main = 0;
                for (int32_t k = 1; k < 4; ++k)
                    if (factors[k] > factors[main])
                        main = k;
                if (skills[main] * 500 >= t->skillCap)
                    continue;
                const mrt::Ref<Game::ResearchItem> offer = d.GetTrainingOffer(t->id);
                if (!offer || company.cash - offer->get_ResearchCost() < reserve)
                    continue;
                const double price = offer->get_ResearchCost();
                if (skills[main] < chosenSkill || (skills[main] == chosenSkill && price > chosenPrice))
                {
                    chosen = offer;
                    chosenSkill = skills[main];
                    chosenPrice = price;
                }
            }
            if (!chosen)
                continue;
            // One booking a visit to the staff screen; the founder leads the next game.
            trainee = member;
            return chosen;
        }
        return nullptr;
    }

    // ---- contracts ----

    double DriverStrategy::ExpectedScore(const mrt::Ref<mrt::String>& size) const
    {
        const Game::Company& c = *m_Director->Company;
        const int32_t released = c.releasedGames ? c.releasedGames->Count() : 0;
        for (const bool bySize : {true, false})
        {
            double sum = 0;
            int32_t n = 0;
            for (int32_t i = released - 1; i >= 0 && n < 2; --i)
                if (const Game::GameProject* g = (*c.releasedGames)[i].Get(); g && (!bySize || mrt::String::Equals(g->categoryText, size)))
                {
                    sum += g->score;
                    ++n;
                }
            if (n > 0)
                return sum / n;
        }
        // Nothing out yet: a first game of a small team.
        return 5.0;
    }

    ContractChoice DriverStrategy::ContractPick() const
    {
        Game::GameDirector& d = *m_Director;
        Game::Company& company = *d.Company;
        if (m_Kind == Strategy::WorstFit || d.GetActiveContract() || company.currentProject)
            return {};
        // Short: the cash would not carry the running costs for a few
        // months (the reckless wait until it is nearly gone).
        const double months = m_Kind == Strategy::Reckless ? 1 : m_Kind == Strategy::BestFit ? 6 : 4;
        if (company.cash >= MonthlyCosts() * months)
            return {};
        const auto offers = d.GetContractProviders()->CollectOffers(&company, 5, mrt::String::New(Game::WeeklyProcessor::kProjectContractCategory));
        if (!offers || offers->Count() == 0)
            return {};
        // A client's game: its size one the team makes, and its lowest
        // accepted review within what the team has been reviewed at (the
        // careful keep a margin, the reckless count on doing better).
        const double margin = m_Kind == Strategy::BestFit ? 1.0 : m_Kind == Strategy::Reckless ? -1.0 : 0.5;
        const int32_t released = company.releasedGames ? company.releasedGames->Count() : 0;
        const int32_t staffCount = company.staff ? company.staff->Count() : 1;
        const mrt::Ref<mrt::String> project = mrt::String::New(Game::WeeklyProcessor::kProjectContractCategory);
        const mrt::Ref<mrt::String> large = mrt::String::New(Game::WeeklyProcessor::kSize3);
        mrt::Ref<Game::Contract> chosen;
        for (const mrt::Ref<Game::Contract>& offer : *offers)
        {
            if (!offer || !mrt::String::Equals(offer->Category, project) || !offer->ProjectTextB)
                continue;
            const bool isLarge = mrt::String::Equals(offer->ProjectTextB, large);
            if (isLarge && (released < 6 || staffCount < 2))
                continue;
            if (offer->MinimumScore > ExpectedScore(offer->ProjectTextB) - margin)
                continue;
            if (!chosen || offer->Payment > chosen->Payment)
                chosen = offer;
        }
        ContractChoice choice;
        choice.project = static_cast<bool>(chosen);
        if (!chosen)
            for (const mrt::Ref<Game::Contract>& offer : *offers)
                if (offer && !mrt::String::Equals(offer->Category, project) && (!chosen || offer->Payment > chosen->Payment))
                    chosen = offer;
        choice.contract = chosen;
        return choice;
    }

    // ---- polishing and hiring ----

    bool DriverStrategy::PolishedEnough()
    {
        // The polishing of a game of the smallest size is worth its time for
        // this long; larger sizes take their cost factor times it.
        constexpr double kPolishMs = 10000;
        Game::GameDirector& d = *m_Director;
        if (!d.IsBugFixingStage() || d.IsBugFixingComplete())
            return false;
        if (m_BugFixStage.Get() != d.CurrentDevelopmentItem.Get())
        {
            m_BugFixStage = d.CurrentDevelopmentItem;
            m_BugFixStartMs = d.ElapsedGameMs;
            return false;
        }
        const double sizeFactor = d.WeeklyProcessor ? d.WeeklyProcessor->GetFactorForText(d.Company->currentProject->categoryText) : 1.0;
        return d.ElapsedGameMs - m_BugFixStartMs >= kPolishMs * sizeFactor;
    }

    std::optional<double> DriverStrategy::PolishingSinceMs() const
    {
        if (m_Director && m_BugFixStage && m_BugFixStage.Get() == m_Director->CurrentDevelopmentItem.Get())
            return m_BugFixStartMs;
        return std::nullopt;
    }

    void DriverStrategy::RestorePolishing(double sinceMs)
    {
        if (!m_Director)
            return;
        m_BugFixStage = m_Director->CurrentDevelopmentItem;
        m_BugFixStartMs = sinceMs;
    }

    int32_t DriverStrategy::CandidateIndex(const mrt::List<mrt::Ref<Game::Candidate>>& candidates) const
    {
        // The best level the strategy pays for: a year of the salary must be
        // left in cash (the reckless hire the best whatever it costs).
        int32_t chosen = -1;
        const double cash = m_Director->Company->cash;
        const double months = m_Kind == Strategy::Reckless ? 0 : m_Kind == Strategy::BestFit ? 18 : 12;
        for (int32_t i = 0; i < candidates.Count(); ++i)
            if (const Game::Candidate* c = candidates[i].Get(); c && c->Salary * months <= cash && (chosen < 0 || c->Level > candidates[chosen]->Level))
                chosen = i;
        return chosen;
    }

    // ---- the next game's creation ----

    namespace
    {
        // What the creation prompt offers now: the genres, the topics the
        // company knows and the platforms it can take, each platform weighed
        // by its share of the market (for the players who look at it), and
        // the audiences its row offers (of kAudiences).
        struct CreationOffer
        {
            std::vector<mrt::Ref<Game::GameGenreType>> genres;
            std::vector<mrt::Ref<Game::Topic>> topics;
            std::vector<mrt::Ref<Game::Platform>> platforms;
            // The platforms the game comes out on (the panel shows the
            // second and third slots once more platforms are researched).
            size_t platformCount = 0;
            std::vector<double> marketWeight;
            size_t firstAudience = 1, endAudience = 2;
        };

        // One choice of a genre, a topic, a platform and an audience (their
        // places in the offer; past its end where the offer holds none).
        struct Idea
        {
            size_t genre, topic, platform, audience;
            double fit;
            // What the choice is ranked by: the fit, and for the players who
            // look at the market, the platform's share of it too.
            double rank;
        };

        CreationOffer OfferedNow(Game::GameDirector& d, Strategy kind)
        {
            CreationOffer offer;
            Game::Company& company = *d.Company;
            Game::WeeklyProcessor* rules = d.WeeklyProcessor.Get();
            std::vector<mrt::Ref<Game::GameGenreType>>& genres = offer.genres;
            if (rules)
                if (const auto list = rules->GetAvailableGenres(&company))
                    for (const auto& g : *list)
                        if (g)
                            genres.push_back(g);
            if (genres.empty() && d.Genres)
                if (const auto all = d.Genres->GetAll())
                    for (const auto& g : *all)
                        if (g)
                            genres.push_back(g);
            if (rules && rules->Topics)
                if (const auto order = rules->GetTopicOrder(&company))
                    for (const auto& t : *order)
                        if (t && company.HasKnownItem(t->id))
                            offer.topics.push_back(t);

            Game::PlatformCatalog* catalog = rules ? rules->Platforms.Get() : nullptr;
            const std::vector<mrt::Ref<Game::Platform>>& platforms = offer.platforms = SelectablePlatforms(company, catalog);
            const bool reckless = kind == Strategy::Reckless;
            offer.platformCount = std::min<size_t>(reckless && company.IsMorePlatformsUnlocked() ? 3 : 1, platforms.size());
            const bool weighsMarket = kind == Strategy::Default || kind == Strategy::BestFit;
            offer.marketWeight.assign(platforms.size(), 1.0);
            if (weighsMarket && catalog && !platforms.empty())
            {
                std::vector<Game::Platform*> shown;
                for (const auto& platform : platforms)
                    shown.push_back(platform.Get());
                const std::vector<double> shares = catalog->GetMarketShares(shown, &company);
                for (size_t p = 0; p < platforms.size(); ++p)
                    offer.marketWeight[p] = 0.25 + shares[p] / 100;
            }
            // Only an audience the creation panel offers: until its audience
            // row shows, every game is for everyone.
            const bool audienceOffered = company.IsAudienceChoiceUnlocked();
            offer.firstAudience = audienceOffered ? 0 : 1;
            offer.endAudience = audienceOffered ? 3 : 2;
            return offer;
        }

        // Every choice the offer allows, with its fit, in the order genre,
        // topic, platform, audience.
        std::vector<Idea> IdeasOf(Game::GameDirector& d, const CreationOffer& offer)
        {
            const std::vector<mrt::Ref<Game::GameGenreType>>& genres = offer.genres;
            const std::vector<mrt::Ref<Game::Topic>>& topics = offer.topics;
            const std::vector<mrt::Ref<Game::Platform>>& platforms = offer.platforms;
            Game::PlatformCatalog* catalog = d.WeeklyProcessor ? d.WeeklyProcessor->Platforms.Get() : nullptr;
            const size_t firstAudience = offer.firstAudience, endAudience = offer.endAudience;
            const size_t genreCount = std::max<size_t>(1, genres.size()), topicCount = std::max<size_t>(1, topics.size()),
                         platformSlots = std::max<size_t>(1, platforms.size());
            // Each factor of the fit depends on two of the four choices only: each
            // is read once per pair, and the fit multiplies them in one order.
            // A factor that does not apply to a pair is 1, which leaves the
            // product as it is.
            const mrt::Ref<mrt::String> audiences[3] = {mrt::String::New(kAudiences[0]), mrt::String::New(kAudiences[1]),
                                                        mrt::String::New(kAudiences[2])};
            std::vector<double> genreTopic(genreCount * topicCount, 1.0), topicAudience(topicCount * 3, 1.0),
                genrePlatform(genreCount * platformSlots, 1.0), platformAudience(platformSlots * 3, 1.0);
            for (size_t t = 0; t < topics.size(); ++t)
            {
                const Game::Topic& topic = *topics[t];
                if (topic.GenreFit && d.Genres)
                    for (size_t g = 0; g < genres.size(); ++g)
                        genreTopic[g * topicCount + t] = d.Genres->GetGenreFit(topic.GenreFit, genres[g], nullptr);
                if (topic.AudienceWeights)
                    for (size_t a = firstAudience; a < endAudience; ++a)
                        topicAudience[t * 3 + a] = Game::PlatformCatalog::GetAudienceFactor(topic.AudienceWeights, audiences[a], false);
            }
            if (catalog)
                for (size_t p = 0; p < platforms.size(); ++p)
                {
                    const auto single = mrt::New<Game::PlatformCatalog::Platforms>();
                    single->Add(platforms[p]);
                    for (size_t g = 0; g < genres.size(); ++g)
                        genrePlatform[g * platformSlots + p] = catalog->GetCombinedGenreFactor(single, genres[g], nullptr);
                    for (size_t a = firstAudience; a < endAudience; ++a)
                        platformAudience[p * 3 + a] = catalog->GetCombinedAudienceFactor(single, audiences[a], false);
                }
            std::vector<Idea> ideas;
            ideas.reserve(genreCount * topicCount * platformSlots * (endAudience - firstAudience));
            for (size_t g = 0; g < genreCount; ++g)
                for (size_t t = 0; t < topicCount; ++t)
                    for (size_t p = 0; p < platformSlots; ++p)
                        for (size_t a = firstAudience; a < endAudience; ++a)
                        {
                            double fit = 1.0;
                            fit *= genreTopic[g * topicCount + t];
                            fit *= topicAudience[t * 3 + a];
                            fit *= genrePlatform[g * platformSlots + p];
                            fit *= platformAudience[p * 3 + a];
                            if (!std::isfinite(fit))
                                fit = 0;
                            const double market = p < offer.marketWeight.size() && std::isfinite(offer.marketWeight[p]) ? offer.marketWeight[p] : 1.0;
                            ideas.push_back({g, t, p, a, fit, fit * market});
                        }
            return ideas;
        }

        // The last game's genre and topic again would be criticised as a
        // repetition: a player who cares about the reviews picks another.
        void DropRepetition(std::vector<Idea>& ideas, const CreationOffer& offer, const Game::Company& company, Strategy kind)
        {
            const Game::GameProject* last = company.releasedGames && company.releasedGames->Count() > 0
                                                ? (*company.releasedGames)[company.releasedGames->Count() - 1].Get()
                                                : nullptr;
            if (!last || kind == Strategy::WorstFit || kind == Strategy::Reckless)
                return;
            std::vector<Idea> fresh;
            for (const Idea& c : ideas)
                if (!(c.genre < offer.genres.size() && c.topic < offer.topics.size() && offer.genres[c.genre] == last->genre &&
                      offer.topics[c.topic] == last->topic && !last->secondGenre))
                    fresh.push_back(c);
            if (!fresh.empty())
                ideas.swap(fresh);
        }

        // Best fit first; among equals the enumeration order stands.
        bool Ahead(const std::vector<Idea>& ideas, size_t x, size_t y)
        {
            return ideas[x].rank > ideas[y].rank || (ideas[x].rank == ideas[y].rank && x < y);
        }

        // Among ideas that fit as well, the best-fit player passes over one
        // whose last game reviewed worse than the one before it: left to the
        // order, it kept alternating to such an idea while an equal one lay at hand.
        size_t BestFitIdea(const std::vector<Idea>& ideas, const CreationOffer& offer, const Game::Company& company)
        {
            const auto sliding = [&](const Idea& c) {
                if (c.genre >= offer.genres.size() || c.topic >= offer.topics.size())
                    return false;
                double later = -1;
                for (int32_t i = company.releasedGames->Count() - 1; i >= 0; --i)
                    if (const Game::GameProject* g = (*company.releasedGames)[i].Get();
                        g && g->genre == offer.genres[c.genre] && g->topic == offer.topics[c.topic] && !g->secondGenre)
                    {
                        if (later >= 0)
                            return later < g->score;
                        later = g->score;
                    }
                return false;
            };
            size_t index = 0;
            for (size_t i = 1; i < ideas.size(); ++i)
                if (Ahead(ideas, i, index))
                    index = i;
            if (company.releasedGames)
                for (size_t i = index; i < ideas.size(); ++i)
                    if (ideas[i].rank == ideas[index].rank && !sliding(ideas[i]))
                        return i;
            return index;
        }

        // The idea the strategy takes. Only the head of the ranking (or its
        // tail) is ever read, so only that part is put in order.
        size_t PickIdea(const std::vector<Idea>& ideas, const CreationOffer& offer, const Game::Company& company, Strategy kind, DecisionRandom& random,
                        int64_t week)
        {
            size_t index = 0;
            switch (kind)
            {
            case Strategy::BestFit: return BestFitIdea(ideas, offer, company);
            case Strategy::WorstFit:
                for (size_t i = 1; i < ideas.size(); ++i)
                    if (Ahead(ideas, index, i))
                        index = i;
                break;
            case Strategy::Default:
            case Strategy::Reckless:
            {
                // A sensible choice: one of the best few, by the seed.
                const int32_t pool = static_cast<int32_t>(std::min<size_t>(3, ideas.size()));
                std::vector<size_t> order(ideas.size());
                for (size_t i = 0; i < order.size(); ++i)
                    order[i] = i;
                std::partial_sort(order.begin(), order.begin() + pool, order.end(), [&ideas](size_t x, size_t y) { return Ahead(ideas, x, y); });
                index = order[static_cast<size_t>(random.Pick(week, pool))];
                break;
            }
            }
            return index;
        }
    }

    CreationChoice DriverStrategy::ChooseCreation()
    {
        CreationChoice best;
        if (!m_Director || !m_Director->Company)
            return best;
        Game::GameDirector& d = *m_Director;
        Game::Company& company = *d.Company;
        const int64_t week = Week();
        const CreationOffer offer = OfferedNow(d, m_Kind);
        std::vector<Idea> ideas = IdeasOf(d, offer);
        DropRepetition(ideas, offer, company, m_Kind);
        const Idea& c = ideas[PickIdea(ideas, offer, company, m_Kind, m_Random, week)];
        best.genre = c.genre < offer.genres.size() ? offer.genres[c.genre] : nullptr;
        best.topic = c.topic < offer.topics.size() ? offer.topics[c.topic] : nullptr;
        best.audience = mrt::String::New(kAudiences[c.audience]);
        best.fit = c.fit;
        if (offer.platformCount > 0)
        {
            best.platforms.push_back(offer.platforms[c.platform]);
            for (size_t p = 0; p < offer.platforms.size() && best.platforms.size() < offer.platformCount; ++p)
                if (p != c.platform)
                    best.platforms.push_back(offer.platforms[p]);
        }
        best.size = mrt::String::New(kSizes[ChooseSize(best)]);
        best.service = ChoosesServiceGame(best);
        return best;
    }

    namespace
    {
        bool MakesServiceGames(Strategy kind) { return kind == Strategy::Default || kind == Strategy::BestFit; }
    }

    double DriverStrategy::ServiceGameCost(const CreationChoice& choice) const
    {
        const Game::WeeklyProcessor* rules = m_Director ? m_Director->WeeklyProcessor.Get() : nullptr;
        double cost = static_cast<double>(Game::GameCreationPanel::GetSizeCost(choice.size));
        for (const auto& platform : choice.platforms)
            cost += platform ? static_cast<double>(platform->Price) : 0;
        if (rules && rules->Settings && choice.platforms.size() > 1)
            cost *= std::pow(rules->Settings->ExtraPlatformFactor, static_cast<double>(choice.platforms.size()) - 1);
        return cost * Game::GameCreationPanel::kOptionCostFactor;
    }

    bool DriverStrategy::ChoosesServiceGame(const CreationChoice& choice) const
    {
        Game::Company& company = *m_Director->Company;
        const Game::GameProject* project = company.currentProject.Get();
        const int32_t tier = Game::GameCreationPanel::GetSizeTier(choice.size);
        if (!MakesServiceGames(m_Kind) || !company.IsProjectOptionUnlocked() || (tier != 3 && tier != 4) || !project ||
            (project->details && project->details->ContractLocks))
            return false;
        if (project->bundle && !Game::GameCreationPanel::EngineTakesOption(*project->bundle))
            return false;
        for (const auto& platform : choice.platforms)
            if (!platform || !Game::PlatformCatalog::IsSizeAllowed(platform.Get(), choice.size))
                return false;
        // The critics judge a service game twice as strictly: it is made of a
        // size the team has made well before, never of an untried one.
        constexpr double kServiceReview = 8.0;
        bool madeBefore = false;
        if (company.releasedGames)
            for (const mrt::Ref<Game::GameProject>& g : *company.releasedGames)
            {
                if (g && g->details && g->details->IsServiceGame && !g->salesEnded)
                    return false;
                madeBefore = madeBefore || (g && mrt::String::Equals(g->categoryText, choice.size));
            }
        return madeBefore && ExpectedScore(choice.size) >= kServiceReview && company.cash >= 3 * ServiceGameCost(choice);
    }

    mrt::Ref<Game::GameProject> DriverStrategy::ServiceGameToWithdraw() const
    {
        if (!m_Director || !m_Director->Company || !m_Director->Company->releasedGames || !MakesServiceGames(m_Kind))
            return nullptr;
        for (const mrt::Ref<Game::GameProject>& g : *m_Director->Company->releasedGames)
        {
            const Game::GameProjectDetails* rec = g ? g->details.Get() : nullptr;
            // Its first week booked, the card shows what it earns and costs:
            // a week that lost money, and the week now running loses too (a
            // week the yearly show took the revenue of is no reason to go).
            if (rec && rec->IsServiceGame && !rec->Withdrawn && !g->salesEnded && rec->RunningCostHistory && rec->RunningCostHistory->Count() >= 2 &&
                !rec->ProfitableThisWeek && g->weekRevenue.HasValue() && g->weekCost.HasValue() && g->weekCost.Value() > g->weekRevenue.Value())
                return g;
        }
        return nullptr;
    }

    int32_t DriverStrategy::ChooseSize(const CreationChoice& best) const
    {
        Game::Company& company = *m_Director->Company;
        Game::WeeklyProcessor* rules = m_Director->WeeklyProcessor.Get();
        const bool reckless = m_Kind == Strategy::Reckless;
        // The size: what the team can make and the cash can carry. Each size
        // costs its factor times the work of the smallest, a little less per
        // member up to the size's team; the reckless bet all the cash on the
        // largest that it pays for, the others a third of it, and they grow
        // into a size only once their record and team are up to it, then play
        // the size whose last games were reviewed best.
        const int32_t released = company.releasedGames ? company.releasedGames->Count() : 0;
        const int32_t staffCount = company.staff ? std::max(1, company.staff->Count()) : 1;
        const double monthly = MonthlyCosts();
        const double platformFactor = rules ? std::pow(rules->Settings->ExtraPlatformFactor, static_cast<double>(best.platforms.size()) - 1) : 1.0;
        double licences = 0;
        for (const auto& platform : best.platforms)
            licences += platform ? static_cast<double>(platform->Price) : 0;
        const auto estimatedCost = [&](int32_t s) {
            static constexpr int32_t kTeams[4] = {1, 3, 5, 6};
            constexpr double kFirstGameMonths = 4;
            const double factor = rules ? rules->GetFactorForText(mrt::String::New(kSizes[s])) : s + 1.0;
            const double months = kFirstGameMonths * factor * platformFactor / std::sqrt(static_cast<double>(std::min(staffCount, kTeams[s])));
            return months * monthly + licences;
        };
        // Only a size the creation panel offers: the sizes above the
        // smallest come with their research, as the panel's size row shows them.
        const auto offered = [&](int32_t s) {
            return s == 0 || (company.IsSizeChoiceUnlocked() && (s != 2 || company.IsThirdSizeUnlocked()) && (s != 3 || company.IsFourthSizeUnlocked()));
        };
        int32_t size = 0;
        if (reckless)
        {
            for (int32_t s = 3; s > 0 && size == 0; --s)
                if (offered(s) && estimatedCost(s) <= company.cash)
                    size = s;
        }
        else if (m_Kind == Strategy::Default || m_Kind == Strategy::BestFit)
        {
            // Games out and members needed before a size is tried.
            static constexpr int32_t kGamesBefore[4] = {0, 3, 6, 10};
            static constexpr int32_t kStaffBefore[4] = {1, 1, 2, 3};
            // The review a size is expected to earn before it was tried.
            constexpr double kUntriedScore = 8.5;
            double bestScore = -1;
            // The best review the team is expected to earn at a smaller size.
            double bestSmaller = -1;
            // Of each size: the games the team of now made, and all its games.
            int32_t ownGames[4] = {}, allGames[4] = {};
            const mrt::Ref<mrt::String> sizeTexts[4] = {mrt::String::New(kSizes[0]), mrt::String::New(kSizes[1]), mrt::String::New(kSizes[2]),
                                                         mrt::String::New(kSizes[3])};
            for (int32_t i = 0; i < released; ++i)
                if (const Game::GameProject* g = (*company.releasedGames)[i].Get())
                    for (int32_t s = 0; s < 4; ++s)
                        if (mrt::String::Equals(g->categoryText, sizeTexts[s]))
                        {
                            ++allGames[s];
                            if (!MadeBySmallerTeam(*g, staffCount))
                                ++ownGames[s];
                        }
            for (int32_t s = 0; s < 4; ++s)
            {
                if (!offered(s) || released < kGamesBefore[s] || staffCount < kStaffBefore[s] || estimatedCost(s) * 3 > company.cash)
                    continue;
                // The largest size's review is held by how few of its areas a
                // specialist works on (8.2 with none, however good the game):
                // the best-fit player makes it once its team has one.
                if (s == 3 && m_Kind == Strategy::BestFit && !HasSpecialist(company))
                    continue;
                // The mean of the last two games of the size that the team
                // of now made: a smaller team's poor games do not hold a
                // grown team back from trying the size again.
                double sum = 0;
                int32_t n = 0;
                const mrt::Ref<mrt::String> text = mrt::String::New(kSizes[s]);
                for (int32_t i = released - 1; i >= 0 && n < 2; --i)
                    if (const Game::GameProject* g = (*company.releasedGames)[i].Get();
                        g && mrt::String::Equals(g->categoryText, text) && !MadeBySmallerTeam(*g, staffCount))
                    {
                        sum += g->score;
                        ++n;
                    }
                const double expected = n > 0 ? sum / n : kUntriedScore;
                // A size only a smaller team made is untried for a grown
                // team going up, not going down: the best-fit player does
                // not go back below a size its team of now has a record of
                // on the strength of a forgotten one.
                if (m_Kind == Strategy::BestFit && n == 0 && allGames[s] > 0 &&
                    std::any_of(ownGames + s + 1, ownGames + 4, [](int32_t own) { return own > 0; }))
                    continue;
                // Past a first try the best-fit player makes the largest size
                // only while this team's games of it review as well as it
                // makes a smaller one: its weight pays for more sales, not
                // for a poorer game.
                if (s == 3 && m_Kind == Strategy::BestFit && n > 0 && expected < bestSmaller)
                    continue;
                bestSmaller = std::max(bestSmaller, expected);
                // A larger size earns more at the same review, by its review:
                // a size the team keeps making badly is not worth its weight.
                constexpr double kLargerSizeWorth = 0.15;
                const double worth = expected * (1 + kLargerSizeWorth * s);
                if (worth >= bestScore)
                {
                    bestScore = worth;
                    size = s;
                }
            }
        }
        return size;
    }

    // ---- replies, interviews and the stage's team ----

    int32_t DriverStrategy::ChooseAnswer(const Game::Notification& notification)
    {
        // The office offers are weighed; every other question is answered by the seed.
        struct Offer
        {
            const char16_t* eventId;
            int32_t level;
        };
        constexpr Offer kOffers[] = {{u"office_expansion_offer", 2}, {u"office_level_three_offer", 3}, {u"office_level_four_offer", 4}};
        for (const Offer& offer : kOffers)
            if (IsNamed(notification.eventId, offer.eventId) && ReplyCount(notification) >= 2)
            {
                const Game::OfficeTable* offices = m_Director && m_Director->WeeklyProcessor ? m_Director->WeeklyProcessor->Offices.Get() : nullptr;
                const double price = offices ? offices->Get(offer.level).movePrice : 0;
                return TakesOfficeOffer(offer.level, price) ? 0 : 1;
            }
        return m_Random.Pick(Week(), ReplyCount(notification));
    }

    mrt::Ref<Game::GameDirector::AreaList> DriverStrategy::AnswerInterview(const mrt::Ref<mrt::Object>& choices)
    {
        auto answers = mrt::New<Game::GameDirector::AreaList>();
        mrt::Ref<Game::GameDirector::AreaList> list = mrt::Cast<Game::GameDirector::AreaList>(choices);
        // An interview a load brought back carries no areas (they are not
        // saved with it): they are the stage's own, as the stage panel takes them.
        if ((!list || list->Count() == 0) && m_Director && m_Director->ItemCatalog)
            list = m_Director->ItemCatalog->GetStageGroup(m_Director->CurrentStage() - 1);
        if (!list)
            return answers;
        const int64_t week = Week();
        Game::GameProject* project = m_Director && m_Director->Company ? m_Director->Company->currentProject.Get() : nullptr;
        Game::DevelopmentConfig* catalog = m_Director ? m_Director->ItemCatalog.Get() : nullptr;
        for (const mrt::Ref<Game::ConfigurationItem>& entry : *list)
        {
            if (!entry)
            {
                answers->Add(nullptr);
                continue;
            }
            auto answer = mrt::New<Game::ConfigurationItem>();
            answer->id = entry->id;
            double fit = 0.5;
            const mrt::Ref<Game::ConfigurationItem> known = catalog ? catalog->FindItem(entry->id) : nullptr;
            const bool weighted = entry->genreWeights || (known && known->genreWeights);
            if (catalog && project && project->topic && project->genre && weighted)
            {
                const double f = catalog->GetItemGenreFit(entry, project);
                if (std::isfinite(f))
                    fit = std::clamp(f, 0.0, 1.0);
            }
            double rating = 50;
            switch (m_Kind)
            {
            // The careful player puts the work where the game's genre and topic
            // want it and leaves little on what suits them poorly.
            case Strategy::BestFit: rating = 20 + 80 * std::clamp((fit - 0.75) / 0.25, 0.0, 1.0); break;
            case Strategy::WorstFit: rating = 100 - 80 * fit; break;
            case Strategy::Reckless: rating = 100; break;
            case Strategy::Default: rating = 30 + 40 * fit + 20 * m_Random.Next(week); break;
            }
            answer->Rating = std::round(rating);
            answers->Add(answer);
        }
        return answers;
    }

    std::vector<mrt::Ref<mrt::String>> DriverStrategy::StageStaff(const mrt::Ref<Game::GameDirector::AreaList>& answers)
    {
        Game::GameDirector& d = *m_Director;
        Game::Company& company = *d.Company;
        Game::GameProject* project = company.currentProject.Get();
        if (!answers || !project || !d.WeeklyProcessor)
            return {};
        std::vector<mrt::Ref<mrt::String>> ids(static_cast<size_t>(answers->Count()));
        if (!IsNamed(project->categoryText, Game::GameProject::kDefaultCategory))
        {
            // The team: who is at the office (a member away on research or
            // rest still counts when nobody else is).
            std::vector<Game::Character*> team;
            for (const bool present : {true, false})
            {
                for (const mrt::Ref<Game::Character>& member : *company.staff)
                    if (member && member->condition &&
                        (!present || (member->state != Game::StaffState::Researching && member->state != Game::StaffState::Vacation)))
                        team.push_back(member.Get());
                if (!team.empty())
                    break;
            }
            // As many as the size takes (the best first, a specialist of one
            // of the stage's areas before them): more would each carry too
            // little of the work.
            const auto specialises = [&](const Game::Character* member) {
                for (const mrt::Ref<Game::ConfigurationItem>& area : *answers)
                    if (area && mrt::String::Equals(member->condition->SpecialtyId, area->id))
                        return true;
                return false;
            };
            std::stable_sort(team.begin(), team.end(), [&](const Game::Character* a, const Game::Character* b) {
                if (specialises(a) != specialises(b))
                    return specialises(a);
                return a->designSkill + a->techSkill > b->designSkill + b->techSkill;
            });
            const size_t capacity = static_cast<size_t>(std::max(1, d.WeeklyProcessor->GetSizeRank(project)));
            if (team.size() > capacity)
                team.resize(capacity);
            const std::vector<double> shares = Game::GameDirector::StageShares(*answers);
            std::vector<size_t> order(shares.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // The weightiest area first, each to its specialist, else to the
            // member most skilled in what the area asks (its design and
            // technology weights) whose workload bar stays within full,
            // else to the least loaded; the worst-fit player leaves
            // everything to the founder.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return shares[a] > shares[b]; });
            std::vector<double> load;
            for (const Game::Character* member : team)
                load.push_back(member->condition->workload.HasValue() ? member->condition->workload.Value() : 0.0);
            // The workload of a full bar.
            const double full = 300.0 / static_cast<double>(capacity);
            for (const size_t i : order)
            {
                const mrt::Ref<Game::ConfigurationItem>& area = (*answers)[static_cast<int32_t>(i)];
                if (!area || team.empty())
                    continue;
                const mrt::Ref<Game::ConfigurationItem> definition = d.ItemCatalog ? d.ItemCatalog->FindItem(area->id) : nullptr;
                const double weightA = definition ? definition->WeightA : 0.5;
                const double weightB = definition ? definition->WeightB : 0.5;
                const auto skill = [&](size_t k) { return weightA * team[k]->designSkill + weightB * team[k]->techSkill; };
                size_t pick = 0;
                if (m_Kind != Strategy::WorstFit)
                {
                    bool chosen = false;
                    for (size_t k = 0; k < team.size() && !chosen; ++k)
                        if (mrt::String::Equals(team[k]->condition->SpecialtyId, area->id))
                        {
                            pick = k;
                            chosen = true;
                        }
                    for (size_t k = 0; k < team.size() && !chosen; ++k)
                        if (load[k] + shares[i] <= full + 1e-9 && (load[pick] + shares[i] > full + 1e-9 || skill(k) > skill(pick)))
                            pick = k;
                    if (!chosen && load[pick] + shares[i] > full + 1e-9)
                        for (size_t k = 1; k < team.size(); ++k)
                            if (load[k] < load[pick])
                                pick = k;
                }
                ids[i] = team[pick]->id;
                load[pick] += shares[i];
            }
        }
        return ids;
    }

    // ---- the yearly show ----

    int32_t DriverStrategy::YearlyOfferIndex() const
    {
        const mrt::Ref<Game::Company>& company = m_Director->Company;
        if (!company)
            return -1;
        // The reckless player takes the dearest stand the cash covers; the
        // others the dearest that leaves most of the cash (the worst-fit
        // player the cheapest), and none when the cash is short.
        const double share = m_Kind == Strategy::Reckless ? 1.0 : kStandCashShare;
        int32_t pick = -1;
        const auto offers = Game::YearlyEvent::ListedOffers(company);
        for (int32_t i = 0; i < offers->Count(); ++i)
        {
            const mrt::Ref<Game::EventOption>& offer = (*offers)[i];
            if (!offer || static_cast<double>(offer->price) > company->cash * share)
                continue;
            const Game::EventOption* best = pick >= 0 ? (*offers)[pick].Get() : nullptr;
            const bool better = !best || (m_Kind == Strategy::WorstFit ? offer->price < best->price : offer->price > best->price);
            if (better)
                pick = i;
        }
        return pick;
    }}
