// The application root's wake-up, start-up completion, game data loading,
// the continuation of start-up after the data and the queries and debug
// operations that panels call on it.

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/flow/AppRootStartup.h"
#include "game/foundation/ui/ScreenComponents.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <string>

#include "game/foundation/core/DamagedContent.h"
#include "game/foundation/core/GameConfig.h"
#include "game/flow/GameDataLoader.h"
#include "game/flow/GameDirector.h"
#include "game/flow/GameFlowStates.h"
#include "game/foundation/core/MainThreadDispatcher.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/staff/Character.h"
#include "game/foundation/core/GameDate.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/Notification.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/model/data/ResearchItem.h"
#include "managed/common-framework/Flow/SceneStartup.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Input/TouchScreenKeyboard.h"
#include "managed/engine/iOS/Device.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/TextAsset.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/AnalyticsService.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/FollowUpNews.h"
#include "game/model/root/PlatformAccount.h"
#include "game/model/root/PriceFactors.h"
#include "game/model/root/SoundService.h"
#include "game/model/root/SpecialEvents.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {
        constexpr int32_t kAndroidPlayer = 11;
        constexpr int32_t kWindowsEditor = 7;
        // A second dispatcher object of this name (brought by a later scene) is switched off.
        constexpr const char16_t* kDuplicateDispatcherName = u"Dispatcher";
        constexpr const char* kSocialServicesWarning = "AppRoot: the social services switch is set; it is meant for test builds only";
        constexpr const char16_t* kSystemVersionLine = u"Start-up continues on system version ";

        // A missing asset gives a null string, so the callers hand over an unset field without
        // testing it first.
        mrt::Ref<mrt::String> TextOf(const mrt::Ref<VezozEngine::TextAsset>& asset)
        {
            return asset ? asset->get_text() : nullptr;
        }
    }

    // ---- companions ----

    void UseGameTextSerializer()
    {
        using TallowinCommonCore::Localization;
        // This test makes the call repeatable: once the game's serializer is in place, a later
        // call returns here and the table is not read a second time.
        if (dynamic_cast<LocalizationJsonSerializer*>(Localization::get_Serializer().Get()))
            return;
        // The serializer has to be set before the reload, which is there to read the table again
        // through it. When nothing has been read yet there is nothing to repeat, so the reload is
        // left out.
        Localization::set_Serializer(mrt::Ref<TallowinCommonCore::ILocaSerializer>(mrt::New<LocalizationJsonSerializer>()));
        if (Localization::get_Initialized())
            Localization::Reload();
    }

    // Runs `done` on each way through, with no store, after a failed load and after a good one,
    // because the start-up waits on it. Without a store it runs before this method returns, and
    // LoadedText is left as it was.
    void SaveSlotLoader::LoadDefaultSlot(mrt::Function<void()> done)
    {
        if (!Store)
        {
            if (done)
                done();
            return;
        }
        // The callback holds a strong reference, so the loader lives until the store has answered,
        // even if its other holders have let go by then.
        const mrt::Ref<SaveSlotLoader> self = mrt::RefTo(this);
        Store->LoadSlot(mrt::String::New(kDefaultSlot), [self, done](bool ok, mrt::Ref<mrt::String> text) {
            // A failed load and a slot without text both end as the empty string, so after an
            // answer from the store LoadedText is not null.
            self->LoadedText = ok && text ? text : mrt::String::Empty();
            if (done)
                done();
        });
    }

    void SaveSlotLoader::Bind(mrt::ClassBuilder<SaveSlotLoader>& c)
    {
        c.Field("Store", &SaveSlotLoader::Store).Attr<injection::InjectAttribute>();
    }

    // A type that is already registered is accepted again. Both entries stay, FindPanel answers
    // with the earlier one, and the repeat is only reported by LogPanels.
    void RootPanelHost::Register(const mrt::Ref<mrt::Object>& panel, mrt::ClassInfo* type)
    {
        panels.push_back(Entry{panel, {type}});
        ForgetFound();
    }

    void RootPanelHost::AddTypeToAll(mrt::ClassInfo* type)
    {
        for (Entry& entry : panels)
            entry.types.push_back(type);
        // Needed here because the number of panels has not changed: the size comparison in
        // FindPanel would not notice the new type, and a remembered "none" for it would go on
        // being returned.
        ForgetFound();
    }

    void RootPanelHost::ForgetFound()
    {
        m_Found.clear();
        // The count belongs to the answers just cleared. FindPanel compares it with the current
        // size to tell whether what it has remembered since then still applies.
        m_FoundAmong = panels.size();
    }

    void RootPanelHost::LogPanels(TallowinCommonCore::Logger& log) const
    {
        std::vector<mrt::ClassInfo*> seen;
        for (const Entry& entry : panels)
        {
            // Only the first type, the one given to Register, is compared. Types appended by
            // AddTypeToAll are shared by the panels and would otherwise make each of them look
            // like a repeat. Three panels under one type give two errors, as the first sighting is
            // no repeat.
            mrt::ClassInfo* type = entry.types.empty() ? nullptr : entry.types.front();
            log.Log("Panel registered: " + (type ? type->FullName() : std::string("(none)")));
            if (type && std::find(seen.begin(), seen.end(), type) != seen.end())
                log.Error("The panel type " + type->FullName() + " is registered twice");
            seen.push_back(type);
        }
    }

    // Answers from the remembered list when it can and otherwise searches the panels in order and
    // remembers the result. Only a change in the number of panels is noticed by itself, so code
    // that alters the types of an existing entry has to call ForgetFound, as AddTypeToAll does.
    mrt::Ref<mrt::Object> RootPanelHost::FindPanel(mrt::ClassInfo* type)
    {
        // The list is open to its users: one that grew or shrank past
        // Register is searched afresh.
        if (m_FoundAmong != panels.size())
            ForgetFound();
        for (size_t at = 0; at < m_Found.size(); ++at)
            if (m_Found[at].first == type)
            {
                // Copied before the swap, after which position `at` holds the answer for another
                // type. A type remembered at position 3 reaches the front after three requests.
                const int32_t index = m_Found[at].second;
                // A type asked for often moves to the front, a step per answer.
                if (at > 0)
                    std::swap(m_Found[at], m_Found[at - 1]);
                if (index < 0)
                    return nullptr;
                // A remembered panel may have been cleared since without the list changing its
                // size. In that case all answers are dropped and the search below runs again; the
                // loop has to be left at once because the list it walks is now empty.
                if (panels[size_t(index)].panel)
                    return panels[size_t(index)].panel;
                ForgetFound();
                break;
            }
        // The first match ends the search, so the order of registration decides between several
        // candidates. A panel matches by its own class or by a type listed for it, and cleared
        // panels are passed over.
        int32_t found = -1;
        for (size_t i = 0; i < panels.size() && found < 0; ++i)
        {
            const Entry& entry = panels[i];
            if (entry.panel && (type->IsInstance(entry.panel.Get()) || std::find(entry.types.begin(), entry.types.end(), type) != entry.types.end()))
                found = int32_t(i);
        }
        // A failed search is remembered too, as -1, so a type with no panel costs one full search
        // and not one per request. Register and AddTypeToAll clear it again, since either may make
        // the type findable.
        m_Found.emplace_back(type, found);
        return found < 0 ? nullptr : panels[size_t(found)].panel;
    }

    // The machine changes state first, so whoever hears StateEntered finds the flow already moved
    // on. Without a machine the listener is still told. A root has to be in place, as it is used
    // without a test.
    void RootPanelHost::EnterState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument)
    {
        if (const mrt::Ref<TallowinCommonCore::AppStateMachine>& machine = AppRoot::Get()->ScreenStates)
            machine->ChangeState(stateName, argument);
        if (StateEntered)
            StateEntered(stateName, argument);
    }

    // Panels that are not modal views, and cleared ones, give a null cast and are skipped. With
    // `blockingOnly` set, a modal that is shown but does not block does not count.
    bool RootPanelHost::AnyModalShown(bool blockingOnly)
    {
        for (const Entry& entry : panels)
            if (auto* modal = dynamic_cast<IModalView*>(entry.panel.Get()))
                if (blockingOnly ? modal->IsBlockingShown() : modal->IsModalShown())
                    return true;
        return false;
    }

    bool RootPanelHost::AnyModalShownExceptSaveSlots()
    {
        for (const Entry& entry : panels)
            if (auto* modal = dynamic_cast<IModalView*>(entry.panel.Get()))
                if (!modal->IsSaveSlotList() && modal->IsModalShown())
                    return true;
        return false;
    }

    void RootPanelHost::StartRoutine(const mrt::Ref<mrt::IEnumerator>& routine)
    {
        AppRoot::Get()->StartCoroutine(routine);
    }

    // ---- wake-up and start-up ----

    mrt::Ref<mrt::String> AppRoot::get_StartStateName() { return mrt::String::New(StartState::kName); }

    void AppRoot::Awake()
    {
        // The model's services configured on the stand-in root before the
        // scene woke (a seeded generator, say) carry over to the scene's root.
        const mrt::Ref<AppRoot> previous = Get();
        // The previous root has to be fetched before Set below, after which Get would answer with
        // this object. When this object is already the root there is nothing to carry over.
        if (previous.Get() != this)
        {
            // These assignments replace whatever this root held, even where the previous root's
            // field is null.
            logger = previous->logger;
            achievements = previous->achievements;
            sound = previous->sound;
            analytics = previous->analytics;
            platformAccount = previous->platformAccount;
            tutorial = previous->tutorial;
            messageCatalog = previous->messageCatalog;
            weeklyProcessor = previous->weeklyProcessor;
            viewRegistry = previous->viewRegistry;
            engineRandom = previous->engineRandom;
        }
        Set(mrt::RefTo(this));
        // Stays set until the data loader has run in LoadGameData, which withdraws it whether or
        // not the load succeeded.
        DamagedContent::SetContentDue(true);

        UseGameTextSerializer();
        GenericSingleton<AppRoot>::Awake();
        SplashObject = VezozEngine::Object::FindObjectOfType<LoadingSplash>();
        GiveScreenStatesTheirStates();

        const mrt::Ref<AppRoot> self = mrt::RefTo(this);
        // Either the scene's own start-up announces its end, or, in a scene without one,
        // completion is put off by one frame. Both lead to CompleteStartup, so no further step may
        // rely on it having run by the end of this method.
        if (mrt::Ref<TallowinCommonCore::SceneStartup> startup = VezozEngine::Object::FindObjectOfType<TallowinCommonCore::SceneStartup>())
            startup->Finished.Add(mrt::Delegate<void()>::Create(self, &AppRoot::CompleteStartup));
        else
            RunAfterFrames([self] { self->CompleteStartup(); }, 1);

        BeginSignIn();
        if (StartupService)
            StartupService->OnStartup();
        if (Config && Config->SocialServicesSwitch && logger)
            logger->ErrorMessage(TallowinCommonCore::LogCategory::Notice, mrt::Str(kSocialServicesWarning));
    }

    void AppRoot::GiveScreenStatesTheirStates()
    {
        if (!ScreenStates || !Container)
            return;
        auto states = mrt::New<TallowinCommonCore::AppStateMachine::StateList>();
        // Types the container does not know are left out instead of failing the start-up, so a
        // scene may bind only some of the flow states.
        for (mrt::ClassInfo* type : GameFlowStateTypes())
            if (Container->HasBinding(type))
                states->Add(mrt::Cast<TallowinCommonCore::AppState>(Container->Resolve(type)));
        // With no state bound, the machine keeps the list and the current state it already has;
        // setting an empty list would take them away.
        if (states->Count() == 0)
            return;
        ScreenStates->set_States(states);
        for (const mrt::Ref<TallowinCommonCore::AppState>& state : *states)
            if (mrt::String::Equals(state->get_Name(), get_StartStateName()))
                ScreenStates->set_CurrentState(state);
    }

    void AppRoot::CompleteStartup()
    {
        // Lets the completion be signalled more than once: a second call would otherwise load the
        // data and continue the start-up all over again.
        if (isInitialised)
            return;
        if (auto host = mrt::As<RootPanelHost>(Panels); host && logger)
            host->LogPanels(*logger);
        const auto dispatchers = VezozEngine::Object::FindObjectsOfType<MainThreadDispatcher>();
        // A dispatcher that is the only one stays on even under the duplicate's name, as switching
        // it off would leave none running.
        if (dispatchers && dispatchers->Length() > 1)
            for (const mrt::Ref<MainThreadDispatcher>& dispatcher : *dispatchers)
                if (dispatcher && mrt::String::Equals(dispatcher->get_gameObject()->get_name(), mrt::String::New(kDuplicateDispatcherName)))
                    dispatcher->get_gameObject()->SetActive(false);
        // Set before the headless start-up runs, so a call that comes back here from within it
        // returns at the guard above. It also lets Update begin to run the base class's update.
        isInitialised = true;
        if (continueStartupItself)
            RunHeadlessStartup();
    }

    void AppRoot::RunHeadlessStartup()
    {
        if (!LoadGameData())
        {
            // The start-up cannot go on without its data: end the player with
            // a failure rather than leave it on the loading picture.
            if (EndPlayer)
                EndPlayer(1);
            else
                VezozEngine::Application::Quit(1);
            return;
        }
        // Held weakly: the root keeps this callback until the start-up ends.
        const mrt::WeakRef<AppRoot> self(mrt::RefTo(this));
        // `afterHeadlessStartup` is looked up when the start-up ends, not now, so it may still be
        // set or replaced while the save and the assets load.
        ContinueStartup([self] {
            if (const mrt::Ref<AppRoot> root = self.Lock(); root && root->afterHeadlessStartup)
                root->afterHeadlessStartup();
        });
    }

    // The base class's update waits for the completed start-up, but the overload with frame time
    // and touches runs on each frame, also while loading, and so cannot count on the game data
    // being there.
    void AppRoot::Update()
    {
        if (isInitialised)
            GenericSingleton<AppRoot>::Update();
        Update(VezozEngine::Time::get_deltaTime(), VezozEngine::Input::get_touchCount());
    }

    void AppRoot::OnScreenStateChanged(mrt::Ref<mrt::String> name) { OnScreenStateEntered(mrt::ToUtf8(name)); }

    void AppRoot::OnGUI()
    {
        // The read-out needs the immediate-mode GUI, which the headless player has not.
        if (!showFrameTime || smoothedDeltaTime <= 0.0f)
            return;
        // The guard above also keeps zero out of this division. A smoothed time of 0.02 seconds
        // reads "20.0 ms (50 fps)".
        FrameTimeText = mrt::Format(u"{0:F1} ms ({1:F0} fps)", static_cast<double>(smoothedDeltaTime) * 1000.0, 1.0 / smoothedDeltaTime);
    }

    // The order matters: the language changes first, the company's names are then localised in it,
    // and only then are the listeners told, so they find names already in the new language.
    void AppRoot::SetLanguage(const mrt::Ref<mrt::String>& code)
    {
        GenericSingleton<AppRoot>::SetLanguage(code);
        if (mrt::Ref<GameDirector> director = mrt::As<GameDirector>(Director))
            if (director->Company)
                director->Company->LocalizeNames();
        RaiseLanguageChanged();
    }

    void AppRoot::ApplySettings()
    {
        // Without a director of the expected class the language stays as it is, while the keyboard
        // setting and the frame rate below are still applied.
        if (mrt::Ref<GameDirector> director = mrt::As<GameDirector>(Director))
            SetLanguage(director->GetLanguage());
        if (Config)
            VezozEngine::TouchScreenKeyboard::set_hideInput(Config->HideKeyboardInput);
        ApplyFrameRateMode(0);
    }

    float AppRoot::ScreenDiagonalInches() { return DeviceScreen::DiagonalInches(); }

    bool AppRoot::IsNotchedPhone() { return IsNotchedGeneration(VezozEngine::iOS::Device::get_generation()); }

    bool AppRoot::IsLargeScreen() { return IsLargeScreenFor(VezozEngine::iOS::Device::get_generation(), ScreenDiagonalInches()); }

    double AppRoot::IosVersion() { return ParseSystemVersion(VezozEngine::iOS::Device::get_systemVersion()); }

    // Returns 0 for whatever cannot be read as a version, so a comparison such as "at least 11"
    // fails for it. "17" gives 17, and a text with anything left over after the number, such as
    // "12.0 beta", gives 0.
    double AppRoot::ParseSystemVersion(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            return 0;
        std::string ascii;
        for (char16_t ch : text->View())
        {
            // Checked before the cast to char below, which would cut a wider character down to
            // some unrelated one.
            if (ch > 127)
                return 0;
            ascii += static_cast<char>(ch);
        }
        // "10.3.1" reads as 10.3, as the first two parts are what matters.
        size_t dot = ascii.find('.');
        if (dot != std::string::npos)
        {
            size_t second = ascii.find('.', dot + 1);
            if (second != std::string::npos)
                ascii.resize(second);
        }
        if (ascii.empty())
            return 0;
        char* end = nullptr;
        const double value = std::strtod(ascii.c_str(), &end);
        // The number has to use up the whole text; strtod alone would accept a leading number and
        // ignore the rest.
        return end && *end == '\0' ? value : 0;
    }

    // ---- game data ----

    bool AppRoot::LoadGameData()
    {
        // Cleared first so that the text describes this attempt only. On a false return it holds
        // the reason.
        LoadError.clear();
        GameDataLoader loader;
        if (!Config || !Config->DataRegistryJson || !Config->SecondaryDataJson || !Config->InjectedDataJson)
        {
            LoadError = "Game data: the game configuration holds no data texts";
            if (logger)
                logger->Error(mrt::Str(LoadError));
            return false;
        }
        // The labels given here and in the next two lines have to match those in the table of
        // sources further down, which finds the damaged asset by the label in the error text.
        loader.registryText = {"DataRegistry", mrt::ToUtf8(TextOf(Config->DataRegistryJson))};
        loader.secondText = {"SecondaryData", mrt::ToUtf8(TextOf(Config->SecondaryDataJson))};
        loader.thirdText = {"InjectedData", mrt::ToUtf8(TextOf(Config->InjectedDataJson))};
        loader.registry = DataRegistry;
        loader.secondData = SecondaryData;
        loader.thirdData = InjectedData;
        // Holds the local loader by reference, so this function must not be kept or called beyond
        // this method.
        loader.wireRegistry = [this, &loader] { WireRegistry(*loader.snapshot); };
        loader.wireSecond = [this] {
            // The configuration's fits read the director's genres.
            if (SecondaryData && !SecondaryData->genres && Container && Container->HasBinding(mrt::TypeOf<GameGenres>::Get()))
                SecondaryData->genres = Container->Resolve<GameGenres>();
        };
        loader.injectThird = [this] {
            if (Container && InjectedData)
                Container->Inject(InjectedData);
        };
        const bool loaded = loader.LoadGameData();
        // Comes before the result is tested, so the flag is withdrawn on failure as well.
        DamagedContent::SetContentDue(false);
        if (!loaded)
        {
            LoadError = loader.error;
            // The asset whose text did not read: its file is damaged.
            const std::pair<const char*, VezozEngine::TextAsset*> sources[] = {{"DataRegistry", Config->DataRegistryJson.Get()},
                                                                               {"SecondaryData", Config->SecondaryDataJson.Get()},
                                                                               {"InjectedData", Config->InjectedDataJson.Get()}};
            // Searching backwards from position 0 can only match at the very start, so this is a
            // "begins with" test. An error beginning "Game data 'SecondaryData'" is reported
            // against the second asset; an error with another beginning stays in LoadError alone.
            for (const auto& [name, asset] : sources)
                if (LoadError.rfind(std::string("Game data '") + name + "'", 0) == 0)
                    DamagedContent::Report(asset, LoadError);
            return false;
        }
        // The staff actions get their records and then their conditions and
        // steps once the data is in.
        if (Container)
        {
            GiveStaffActions(*loader.snapshot);
            StaffActionCatalog::SetUpFromContainer(*Container);
        }
        return true;
    }

    // The caller has already tested Container. Without records or without a bound catalog the
    // slots are left untouched.
    void AppRoot::GiveStaffActions(const GameDataSnapshot& snapshot)
    {
        if (!snapshot.StaffActions || !Container->HasBinding(mrt::TypeOf<StaffActionCatalog>::Get()))
            return;
        const mrt::Ref<StaffActionCatalog> catalog = Container->Resolve<StaffActionCatalog>();
        if (!catalog)
            return;
        // Slot n takes the data's n-th record; a slot the asset fills itself keeps its own.
        const int32_t count = std::min<int32_t>(snapshot.StaffActions->Count(), StaffActionCatalog::kSlotCount);
        // Slots count from 1 and the list from 0, so slot 1 takes record 0. The smaller count
        // bounds the loop: records beyond the last slot are ignored, and slots beyond the last
        // record stay as they were. The slot is taken by reference so that the assignment reaches
        // the catalog.
        for (int32_t n = 1; n <= count; ++n)
            if (mrt::Ref<ResearchItem>& slot = catalog->Slot(n); !slot)
                slot = (*snapshot.StaffActions)[n - 1];
    }

    void AppRoot::WireRegistry(const GameDataSnapshot& snapshot)
    {
        if (!DataRegistry)
            return;
        // The unlock pass leaves the development items, which the weekly
        // processing offers itself, to the weekly processing. The pass
        // leaves the researched items out anyway, so only the development
        // items offered unresearched are handed over: the whole list, made
        // afresh for every pass, cost more than the rest of the pass.
        const mrt::WeakRef<AppRoot> self(mrt::RefTo(this));
        // The weak reference avoids a ring, as the root holds the registry that keeps this
        // function. The root's own weekly processor goes before the director's, and both are
        // looked up at each pass, so one set later is found. Null means no items are handed over.
        DataRegistry->handledResearchItems = [self](Company* company) -> mrt::Ref<GameDataRegistry::Items> {
            const mrt::Ref<AppRoot> root = self.Lock();
            if (!root || !company)
                return nullptr;
            mrt::Ref<WeeklyProcessor> weekly = mrt::As<WeeklyProcessor>(root->weeklyProcessor);
            if (!weekly)
                if (const mrt::Ref<GameDirector> director = mrt::As<GameDirector>(root->Director))
                    weekly = director->WeeklyProcessor;
            return weekly && weekly->Registry ? weekly->GetUnresearchedDevelopmentItems(company) : nullptr;
        };
        if (!Container || !Container->HasBinding(mrt::TypeOf<ResearchRegistry>::Get()))
            return;
        const mrt::Ref<ResearchRegistry> rules = Container->Resolve<ResearchRegistry>();
        const auto designate = [&](char kind, auto& slots) {
            for (size_t i = 0; i < slots.size(); ++i)
            {
                // Ids count from 1, so the first slot of D takes the id designated 'D', 1. A slot
                // without an id is set to null and does not keep an item from an earlier load.
                const mrt::Ref<mrt::String> id = snapshot.DesignatedId(kind, static_cast<int32_t>(i + 1));
                slots[i] = id ? DataRegistry->FindResearchItem(id) : nullptr;
            }
        };
        designate('D', rules->D);
        designate('F', rules->F);
        // Runs last, once both groups of slots are filled.
        rules->Initialize();
    }

    void AppRoot::ContinueStartup(mrt::Function<void()> onDone)
    {
        // Kept in a member because OnSaveLoaded, which hands it on, may run only later, from the
        // save loader's callback.
        m_OnDone = std::move(onDone);
        if (AssetLoader && Config)
        {
            AssetLoader->Unload(Config->PreloadListA);
            AssetLoader->Unload(Config->PreloadListB);
        }
        const mrt::Ref<AppRoot> self = mrt::RefTo(this);
        // The save may be handled before this call returns, as it is with no loader or with a
        // SaveSlotLoader that has no store. The lines below therefore must not assume either that
        // it is still pending or that it is done.
        if (SaveLoader)
            SaveLoader->LoadDefaultSlot([self] { self->OnSaveLoaded(); });
        else
            OnSaveLoaded();
        const mrt::Ref<mrt::String> line = mrt::String::Concat(mrt::String::New(kSystemVersionLine), VezozEngine::iOS::Device::get_systemVersion());
        if (logger)
            logger->Log(line);
        ShowInMessageLog(mrt::ToUtf8(line));
    }

    void AppRoot::OnSaveLoaded()
    {
        // The settings store is read: the stored language (or the device's)
        // is known now and applied before the first screen shows.
        if (Director)
            ApplySettings();
        // The lasting knowledge is read once the save store is ready; a new
        // company takes it over, so what earlier games taught stays known.
        if (Knowledge)
            Knowledge->LoadKnowledge(nullptr);
        ReportUnreadTextTable();
        if (sound)
            sound->Init();
        if (Director)
        {
            // A copy goes into the asset callback, which then needs neither the root nor its
            // member when the loading ends. Without an asset loader it runs right here, before the
            // panel slots below are filled.
            mrt::Function<void()> onDone = m_OnDone;
            if (AssetLoader)
                AssetLoader->LoadAsync(mrt::New<AssetNames>(), mrt::Action<>::FromCallable([onDone] {
                                           if (onDone)
                                               onDone();
                                       }));
            else if (onDone)
                onDone();
        }
        if (ScreenStates)
        {
            using Listener = mrt::Delegate<void(mrt::Ref<mrt::String>)>;
            const mrt::Ref<Listener> listener = Listener::Create(mrt::RefTo(this), &AppRoot::OnScreenStateChanged);
            // Removing first keeps a single subscription if this method runs again; otherwise each
            // state change would be handled twice.
            ScreenStates->StateChanged.Remove(listener);
            ScreenStates->StateChanged.Add(listener);
        }
        // The order has to follow PanelTypes: slot i receives the panel of type i. A position
        // without a type, or a root without a panel host, gives a null slot.
        mrt::Ref<mrt::Object>* slots[7] = {&SidePanelA, &SidePanelB, &SidePanelC, &OverlayPanel, &MessageLogPanel, &SidePanelD, &SidePanelE};
        for (size_t i = 0; i < 7; ++i)
            *slots[i] = Panels && PanelTypes()[i] ? Panels->FindPanel(PanelTypes()[i]) : nullptr;
        isLoaded = true;
    }

    void AppRoot::ReportUnreadTextTable()
    {
        // A language without a table of its own is not damage; a table that
        // is there and does not read is.
        using TallowinCommonCore::Localization;
        const mrt::Ref<mrt::String> fault = Localization::get_LoadFault();
        if (!fault || VezozEngine::Application::get_isEditor())
            return;
        const mrt::Ref<VezozEngine::TextAsset> table = mrt::As<VezozEngine::TextAsset>(
            VezozEngine::Resources::Load(Localization::get_ResourcePath(), mrt::TypeOf<VezozEngine::TextAsset>::Get()->GetTypeObject()));
        // The operator is the engine's own test for a live object. When no table is found there is
        // no asset to blame and nothing is reported, which is the case of a language without its
        // own table.
        if (VezozEngine::Object::op_Implicit(table))
            DamagedContent::Report(table.Get(), "the text table does not read: " + fault->ToUtf8());
    }

    // ---- sign-in, diagnostics and queries ----

    void AppRoot::SignOut()
    {
        if (platformAccount && platformAccount->IsSignedIn())
            platformAccount->SignOut();
        // Recorded even when there is no account or nobody was signed in, so the stored state says
        // signed out after each call.
        RecordSignInState(false, "");
    }

    void AppRoot::ShowInMessageLog(const std::string& text)
    {
        mrt::Ref<IMessageLogPanel> log = Panels ? Panels->GetPanel<IMessageLogPanel>() : nullptr;
        if (log)
            log->Append(mrt::Str(text));
    }

    double AppRoot::ExtraItemValue(const mrt::Ref<ResearchItem>& item) { return item ? item->get_LevelValue() : 0.0; }

    // Adds up the extra items that the current project does not already use as features. With
    // values 2, 3 and 5 and the item worth 3 among the features, the sum is 7; without a project
    // all of them count.
    double AppRoot::SumExtraItemValues()
    {
        if (!ExtraItems || ExtraItems->Count() == 0)
            return 0.0;
        mrt::Ref<Company> company = Director ? Director->GetCompany() : nullptr;
        mrt::Ref<GameProject> project = company ? company->currentProject : nullptr;
        double sum = 0.0;
        for (const mrt::Ref<ResearchItem>& item : *ExtraItems)
        {
            if (project && project->features && project->features->Contains(item))
                continue;
            sum += ExtraItemValue(item);
        }
        return sum;
    }

    void AppRoot::ScheduleEventNotification(double delayWeeks)
    {
        mrt::Ref<Company> company = Director ? Director->GetCompany() : nullptr;
        if (!company || !Events)
            return;
        const int32_t platform = VezozEngine::Application::get_platform();
        const mrt::Ref<RescueEvent>& event = platform == kAndroidPlayer || platform == kWindowsEditor ? Events->AndroidPlatformEvent : Events->OtherPlatformEvent;
        if (!event || !event->Builder)
            return;
        // The builder may decline by returning null, and then nothing is scheduled.
        mrt::Ref<Notification> notification = event->Builder(company.Get());
        if (!notification)
            return;
        notification->delay = delayWeeks;
        // The delay set above replaces whatever the builder chose, and the insertion comes before
        // the collecting pass so that the pass already sees this notification.
        company->scheduledNotifications->Insert(0, notification);
        NotificationCollection::CollectDueNotifications(*company, nullptr, nullptr);
    }

    void AppRoot::SetUpDebugCompany()
    {
        mrt::Ref<Company> company = Director ? Director->GetCompany() : nullptr;
        if (!company)
            return;
        company->cash = 500000;
        for (const char16_t* id : {u"debug_staff_a", u"debug_staff_b"})
            if (mrt::Ref<Character> member = company->CreateFounder(mrt::String::New(id)))
                company->staff->Add(member);
        const char16_t* names[] = {u"Ada Debug", u"Bo Debug", u"Cy Debug"};
        // Names are given from the front of the staff list, whoever is there. A company with one
        // member before this call has three now and all are renamed; with only two in the list the
        // third name goes unused.
        for (int32_t i = 0; i < 3 && i < company->staff->Count(); ++i)
            (*company->staff)[i]->name = mrt::String::New(names[i]);
        company->officeLevel = 2;
        if (InjectedData)
            for (const auto& list : {InjectedData->PlatformsA, InjectedData->PlatformsB})
                if (list)
                    for (const mrt::Ref<Platform>& platform : *list)
                    {
                        // This changes the platform object in the injected data itself, not a copy
                        // for this company.
                        platform->ReleaseDate = mrt::New<GameDate>(1, 1, 1);
                        // Keeps a platform that stands in both lists, or that the company already
                        // owns, from being added twice.
                        if (!company->ownPlatforms->Contains(platform))
                            company->ownPlatforms->Add(platform);
                    }
    }

    void RegisterAppRootStartupClasses(mrt::Assembly& a)
    {
        a.Register<SaveSlotLoader>("Game", "SaveSlotLoader");
        a.Register<RootPanelHost>("Game", "RootPanelHost");
    }
}
