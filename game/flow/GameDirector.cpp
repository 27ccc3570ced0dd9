/*
 * Ties one game session together: the director holds shared state and injected services, owns six
 * area objects, and passes session calls on to the area that can answer them. The areas receive
 * the director itself as their view of the shared state, so they work on the same records. What
 * stays here are small company operations, such as buying a platform or choosing appearance
 * numbers, and questions that combine the company with its notifications. The last part declares
 * fields and classes to reflection and lets SessionParts turn a session back into its director's
 * parts.
 */
#include "game/flow/GameDirector.h"
#include "game/flow/SessionParts.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "Platform/Injection/Container.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/RulesSettings.h"
#include "game/flow/DirectorContracts.h"
#include "game/flow/ContractBoard.h"
#include "game/flow/ResearchRuns.h"
#include "game/flow/AreaLink.h"
#include "game/flow/GameLoading.h"
#include "game/flow/PresetStart.h"
#include "game/flow/NotificationAutoShow.h"
#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/DirectorLabs.h"
#include "game/flow/UiFacade.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/StepTiming.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/rules/TutorialController.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/SpecialEvents.h"

namespace Game
{
    namespace
    {
        // The key and the note go together into LocalText::Lookup when BuyPlatform builds the text
        // for its cash entry.
        constexpr const char16_t* kLicenceKey = u"platform_licence";
        constexpr const char16_t* kLicenceNote = u"game text";
        constexpr const char16_t* kPlatformBoughtEvent = u"platform_bought";
    }

    void GameRunInfo::Bind(mrt::ClassBuilder<GameRunInfo>& c)
    {
        // Each string is the field's name in reflection and is written apart from the C++ member,
        // so renaming a member leaves the reflected name as it was. Code that finds a field by
        // name depends on the string.
        c.Field("TimeScale", &GameRunInfo::TimeScale);
        c.Field("SuppressCreationHint", &GameRunInfo::SuppressCreationHint);
        c.Field("SlotNumber", &GameRunInfo::SlotNumber);
    }

    void StaffSearch::Bind(mrt::ClassBuilder<StaffSearch>& c)
    {
        c.Field("Cost", &StaffSearch::Cost);
        c.Field("Quality", &StaffSearch::Quality);
        c.Field("Seed", &StaffSearch::Seed);
        c.Field("RoleCode", &StaffSearch::RoleCode);
        c.Field("StartWeek", &StaffSearch::StartWeek);
        c.Field("EndWeek", &StaffSearch::EndWeek);
        c.Field("SpecializationKey", &StaffSearch::SpecializationKey);
    }

    void UiState::Bind(mrt::ClassBuilder<UiState>& c)
    {
        c.Field("SelectedCharacterId", &UiState::SelectedCharacterId);
        c.Field("StaffSearch", &UiState::StaffSearch);
        c.Field("ShownIncome", &UiState::ShownIncome);
        c.Field("ShownExpenses", &UiState::ShownExpenses);
    }

    void PresetEntry::Bind(mrt::ClassBuilder<PresetEntry>& c)
    {
        c.Field("id", &PresetEntry::id);
        c.Field("kind", &PresetEntry::kind);
        c.Field("labelKey", &PresetEntry::labelKey);
        c.Field("sum", &PresetEntry::sum);
        c.Field("locked", &PresetEntry::locked);
    }

    void PendingChoices::Bind(mrt::ClassBuilder<PendingChoices>& c)
    {
        c.Field("kind", &PendingChoices::kind);
        c.Field("designItemIds", &PendingChoices::designItemIds);
        c.Field("featureIds", &PendingChoices::featureIds);
    }

    // The areas' constructors run while the director is still being constructed. Several of them
    // are given m_Areas before the body fills it, so an area's constructor must not reach a
    // sibling through it. The clock instead takes direct references to the creation, contracts and
    // labs areas; members are initialised in the order of their declaration, so those three must
    // be declared before m_Clock.
    GameDirector::GameDirector()
        : m_Contracts(std::make_unique<DirectorContracts>(*this, *this, *this, *this, m_Areas, [this] { ScheduleReleaseNotice(); })),
          m_Saving(std::make_unique<DirectorSaving>(DirectorSaving::Records{*this, *this, *this, *this, *this, *this, *this, *this}, *this, m_Areas)),
          m_Creation(std::make_unique<DirectorCreation>(*this, *this, *this, *this, *this, *this, m_Areas)),
          m_Research(std::make_unique<DirectorResearch>(*this, *this, *this, *this, *this, m_Areas)),
          m_Labs(std::make_unique<DirectorLabs>(*this, *this, *this, *this)),
          m_Clock(std::make_unique<DirectorClock>(*this, *this, *this, *this, *this, *m_Creation, *m_Contracts, *m_Labs))
    {
        // The pointers go by position: contracts, clock, saving, creation, research, labs.
        // SessionParts::AreasOf lists them in the same order, so the two places must change
        // together. The pointers are borrowed; the unique_ptr members keep the ownership.
        m_Areas = DirectorAreas{m_Contracts.get(), m_Clock.get(), m_Saving.get(), m_Creation.get(), m_Research.get(), m_Labs.get()};
        // The show's result carries what the booked stand earns, applied as
        // its panel opens: its side entry opens by itself rather than expire
        // with only the notice's bonus.
        AutoShowPreferences[std::u16string(WeeklyProcessor::kMidYearResultHeader)] = true;
        // A seed from the engine's source keeps seeded runs repeatable.
        const double seed = std::floor(static_cast<double>(AppRoot::Get()->engineRandom->get_value()) * 65535.0);
        // The fraction is dropped before the cast: a drawn value of 0.5 gives 32767.5 and so the
        // seed 32767. AppRoot and its random source must exist before a director is built.
        Rng = mrt::New<MersenneTwister>(static_cast<uint64_t>(seed));
    }

