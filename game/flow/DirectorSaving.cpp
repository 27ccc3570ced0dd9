// A new game; the director record written into save slots and applied back;
// the stored switch and language and the save shortcuts.
//
// Sections, in order: records (the director record's parts and their
// classes); new game; the record (to and from the save data, its
// converters); saving (slots, summaries, auto-save, the slot lists);
// loading (reading a record, applying it, the office shown again, the
// support dump); the stored switch, language and shortcuts.

#include "game/flow/DirectorSaving.h"
#include "game/flow/DirectorClock.h"
#include "game/flow/DirectorContracts.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/DirectorCreation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/rules/Contracts.h"
#include "game/flow/DirectorRecord.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/data/SaveManager.h"
#include "game/flow/UiFacade.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/CompanySave.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/messages/SideNotificationState.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffState.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/StaffViews.h"
#include "managed/common-framework/Localization/LanguageCodes.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Device/SystemInfo.h"

namespace Game
{
    namespace
    {
        constexpr const char16_t* kNewGameEvent = u"New game";
        constexpr const char16_t* kSavedEvent = u"Game saved";
        constexpr const char16_t* kLoadedEvent = u"Game loaded";
        constexpr const char16_t* kRestoredEvent = u"Game restored";
        constexpr const char* kSerializeFailed = "GameDirector: the game could not be written: ";
        constexpr const char* kSlotWriteFailed = "GameDirector: the save slot could not be written: ";
        constexpr const char* kKeptTextStale = "GameDirector: the kept save text of the game '";
        constexpr const char* kKeptTextStaleEnd = "' differs from its record; the save is written afresh";
        constexpr const char* kSlotReadFailed = "GameDirector: the save slot could not be read: ";
        constexpr const char* kRecordReadFailed = "GameDirector: the saved game could not be read: ";
        constexpr const char* kRestoreFailed = "GameDirector: the saved game could not be restored: ";
        constexpr const char* kOldVersion = "GameDirector: a saved game of format version ";
        constexpr const char* kOldVersionTail = " is used as it stands";
        constexpr const char* kNoSaveCallback = "GameDirector: saving without a company and without a callback";
        constexpr double kLoadDelayMs = 800;
        constexpr const char* kNoSlotLabel = "GameDirector: the company has no save slot to save into";
        constexpr const char* kCheckpointCopyFailed = "GameDirector: an office checkpoint could not be saved under the company's slot: ";



        std::string ExceptionText(const std::exception_ptr& e)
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

        [[noreturn]] void Fail(const std::string& message)
        {
            mrt::Throw(mrt::New<mrt::InvalidOperationException>(mrt::Str(message.c_str())));
        }

        mrt::Ref<mrt::String> SaveTimeText(double ms)
        {
            const std::time_t seconds = static_cast<std::time_t>(std::floor(ms / 1000));
            std::tm parts{};
            gmtime_r(&seconds, &parts);
            char buffer[32];
            std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
            return mrt::Str(buffer);
        }

        // Waits the given real time on the process clock, then runs once.
        class DelayedRun final : public mrt::Object, public mrt::IEnumerator
        {
            MRT_CLASS(DelayedRun, mrt::Object)
        public:
            DelayedRun() = default;
            DelayedRun(double waitMs, mrt::Function<void()> run) : m_Until(GameDate::NowMilliseconds() + waitMs), m_Run(std::move(run)) {}
            bool MoveNext() override
            {
                if (!m_Run)
                    return false;
                if (GameDate::NowMilliseconds() < m_Until)
                    return true;
                auto run = std::move(m_Run);
                m_Run = nullptr;
                run();
                return false;
            }
            mrt::Ref<mrt::Object> get_Current() override { return nullptr; }
            void Reset() override {}

        private:
            double m_Until = 0;
            mrt::Function<void()> m_Run;
        };

        // What a failed restore puts back.
        struct DirectorSnapshot
        {
            mrt::Ref<Company> company;
            mrt::Ref<EngineProject> engine;
            mrt::Ref<ResearchItem> labA, labB, current;
            mrt::Ref<ResearchState::ResearchItems> research, pending;
            mrt::Ref<mrt::Object> contract, firstJob, secondJob, activity;
            mrt::Ref<DecisionState> decision;
            mrt::Ref<UiState> ui;
            mrt::Ref<GameRunInfo> runInfo;
            double elapsed = 0, speed = 1, savedSpeed = 1;
            bool pausedByGame = false, pausedByInterface = false;
            int32_t step = 0, staffActions = 0;

            explicit DirectorSnapshot(const DirectorSaving::Records& records)
                : company(records.services.Company), engine(records.research.EngineInDevelopment), labA(records.labs.LabProjectA), labB(records.labs.LabProjectB), current(records.creation.CurrentDevelopmentItem),
                  research(records.research.ActiveResearch), pending(records.creation.PendingDevelopmentItems), contract(records.contracts.ActiveContract), firstJob(records.run.firstJob),
                  secondJob(records.run.secondJob), activity(records.run.runningActivity), decision(records.run.DecisionState), ui(records.run.UiState), runInfo(records.run.RunInfo),
                  elapsed(records.clock.ElapsedGameMs), speed(records.clock.GameSpeed), savedSpeed(records.clock.SavedGameSpeed), pausedByGame(records.clock.IsPausedByGame),
                  pausedByInterface(records.clock.IsPausedByInterface), step(records.creation.CreationStep), staffActions(records.creation.RunningStaffActions)
            {
            }

            void PutBack(const DirectorSaving::Records& records) const
            {
                records.services.Company = company;
                records.research.EngineInDevelopment = engine;
                records.labs.LabProjectA = labA;
                records.labs.LabProjectB = labB;
                records.creation.CurrentDevelopmentItem = current;
                records.research.ActiveResearch = research;
                records.creation.PendingDevelopmentItems = pending;
                records.contracts.ActiveContract = contract;
                records.run.firstJob = firstJob;
                records.run.secondJob = secondJob;
                records.run.runningActivity = activity;
                records.run.DecisionState = decision;
                records.run.UiState = ui;
                records.run.RunInfo = runInfo;
                records.clock.ElapsedGameMs = elapsed;
                records.clock.GameSpeed = speed;
                records.clock.SavedGameSpeed = savedSpeed;
                records.clock.IsPausedByGame = pausedByGame;
                records.clock.IsPausedByInterface = pausedByInterface;
                records.creation.CreationStep = step;
                records.creation.RunningStaffActions = staffActions;
            }
        };
    }

