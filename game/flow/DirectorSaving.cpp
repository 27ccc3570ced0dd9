// A new game, the director record's classes, the stored switch and
// language and the save shortcuts. The record's writing, its reading,
// the slot files and the office checkpoints each have a file of their
// own beside this one.

#include "game/flow/DirectorSaving.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "game/flow/DirectorSavingParts.h"
#include "game/flow/DirectorClock.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/Injection/Container.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/rules/Contracts.h"
#include "game/flow/DirectorRecord.h"
#include "game/foundation/core/GameConfig.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanySave.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/rules/PlatformCatalog.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"
#include "managed/common-framework/Localization/LanguageCodes.h"
#include "managed/engine/Application/Application.h"

namespace Game
{
    namespace
    {
        constexpr const char16_t* kNewGameEvent = u"New game";
        constexpr const char* kNoSlotLabel = "GameDirector: the company has no save slot to save into";
    }

    // Rethrows the stored exception to learn its type, then turns it into text. The pointer must
    // hold an exception, as rethrowing a null one is undefined. A managed exception gives its own
    // message, or "error" when that message is null; a standard one gives what(); whatever else
    // was thrown gives "unknown error". The caller therefore gets a text for each kind of throw.
    std::string SavingParts::ExceptionText(const std::exception_ptr& e)
    {
        try
        {
            std::rethrow_exception(e);
        }
        catch (const mrt::Thrown<mrt::Exception>& t)
        {
            const mrt::Ref<mrt::String> m = t.Get()->GetMessage();
            return m ? m->ToUtf8() : std::string("error");
        }
        catch (const std::exception& x)
        {
            return x.what();
        }
        catch (...)
        {
            return "unknown error";
        }
    }

    // ---- records ----

    void AreaValueRecord::Bind(mrt::ClassBuilder<AreaValueRecord>& c)
    {
        // The quoted name is what the binding knows the field by, and it does not follow the C++
        // member: renaming the member leaves it alone, while changing the string changes the bound
        // name.
        c.Field("id", &AreaValueRecord::id);
        c.Field("rating", &AreaValueRecord::rating);
        c.Field("value", &AreaValueRecord::value);
        c.Field("experience", &AreaValueRecord::experience);
    }

    void ItemCounterRecord::Bind(mrt::ClassBuilder<ItemCounterRecord>& c)
    {
        c.Field("id", &ItemCounterRecord::id);
        c.Field("counter", &ItemCounterRecord::counter);
    }

    void PendingItemRecord::Bind(mrt::ClassBuilder<PendingItemRecord>& c)
    {
        // These bound names start with a capital, unlike those of the neighbouring records, so the
        // spelling has to be kept letter for letter.
        c.Field("Id", &PendingItemRecord::Id);
        c.Field("LastWorkMs", &PendingItemRecord::LastWorkMs);
        c.Field("Progress", &PendingItemRecord::Progress);
        c.Field("Kind", &PendingItemRecord::Kind);
        c.Field("Assignee", &PendingItemRecord::Assignee);
        c.Field("DurationOverride", &PendingItemRecord::DurationOverride);
    }

    void DirectorRecord::Bind(mrt::ClassBuilder<DirectorRecord>& c)
    {
        c.Field("contract", &DirectorRecord::contract);
        c.Field("engine", &DirectorRecord::engine);
        c.Field("labProjectA", &DirectorRecord::labProjectA);
        c.Field("researchRuns", &DirectorRecord::researchRuns);
        c.Field("labProjectB", &DirectorRecord::labProjectB);
        c.Field("runInfo", &DirectorRecord::runInfo);
        c.Field("elapsed", &DirectorRecord::elapsed);
        c.Field("savedSpeed", &DirectorRecord::savedSpeed);
        c.Field("pausedByGame", &DirectorRecord::pausedByGame);
        c.Field("companyLabel", &DirectorRecord::companyLabel);
        c.Field("staffActions", &DirectorRecord::staffActions);
        c.Field("creationStep", &DirectorRecord::creationStep);
        c.Field("pausedByInterface", &DirectorRecord::pausedByInterface);
        c.Field("speed", &DirectorRecord::speed);
        c.Field("interfaceState", &DirectorRecord::interfaceState);
        c.Field("formatVersion", &DirectorRecord::formatVersion);
        c.Field("areaValues", &DirectorRecord::areaValues);
        c.Field("currentItem", &DirectorRecord::currentItem);
        c.Field("company", &DirectorRecord::company);
        c.Field("itemCounters", &DirectorRecord::itemCounters);
        c.Field("pendingItems", &DirectorRecord::pendingItems);
        c.Field("firstJob", &DirectorRecord::firstJob);
        c.Field("secondJob", &DirectorRecord::secondJob);
        c.Field("runningActivity", &DirectorRecord::runningActivity);
        c.Field("decisionState", &DirectorRecord::decisionState);
    }