    // Defined where the area classes are complete, which unique_ptr needs in order to delete them.
    GameDirector::~GameDirector() = default;

    // The director is itself a ticker: the clock area gets it here, and the director's Tick hands
    // the call back to that same area. Without this step the director would not be put on the
    // clock's list by its own start-up.
    void GameDirector::Initialize() { AddTicker(this); }

    void GameDirector::set_CurrentDevelopmentItem(mrt::Ref<ResearchItem> item) { CurrentDevelopmentItem = std::move(item); }

    // Reads an injected service directly, so it may be called only once injection has filled
    // RulesSettings.
    bool GameDirector::GetRulesSwitch() const { return RulesSettings->SwitchL; }

    // A null label and an empty one both count as no label, and so does having no company at all.
    bool GameDirector::HasCompanyLabel() const { return Company && Company->label && Company->label->Length() > 0; }

    // The career is over only when the end of the period has been announced and no final score
    // notification is still to come. Without a company, or without its progress record, it is not
    // over.
    bool GameDirector::CareerOver() const
    {
        if (!Company || !Company->progress || !Company->progress->EndOfPeriodAnnounced)
            return false;
        const mrt::Ref<mrt::String> finalScore = mrt::Str(CompanyAnnouncements::kFollowUpHeaderKey);
        // The final score can wait in either list, queued or scheduled, so both are searched. A
        // list that does not exist is skipped, and a single match is enough to answer false.
        for (const auto* list : {&Company->notificationQueue, &Company->scheduledNotifications})
            if (*list)
                for (const mrt::Ref<Notification>& n : **list)
                    if (n && mrt::String::Equals(n->header, finalScore))
                        return false;
        return true;
    }

    // True when the company has no label to save under, or when its label is the name of the
    // autosave slot itself. With no company the answer is false, so false alone does not mean that
    // a named save exists.
    bool GameDirector::CompanyOnlyInAutosave() const
    {
        return Company && (!HasCompanyLabel() || mrt::String::Equals(Company->label, mrt::Str(kAutosaveSlot)));
    }

    mrt::Ref<UiFacade> DirectorServices::GetUiFacade()
    {
        // A facade supplied by Views wins whenever there is one; the default below is only for the
        // time when Views is missing or has none to give.
        if (Views)
            if (mrt::Ref<UiFacade> facade = Views->GetUiFacade())
                return facade;
        // The default facade is kept between calls and made anew only when Ui has been replaced,
        // so callers share one object and a kept facade does not go on using an old root.
        if (!m_DefaultFacade || m_DefaultFacade->root != Ui)
            m_DefaultFacade = mrt::New<UiFacade>(Ui);
        return m_DefaultFacade;
    }

    mrt::Ref<Game::Company> GameDirector::GetCompany() { return Company; }

    int32_t GameDirector::GetBubblesInFlight() { return m_Creation->BubblesInFlight; }

    // The company asks the director for its new ids, so this never asks the
    // company back (that recursed until the stack ran out).
    mrt::Ref<mrt::String> GameDirector::NewGuidString() { return mrt::Guid::NewGuid().ToString(); }

    // Leads through DevelopmentProgress to the creation area, so both names give the same figure.
    double GameDirector::GetDevelopmentProgress() { return DevelopmentProgress(); }

    bool GameDirector::GetAutoShowPreference(const Notification* notification) const
    {
        // The switch for the notification's kind comes first. Only when that is off does the
        // header decide, by its exact text, and a header with no entry counts as off. The
        // constructor enters the mid-year result header, so that one opens even when its kind is
        // switched off.
        if (IsNotificationKindEnabled(notification))
            return true;
        if (!notification || !notification->header)
            return false;
        const auto found = AutoShowPreferences.find(std::u16string(notification->header->View()));
        return found != AutoShowPreferences.end() && found->second;
    }