    // ---- records ----

    void AreaValueRecord::Bind(mrt::ClassBuilder<AreaValueRecord>& c)
    {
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
        a.Register<DelayedRun>("Game", "GameDirector/DelayedRun").Implements<mrt::IEnumerator>();
    }

    // ---- new game ----

    namespace
    {
        mrt::Ref<Company> MakeCompany(const mrt::Ref<injection::Container>& container)
        {
            if (container && container->HasBinding(mrt::TypeOf<Company::Factory>::Get()))
                return container->Resolve<Company::Factory>()->Create(nullptr);
            auto company = mrt::New<Company>(nullptr, container);
            if (container)
                container->Inject(company);
            return company;
        }

        void ResetPerGameValues(const DirectorSaving::Records& records)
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
    }

    namespace
    {
        // Saves made while a hire started in the work state of his desk's
        // number keep him there with no such work to do (no game, research,
        // engine or contract for it), so he never worked: he takes up idle,
        // as a hire does now, and the next update finds him work.
        void RepairHiresAtTheirDesksWork(const DirectorSaving::Records& records)
        {
            if (!records.services.Company || !records.services.Company->staff)
                return;
            for (const mrt::Ref<Character>& member : *records.services.Company->staff)
            {
                if (!member || member->state == StaffState::Idle || member->state != member->seat)
                    continue;
                bool workThere = true;
                switch (member->state)
                {
                    case StaffState::Developing: workThere = static_cast<bool>(records.services.Company->currentProject); break;
                    case StaffState::Researching: workThere = static_cast<bool>(member->assignedItem); break;
                    case StaffState::EngineWork: workThere = static_cast<bool>(records.research.EngineInDevelopment); break;
                    case StaffState::ContractWork: workThere = static_cast<bool>(records.contracts.ActiveContract); break;
                    case StaffState::Reserved: workThere = false; break;
                    default: break;
                }
                if (!workThere)
                    member->state = StaffState::Idle;
            }
        }

        // A guid-shaped id from the engine's random, so seeded runs repeat.
        mrt::Ref<mrt::String> NewCompanyId()
        {
            std::string text;
            char part[9];
            for (int i = 0; i < 4; ++i)
            {
                const auto v = static_cast<uint32_t>(std::floor(AppRoot::Get()->engineRandom->NextDouble() * 4294967296.0));
                std::snprintf(part, sizeof part, "%08x", v);
                text += part;
            }
            return mrt::Str(text.substr(0, 8) + "-" + text.substr(8, 4) + "-" + text.substr(12, 4) + "-" + text.substr(16, 4) + "-" + text.substr(20));
        }
    }

    void DirectorSaving::NewGame()
    {
        records.services.Company = MakeCompany(records.services.Container);
        records.services.Company->director = mrt::Ref<IGameDirector>(&director);
        records.services.Company->eventDefinitions = records.services.EventNotices;
        records.services.Company->messageCatalog = records.services.CatalogNotices;
        if (records.services.Knowledge)
            records.services.Knowledge->ShareWithCompany(records.services.Company->knowledge);
        records.services.Company->id = NewCompanyId();
        const int32_t seed = static_cast<int32_t>(std::floor(AppRoot::Get()->engineRandom->get_value() * 65535));
        records.services.Company->randomSeed = seed;
        records.services.Company->random = mrt::New<MersenneTwister>(seed);
        records.services.Company->randomDraws = 0;
        records.services.Company->label = nullptr;
        records.services.Company->cash = 70000;

        records.services.Company->knownItems->Clear();
        if (records.services.WeeklyProcessor && records.services.WeeklyProcessor->Topics)
        {
            const auto order = records.services.WeeklyProcessor->GetTopicOrder(records.services.Company.Get());
            for (int32_t i = 0; order && i < order->Count() && records.services.Company->knownItems->Count() < 4; ++i)
            {
                auto known = mrt::New<KnownItem>();
                known->id = (*order)[i]->id;
                records.services.Company->knownItems->Add(known);
            }
        }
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
        records.research.ActiveResearch = mrt::New<ResearchItems>();
        records.creation.PendingDevelopmentItems = mrt::New<ResearchItems>();
        records.clock.ElapsedGameMs = 0;
        records.clock.IsPausedByGame = false;
        records.clock.IsPausedByInterface = false;
        records.clock.GameSpeed = 1.0;

        records.run.UiState = mrt::New<Game::UiState>();
        records.run.RunInfo = mrt::New<GameRunInfo>();
        if (records.services.GameConfig)
            records.run.RunInfo->TimeScale = records.services.GameConfig->GameLengthFactor;
        ResetPerGameValues(records);
        records.creation.RunningStaffActions = 0;

        if (records.services.WeeklyProcessor)
            records.services.WeeklyProcessor->ProcessWeek(records.services.Company, mrt::Nullable<double>());
        records.saving.GameRandomValue = records.services.Company->NextRandom();
        if (records.services.Views)
            records.services.Views->InitScene();
        records.creation.CreationStep = 0;
        if (records.services.OneTimeLog)
            records.services.OneTimeLog->Report(records.services.Company, mrt::Str(kNewGameEvent));
    }
}

namespace Game
{
    // ---- the record ----

    namespace
    {
        mrt::Ref<PendingItemRecord> ToPendingRecord(const ResearchItem& item)
        {
            auto r = mrt::New<PendingItemRecord>();
            r->Id = item.Id;
            r->LastWorkMs = item.LastWorkMs;
            r->Progress = item.Progress;
            r->Kind = item.Kind;
            r->Assignee = item.Assignee;
            r->DurationOverride = item.DurationOverride.hasValue ? item.DurationOverride.Value() : 0.0;
            return r;
        }