    void SlotSummary::Bind(mrt::ClassBuilder<SlotSummary>& c)
    {
        c.Field("slot", &SlotSummary::slot);
        c.Field("companyName", &SlotSummary::companyName);
        c.Field("cash", &SlotSummary::cash);
        c.Field("audience", &SlotSummary::audience);
        c.Field("week", &SlotSummary::week);
        c.Field("saveTime", &SlotSummary::saveTime);
        c.Field("saveTimeText", &SlotSummary::saveTimeText);
        c.Field("officeLevel", &SlotSummary::officeLevel);
        c.Field("revenueShareActive", &SlotSummary::revenueShareActive);
    }

    void RegisterDirectorRecordClasses(mrt::Assembly& a)
    {
        a.Register<AreaValueRecord>("Game", "AreaValueRecord");
        a.Register<ItemCounterRecord>("Game", "ItemCounterRecord");
        a.Register<PendingItemRecord>("Game", "PendingItemRecord");
        a.Register<DirectorRecord>("Game", "DirectorRecord");
        a.Register<SlotSummary>("Game", "SlotSummary");
        // Started as an engine coroutine, which asks for the enumerator it is.
        a.Register<SavingParts::DelayedRun>("Game", "GameDirector/DelayedRun").Implements<mrt::IEnumerator>();
    }

    // ---- new game ----

    mrt::Ref<Company> SavingParts::MakeCompany(const mrt::Ref<injection::Container>& container)
    {
        // A factory bound in the container takes precedence and builds the company itself. Without
        // that binding the company is constructed here and injected afterwards; with a null
        // container it is constructed but not injected.
        if (container && container->HasBinding(mrt::TypeOf<Company::Factory>::Get()))
            return container->Resolve<Company::Factory>()->Create(nullptr);
        auto company = mrt::New<Company>(nullptr, container);
        if (container)
            container->Inject(company);
        return company;
    }

    // The platforms and the catalogue's items belong to the services, not to the company, so
    // making a new company does not reset them. What a game changed in them has to be put back
    // here. Each part is skipped when its service is absent.
    void SavingParts::ResetPerGameValues(const DirectorSaving::Records& records)
    {
        // The market as the game data has it: an earlier game's yearly
        // shows raised its platforms, a load sets its own sizes.
        if (records.services.WeeklyProcessor && records.services.WeeklyProcessor->Platforms)
            records.services.WeeklyProcessor->Platforms->RestoreDataSizes();
        if (records.services.ItemCatalog)
            for (const mrt::Ref<ConfigurationItem>& area : *records.services.ItemCatalog->GetAllItems())
                if (area)
                    area->GameValue = 0;
    }

    namespace
    {
        // A guid-shaped id from the engine's random, so seeded runs repeat.
        mrt::Ref<mrt::String> NewCompanyId()
        {
            std::string text;
            // Eight hex digits and the terminating zero.
            char part[9];
            for (int i = 0; i < 4; ++i)
            {
                // Scales a draw to the full 32-bit range: 0.5 gives 2147483648, printed below as
                // "80000000". The draw has to be below 1, or the product would not fit the cast.
                // The zero padding in the format keeps small values at eight digits, which the
                // cutting below relies on.
                const auto v = static_cast<uint32_t>(std::floor(AppRoot::Get()->engineRandom->NextDouble() * 4294967296.0));
                std::snprintf(part, sizeof part, "%08x", v);
                text += part;
            }
            // Four draws of eight digits make 32, cut here into groups of 8, 4, 4, 4 and 12.
            return mrt::Str(text.substr(0, 8) + "-" + text.substr(8, 4) + "-" + text.substr(12, 4) + "-" + text.substr(16, 4) + "-" + text.substr(20));
        }
    }

