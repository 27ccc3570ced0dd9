// A new game; the director record written into save slots and applied back;
// the stored switch and language and the save shortcuts.
//
// Sections, in order: records (the director record's parts and their
// classes); new game; the record (to and from the save data, its
// converters); saving (slots, summaries, auto-save, the slot lists);
// loading (reading a record, applying it, the office shown again, the
// support dump); the stored switch, language and shortcuts.

#include "game/flow/DirectorSaving.h"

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
            mrt::Ref<GameDirector::ResearchItems> research, pending;
            mrt::Ref<mrt::Object> contract, firstJob, secondJob, activity;
            mrt::Ref<DecisionState> decision;
            mrt::Ref<UiState> ui;
            mrt::Ref<GameRunInfo> runInfo;
            double elapsed = 0, speed = 1, savedSpeed = 1;
            bool pausedByGame = false, pausedByInterface = false;
            int32_t step = 0, staffActions = 0;

            explicit DirectorSnapshot(const GameDirector& d)
                : company(d.Company), engine(d.EngineInDevelopment), labA(d.LabProjectA), labB(d.LabProjectB), current(d.CurrentDevelopmentItem),
                  research(d.ActiveResearch), pending(d.PendingDevelopmentItems), contract(d.ActiveContract), firstJob(d.firstJob),
                  secondJob(d.secondJob), activity(d.runningActivity), decision(d.DecisionState), ui(d.UiState), runInfo(d.RunInfo),
                  elapsed(d.ElapsedGameMs), speed(d.GameSpeed), savedSpeed(d.SavedGameSpeed), pausedByGame(d.IsPausedByGame),
                  pausedByInterface(d.IsPausedByInterface), step(d.CreationStep), staffActions(d.RunningStaffActions)
            {
            }

            void PutBack(GameDirector& d) const
            {
                d.Company = company;
                d.EngineInDevelopment = engine;
                d.LabProjectA = labA;
                d.LabProjectB = labB;
                d.CurrentDevelopmentItem = current;
                d.ActiveResearch = research;
                d.PendingDevelopmentItems = pending;
                d.ActiveContract = contract;
                d.firstJob = firstJob;
                d.secondJob = secondJob;
                d.runningActivity = activity;
                d.DecisionState = decision;
                d.UiState = ui;
                d.RunInfo = runInfo;
                d.ElapsedGameMs = elapsed;
                d.GameSpeed = speed;
                d.SavedGameSpeed = savedSpeed;
                d.IsPausedByGame = pausedByGame;
                d.IsPausedByInterface = pausedByInterface;
                d.CreationStep = step;
                d.RunningStaffActions = staffActions;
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

        void ResetPerGameValues(GameDirector& d)
        {
            // The market as the game data has it: an earlier game's yearly
            // shows raised its platforms, a load sets its own sizes.
            if (d.WeeklyProcessor && d.WeeklyProcessor->Platforms)
                d.WeeklyProcessor->Platforms->RestoreDataSizes();
            if (d.ItemCatalog)
                for (const mrt::Ref<ConfigurationItem>& area : *d.ItemCatalog->GetAllItems())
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
        void RepairHiresAtTheirDesksWork(GameDirector& d)
        {
            if (!d.Company || !d.Company->staff)
                return;
            for (const mrt::Ref<Character>& member : *d.Company->staff)
            {
                if (!member || member->state == StaffState::Idle || member->state != member->seat)
                    continue;
                bool workThere = true;
                switch (member->state)
                {
                    case StaffState::Developing: workThere = static_cast<bool>(d.Company->currentProject); break;
                    case StaffState::Researching: workThere = static_cast<bool>(member->assignedItem); break;
                    case StaffState::EngineWork: workThere = static_cast<bool>(d.EngineInDevelopment); break;
                    case StaffState::ContractWork: workThere = static_cast<bool>(d.ActiveContract); break;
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
        d.Company = MakeCompany(d.Container);
        d.Company->director = mrt::Ref<IGameDirector>(static_cast<IGameDirector*>(&d));
        d.Company->eventDefinitions = d.EventNotices;
        d.Company->messageCatalog = d.CatalogNotices;
        d.Company->id = NewCompanyId();
        const int32_t seed = static_cast<int32_t>(std::floor(AppRoot::Get()->engineRandom->get_value() * 65535));
        d.Company->randomSeed = seed;
        d.Company->random = mrt::New<MersenneTwister>(seed);
        d.Company->randomDraws = 0;
        d.Company->label = nullptr;
        d.Company->cash = 70000;

        d.Company->knownItems->Clear();
        if (d.WeeklyProcessor && d.WeeklyProcessor->Topics)
        {
            const auto order = d.WeeklyProcessor->GetTopicOrder(d.Company.Get());
            for (int32_t i = 0; order && i < order->Count() && d.Company->knownItems->Count() < 4; ++i)
            {
                auto known = mrt::New<KnownItem>();
                known->id = (*order)[i]->id;
                d.Company->knownItems->Add(known);
            }
        }
        if (d.DataRegistry && d.DataRegistry->get_AllResearchItems())
            for (const mrt::Ref<ResearchItem>& item : *d.DataRegistry->get_AllResearchItems())
                if (item && !item->DurationOverride.hasValue)
                    d.Company->extraResearch->Add(item);

        d.EngineInDevelopment = nullptr;
        d.LabProjectA = nullptr;
        d.LabProjectB = nullptr;
        d.ActiveContract = nullptr;
        // The work and the decision of an earlier game end with it.
        d.firstJob = nullptr;
        d.secondJob = nullptr;
        d.runningActivity = nullptr;
        d.DecisionState = nullptr;
        d.CurrentDevelopmentItem = nullptr;
        d.ActiveResearch = mrt::New<ResearchItems>();
        d.PendingDevelopmentItems = mrt::New<ResearchItems>();
        d.ElapsedGameMs = 0;
        d.IsPausedByGame = false;
        d.IsPausedByInterface = false;
        d.GameSpeed = 1.0;

        d.UiState = mrt::New<Game::UiState>();
        d.RunInfo = mrt::New<GameRunInfo>();
        if (d.GameConfig)
            d.RunInfo->TimeScale = d.GameConfig->GameLengthFactor;
        ResetPerGameValues(d);
        d.RunningStaffActions = 0;

        if (d.WeeklyProcessor)
            d.WeeklyProcessor->ProcessWeek(d.Company, mrt::Nullable<double>());
        d.GameRandomValue = d.Company->NextRandom();
        if (d.Views)
            d.Views->InitScene();
        d.CreationStep = 0;
        if (d.OneTimeLog)
            d.OneTimeLog->Report(d.Company, mrt::Str(kNewGameEvent));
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
        d.GetContractWork();
        r->contract = mrt::As<Contract>(d.ActiveContract);
        r->engine = d.EngineInDevelopment;
        r->labProjectA = d.LabProjectA;
        r->researchRuns = d.ActiveResearch;
        r->labProjectB = d.LabProjectB;
        r->runInfo = d.RunInfo;
        r->elapsed = d.ElapsedGameMs;
        r->savedSpeed = d.SavedGameSpeed;
        r->pausedByGame = d.IsPausedByGame;
        r->companyLabel = d.Company ? d.Company->label : nullptr;
        r->staffActions = d.RunningStaffActions;
        r->creationStep = d.CreationStep;
        r->pausedByInterface = d.IsPausedByInterface;
        r->speed = d.GameSpeed;
        r->interfaceState = d.UiState;
        r->formatVersion = GameDirector::kRecordVersion;
        r->areaValues = mrt::New<mrt::List<mrt::Ref<AreaValueRecord>>>();
        if (d.ItemCatalog)
            for (const mrt::Ref<ConfigurationItem>& area : *d.ItemCatalog->GetAllItems())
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
        r->currentItem = d.CurrentDevelopmentItem;
        r->company = d.Company ? d.Company->ToSaveData(keptTexts) : nullptr;
        // The registry's items keep no per-game counter yet: the list stays empty.
        r->itemCounters = mrt::New<mrt::List<mrt::Ref<ItemCounterRecord>>>();
        if (d.PendingDevelopmentItems)
        {
            r->pendingItems = mrt::New<mrt::List<mrt::Ref<PendingItemRecord>>>();
            for (const mrt::Ref<ResearchItem>& item : *d.PendingDevelopmentItems)
                if (item)
                    r->pendingItems->Add(ToPendingRecord(*item));
        }
        r->firstJob = d.firstJob;
        r->secondJob = d.secondJob;
        r->runningActivity = d.runningActivity;
        r->decisionState = d.DecisionState;
        return r;
    }

    std::vector<mrt::Ref<jsonser::JsonConverter>> DirectorSaving::RecordConverters(bool legacy)
    {
        std::vector<mrt::Ref<jsonser::JsonConverter>> converters;
        auto platforms = mrt::New<PlatformJsonConverter>();
        if (d.WeeklyProcessor)
            platforms->Catalog = d.WeeklyProcessor->Platforms;
        converters.push_back(platforms);
        auto topics = mrt::New<TopicRefConverter>();
        if (d.WeeklyProcessor)
            topics->topicRegistry = d.WeeklyProcessor->Topics;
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
        if (d.OneTimeLog)
            d.OneTimeLog->Report(d.Company, mrt::Str(kSavedEvent));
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
            d.Log->Error(mrt::Str(kSerializeFailed) + mrt::Str(ExceptionText(std::current_exception()).c_str()));
            throw;
        }
        m_SaveTextSize = text.size();
        d.Saves->SaveSlotUtf8(
            slot, std::move(text), [this, slot, flush, onDone] { WriteSlotSummary(slot, flush, onDone, true); },
            [this, slot, flush, onDone, onFailed](mrt::Ref<mrt::String> message, bool localWritten) {
                if (localWritten)
                {
                    // Only the cloud copy is missing: the slot is there.
                    WriteSlotSummary(slot, flush, onDone, false);
                    return;
                }
                // Nothing was stored: a summary would list a save that is not there.
                d.Log->Error(mrt::Str(kSlotWriteFailed) + (message ? message : mrt::String::Empty()));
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
            d.Log->Error(mrt::Str(kKeptTextStale) + (l.game->name ? l.game->name : mrt::String::Empty()) + mrt::Str(kKeptTextStaleEnd));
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

    void DirectorSaving::WriteSlotSummary(const mrt::Ref<mrt::String>& slot, bool flush, mrt::Function<void()> onDone, bool cloud)
    {
        auto summary = mrt::New<SlotSummary>();
        summary->slot = slot;
        if (d.Company)
        {
            summary->companyName = d.Company->name;
            summary->cash = d.Company->cash;
            summary->audience = d.Company->audience;
            summary->week = d.Company->week;
            summary->officeLevel = d.Company->officeLevel;
            summary->revenueShareActive = d.Company->progress && d.Company->progress->LevelChainOpen;
        }
        summary->saveTime = GameDate::NowMilliseconds();
        summary->saveTimeText = SaveTimeText(summary->saveTime);
        d.Saves->Write(slot, jsonser::JsonConvert::SerializeObject(summary), cloud);
        if (flush)
            d.Saves->Flush();
        if (onDone)
            onDone();
    }

    void DirectorSaving::SaveWithRatings(const mrt::Ref<mrt::String>& slot, mrt::Function<void()> onDone, bool flush, bool saveRatings)
    {
        if (!d.Company)
        {
            if (onDone)
                onDone();
            else
                d.Log->Warning(mrt::Str(kNoSaveCallback));
            return;
        }
        if (!saveRatings || !d.RatingService)
        {
            SaveGame(slot, std::move(onDone), flush);
            return;
        }
        mrt::Ref<GameDirector> self(&d);
        d.RatingService->SaveOwnData([self, slot, onDone, flush] { self->SaveGame(slot, onDone, flush); });
    }

    void DirectorSaving::AutoSave(mrt::Function<void()> onDone)
    {
        if (d.RulesSettings && d.RulesSettings->LateFlopRisk && d.Company && d.Company->get_CurrentDate()->year > 10)
        {
            if (onDone)
                onDone();
            return;
        }
        // The autosave's files go to the disk on the store's writer thread:
        // its failures were only ever logged, and the game goes on meanwhile.
        const FileStore::DeferredWrites deferred;
        SaveWithRatings(mrt::Str(GameDirector::kAutosaveSlot), std::move(onDone), {.flush = true, .saveRatings = true});
    }

    void DirectorSaving::TakeSlot(const mrt::Ref<mrt::String>& slot)
    {
        if (!d.Company)
            return;
        const mrt::Ref<mrt::String> before = d.Company->label ? d.Company->label : mrt::String::Empty();
        const mrt::Ref<mrt::String> after = slot ? slot : mrt::String::Empty();
        if (mrt::String::Equals(before, after))
            return;
        std::vector<mrt::Ref<mrt::String>> checkpoints;
        for (int32_t level = 1; level <= d.Company->officeLevel; ++level)
            checkpoints.push_back(d.Company->OfficeCheckpointSlot(level));
        d.Company->label = slot;
        if (!d.Saves)
            return;
        // A checkpoint is its record and its summary, copied as they are; the
        // copies under the old name stay (nothing saved is lost).
        for (int32_t level = 1; level <= d.Company->officeLevel; ++level)
        {
            const mrt::Ref<mrt::String>& from = checkpoints[static_cast<size_t>(level - 1)];
            const mrt::Ref<mrt::String> record = d.Saves->Read(mrt::Str(FileStore::kSlotPrefix) + from);
            if (mrt::String::IsNullOrEmpty(record))
                continue;
            const mrt::Ref<mrt::String> to = d.Company->OfficeCheckpointSlot(level);
            d.Saves->SaveSlot(to, record, [this, to](bool stored) {
                if (!stored)
                    d.Log->Error(mrt::Str(kCheckpointCopyFailed) + to);
            });
            if (const mrt::Ref<mrt::String> summary = d.Saves->Read(from); !mrt::String::IsNullOrEmpty(summary))
                d.Saves->Write(to, summary, true);
        }
    }

    void DirectorSaving::SaveAndReload(mrt::Function<void()> onDone)
    {
        mrt::Ref<GameDirector> self(&d);
        const bool immediate = false;
        SaveWithRatings(
            mrt::Str(GameDirector::kAutosaveSlot), [self, onDone] { self->LoadGame(mrt::Str(GameDirector::kAutosaveSlot), onDone, {}, immediate); },
            {.flush = true, .saveRatings = true});
    }

    void DirectorSaving::OpenSaveSlots(mrt::Function<void(mrt::Ref<mrt::String> slot)> onChosen)
    {
        d.PauseGame(true);
        if (d.Ui)
            d.Ui->GetPanel<ISaveSlotPanel>()->ShowSave(std::move(onChosen));
    }

    void DirectorSaving::OpenLoadSlots()
    {
        d.PauseGame(true);
        if (d.Ui)
            d.Ui->GetPanel<ISaveSlotPanel>()->ShowLoad();
    }

    mrt::Ref<mrt::List<mrt::Ref<SlotSummary>>> DirectorSaving::GetSaveSlots()
    {
        auto slots = mrt::New<mrt::List<mrt::Ref<SlotSummary>>>();
        if (!d.Saves)
            return slots;
        const auto read = [this](const mrt::Ref<mrt::String>& key) -> mrt::Ref<SlotSummary> {
            const mrt::Ref<mrt::String> text = d.Saves->Read(key);
            if (mrt::String::IsNullOrEmpty(text))
                return nullptr;
            try
            {
                return jsonser::JsonConvert::DeserializeObject<SlotSummary>(text);
            }
            catch (...)
            {
                // A damaged summary hides its slot from the list; the slot itself stays.
                d.Log->Error(mrt::Str(kRecordReadFailed) + mrt::Str(ExceptionText(std::current_exception()).c_str()));
                return nullptr;
            }
        };
        std::vector<mrt::Ref<SlotSummary>> numbered;
        for (int32_t n = 1; n <= 5; ++n)
            if (mrt::Ref<SlotSummary> s = read(mrt::Str(std::to_string(n).c_str())))
                numbered.push_back(s);
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const mrt::Ref<SlotSummary>& a, const mrt::Ref<SlotSummary>& b) { return a->saveTime > b->saveTime; });
        if (mrt::Ref<SlotSummary> autosave = read(mrt::Str(GameDirector::kAutosaveSlot)))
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
        if (!immediate && d.GameUiController)
        {
            d.GameUiController->ShowOverlayThen({});
            // A refused load leaves the game as it was: the cover it went
            // behind comes down before the caller answers.
            onError = [self = mrt::Ref<GameDirector>(&d), onError](mrt::Ref<mrt::String> message) {
                if (self->GameUiController)
                    self->GameUiController->HideOverlayThen({});
                if (onError)
                    onError(message);
            };
        }
        d.PauseGame(true);
        mrt::Ref<GameDirector> self(&d);
        auto load = [self, slot, onDone, onError] {
            self->Saves->LoadSlot(
                slot,
                [self, onDone, onError](mrt::Ref<mrt::String> text, int32_t) {
                    if (const mrt::Ref<DirectorRecord> record = self->ReadRecord(text, false, onError))
                        self->LoadRecord(record, onDone, onError);
                },
                [self, onError](mrt::Ref<mrt::String> message) {
                    self->Log->Error(mrt::Str(kSlotReadFailed) + (message ? message : mrt::String::Empty()));
                    if (onError)
                        onError(message);
                },
                0, false);
        };
        if (immediate || !d.Ui)
            load();
        else
            d.Ui->StartRoutine(mrt::Ref<mrt::IEnumerator>(mrt::New<DelayedRun>(kLoadDelayMs, load)));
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
            d.Log->Error(mrt::Str(kRecordReadFailed) + mrt::Str(what.c_str()));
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
        mrt::Ref<GameDirector> self(&d);
        LoadState(
            record, [self, onDone] { self->SwitchOfficeResources(onDone); }, std::move(onError));
    }

    void DirectorSaving::LoadState(const mrt::Ref<DirectorRecord>& r, mrt::Function<void()> onDone, LoadError onError)
    {
        // A newer format than this game writes would be misread: refuse it before anything changes.
        if (r && r->formatVersion.hasValue && r->formatVersion.Value() > GameDirector::kRecordVersion)
        {
            const std::string what = GameDirector::kNewerRecordError + std::to_string(r->formatVersion.Value());
            d.Log->Error(mrt::Str(what.c_str()));
            if (onError)
                onError(mrt::Str(what.c_str()));
            return;
        }
        const DirectorSnapshot before(d);
        try
        {
            if (!r)
                Fail("no saved game");
            if (d.OneTimeLog)
                d.OneTimeLog->Report(r, mrt::Str(kLoadedEvent));
            ResetPerGameValues(d);
            if (!r->formatVersion.hasValue || r->formatVersion.Value() != GameDirector::kRecordVersion)
                d.Log->Error(mrt::Str(kOldVersion) + mrt::Str(r->formatVersion.hasValue ? std::to_string(r->formatVersion.Value()).c_str() : "none") +
                           mrt::Str(kOldVersionTail));
            if (!r->company)
                Fail("the saved game holds no company");
            // The clock gives the company's week: a time no game reaches
            // would give a week no game holds.
            if (!(r->elapsed >= 0 && r->elapsed / GameDirector::kWeekMs <= Game::kMaxSavedWeek))
            {
                char value[32];
                std::snprintf(value, sizeof value, "%g", r->elapsed);
                Fail(std::string("the saved game's elapsed time (elapsed) is not a time of a game: ") + value);
            }
            // Every tick sets the company's week from the clock: a clock more
            // than a week behind it would play the weeks between again once
            // the game goes on (their sales, releases and news).
            if (std::isfinite(r->company->week) && r->company->week - r->elapsed / GameDirector::kWeekMs > 1.0)
            {
                char value[80];
                std::snprintf(value, sizeof value, "%g (week %g) for the company's week %g", r->elapsed, r->elapsed / GameDirector::kWeekMs,
                              r->company->week);
                Fail(std::string("the saved game's elapsed time (elapsed) is behind the company's week: ") + value);
            }
            // The clock runs at the saved speed once resumed: a speed of 0
            // there would stop the game for good, one below 0 run it back.
            if (!(r->speed >= 0 && r->speed <= GameDirector::kMaxSavedSpeed) || !(r->savedSpeed > 0 && r->savedSpeed <= GameDirector::kMaxSavedSpeed))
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
            d.IsRestoring = true;

            d.ElapsedGameMs = r->elapsed;
            d.IsPausedByGame = r->pausedByGame;
            d.GameSpeed = r->speed;
            d.SavedGameSpeed = r->savedSpeed;
            d.IsPausedByInterface = false;

            mrt::Ref<Game::Company> company = MakeCompany(d.Container);
            company->director = mrt::Ref<IGameDirector>(static_cast<IGameDirector*>(&d));
            company->eventDefinitions = d.EventNotices;
            company->messageCatalog = d.CatalogNotices;
            d.Company = company;
            company->FromSaveData(r->company);
            LinkPages(company->notificationQueue);

            d.CreationStep = r->creationStep;
            d.ActiveResearch = r->researchRuns ? r->researchRuns : mrt::New<ResearchItems>();
            for (const mrt::Ref<ResearchItem>& run : *d.ActiveResearch)
            {
                if (!run || !company->staff)
                    continue;
                const mrt::Ref<mrt::String> linked = mrt::Cast<mrt::String>(run->LinkedItem);
                for (const mrt::Ref<Character>& member : *company->staff)
                    if (member && linked && mrt::String::Equals(member->id, linked))
                        member->assignedItem = run;
            }
            d.EngineInDevelopment = r->engine;
            d.LabProjectA = r->labProjectA;
            d.LabProjectB = r->labProjectB;
            d.ActiveContract = r->contract;
            d.UiState = r->interfaceState ? r->interfaceState : mrt::New<Game::UiState>();
            d.RunningStaffActions = r->staffActions;
            RepairHiresAtTheirDesksWork(d);
            d.RunInfo = r->runInfo ? r->runInfo : mrt::New<GameRunInfo>();

            if (r->areaValues && d.ItemCatalog)
                for (const mrt::Ref<AreaValueRecord>& v : *r->areaValues)
                    if (v)
                        if (const mrt::Ref<ConfigurationItem> area = d.ItemCatalog->FindItem(v->id))
                        {
                            area->Rating = v->rating;
                            area->GameValue = v->value;
                            if (v->experience.HasValue())
                                area->experience = v->experience.Value();
                        }

            d.CurrentDevelopmentItem = r->currentItem;
            if (r->pendingItems)
            {
                d.PendingDevelopmentItems = mrt::New<ResearchItems>();
                for (const mrt::Ref<PendingItemRecord>& p : *r->pendingItems)
                    if (p)
                        d.PendingDevelopmentItems->Add(FromPendingRecord(*p));
            }
            else
                d.PendingDevelopmentItems = nullptr;
            d.firstJob = r->firstJob;
            d.secondJob = r->secondJob;
            d.runningActivity = r->runningActivity;
            d.DecisionState = r->decisionState;

            d.GameRandomValue = d.Rng ? d.Rng->NextDouble() : company->NextRandom();
            if (d.OneTimeLog)
                d.OneTimeLog->Report(r, mrt::Str(kRestoredEvent));
        }
        catch (...)
        {
            // The game must not idle half-loaded: the previous state comes back.
            const std::string what = ExceptionText(std::current_exception());
            before.PutBack(d);
            d.IsRestoring = false;
            d.Log->Error(mrt::Str(kRestoreFailed) + mrt::Str(what.c_str()));
            if (onError)
                onError(mrt::Str(what.c_str()));
            return;
        }
        if (onDone)
            onDone();
        // Then what the screens asked to follow a load.
        if (d.Ui && d.Ui->AfterLoad)
            d.Ui->AfterLoad();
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
        if (!d.AssetGroups || !d.AssetLoader)
        {
            ShowRestoredOffice(std::move(onDone));
            return;
        }
        // Only the assets of the loaded game's office level stay; the rest waits for them.
        const int32_t level = d.Company ? d.Company->officeLevel : 1;
        d.AssetLoader->Unload(GroupNames(*d.AssetGroups, {1, 2, 3, 4}, level));
        mrt::Ref<GameDirector> self(&d);
        d.AssetLoader->LoadAsync(GroupNames(*d.AssetGroups, {level}),
                               TallowinCommonCore::Action::FromCallable([self, onDone] { self->ShowRestoredOffice(onDone); }));
    }

    void DirectorSaving::ShowRestoredOffice(mrt::Function<void()> onDone)
    {
        if (d.Views)
        {
            d.Views->InitScene();
            // The research and trainings under way show their progress again.
            if (d.Company && d.Company->staff)
                for (const mrt::Ref<Character>& member : *d.Company->staff)
                    if (member && member->state == StaffState::Researching)
                        if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(d.Views->FindOrCreateView(member.Get(), true)))
                            view->ShowItemProgress();
        }
        if ((d.CreationStep >= 4 && d.CreationStep <= 6) || d.RunningStaffActions > 0)
        {
            const mrt::Ref<UiFacade> facade = d.GetUiFacade();
            if (d.CreationStep != 6)
            {
                facade->ShowDevelopmentMode();
                d.ShowBonus();
            }
            if (d.CurrentDevelopmentItem)
            {
                const mrt::Ref<mrt::String>& kind = d.CurrentDevelopmentItem->Assignee;
                if (mrt::String::Equals(kind, mrt::Str(GameDirector::kFirstFixedKind)))
                    facade->SetStatusText(StaticHelpers::LocaGet(mrt::Str(GameDirector::kFirstFixedStatusKey)));
                else if (mrt::String::Equals(kind, mrt::Str(GameDirector::kSecondFixedKind)))
                    facade->SetStatusText(StaticHelpers::LocaGet(mrt::Str(GameDirector::kSecondFixedStatusKey)));
                else
                    facade->SetStatusText(StaticHelpers::LocaGet(d.CurrentDevelopmentItem->Id));
            }
        }
        if (d.GameUiController && d.GameUiController->IsOverlayShown())
        {
            mrt::Ref<GameDirector> self(&d);
            d.GameUiController->HideOverlayThen([self, onDone] { self->ReapplyState(onDone); });
            return;
        }
        ReapplyState(std::move(onDone));
    }

    void DirectorSaving::ReapplyState(mrt::Function<void()> onDone)
    {
        const auto finish = [this, &onDone] {
            if (onDone)
                onDone();
            d.IsRestoring = false;
        };
        if (d.IsPausedByInterface)
            d.PauseGame(true);
        else
            d.ResumeGame(true);
        if (d.IsPausedByGame)
            d.PauseGame(false);
        else
            d.ResumeGame(false);

        if (d.CreationStep == 6 && d.Company)
        {
            // A save made while the release report was open holds its finish
            // notice in the queue: showing the queue opens the report again.
            // Scheduling another would release the game twice, and leaving
            // the step would strand the queued one with the game idle.
            if (HasHeader(d.Company->scheduledNotifications, GameDirector::kFinishHeader) || HasHeader(d.Company->notificationQueue, GameDirector::kFinishHeader))
            {
                d.ShowDueNotifications();
                finish();
                return;
            }
            if (d.IsRestoring && d.Company->currentProject)
            {
                bool busy = false;
                for (const mrt::Ref<Character>& member : *d.Company->staff)
                    busy = busy || (member && member->isWorking && !member->assignedItem);
                if (!busy)
                    d.ScheduleFinishNotification();
            }
            d.AdvanceCreationStep();
        }
        else if ((d.CreationStep == 4 && d.Company && HasHeader(d.Company->notificationQueue, GameDirector::kInterviewHeader)) ||
                 (d.CreationStep == 3 && d.Company && HasHeader(d.Company->notificationQueue, GameDirector::kCreationPromptHeader)))
        {
            // The step's notification waits in the queue and is shown from
            // it. Running step 3 again would queue a second creation prompt,
            // whose answer would remake the game the first one started.
            d.ShowDueNotifications();
            finish();
            return;
        }
        d.SetCreationStep(d.CreationStep);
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
        mrt::Ref<mrt::String> text = (record ? record : mrt::String::Empty()) + mrt::Str(GameDirector::kClipboardSeparator) +
                                     ((d.Ui && d.Ui->StateText) ? d.Ui->StateText : mrt::String::Empty()) + mrt::Str(GameDirector::kClipboardDeviceLabel) +
                                     VezozEngine::SystemInfo::get_deviceModel() + mrt::Str(" ") +
                                     VezozEngine::SystemInfo::get_operatingSystem();
        if (d.Clipboard)
            d.Clipboard->SetText(text);
    }
}

namespace Game
{
    // ---- the stored switch, language and shortcuts ----

    bool DirectorSaving::GetPlayerSwitch()
    {
        if (!d.PlayerSwitchCache.hasValue)
        {
            const mrt::Ref<mrt::String> key = mrt::Str(GameDirector::kPlayerSwitchKey);
            if (!mrt::String::IsNullOrEmpty(d.Saves->Read(key)))
                d.PlayerSwitchCache = d.Saves->GetBool(key, true);
            else
                SetPlayerSwitch(true);
        }
        return d.PlayerSwitchCache.Value();
    }

    void DirectorSaving::SetPlayerSwitch(bool value)
    {
        d.Saves->SetBool(mrt::Str(GameDirector::kPlayerSwitchKey), value);
        d.PlayerSwitchCache = value;
    }

    mrt::Ref<mrt::String> DirectorSaving::GetLanguage()
    {
        if (!mrt::String::IsNullOrEmpty(d.LanguageCache))
            return d.LanguageCache;
        d.LanguageCache = d.Saves->Read(mrt::Str(GameDirector::kLanguageKey));
        if (!mrt::String::IsNullOrEmpty(d.LanguageCache))
            return d.LanguageCache;
        const auto device = static_cast<VezozEngine::SystemLanguage>(VezozEngine::Application::get_systemLanguage());
        SetLanguage(TallowinCommonCore::LanguageCodes::GetCode(device));
        return d.LanguageCache;
    }

    void DirectorSaving::SetLanguage(const mrt::Ref<mrt::String>& code)
    {
        d.Saves->Write(mrt::Str(GameDirector::kLanguageKey), code, true);
        d.Saves->SavePersistentData();
        d.LanguageCache = code;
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
        mrt::Ref<GameDirector> self(&d);
        const auto load = [self, slot, onError] {
            self->LoadGame(
                slot->slot,
                [self] {
                    if (self->Sound)
                        self->Sound->Activate();
                    self->ResumeGame(true);
                },
                [self, onError](mrt::Ref<mrt::String> message) {
                    if (onError)
                        onError(message);
                    else
                        self->BeginNewGame();
                },
                false);
        };
        if (d.GameUiController)
            d.GameUiController->ShowOverlayThen(load);
        else
            load();
    }

    void DirectorSaving::ReturnToTitle()
    {
        mrt::Ref<GameDirector> self(&d);
        const auto load = [self] {
            if (self->LoadTitleScenes)
                self->LoadTitleScenes();
        };
        if (d.GameUiController)
            d.GameUiController->ShowOverlayThen(load);
        else
            load();
    }

    void DirectorSaving::SaveCurrentGame()
    {
        if (!d.Company)
            return;
        // The company's label names its slot; without one there is no slot to write.
        if (mrt::String::IsNullOrEmpty(d.Company->label))
        {
            d.Log->Warning(mrt::Str(kNoSlotLabel));
            return;
        }
        SaveWithRatings(d.Company->label, {}, {.flush = true, .saveRatings = true});
    }

    void DirectorSaving::BeginNewGame(std::function<void()> started)
    {
        if (d.Ui)
            d.Ui->StepCounter = 0;
        // A new game opens in the first office: the other levels' assets go first.
        if (d.AssetGroups && d.AssetLoader)
            d.AssetLoader->Unload(GroupNames(*d.AssetGroups, {2, 3, 4}));
        mrt::Ref<GameDirector> self(&d);
        const auto start = [self, started] {
            if (self->Sound)
                self->Sound->Activate();
            self->ResetAndStartNewGame();
            if (self->GameUiController)
                self->GameUiController->HideOverlayThen({});
            if (started)
                started();
        };
        const auto loadThenStart = [self, start] {
            if (self->AssetGroups && self->AssetLoader)
                self->AssetLoader->LoadAsync(GroupNames(*self->AssetGroups, {1}), TallowinCommonCore::Action::FromCallable(start));
            else
                start();
        };
        if (d.GameUiController)
            d.GameUiController->ShowOverlayThen(loadThenStart);
        else
            loadThenStart();
    }

    void DirectorSaving::ResetAndStartNewGame()
    {
        if (d.Ui)
            d.Ui->GetPanel<IGamePanel>()->ClearContent();
        // The side bar's entries were the previous company's: the new one
        // starts with none, and saves none of them.
        if (const mrt::Ref<ISideNotificationStateHolder>& sideBar = AppRoot::Get()->uiStateHolder)
            sideBar->RestoreState(nullptr);
        // A callback left by the previous game's screens must not fire in the new one.
        if (d.GameUiController)
            d.GameUiController->DropPendingCallback();
        d.NewGameFlag = false;
        NewGame();
        if (d.Announcements)
            d.Announcements->QueueOpeningNotices(d.Company.Get());
    }
}