        mrt::Ref<ResearchItem> FromPendingRecord(const PendingItemRecord& r)
        {
            auto item = mrt::New<ResearchItem>();
            item->Id = r.Id;
            item->LastWorkMs = r.LastWorkMs;
            item->Progress = r.Progress;
            item->Kind = r.Kind;
            item->Assignee = r.Assignee;
            if (r.DurationOverride != 0)
                item->DurationOverride = r.DurationOverride;
            return item;
        }
    }

    mrt::Ref<DirectorRecord> DirectorSaving::ToSaveData(KeptSaveTexts* keptTexts)
    {
        auto r = mrt::New<DirectorRecord>();
        // The work delivered since staff work last asked goes into the record.
        areas.contracts->GetContractWork();
        r->contract = mrt::As<Contract>(records.contracts.ActiveContract);
        r->engine = records.research.EngineInDevelopment;
        r->labProjectA = records.labs.LabProjectA;
        r->researchRuns = records.research.ActiveResearch;
        r->labProjectB = records.labs.LabProjectB;
        r->runInfo = records.run.RunInfo;
        r->elapsed = records.clock.ElapsedGameMs;
        r->savedSpeed = records.clock.SavedGameSpeed;
        r->pausedByGame = records.clock.IsPausedByGame;
        r->companyLabel = records.services.Company ? records.services.Company->label : nullptr;
        r->staffActions = records.creation.RunningStaffActions;
        r->creationStep = records.creation.CreationStep;
        r->pausedByInterface = records.clock.IsPausedByInterface;
        r->speed = records.clock.GameSpeed;
        r->interfaceState = records.run.UiState;
        r->formatVersion = SavingState::kRecordVersion;
        r->areaValues = mrt::New<mrt::List<mrt::Ref<AreaValueRecord>>>();
        if (records.services.ItemCatalog)
            for (const mrt::Ref<ConfigurationItem>& area : *records.services.ItemCatalog->GetAllItems())
            {
                if (!area)
                    continue;
                auto v = mrt::New<AreaValueRecord>();
                v->id = area->id;
                v->rating = area->Rating;
                v->value = area->GameValue;
                v->experience = area->experience;
                r->areaValues->Add(v);
            }
        r->currentItem = records.creation.CurrentDevelopmentItem;
        r->company = records.services.Company ? records.services.Company->ToSaveData(keptTexts) : nullptr;
        // The registry's items keep no per-game counter yet: the list stays empty.
        r->itemCounters = mrt::New<mrt::List<mrt::Ref<ItemCounterRecord>>>();
        if (records.creation.PendingDevelopmentItems)
        {
            r->pendingItems = mrt::New<mrt::List<mrt::Ref<PendingItemRecord>>>();
            for (const mrt::Ref<ResearchItem>& item : *records.creation.PendingDevelopmentItems)
                if (item)
                    r->pendingItems->Add(ToPendingRecord(*item));
        }
        r->firstJob = records.run.firstJob;
        r->secondJob = records.run.secondJob;
        r->runningActivity = records.run.runningActivity;
        r->decisionState = records.run.DecisionState;
        return r;
    }

    std::vector<mrt::Ref<jsonser::JsonConverter>> DirectorSaving::RecordConverters(bool legacy)
    {
        std::vector<mrt::Ref<jsonser::JsonConverter>> converters;
        auto platforms = mrt::New<PlatformJsonConverter>();
        if (records.services.WeeklyProcessor)
            platforms->Catalog = records.services.WeeklyProcessor->Platforms;
        converters.push_back(platforms);
        auto topics = mrt::New<TopicRefConverter>();
        if (records.services.WeeklyProcessor)
            topics->topicRegistry = records.services.WeeklyProcessor->Topics;
        converters.push_back(topics);
        if (legacy)
            converters.push_back(mrt::New<GenreWeightTableJsonConverter>());
        return converters;
    }

    mrt::Ref<mrt::String> DirectorSaving::SerializeState(const mrt::Ref<DirectorRecord>& record)
    {
        return mrt::String::FromUtf8(SerializeStateText(record));
    }

    std::string DirectorSaving::SerializeStateText(const mrt::Ref<DirectorRecord>& record)
    {
        return jsonser::JsonConvert::SerializeObjectText(record, RecordConverters(false));
    }

    // ---- saving ----