    // Replaces the company and resets the records around it. The order matters: the company and
    // its generator come first, then the cleared records and catalogue values, and only then the
    // first week, the scene and the report, which work on that state. Nothing is saved here, and
    // the old company is not asked about.
    void DirectorSaving::NewGame()
    {
        records.services.Company = SavingParts::MakeCompany(records.services.Container);
        records.services.Company->director = mrt::Ref<IGameSession>(&director);
        records.services.Company->eventDefinitions = records.services.EventNotices;
        records.services.Company->messageCatalog = records.services.CatalogNotices;
        if (records.services.Knowledge)
            records.services.Knowledge->ShareWithCompany(records.services.Company->knowledge);
        // The id takes four draws from the engine's random and the seed below takes the next one.
        // Swapping them or adding a draw between them would give a seeded run a different company.
        records.services.Company->id = NewCompanyId();
        // Floors the scaled draw to a whole number: 0.5 gives 32767.5 and so the seed 32767.
        const int32_t seed = static_cast<int32_t>(std::floor(AppRoot::Get()->engineRandom->get_value() * 65535));
        records.services.Company->randomSeed = seed;
        // The seed, the generator made from it and the draw count are set together; a fresh
        // generator goes with a count of zero.
        records.services.Company->random = mrt::New<MersenneTwister>(seed);
        records.services.Company->randomDraws = 0;
        // A new company has no slot yet. Until a label is set, SaveCurrentGame only logs a warning
        // and writes nothing.
        records.services.Company->label = nullptr;
        records.services.Company->cash = 70000;

        records.services.Company->knownItems->Clear();
        if (records.services.WeeklyProcessor && records.services.WeeklyProcessor->Topics)
        {
            const auto order = records.services.WeeklyProcessor->GetTopicOrder(records.services.Company.Get());
            // Takes topics from the front of the order until four are known. An order of ten gives
            // the first four, an order of three gives all three, and a null order leaves the list
            // empty. The count is taken from the list itself, which is why it is cleared first.
            for (int32_t i = 0; order && i < order->Count() && records.services.Company->knownItems->Count() < 4; ++i)
            {
                auto known = mrt::New<KnownItem>();
                known->id = (*order)[i]->id;
                records.services.Company->knownItems->Add(known);
            }
        }
        // Only items without a duration override become the company's extra research; those that
        // carry one are passed over, as are null entries.
        if (records.services.DataRegistry && records.services.DataRegistry->get_AllResearchItems())
            for (const mrt::Ref<ResearchItem>& item : *records.services.DataRegistry->get_AllResearchItems())
                if (item && !item->DurationOverride.hasValue)
                    records.services.Company->extraResearch->Add(item);

        records.research.EngineInDevelopment = nullptr;
        records.labs.LabProjectA = nullptr;
        records.labs.LabProjectB = nullptr;
        records.contracts.ActiveContract = nullptr;
        // The work and the decision of an earlier game end with it.
        records.run.firstJob = nullptr;
        records.run.secondJob = nullptr;
        records.run.runningActivity = nullptr;
        records.run.DecisionState = nullptr;
        records.creation.CurrentDevelopmentItem = nullptr;
        // New lists are made rather than the old ones cleared, so whoever still holds a list of
        // the earlier game keeps its contents and does not see the new game's runs.
        records.research.ActiveResearch = mrt::New<ResearchItems>();
        records.creation.PendingDevelopmentItems = mrt::New<ResearchItems>();
        records.clock.ElapsedGameMs = 0;
        records.clock.IsPausedByGame = false;
        records.clock.IsPausedByInterface = false;
        records.clock.GameSpeed = 1.0;

        records.run.UiState = mrt::New<Game::UiState>();
        // The time scale is overwritten only when there is a configuration; otherwise the run info
        // keeps the value it was constructed with.
        records.run.RunInfo = mrt::New<GameRunInfo>();
        if (records.services.GameConfig)
            records.run.RunInfo->TimeScale = records.services.GameConfig->GameLengthFactor;
        // Has to come before the week is processed below, so that the first week does not meet
        // platform sizes or area values raised by an earlier game.
        SavingParts::ResetPerGameValues(records);
        records.creation.RunningStaffActions = 0;

        if (records.services.WeeklyProcessor)
            records.services.WeeklyProcessor->ProcessWeek(records.services.Company, mrt::Nullable<double>());
        // Drawn from the company's own generator, not the engine's, and after the first week. Any
        // draw added before this line changes the value that a given seed leads to.
        records.saving.GameRandomValue = records.services.Company->NextRandom();
        if (records.services.Views)
            records.services.Views->InitScene();
        records.creation.CreationStep = 0;
        if (records.services.OneTimeLog)
            records.services.OneTimeLog->Report(records.services.Company, mrt::Str(kNewGameEvent));
    }