    // Without run info the factor is a neutral 1, so callers can multiply by it at any time.
    float GameDirector::GetTimeScaleFactor() { return RunInfo ? RunInfo->TimeScale : 1.0f; }

    // ---- small company operations ----

    void GameDirector::BuyPlatform(const mrt::Ref<Platform>& platform)
    {
        // The text is joined from parts: the platform's own name as it stands, a space, and the
        // licence word as a lookup by key rather than as finished text.
        const LocalText label = LocalText::Join({platform->name, mrt::Str(" "), LocalText::Lookup(mrt::Str(kLicenceKey), mrt::Str(kLicenceNote))});
        // AdjustCash takes a signed change, so the price goes in negative: a price of 50000 is
        // booked as -50000.
        Company->AdjustCash(-static_cast<double>(platform->Price), label);
        Company->ownPlatforms->Add(platform);
        Company->availablePlatforms->Remove(platform);
        // The refresh comes after the cash and both lists have changed, so what it shows is the
        // finished purchase and not a state halfway through it.
        GameUiController->RefreshStatusFor(Company.Get());
        auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
        parameters->Set(mrt::Str("id"), platform->id);
        Analytics->Send(mrt::Str(kPlatformBoughtEvent), parameters);
    }

    // Finds the first free chart number, starting at the wanted one and counting up by one. If
    // other released games hold 3 and 4, a wanted 3 becomes 4 and then 5. Numbers above 100 come
    // back unchanged, since no game can hold a position there. That also ends the search: with 100
    // wanted and held, the result is 101.
    double GameDirector::NextFreeNumber(GameProject* game, double wanted)
    {
        if (wanted > 100)
            return wanted;
        // A game holds its chart position while it has one of 1 to 100.
        auto holds = [&](const GameProject& other, double position) {
            // A figure outside 1 to 100 blocks nothing. The comparison is exact, so a wanted
            // number with a fraction collides only with a figure of the very same value, and a
            // wanted number below 1 is returned as it is.
            const double held = static_cast<double>(other.currentFigure);
            return held >= 1 && held <= 100 && held == position;
        };
        double position = wanted;
        // After each step the scan starts again from the first game, because a game already passed
        // may hold the new position. With figures 4 and 3 in list order and 3 wanted, going on
        // from the second game would miss that 4 is taken.
        for (bool taken = true; taken;)
        {
            taken = false;
            for (const mrt::Ref<GameProject>& other : *Company->releasedGames)
            {
                // The game being placed must not block its own position. It is matched by object
                // and also by id, so another object carrying the same id is passed over too. With
                // a null game only null entries are passed over.
                if (!other || (game && (other.Get() == game || (game->id && mrt::String::Equals(other->id, game->id)))))
                    continue;
                if (holds(*other, position))
                {
                    position += 1;
                    taken = true;
                    break;
                }
            }
        }
        return position;
    }

    void GameDirector::RemoveDefectPoints(int32_t n)
    {
        if (!Company || !Company->currentProject)
            return;
        // Changes the project's count directly and refreshes the counters at once, whereas
        // RemoveBugs goes through the creation area. The change is signed: a negative n adds to
        // the count.
        Company->currentProject->bugs -= n;
        GetUiFacade()->RefreshCounters();
    }


    void GameDirector::AssignAppearance(Character* character)
    {
        // The same seat kind and group apply to both draws, but the numbers are drawn one after
        // the other and need not match. If the character is already on the staff list, the numbers
        // it has now count as held while new ones are drawn.
        const bool kind = character->IsAlternateSeat();
        character->condition->appearanceA = PickAppearanceNumber(character->appearanceGroup, kind, 0);
        character->condition->appearanceB = PickAppearanceNumber(character->appearanceGroup, kind, 1);
    }

    int32_t GameDirector::PickAppearanceNumber(int32_t range, bool kind, int32_t slot)
    {
        // Group 1 uses the four numbers 9 to 12 and any other value the eight numbers 1 to 8, so
        // the two sets do not overlap.
        const int32_t first = range == 1 ? 9 : 1;
        const int32_t last = range == 1 ? 12 : 8;
        const int32_t count = last - first + 1;
        // Counts the holders of a number among staff of the same seat kind, and only in the slot
        // asked about: 3 held as appearanceA does not make 3 taken as appearanceB. Staff of that
        // kind must already have their condition object.
        auto holders = [&](int32_t number) {
            int32_t n = 0;
            for (const mrt::Ref<Character>& c : *Company->staff)
                if (c && c->IsAlternateSeat() == kind && (slot == 0 ? c->condition->appearanceA : c->condition->appearanceB) == number)
                    ++n;
            return n;
        };
        // Draw until a free number comes up; once every number has been drawn
        // and all are taken, the one held by the fewest staff is used.
        std::vector<bool> drawn(static_cast<size_t>(count), false);
        // Counts the different numbers seen so far, not the draws made, so repeated draws do not
        // end the loop early.
        int32_t distinct = 0;
        while (distinct < count)
        {
            // Scales the company's random value to an index: with eight numbers, 0.5 gives index 4
            // and so number 5. The min keeps a random value of exactly 1.0 in range, where index 8
            // becomes 7. The values come from the company's own sequence, so a crowded range uses
            // up more of it than an empty one.
            const int32_t number = first + std::min(count - 1, static_cast<int32_t>(std::floor(Company->NextRandom() * count)));
            if (holders(number) == 0)
                return number;
            // The staff do not change during the loop, so a number found taken stays taken. Once
            // each number has been marked, it is certain that none is free and drawing can stop.
            if (!drawn[static_cast<size_t>(number - first)])
            {
                drawn[static_cast<size_t>(number - first)] = true;
                ++distinct;
            }
        }
        int32_t best = first;
        // The strict comparison keeps the lowest number on a tie: if 9 to 12 are held by 2, 1, 1
        // and 2 staff, the result is 10.
        for (int32_t number = first + 1; number <= last; ++number)
            if (holders(number) < holders(best))
                best = number;
        return best;
    }