    void DirectorSaving::SaveGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, SaveFailed onFailed)
    {
        m_KeptTexts.Begin();
        const mrt::Ref<DirectorRecord> record = ToSaveData(&m_KeptTexts);
        if (records.services.OneTimeLog)
            records.services.OneTimeLog->Report(records.services.Company, mrt::Str(kSavedEvent));
        // Room for the last save's size and some growth.
        std::string text;
        text.reserve(m_SaveTextSize + m_SaveTextSize / 8);
        try
        {
            jsonser::JsonSerializer serializer(RecordConverters(false));
            jsonser::KeptTexts kept;
            m_KeptTexts.Lend(kept);
            serializer.Kept = &kept;
            serializer.Serialize(record, text);
#ifndef NDEBUG
            if (!KeptTextsHold(record))
            {
                m_KeptTexts.Clear();
                serializer.Kept = nullptr;
                serializer.Serialize(record, text);
            }
#endif
            m_KeptTexts.Keep(text, kept);
        }
        catch (...)
        {
            m_KeptTexts.Clear();
            records.services.Log->Error(mrt::Str(kSerializeFailed) + mrt::Str(ExceptionText(std::current_exception()).c_str()));
            throw;
        }
        m_SaveTextSize = text.size();
        // The summary tells the record's moment: the store answers a frame
        // or more later, when the game has gone on.
        const mrt::Ref<SlotSummary> summary = MakeSlotSummary(slot);
        records.services.Saves->SaveSlotUtf8(
            slot, std::move(text), [this, summary, flush, onDone] { WriteSlotSummary(summary, flush, onDone, true); },
            [this, summary, flush, onDone, onFailed](mrt::Ref<mrt::String> message, bool localWritten) {
                if (localWritten)
                {
                    // Only the cloud copy is missing: the slot is there.
                    WriteSlotSummary(summary, flush, onDone, false);
                    return;
                }
                // Nothing was stored: a summary would list a save that is not there.
                records.services.Log->Error(mrt::Str(kSlotWriteFailed) + (message ? message : mrt::String::Empty()));
                if (onFailed)
                    onFailed(message ? message : mrt::String::Empty());
                if (onDone)
                    onDone();
            });
    }

    bool DirectorSaving::KeptTextsHold(const mrt::Ref<DirectorRecord>& record)
    {
        const std::vector<KeptSaveTexts::Lent> lent = m_KeptTexts.LentTexts();
        if (lent.empty())
            return true;
        // A game's record written alone is the text it has inside the save:
        // the same converters, and the same walk a few levels higher.
        jsonser::JsonSerializer fresh(RecordConverters(false));
        std::vector<mrt::Ref<GameProjectSaveRecord>> records;
        bool hold = true;
        for (const KeptSaveTexts::Lent& l : lent)
        {
            records.push_back(l.game->ToSaveData());
            if (fresh.Serialize(records.back()) == *l.text)
                continue;
            hold = false;
            this->records.services.Log->Error(mrt::Str(kKeptTextStale) + (l.game->name ? l.game->name : mrt::String::Empty()) + mrt::Str(kKeptTextStaleEnd));
        }
        if (hold)
            return true;
        // Every stand-in made whole again: the save is written afresh.
        const mrt::Ref<CompanySaveRecord::Projects>& games = record->company->releasedGames;
        for (int32_t i = 0; i < games->Count(); ++i)
            for (size_t k = 0; k < lent.size(); ++k)
                if ((*games)[i].Get() == lent[k].standIn)
                    (*games)[i] = records[k];
        return false;
    }

    mrt::Ref<SlotSummary> DirectorSaving::MakeSlotSummary(const mrt::Ref<mrt::String>& slot) const
    {
        auto summary = mrt::New<SlotSummary>();
        summary->slot = slot;
        if (records.services.Company)
        {
            summary->companyName = records.services.Company->name;
            summary->cash = records.services.Company->cash;
            summary->audience = records.services.Company->audience;
            summary->week = records.services.Company->week;
            summary->officeLevel = records.services.Company->officeLevel;
            summary->revenueShareActive = records.services.Company->progress && records.services.Company->progress->LevelChainOpen;
        }
        summary->saveTime = GameDate::NowMilliseconds();
        summary->saveTimeText = SaveTimeText(summary->saveTime);
        return summary;
    }

    void DirectorSaving::WriteSlotSummary(const mrt::Ref<SlotSummary>& summary, bool flush, mrt::Function<void()> onDone, bool cloud)
    {
        records.services.Saves->Write(summary->slot, jsonser::JsonConvert::SerializeObject(summary), cloud);
        if (flush)
            records.services.Saves->Flush();
        if (onDone)
            onDone();
    }

    void DirectorSaving::SaveWithRatings(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, bool saveRatings)
    {
        if (!records.services.Company)
        {
            if (onDone)
                onDone();
            else
                records.services.Log->Warning(mrt::Str(kNoSaveCallback));
            return;
        }
        // The lasting data of the player goes with every full save: the
        // knowledge slot here, the ratings' own data below.
        if (saveRatings && records.services.Knowledge)
            records.services.Knowledge->SaveKnowledge(nullptr);
        if (!saveRatings || !records.services.RatingService)
        {
            SaveGame(slot, std::move(onDone), flush);
            return;
        }
        const mrt::Ref<IGameDirector> self(&director);
        records.services.RatingService->SaveOwnData([self, this, slot, onDone, flush] { SaveGame(slot, onDone, flush); });
    }

    void DirectorSaving::AutoSave(mrt::Function<void()> onDone)
    {
        if (records.services.RulesSettings && records.services.RulesSettings->LateFlopRisk && records.services.Company && records.services.Company->get_CurrentDate()->year > 10)
        {
            if (onDone)
                onDone();
            return;
        }
        // The autosave's files go to the disk on the store's writer thread:
        // its failures were only ever logged, and the game goes on meanwhile.
        const FileStore::DeferredWrites deferred;
        SaveWithRatings(mrt::Str(SavingState::kAutosaveSlot), std::move(onDone), {.flush = true, .saveRatings = true});
    }

    void DirectorSaving::TakeSlot(const mrt::Ref<mrt::String>& slot)
    {
        if (!records.services.Company)
            return;
        const mrt::Ref<mrt::String> before = records.services.Company->label ? records.services.Company->label : mrt::String::Empty();
        const mrt::Ref<mrt::String> after = slot ? slot : mrt::String::Empty();
        if (mrt::String::Equals(before, after))
            return;
        std::vector<mrt::Ref<mrt::String>> checkpoints;
        for (int32_t level = 1; level <= records.services.Company->officeLevel; ++level)
            checkpoints.push_back(records.services.Company->OfficeCheckpointSlot(level));
        records.services.Company->label = slot;
        if (!records.services.Saves)
            return;
        // A checkpoint is its record and its summary, copied as they are; the
        // copies under the old name stay (nothing saved is lost).
        for (int32_t level = 1; level <= records.services.Company->officeLevel; ++level)
        {
            const mrt::Ref<mrt::String>& from = checkpoints[static_cast<size_t>(level - 1)];
            const mrt::Ref<mrt::String> record = records.services.Saves->Read(mrt::Str(FileStore::kSlotPrefix) + from);
            if (mrt::String::IsNullOrEmpty(record))
                continue;
            const mrt::Ref<mrt::String> to = records.services.Company->OfficeCheckpointSlot(level);
            records.services.Saves->SaveSlot(to, record, [this, to](bool stored) {
                if (!stored)
                    records.services.Log->Error(mrt::Str(kCheckpointCopyFailed) + to);
            });
            if (const mrt::Ref<mrt::String> summary = records.services.Saves->Read(from); !mrt::String::IsNullOrEmpty(summary))
                records.services.Saves->Write(to, summary, true);
        }
    }

    void DirectorSaving::SaveAndReload(mrt::Function<void()> onDone)
    {
        const mrt::Ref<IGameDirector> self(&director);
        const bool immediate = false;
        SaveWithRatings(
            mrt::Str(SavingState::kAutosaveSlot), [self, this, onDone] { LoadGame(mrt::Str(SavingState::kAutosaveSlot), onDone, {}, immediate); },
            {.flush = true, .saveRatings = true});
    }

    void DirectorSaving::OpenSaveSlots(mrt::Function<void(mrt::Ref<mrt::String> slot)> onChosen)
    {
        areas.clock->PauseGame(true);
        if (records.services.Ui)
            records.services.Ui->GetPanel<ISaveSlotPanel>()->ShowSave(std::move(onChosen));
    }

    void DirectorSaving::OpenLoadSlots()
    {
        areas.clock->PauseGame(true);
        if (records.services.Ui)
            records.services.Ui->GetPanel<ISaveSlotPanel>()->ShowLoad();
    }

    mrt::Ref<mrt::List<mrt::Ref<SlotSummary>>> DirectorSaving::GetSaveSlots()
    {
        auto slots = mrt::New<mrt::List<mrt::Ref<SlotSummary>>>();
        if (!records.services.Saves)
            return slots;
        const auto read = [this](const mrt::Ref<mrt::String>& key) -> mrt::Ref<SlotSummary> {
            const mrt::Ref<mrt::String> text = records.services.Saves->Read(key);
            if (mrt::String::IsNullOrEmpty(text))
                return nullptr;
            try
            {
                return jsonser::JsonConvert::DeserializeObject<SlotSummary>(text);
            }
            catch (...)
            {
                // A damaged summary hides its slot from the list; the slot itself stays.
                records.services.Log->Error(mrt::Str(kRecordReadFailed) + mrt::Str(ExceptionText(std::current_exception()).c_str()));
                return nullptr;
            }
        };
        std::vector<mrt::Ref<SlotSummary>> numbered;
        for (int32_t n = 1; n <= 5; ++n)
            if (mrt::Ref<SlotSummary> s = read(mrt::Str(std::to_string(n).c_str())))
                numbered.push_back(s);
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const mrt::Ref<SlotSummary>& a, const mrt::Ref<SlotSummary>& b) { return a->saveTime > b->saveTime; });
        if (mrt::Ref<SlotSummary> autosave = read(mrt::Str(SavingState::kAutosaveSlot)))
            slots->Add(autosave);
        for (const auto& s : numbered)
            slots->Add(s);
        return slots;
    }
}