    // ---- the stored switch, language and shortcuts ----

    bool DirectorSaving::GetPlayerSwitch()
    {
        // An empty cache means the switch has not been read yet, which is different from a cached
        // false. The store is consulted once, and later calls answer from the cache.
        if (!records.saving.PlayerSwitchCache.hasValue)
        {
            const mrt::Ref<mrt::String> key = mrt::Str(SavingState::kPlayerSwitchKey);
            // The raw text is read first to tell a missing entry from a stored false. A missing
            // one is settled as true through SetPlayerSwitch, which also fills the cache, so the
            // value returned below is present on both paths.
            if (!mrt::String::IsNullOrEmpty(records.services.Saves->Read(key)))
                records.saving.PlayerSwitchCache = records.services.Saves->GetBool(key, true);
            else
                SetPlayerSwitch(true);
        }
        return records.saving.PlayerSwitchCache.Value();
    }

    void DirectorSaving::SetPlayerSwitch(bool value)
    {
        records.services.Saves->SetBool(mrt::Str(SavingState::kPlayerSwitchKey), value);
        records.saving.PlayerSwitchCache = value;
    }

    // Tries the cache, then the store, then the device's language, going on only while the answer
    // is empty. The last step writes to the store, so this getter can have a lasting effect.
    mrt::Ref<mrt::String> DirectorSaving::GetLanguage()
    {
        if (!mrt::String::IsNullOrEmpty(records.saving.LanguageCache))
            return records.saving.LanguageCache;
        records.saving.LanguageCache = records.services.Saves->Read(mrt::Str(SavingState::kLanguageKey));
        if (!mrt::String::IsNullOrEmpty(records.saving.LanguageCache))
            return records.saving.LanguageCache;
        // Once the device's language has been stored, it is found by the earlier steps, so a later
        // change of the device's setting no longer changes the game's language.
        const auto device = static_cast<VezozEngine::SystemLanguage>(VezozEngine::Application::get_systemLanguage());
        SetLanguage(TallowinCommonCore::LanguageCodes::GetCode(device));
        return records.saving.LanguageCache;
    }

    void DirectorSaving::SetLanguage(const mrt::Ref<mrt::String>& code)
    {
        records.services.Saves->Write(mrt::Str(SavingState::kLanguageKey), code, true);
        records.services.Saves->SavePersistentData();
        records.saving.LanguageCache = code;
    }

    // Returns null when there are no slots. Null entries are skipped, and the strict comparison
    // keeps the earlier entry on a tie: save times 5, 9 and 9 give the second slot.
    mrt::Ref<SlotSummary> DirectorSaving::FindLatestSaveSlot()
    {
        mrt::Ref<SlotSummary> latest;
        // The list is held in a named variable because a reference returned as a temporary and
        // dereferenced in the range could be released before the loop runs.
        for (const auto slots = GetSaveSlots(); const mrt::Ref<SlotSummary>& s : *slots)
            if (s && (!latest || s->saveTime > latest->saveTime))
                latest = s;
        return latest;
    }

    // Without any slot it returns at once and onError is not called. Otherwise the load starts
    // from the overlay's callback, or directly when there is no interface controller.
    void DirectorSaving::ContinueLatestGame(LoadError onError)
    {
        const mrt::Ref<SlotSummary> slot = FindLatestSaveSlot();
        if (!slot)
            return;
        // The callbacks use the raw this pointer and may run much later; the captured reference
        // keeps the director alive until they are released.
        const mrt::Ref<IGameSession> self(&director);
        const auto load = [self, this, slot, onError] {
            LoadGame(
                slot->slot,
                [self, this] {
                    if (records.services.Sound)
                        records.services.Sound->Activate();
                    // The clock resumes only in the success callback, so a failed load does not
                    // set the game running.
                    areas.clock->ResumeGame(true);
                },
                [self, this, onError](mrt::Ref<mrt::String> message) {
                    // A caller that passes onError takes over the failure entirely. Only without
                    // one does a failed load fall back to a new game.
                    if (onError)
                        onError(message);
                    else
                        BeginNewGame();
                },
                false);
        };
        if (records.services.GameUiController)
            records.services.GameUiController->ShowOverlayThen(load);
        else
            load();
    }