    // ---- forwards to the areas ----

    mrt::Ref<IReleaseDirector> GameDirector::GetReleaseLink() { return m_Contracts->GetReleaseLink(); }
    // The forwards add no checks of their own, so what an argument may be and what a result means
    // is decided by the area that is called.
    mrt::Ref<IContractBoard> GameDirector::GetContractBoard() { return m_Contracts->GetContractBoard(); }
    // The research and creation areas are handed the director for their links, while the contracts
    // and saving areas are asked for theirs without it.
    mrt::Ref<IResearchRuns> GameDirector::GetResearchRuns() { return m_Research->GetResearchRuns(*this); }
    mrt::Ref<IGameLoading> GameDirector::GetGameLoading() { return m_Saving->GetGameLoading(); }
    mrt::Ref<IPresetStart> GameDirector::GetPresetStart() { return m_Creation->GetPresetStart(*this); }

    namespace
    {
        // The side bar's question, answered from the director's preferences
        // and the player's switches while the director lives.
        class DirectorNotificationAutoShow final : public INotificationAutoShow
        {
            MRT_CLASS(DirectorNotificationAutoShow, INotificationAutoShow)
        public:
            // Weak, so whoever keeps this link does not keep the session alive through it.
            mrt::WeakRef<IGameSession> owner;
            // A borrowed pointer to the same director that owner refers to. It may be followed
            // only while owner still locks.
            const GameDirector* area = nullptr;
            bool AutoShows(const Notification& notification) override
            {
                // The strong handle is held until the return, so the director cannot be destroyed
                // while its preferences are read. Once the director is gone the answer is false
                // and nothing opens by itself.
                const mrt::Ref<IGameSession> d = owner.Lock();
                return d && area->GetAutoShowPreference(&notification);
            }
        };
    }

    mrt::Ref<INotificationAutoShow> GameDirector::GetNotificationAutoShow()
    {
        // The cast gives the pointer the type of the link's area field. Being const, it lets the
        // link ask the director but not change it.
        return AreaLinkIn<DirectorNotificationAutoShow>(m_NotificationAutoShow, *this, static_cast<const GameDirector*>(this));
    }
    // A const director can make this call because a unique_ptr does not pass its constness on to
    // the object it owns. For the const forwards, const therefore promises nothing about the state
    // inside the area.
    mrt::Ref<Contract> GameDirector::GetActiveContract() const { return m_Contracts->GetActiveContract(); }
    mrt::Ref<ContractWork> GameDirector::GetContractWork() { return m_Contracts->GetContractWork(); }
    mrt::Ref<Game::ContractProviderRegistry> GameDirector::GetContractProviders() { return m_Contracts->GetContractProviders(); }
    mrt::Ref<ContractList> GameDirector::GetJobOffers(int32_t mode) { return m_Contracts->GetJobOffers(mode); }
    void GameDirector::AcceptContract(const mrt::Ref<Contract>& offer) { m_Contracts->AcceptContract(offer); }
    void GameDirector::ApplyContractToProject(GameProject* project) { m_Contracts->ApplyContractToProject(project); }
    void GameDirector::CancelContractAdvance() { m_Contracts->CancelContractAdvance(); }

    // The labs area answers for the current research and the budgets, while the runs tied to a
    // character, as in FindRunOf, belong to the research area. A change to one does not by itself
    // reach the other.
    mrt::Ref<ResearchItem> GameDirector::GetCurrentResearch() const { return m_Labs->GetCurrentResearch(); }
    int64_t GameDirector::GetLabMonthlyBudget(int32_t kind) const { return m_Labs->GetLabMonthlyBudget(kind); }
    int64_t GameDirector::GetLabBudgetCapA() const { return m_Labs->GetLabBudgetCapA(); }
    int64_t GameDirector::GetLabBudgetCapB() const { return m_Labs->GetLabBudgetCapB(); }