namespace Game
{
    // ---- loading ----

    namespace
    {
        // Each first page of a multi-page notice leads to the pages after it.
        void LinkPages(const mrt::Ref<Company::Notifications>& queue)
        {
            if (!queue)
                return;
            mrt::Ref<Notification> previous;
            for (const mrt::Ref<Notification>& n : *queue)
            {
                if (!n)
                    continue;
                if (!n->isFirstPage && previous)
                    previous->next = n;
                n->next = nullptr;
                previous = n;
            }
        }

        bool HasHeader(const mrt::Ref<Company::Notifications>& list, const char16_t* header)
        {
            if (!list)
                return false;
            const mrt::Ref<mrt::String> h = mrt::String::New(header);
            for (const mrt::Ref<Notification>& n : *list)
                if (n && mrt::String::Equals(n->header, h))
                    return true;
            return false;
        }
    }

    void DirectorSaving::LoadGame(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, LoadError onError, bool immediate)
    {
        if (!immediate && records.services.GameUiController)
        {
            records.services.GameUiController->ShowOverlayThen({});
            // A refused load leaves the game as it was: the cover it went
            // behind comes down before the caller answers.
            onError = [self = mrt::Ref<IGameDirector>(&director), this, onError](mrt::Ref<mrt::String> message) {
                if (records.services.GameUiController)
                    records.services.GameUiController->HideOverlayThen({});
                if (onError)
                    onError(message);
            };
        }
        // Nothing of the game left behind may run in the loaded one: its
        // tweens and the answer its screens wait for.
        if (records.services.TimeScheduler)
            records.services.TimeScheduler->ResetAll();
        if (records.services.GameUiController)
            records.services.GameUiController->DropPendingCallback();
        areas.clock->PauseGame(true);
        const mrt::Ref<IGameDirector> self(&director);
        auto load = [self, this, slot, onDone, onError] {
            records.services.Saves->LoadSlot(
                slot,
                [self, this, onDone, onError](mrt::Ref<mrt::String> text, int32_t) {
                    if (const mrt::Ref<DirectorRecord> record = ReadRecord(text, false, onError))
                        LoadRecord(record, onDone, onError);
                },
                [self, this, onError](mrt::Ref<mrt::String> message) {
                    records.services.Log->Error(mrt::Str(kSlotReadFailed) + (message ? message : mrt::String::Empty()));
                    if (onError)
                        onError(message);
                },
                0, false);
        };
        if (immediate || !records.services.Ui)
            load();
        else
            records.services.Ui->StartRoutine(mrt::Ref<mrt::IEnumerator>(mrt::New<DelayedRun>(kLoadDelayMs, load)));
    }

    mrt::Ref<DirectorRecord> DirectorSaving::ReadRecord(const mrt::Ref<mrt::String>& text, bool legacy, const LoadError& onError)
    {
        try
        {
            if (mrt::String::IsNullOrEmpty(text))
                Fail("the text is empty");
            std::vector<mrt::Ref<jsonser::JsonConverter>> converters = RecordConverters(legacy);
            converters.push_back(mrt::New<CompanyRecordReader>());
            mrt::Ref<DirectorRecord> record = jsonser::JsonConvert::DeserializeObject<DirectorRecord>(text, converters);
            if (!record)
                Fail("the text holds no saved game");
            return record;
        }
        catch (...)
        {
            // Reported to the caller as well: its callbacks would never run otherwise.
            const std::string what = ExceptionText(std::current_exception());
            records.services.Log->Error(mrt::Str(kRecordReadFailed) + mrt::Str(what.c_str()));
            if (onError)
                onError(mrt::Str(what.c_str()));
            return nullptr;
        }
    }