    void DirectorSaving::ReturnToTitle()
    {
        const mrt::Ref<IGameSession> self(&director);
        const auto load = [self, this] {
            // Checked when the callback runs, not when it is handed over, so the value set at that
            // moment counts. When it is unset, nothing is loaded.
            if (records.saving.LoadTitleScenes)
                records.saving.LoadTitleScenes();
        };
        if (records.services.GameUiController)
            records.services.GameUiController->ShowOverlayThen(load);
        else
            load();
    }

    void DirectorSaving::SaveCurrentGame()
    {
        if (!records.services.Company)
            return;
        // The company's label names its slot; without one there is no slot to write.
        if (mrt::String::IsNullOrEmpty(records.services.Company->label))
        {
            records.services.Log->Warning(mrt::Str(kNoSlotLabel));
            return;
        }
        // Goes through the SaveSteps overload, which passes the two named flags on to the
        // four-argument one. The callback is empty, so nobody is told when the save is done.
        SaveWithRatings(records.services.Company->label, {}, {.flush = true, .saveRatings = true});
    }

    // Unloads the later offices' assets, covers the screen, loads the first office's assets and
    // then starts the game. Each stage runs from the callback of the one before, or directly when
    // the service for it is absent, so the function may return before the game has started. The
    // optional started callback comes last.
    void DirectorSaving::BeginNewGame(std::function<void()> started)
    {
        if (records.services.Ui)
            records.services.Ui->StepCounter = 0;
        // A new game opens in the first office: the other levels' assets go first.
        if (records.services.AssetGroups && records.services.AssetLoader)
            records.services.AssetLoader->Unload(SavingParts::GroupNames(*records.services.AssetGroups, {2, 3, 4}));
        const mrt::Ref<IGameSession> self(&director);
        const auto start = [self, this, started] {
            if (records.services.Sound)
                records.services.Sound->Activate();
            // Runs while the overlay is still up, so the old game's content is cleared and the new
            // state built before the screen is uncovered.
            ResetAndStartNewGame();
            if (records.services.GameUiController)
                records.services.GameUiController->HideOverlayThen({});
            if (started)
                started();
        };
        const auto loadThenStart = [self, this, start] {
            // The start is handed to the loader as its completion callback. Calling it straight
            // after LoadAsync instead would set up the office scene before its assets are in.
            if (records.services.AssetGroups && records.services.AssetLoader)
                records.services.AssetLoader->LoadAsync(SavingParts::GroupNames(*records.services.AssetGroups, {1}), TallowinCommonCore::Action::FromCallable(start));
            else
                start();
        };
        if (records.services.GameUiController)
            records.services.GameUiController->ShowOverlayThen(loadThenStart);
        else
            loadThenStart();
    }

    // What the previous game left on the screens is dropped before NewGame, which processes a week
    // and sets up the scene; clearing afterwards could remove what the new game has just put
    // there.
    void DirectorSaving::ResetAndStartNewGame()
    {
        if (records.services.Ui)
            records.services.Ui->GetPanel<IGamePanel>()->ClearContent();
        // The side bar's entries were the previous company's: the new one
        // starts with none, and saves none of them.
        if (const mrt::Ref<ISideNotificationStateHolder>& sideBar = AppRoot::Get()->uiStateHolder)
            sideBar->RestoreState(nullptr);
        // A callback left by the previous game's screens must not fire in the new one.
        if (records.services.GameUiController)
            records.services.GameUiController->DropPendingCallback();
        records.saving.NewGameFlag = false;
        NewGame();
        // Queued only after NewGame, since that call replaces the company; earlier, the notices
        // would go to the previous one.
        if (records.services.Announcements)
            records.services.Announcements->QueueOpeningNotices(records.services.Company.Get());
    }
}