    mrt::Ref<ResearchItem> GameDirector::FindRunOf(Character* character) const { return m_Research->FindRunOf(character); }
    void GameDirector::EndResearchRun(const mrt::Ref<ResearchItem>& run) { m_Research->EndRun(run); }
    void GameDirector::StartResearch(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind) { m_Research->StartResearch(item, kind); }
    void GameDirector::StartTopicResearch(const mrt::Ref<mrt::String>& topicId) { m_Research->StartTopicResearch(topicId); }
    void GameDirector::StartResearchCopy(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::String>& kind) { m_Research->StartResearchCopy(item, kind); }

    mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> GameDirector::GetOfferedResearchItems(const mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>& extraIds)
    {
        return m_Research->GetOfferedResearchItems(extraIds);
    }
    void GameDirector::ResearchProgress(Character* character, double amount) { m_Research->ResearchProgress(character, amount); }
    void GameDirector::CompleteResearch(Character* character) { m_Research->CompleteResearch(character); }
    // Hands on a reference instead of a new handle, so a caller that wants to keep the item beyond
    // a later change should copy the Ref.
    const mrt::Ref<ResearchItem>& GameDirector::GetTopicResearchItem() { return m_Research->GetTopicResearchItem(); }
    mrt::Ref<Game::TrainingCatalog> GameDirector::GetTrainingCatalog() { return m_Research->GetTrainingCatalog(); }
    mrt::Ref<ResearchItem> GameDirector::GetTrainingOffer(const mrt::Ref<mrt::String>& trainingId) { return m_Research->GetTrainingOffer(trainingId); }
    bool GameDirector::StartTraining(const mrt::Ref<mrt::String>& trainingId) { return m_Research->StartTraining(trainingId); }
    double GameDirector::GetEnginePointsToProduce() { return m_Research->GetEnginePointsToProduce(); }
    double GameDirector::GetEnginePointsToDeliver() { return m_Research->GetEnginePointsToDeliver(); }
    void GameDirector::StartEngineDevelopment(const mrt::Ref<mrt::String>& name, const mrt::Ref<ResearchItems>& parts) { m_Research->StartEngineDevelopment(name, parts); }
    void GameDirector::EngineWork(Character* character, int32_t amount) { m_Research->EngineWork(character, amount); }
    void GameDirector::EngineTaskDone() { m_Research->EngineTaskDone(); }
    void GameDirector::FinishEngineDevelopment() { m_Research->FinishEngineDevelopment(); }

    void GameDirector::SetCreationStep(int32_t step) { m_Creation->SetCreationStep(step); }
    void GameDirector::StartFromPreset(const mrt::Ref<PresetEntry>& entry) { m_Creation->StartFromPreset(entry); }
    void GameDirector::AdvanceCreationStep() { m_Creation->AdvanceCreationStep(); }
    void GameDirector::PrepareDevelopmentItems(const mrt::Ref<AreaList>& answers, const mrt::Ref<ConfigurationItem>& fixedItem) { m_Creation->PrepareDevelopmentItems(answers, fixedItem); }
    void GameDirector::StartStageTasks(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds) { m_Creation->StartStageTasks(areas, staffIds); }
    void GameDirector::AssignStageStaff(const mrt::Ref<AreaList>& areas, const std::vector<mrt::Ref<mrt::String>>& staffIds, const std::vector<double>* given) { m_Creation->AssignStageStaff(areas, staffIds, given); }
    void GameDirector::OnStaffTaskFinished(Character* character) { m_Creation->OnStaffTaskFinished(character); }
    void GameDirector::AbandonProject() { m_Creation->AbandonProject(); }
    int32_t GameDirector::CurrentStage() { return m_Creation->CurrentStage(); }
    bool GameDirector::IsBugFixingStage() const { return m_Creation->IsBugFixingStage(); }
    void GameDirector::FinishBugFixing() { m_Creation->FinishBugFixing(); }
    void GameDirector::EndBugFixing() { m_Creation->EndBugFixing(); }
    double GameDirector::DevelopmentProgress() { return m_Creation->DevelopmentProgress(); }
    void GameDirector::UpdateDevelopmentHud() { m_Creation->UpdateDevelopmentHud(); }
    int32_t GameDirector::BonusPoints(double factor) { return m_Creation->BonusPoints(factor); }
    int32_t GameDirector::CountStaffOnStage(const mrt::Ref<mrt::String>& stageId) { return m_Creation->CountStaffOnStage(stageId); }
    void GameDirector::ChangeBubblesInFlight(int32_t delta) { m_Creation->ChangeBubblesInFlight(delta); }
    void GameDirector::RemoveBugs(int32_t count) { m_Creation->RemoveBugs(count); }
    bool GameDirector::IsBugFixingComplete() { return m_Creation->IsBugFixingComplete(); }
    double GameDirector::GetBugFixStartTime() { return m_Creation->GetBugFixStartTime(); }
    void GameDirector::SetBugFixStartTime(double ms) { m_Creation->SetBugFixStartTime(ms); }
    int32_t GameDirector::CountStaffOnItem(ResearchItem* item) { return m_Creation->CountStaffOnItem(item); }
    bool GameDirector::IsWorkBelowCompletion(Character* character) { return m_Creation->IsWorkBelowCompletion(character); }