    void DirectorSaving::LoadFromText(const mrt::Ref<mrt::String>& text, mrt::Function<void()> onDone, LoadError onError, bool legacy)
    {
        if (const mrt::Ref<DirectorRecord> record = ReadRecord(text, legacy, onError))
            LoadRecord(record, std::move(onDone), std::move(onError));
    }

    void DirectorSaving::LoadRecord(const mrt::Ref<DirectorRecord>& record, mrt::Function<void()> onDone, LoadError onError)
    {
        const mrt::Ref<IGameDirector> self(&director);
        LoadState(
            record, [self, this, onDone] { SwitchOfficeResources(onDone); }, std::move(onError));
    }

    void DirectorSaving::LoadState(const mrt::Ref<DirectorRecord>& r, mrt::Function<void()> onDone, LoadError onError)
    {
        // A newer format than this game writes would be misread: refuse it before anything changes.
        if (r && r->formatVersion.hasValue && r->formatVersion.Value() > SavingState::kRecordVersion)
        {
            const std::string what = SavingState::kNewerRecordError + std::to_string(r->formatVersion.Value());
            records.services.Log->Error(mrt::Str(what.c_str()));
            if (onError)
                onError(mrt::Str(what.c_str()));
            return;
        }
        const DirectorSnapshot before(records);
        try
        {
            if (!r)
                Fail("no saved game");
            if (records.services.OneTimeLog)
                records.services.OneTimeLog->Report(r, mrt::Str(kLoadedEvent));
            ResetPerGameValues(records);
            if (!r->formatVersion.hasValue || r->formatVersion.Value() != SavingState::kRecordVersion)
                records.services.Log->Error(mrt::Str(kOldVersion) + mrt::Str(r->formatVersion.hasValue ? std::to_string(r->formatVersion.Value()).c_str() : "none") +
                           mrt::Str(kOldVersionTail));
            if (!r->company)
                Fail("the saved game holds no company");
            // The clock gives the company's week: a time no game reaches
            // would give a week no game holds.
            if (!(r->elapsed >= 0 && r->elapsed / ClockState::kWeekMs <= Game::kMaxSavedWeek))
            {
                char value[32];
                std::snprintf(value, sizeof value, "%g", r->elapsed);
                Fail(std::string("the saved game's elapsed time (elapsed) is not a time of a game: ") + value);
            }
            // Every tick sets the company's week from the clock: a clock more
            // than a week behind it would play the weeks between again once
            // the game goes on (their sales, releases and news).
            if (std::isfinite(r->company->week) && r->company->week - r->elapsed / ClockState::kWeekMs > 1.0)
            {
                char value[80];
                std::snprintf(value, sizeof value, "%g (week %g) for the company's week %g", r->elapsed, r->elapsed / ClockState::kWeekMs,
                              r->company->week);
                Fail(std::string("the saved game's elapsed time (elapsed) is behind the company's week: ") + value);
            }
            // The clock runs at the saved speed once resumed: a speed of 0
            // there would stop the game for good, one below 0 run it back.
            if (!(r->speed >= 0 && r->speed <= ClockState::kMaxSavedSpeed) || !(r->savedSpeed > 0 && r->savedSpeed <= ClockState::kMaxSavedSpeed))
            {
                char value[80];
                std::snprintf(value, sizeof value, "speed %g, savedSpeed %g", r->speed, r->savedSpeed);
                Fail(std::string("the saved game's speeds are not speeds of a game (speed 0 .. 100, savedSpeed above 0 .. 100): ") + value);
            }
            // An area's experience is levelled: no game earns a negative or endless one.
            if (r->areaValues)
                for (const mrt::Ref<AreaValueRecord>& v : *r->areaValues)
                    if (v && v->experience.HasValue() && !(v->experience.Value() >= 0 && std::isfinite(v->experience.Value())))
                    {
                        char value[64];
                        std::snprintf(value, sizeof value, "%g", v->experience.Value());
                        Fail("the saved experience of the area '" + (v->id ? v->id->ToUtf8() : std::string()) + "' is not an experience (0 or more): " + value);
                    }
            // The creation steps of a development under way show that
            // development's project as soon as the office is back.
            if (r->creationStep >= 4 && r->creationStep <= 6 && !r->company->currentProject)
                Fail("the saved game is developing a game (creationStep " + std::to_string(r->creationStep) +
                     ") but holds no project in development (currentProject)");
            records.saving.IsRestoring = true;

            records.clock.ElapsedGameMs = r->elapsed;
            records.clock.IsPausedByGame = r->pausedByGame;
            records.clock.GameSpeed = r->speed;
            records.clock.SavedGameSpeed = r->savedSpeed;
            records.clock.IsPausedByInterface = false;

            mrt::Ref<Game::Company> company = MakeCompany(records.services.Container);
            company->director = mrt::Ref<IGameDirector>(&director);
            company->eventDefinitions = records.services.EventNotices;
            company->messageCatalog = records.services.CatalogNotices;
            records.services.Company = company;
            company->FromSaveData(r->company);
            LinkPages(company->notificationQueue);

            records.creation.CreationStep = r->creationStep;
            records.research.ActiveResearch = r->researchRuns ? r->researchRuns : mrt::New<ResearchItems>();
            for (const mrt::Ref<ResearchItem>& run : *records.research.ActiveResearch)
            {
                if (!run || !company->staff)
                    continue;
                const mrt::Ref<mrt::String> linked = mrt::Cast<mrt::String>(run->LinkedItem);
                for (const mrt::Ref<Character>& member : *company->staff)
                    if (member && linked && mrt::String::Equals(member->id, linked))
                        member->assignedItem = run;
            }
            records.research.EngineInDevelopment = r->engine;
            records.labs.LabProjectA = r->labProjectA;
            records.labs.LabProjectB = r->labProjectB;
            records.contracts.ActiveContract = r->contract;
            records.run.UiState = r->interfaceState ? r->interfaceState : mrt::New<Game::UiState>();
            records.creation.RunningStaffActions = r->staffActions;
            RepairHiresAtTheirDesksWork(records);
            records.run.RunInfo = r->runInfo ? r->runInfo : mrt::New<GameRunInfo>();

            if (r->areaValues && records.services.ItemCatalog)
                for (const mrt::Ref<AreaValueRecord>& v : *r->areaValues)
                    if (v)
                        if (const mrt::Ref<ConfigurationItem> area = records.services.ItemCatalog->FindItem(v->id))
                        {
                            area->Rating = v->rating;
                            area->GameValue = v->value;
                            if (v->experience.HasValue())
                                area->experience = v->experience.Value();
                        }

            records.creation.CurrentDevelopmentItem = r->currentItem;
            if (r->pendingItems)
            {
                records.creation.PendingDevelopmentItems = mrt::New<ResearchItems>();
                for (const mrt::Ref<PendingItemRecord>& p : *r->pendingItems)
                    if (p)
                        records.creation.PendingDevelopmentItems->Add(FromPendingRecord(*p));
            }
            else
                records.creation.PendingDevelopmentItems = nullptr;
            records.run.firstJob = r->firstJob;
            records.run.secondJob = r->secondJob;
            records.run.runningActivity = r->runningActivity;
            records.run.DecisionState = r->decisionState;

            records.saving.GameRandomValue = records.saving.Rng ? records.saving.Rng->NextDouble() : company->NextRandom();
            if (records.services.OneTimeLog)
                records.services.OneTimeLog->Report(r, mrt::Str(kRestoredEvent));
        }
        catch (...)
        {
            // The game must not idle half-loaded: the previous state comes back.
            const std::string what = ExceptionText(std::current_exception());
            before.PutBack(records);
            records.saving.IsRestoring = false;
            records.services.Log->Error(mrt::Str(kRestoreFailed) + mrt::Str(what.c_str()));
            if (onError)
                onError(mrt::Str(what.c_str()));
            return;
        }
        if (onDone)
            onDone();
        // Then what the screens asked to follow a load.
        if (records.services.Ui && records.services.Ui->AfterLoad)
            records.services.Ui->AfterLoad();
    }

    namespace
    {
        mrt::Ref<AssetNames> GroupNames(AssetGroups& groups, std::initializer_list<int32_t> levels, int32_t except = 0)
        {
            auto numbers = mrt::New<mrt::List<int32_t>>();
            for (int32_t level : levels)
                if (level != except)
                    numbers->Add(level);
            return groups.GetAssetNames(numbers);
        }
    }

    void DirectorSaving::SwitchOfficeResources(mrt::Function<void()> onDone)
    {
        if (!records.services.AssetGroups || !records.services.AssetLoader)
        {
            ShowRestoredOffice(std::move(onDone));
            return;
        }
        // Only the assets of the loaded game's office level stay; the rest waits for them.
        const int32_t level = records.services.Company ? records.services.Company->officeLevel : 1;
        records.services.AssetLoader->Unload(GroupNames(*records.services.AssetGroups, {1, 2, 3, 4}, level));
        const mrt::Ref<IGameDirector> self(&director);
        records.services.AssetLoader->LoadAsync(GroupNames(*records.services.AssetGroups, {level}),
                               TallowinCommonCore::Action::FromCallable([self, this, onDone] { ShowRestoredOffice(onDone); }));
    }

    void DirectorSaving::ShowRestoredOffice(mrt::Function<void()> onDone)
    {
        if (records.services.Views)
        {
            records.services.Views->InitScene();
            // The research and trainings under way show their progress again.
            if (records.services.Company && records.services.Company->staff)
                for (const mrt::Ref<Character>& member : *records.services.Company->staff)
                    if (member && member->state == StaffState::Researching)
                        if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(records.services.Views->FindOrCreateView(member.Get(), true)))
                            view->ShowItemProgress();
        }
        if ((records.creation.CreationStep >= 4 && records.creation.CreationStep <= 6) || records.creation.RunningStaffActions > 0)
        {
            const mrt::Ref<UiFacade> facade = records.services.GetUiFacade();
            if (records.creation.CreationStep != 6)
            {
                facade->ShowDevelopmentMode();
                areas.creation->ShowBonus();
            }
            if (records.creation.CurrentDevelopmentItem)
            {
                const mrt::Ref<mrt::String>& kind = records.creation.CurrentDevelopmentItem->Assignee;
                if (mrt::String::Equals(kind, mrt::Str(CreationState::kFirstFixedKind)))
                    facade->SetStatusText(StaticHelpers::LocaGet(mrt::Str(CreationState::kFirstFixedStatusKey)));
                else if (mrt::String::Equals(kind, mrt::Str(CreationState::kSecondFixedKind)))
                    facade->SetStatusText(StaticHelpers::LocaGet(mrt::Str(CreationState::kSecondFixedStatusKey)));
                else
                    facade->SetStatusText(StaticHelpers::LocaGet(records.creation.CurrentDevelopmentItem->Id));
            }
        }
        // The engine under construction and a work contract show on the display again.
        if (records.research.EngineInDevelopment)
            areas.research->RefreshEngineDisplay();
        areas.contracts->RefreshContractDisplay();
        if (records.services.GameUiController && records.services.GameUiController->IsOverlayShown())
        {
            const mrt::Ref<IGameDirector> self(&director);
            records.services.GameUiController->HideOverlayThen([self, this, onDone] { ReapplyState(onDone); });
            return;
        }
        ReapplyState(std::move(onDone));
    }

    void DirectorSaving::ReapplyState(mrt::Function<void()> onDone)
    {
        const auto finish = [this, &onDone] {
            if (onDone)
                onDone();
            records.saving.IsRestoring = false;
        };
        if (records.clock.IsPausedByInterface)
            areas.clock->PauseGame(true);
        else
            areas.clock->ResumeGame(true);
        if (records.clock.IsPausedByGame)
            areas.clock->PauseGame(false);
        else
            areas.clock->ResumeGame(false);

        if (records.creation.CreationStep == 6 && records.services.Company)
        {
            // A save made while the release report was open holds its finish
            // notice in the queue: showing the queue opens the report again.
            // Scheduling another would release the game twice, and leaving
            // the step would strand the queued one with the game idle.
            if (HasHeader(records.services.Company->scheduledNotifications, CreationState::kFinishHeader) || HasHeader(records.services.Company->notificationQueue, CreationState::kFinishHeader))
            {
                areas.clock->ShowDueNotifications();
                finish();
                return;
            }
            if (records.saving.IsRestoring && records.services.Company->currentProject)
            {
                bool busy = false;
                for (const mrt::Ref<Character>& member : *records.services.Company->staff)
                    busy = busy || (member && member->isWorking && !member->assignedItem);
                if (!busy)
                    areas.creation->ScheduleFinishNotification();
                // The game stays in its last step, as it was saved: its finish
                // notice (scheduled now, or by the last member's finished
                // task) releases it and only then ends the step. Leaving the
                // step here would leave a fully developed game that nothing
                // releases while a member still worked on it, and would let
                // the offers that wait for an idle studio come before the
                // release the unsaved game was still in.
                finish();
                return;
            }
            areas.creation->AdvanceCreationStep();
        }
        else if ((records.creation.CreationStep == 4 && records.services.Company && HasHeader(records.services.Company->notificationQueue, CreationState::kInterviewHeader)) ||
                 (records.creation.CreationStep == 3 && records.services.Company && HasHeader(records.services.Company->notificationQueue, CreationState::kCreationPromptHeader)))
        {
            // The step's notification waits in the queue and is shown from
            // it. Running step 3 again would queue a second creation prompt,
            // whose answer would remake the game the first one started.
            areas.clock->ShowDueNotifications();
            finish();
            return;
        }
        areas.creation->SetCreationStep(records.creation.CreationStep);
        finish();
    }

    void DirectorSaving::CopyStateToClipboard()
    {
        // A record that cannot be written leaves the device lines on their own.
        mrt::Ref<mrt::String> record;
        try
        {
            record = SerializeState(ToSaveData());
        }
        catch (...)
        {
            record = nullptr;
        }
        mrt::Ref<mrt::String> text = (record ? record : mrt::String::Empty()) + mrt::Str(SavingState::kClipboardSeparator) +
                                     ((records.services.Ui && records.services.Ui->StateText) ? records.services.Ui->StateText : mrt::String::Empty()) + mrt::Str(SavingState::kClipboardDeviceLabel) +
                                     VezozEngine::SystemInfo::get_deviceModel() + mrt::Str(" ") +
                                     VezozEngine::SystemInfo::get_operatingSystem();
        if (records.services.Clipboard)
            records.services.Clipboard->SetText(text);
    }
}