    void GameDirector::NewGame() { m_Saving->NewGame(); }
    mrt::Ref<DirectorRecord> GameDirector::ToSaveData() { return m_Saving->ToSaveData(); }
    std::vector<mrt::Ref<jsonser::JsonConverter>> GameDirector::RecordConverters(bool legacy) { return m_Saving->RecordConverters(legacy); }
    mrt::Ref<mrt::String> GameDirector::SerializeState(const mrt::Ref<DirectorRecord>& record) { return m_Saving->SerializeState(record); }
    std::string GameDirector::SerializeStateText(const mrt::Ref<DirectorRecord>& record) { return m_Saving->SerializeStateText(record); }
    void GameDirector::SaveGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, SaveFailed onFailed) { m_Saving->SaveGame(slot, onDone, flush, onFailed); }
    void GameDirector::SaveWithRatings(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, bool saveRatings) { m_Saving->SaveWithRatings(slot, onDone, flush, saveRatings); }
    void GameDirector::AutoSave(mrt::Function<void()> onDone) { m_Saving->AutoSave(onDone); }
    void GameDirector::TakeSlot(const mrt::Ref<mrt::String>& slot) { m_Saving->TakeSlot(slot); }
    void GameDirector::SaveIntoSlot(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onSaved, SaveFailed onFailed)
    {
        // Both callbacks were taken by value, so they can be moved on without another copy. They
        // are spent after this line and must not be used here again.
        m_Saving->SaveIntoSlot(slot, std::move(onSaved), std::move(onFailed));
    }
    void GameDirector::OpenSaveSlots(mrt::Function<void(mrt::Ref<mrt::String> slot)> onChosen) { m_Saving->OpenSaveSlots(onChosen); }
    void GameDirector::OpenLoadSlots() { m_Saving->OpenLoadSlots(); }
    mrt::Ref<mrt::List<mrt::Ref<SlotSummary>>> GameDirector::GetSaveSlots() { return m_Saving->GetSaveSlots(); }
    void GameDirector::LoadGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, LoadError onError, bool immediate) { m_Saving->LoadGame(slot, onDone, onError, immediate); }
    mrt::Ref<DirectorRecord> GameDirector::ReadRecord(const mrt::Ref<mrt::String>& text, bool legacy, const LoadError& onError) { return m_Saving->ReadRecord(text, legacy, onError); }
    void GameDirector::LoadFromText(const mrt::Ref<mrt::String>& text, mrt::Function<void()> onDone, LoadError onError, bool legacy) { m_Saving->LoadFromText(text, onDone, onError, legacy); }
    void GameDirector::LoadRecord(const mrt::Ref<DirectorRecord>& record, mrt::Function<void()> onDone, LoadError onError) { m_Saving->LoadRecord(record, onDone, onError); }
    void GameDirector::CopyStateToClipboard() { m_Saving->CopyStateToClipboard(); }
    bool GameDirector::GetPlayerSwitch() { return m_Saving->GetPlayerSwitch(); }
    void GameDirector::SetPlayerSwitch(bool value) { m_Saving->SetPlayerSwitch(value); }
    mrt::Ref<mrt::String> GameDirector::GetLanguage() { return m_Saving->GetLanguage(); }
    void GameDirector::SetLanguage(const mrt::Ref<mrt::String>& code) { m_Saving->SetLanguage(code); }
    mrt::Ref<SlotSummary> GameDirector::FindLatestSaveSlot() { return m_Saving->FindLatestSaveSlot(); }
    void GameDirector::ContinueLatestGame(LoadError onError) { m_Saving->ContinueLatestGame(std::move(onError)); }
    void GameDirector::ReturnToTitle() { m_Saving->ReturnToTitle(); }
    void GameDirector::SaveCurrentGame() { m_Saving->SaveCurrentGame(); }
    void GameDirector::BeginNewGame(std::function<void()> started) { m_Saving->BeginNewGame(started); }

    // Initialize comes through here with the director itself. The clock area is there by then,
    // since the constructor creates it.
    bool GameDirector::AddTicker(ITicker* ticker) { return m_Clock->AddTicker(ticker); }
    void GameDirector::UpdateTime(double frameMs) { m_Clock->UpdateTime(frameMs); }
    void GameDirector::UpdateTimeFromProcessClock() { m_Clock->UpdateTimeFromProcessClock(); }
    void GameDirector::Tick(double dt) { m_Clock->Tick(dt); }
    void GameDirector::ShowDueNotifications(mrt::Function<void()> onDone) { m_Clock->ShowDueNotifications(onDone); }
    void GameDirector::CheckAchievements() { m_Clock->CheckAchievements(); }
    void GameDirector::PauseGame(bool byInterface) { m_Clock->PauseGame(byInterface); }
    void GameDirector::ResumeGame(bool byInterface) { m_Clock->ResumeGame(byInterface); }
    bool GameDirector::IsStopped() const { return m_Clock->IsStopped(); }
    void GameDirector::add_SpeedChanged(const mrt::Ref<mrt::Action<>>& callback) { m_Clock->add_SpeedChanged(callback); }
    void GameDirector::remove_SpeedChanged(const mrt::Ref<mrt::Action<>>& callback) { m_Clock->remove_SpeedChanged(callback); }
    void GameDirector::CheckBankruptcy() { m_Clock->CheckBankruptcy(); }

    void GameDirector::Bind(mrt::ClassBuilder<GameDirector>& c)
    {
        // Reflection is told of the interfaces separately from the C++ base classes. Initialize
        // belongs to the second one, Tick to the first.
        c.Implements<ITicker>();
        c.Implements<injection::IInitialize>();
        // Fields listed without the inject attribute are the director's own state, which the
        // container is not asked to fill.
        c.Field("EngineInDevelopment", &GameDirector::EngineInDevelopment);
        c.Field("LabProjectA", &GameDirector::LabProjectA);
        c.Field("LabProjectB", &GameDirector::LabProjectB);
        c.Field("ActiveResearch", &GameDirector::ActiveResearch);
        c.Field("IsPausedByGame", &GameDirector::IsPausedByGame);
        c.Field("IsPausedByInterface", &GameDirector::IsPausedByInterface);
        c.Field("GameRandomValue", &GameDirector::GameRandomValue);
        c.Field("ActiveContract", &GameDirector::ActiveContract);
        c.Field("CurrentDevelopmentItem", &GameDirector::CurrentDevelopmentItem);
        c.Field("PendingDevelopmentItems", &GameDirector::PendingDevelopmentItems);
        c.Field("UiState", &GameDirector::UiState);
        c.Field("GameSpeed", &GameDirector::GameSpeed);
        c.Field("SavedGameSpeed", &GameDirector::SavedGameSpeed);
        c.Field("ElapsedGameMs", &GameDirector::ElapsedGameMs);
        c.Field("RunningStaffActions", &GameDirector::RunningStaffActions);
        c.Field("RunInfo", &GameDirector::RunInfo);
        c.Field("Company", &GameDirector::Company);
        c.Field("CreationStep", &GameDirector::CreationStep);
        c.Field("IsRestoring", &GameDirector::IsRestoring);
        c.Field("Rng", &GameDirector::Rng);
        c.Field("LastFrameTimeMs", &GameDirector::LastFrameTimeMs);
        c.Field("FrameCounter", &GameDirector::FrameCounter);
        c.Field("IsClockRunning", &GameDirector::IsClockRunning);
        // The attribute marks a service for the container to fill. A new service needs its line
        // here with the attribute, or it is not marked for injection. Methods such as BuyPlatform
        // use GameUiController and Analytics without testing them, so injection has to come before
        // play.
        c.Field("Log", &GameDirector::Log).Attr<injection::InjectAttribute>();
        c.Field("Ui", &GameDirector::Ui).Attr<injection::InjectAttribute>();
        c.Field("GameConfig", &GameDirector::GameConfig).Attr<injection::InjectAttribute>();
        c.Field("WeeklyProcessor", &GameDirector::WeeklyProcessor).Attr<injection::InjectAttribute>();
        c.Field("DataRegistry", &GameDirector::DataRegistry).Attr<injection::InjectAttribute>();
        c.Field("RulesSettings", &GameDirector::RulesSettings).Attr<injection::InjectAttribute>();
        c.Field("Tutorial", &GameDirector::Tutorial).Attr<injection::InjectAttribute>();
        c.Field("DevelopmentSettings", &GameDirector::DevelopmentSettings).Attr<injection::InjectAttribute>();
        c.Field("ItemCatalog", &GameDirector::ItemCatalog).Attr<injection::InjectAttribute>();
        c.Field("Container", &GameDirector::Container).Attr<injection::InjectAttribute>();
        c.Field("Views", &GameDirector::Views).Attr<injection::InjectAttribute>();
        c.Field("OneTimeLog", &GameDirector::OneTimeLog).Attr<injection::InjectAttribute>();
        c.Field("Sound", &GameDirector::Sound).Attr<injection::InjectAttribute>();
        c.Field("RatingService", &GameDirector::RatingService).Attr<injection::InjectAttribute>();
        c.Field("GameUiController", &GameDirector::GameUiController).Attr<injection::InjectAttribute>();
        c.Field("Saves", &GameDirector::Saves).Attr<injection::InjectAttribute>();
        c.Field("Analytics", &GameDirector::Analytics).Attr<injection::InjectAttribute>();
        c.Field("Options", &GameDirector::Options).Attr<injection::InjectAttribute>();
        c.Field("Announcements", &GameDirector::Announcements).Attr<injection::InjectAttribute>();
        c.Field("Achievements", &GameDirector::Achievements).Attr<injection::InjectAttribute>();
        c.Field("Events", &GameDirector::Events).Attr<injection::InjectAttribute>();
        // Plain state again down to NewGameFlag, without the attribute; the three entries after
        // that are injected services once more.
        c.Field("PlayerSwitchCache", &GameDirector::PlayerSwitchCache);
        c.Field("LanguageCache", &GameDirector::LanguageCache);
        c.Field("FilteredPlatforms", &GameDirector::FilteredPlatforms);
        c.Field("LastTickerTimeMs", &GameDirector::LastTickerTimeMs);
        c.Field("AreTickersStarted", &GameDirector::AreTickersStarted);
        c.Field("NewGameFlag", &GameDirector::NewGameFlag);
        c.Field("Genres", &GameDirector::Genres).Attr<injection::InjectAttribute>();
        c.Field("Knowledge", &GameDirector::Knowledge).Attr<injection::InjectAttribute>();
        c.Field("TimeScheduler", &GameDirector::TimeScheduler).Attr<injection::InjectAttribute>();
    }

    void RegisterGameDirectorClasses(mrt::Assembly& a)
    {
        // Registers the director and the small records first and then calls the registration
        // functions of other parts, so one call to this function covers them all. A new reflected
        // class needs a line here or in one of those functions.
        a.Register<ITicker>("Game", "ITicker");
        a.Register<GameRunInfo>("Game", "GameRunInfo");
        a.Register<StaffSearch>("Game", "StaffSearch");
        a.Register<UiState>("Game", "UiState");
        a.Register<PendingChoices>("Game", "PendingChoices");
        a.Register<PresetEntry>("Game", "PresetEntry");
        a.Register<GameDirector>("Game", "GameDirector");
        a.Register<DecisionState>("Game", "DecisionState");
        RegisterDirectorClockClasses(a);
        RegisterUiFacadeClasses(a);
        RegisterCompanyAnnouncementsClasses(a);
        RegisterDirectorContractClasses(a);
        RegisterDirectorResearchClasses(a);
        RegisterDirectorSavingClasses(a);
        RegisterDirectorCreationClasses(a);
        // Marked abstract because this class only states the question; the class registered next
        // gives the answer.
        a.Register<INotificationAutoShow>("Game", "INotificationAutoShow").Abstract();
        // Registered in this file because the class sits in its unnamed namespace and cannot be
        // named from anywhere else.
        a.Register<DirectorNotificationAutoShow>("Game", "DirectorNotificationAutoShow");
        RegisterDirectorMenuLinkClasses(a);
    }

    DirectorAreas SessionParts::AreasOf(IGameSession* session)
    {
        // The cast gives null for a null session as well as for a session of another class, so
        // both lead to the same empty set of areas.
        GameDirector* director = dynamic_cast<GameDirector*>(session);
        if (!director)
            return {};
        // The pointers are borrowed from the director and are valid only while it lives. Nothing
        // here keeps the session alive, so the caller has to.
        return {&director->Contracts(), &director->Clock(), &director->Saving(), &director->Creation(), &director->Research(), &director->Labs()};
    }

    // This cast and the ones below go to GameDirector first and then convert to the part asked
    // for. A session of another class gives null, and null stays null in the second step, so a
    // caller must test the result before using it.
    DirectorServices* SessionParts::ServicesOf(IGameSession* session) { return dynamic_cast<GameDirector*>(session); }
    DirectorRunState* SessionParts::RunStateOf(IGameSession* session) { return dynamic_cast<GameDirector*>(session); }
    LabsState* SessionParts::LabRecordOf(IGameSession* session) { return dynamic_cast<GameDirector*>(session); }
    ClockState* SessionParts::ClockRecordOf(IGameSession* session) { return dynamic_cast<GameDirector*>(session); }
    CreationState* SessionParts::CreationRecordOf(IGameSession* session) { return dynamic_cast<GameDirector*>(session); }
    ResearchState* SessionParts::ResearchRecordOf(IGameSession* session) { return dynamic_cast<GameDirector*>(session); }
    SavingState* SessionParts::SavingRecordOf(IGameSession* session) { return dynamic_cast<GameDirector*>(session); }
    bool SessionParts::IsCreationIdle(IGameSession* session)
    {
        // No director means not idle, so a caller that waits for an idle creation does not go
        // ahead without a game.
        const GameDirector* director = dynamic_cast<GameDirector*>(session);
        return director && director->IsCreationIdle();
    }
}