namespace Game
{
    // ---- the stored switch, language and shortcuts ----

    bool DirectorSaving::GetPlayerSwitch()
    {
        if (!records.saving.PlayerSwitchCache.hasValue)
        {
            const mrt::Ref<mrt::String> key = mrt::Str(SavingState::kPlayerSwitchKey);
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

    mrt::Ref<mrt::String> DirectorSaving::GetLanguage()
    {
        if (!mrt::String::IsNullOrEmpty(records.saving.LanguageCache))
            return records.saving.LanguageCache;
        records.saving.LanguageCache = records.services.Saves->Read(mrt::Str(SavingState::kLanguageKey));
        if (!mrt::String::IsNullOrEmpty(records.saving.LanguageCache))
            return records.saving.LanguageCache;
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

    mrt::Ref<SlotSummary> DirectorSaving::FindLatestSaveSlot()
    {
        mrt::Ref<SlotSummary> latest;
        for (const auto slots = GetSaveSlots(); const mrt::Ref<SlotSummary>& s : *slots)
            if (s && (!latest || s->saveTime > latest->saveTime))
                latest = s;
        return latest;
    }

    void DirectorSaving::ContinueLatestGame(LoadError onError)
    {
        const mrt::Ref<SlotSummary> slot = FindLatestSaveSlot();
        if (!slot)
            return;
        const mrt::Ref<IGameDirector> self(&director);
        const auto load = [self, this, slot, onError] {
            LoadGame(
                slot->slot,
                [self, this] {
                    if (records.services.Sound)
                        records.services.Sound->Activate();
                    areas.clock->ResumeGame(true);
                },
                [self, this, onError](mrt::Ref<mrt::String> message) {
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
        const mrt::Ref<IGameDirector> self(&director);
        const auto load = [self, this] {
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
        SaveWithRatings(records.services.Company->label, {}, {.flush = true, .saveRatings = true});
    }

    void DirectorSaving::BeginNewGame(std::function<void()> started)
    {
        if (records.services.Ui)
            records.services.Ui->StepCounter = 0;
        // A new game opens in the first office: the other levels' assets go first.
        if (records.services.AssetGroups && records.services.AssetLoader)
            records.services.AssetLoader->Unload(GroupNames(*records.services.AssetGroups, {2, 3, 4}));
        const mrt::Ref<IGameDirector> self(&director);
        const auto start = [self, this, started] {
            if (records.services.Sound)
                records.services.Sound->Activate();
            ResetAndStartNewGame();
            if (records.services.GameUiController)
                records.services.GameUiController->HideOverlayThen({});
            if (started)
                started();
        };
        const auto loadThenStart = [self, this, start] {
            if (records.services.AssetGroups && records.services.AssetLoader)
                records.services.AssetLoader->LoadAsync(GroupNames(*records.services.AssetGroups, {1}), TallowinCommonCore::Action::FromCallable(start));
            else
                start();
        };
        if (records.services.GameUiController)
            records.services.GameUiController->ShowOverlayThen(loadThenStart);
        else
            loadThenStart();
    }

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
        if (records.services.Announcements)
            records.services.Announcements->QueueOpeningNotices(records.services.Company.Get());
    }
}
