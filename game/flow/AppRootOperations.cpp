// The application root's start-up, per-frame clock, frame-rate policy,
// device queries, sign-in state and diagnostic log.

#include <algorithm>
#include <array>
#include <utility>

#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "game/flow/GameFlowStates.h"
#include "game/flow/PanelServices.h"
#include "managed/engine/Scripting/GameObject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ResourceAssetLoader.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/data/KnowledgeService.h"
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
#include "managed/common-framework/Localization/LanguageCodes.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Graphics/QualitySettings.h"
#include "managed/engine/PlayerPrefs.h"
#include "Platform/Injection/Container.h"

namespace Game
{
    namespace
    {
        constexpr int32_t kIosPlayer = 8;
        // Both Chinese variants share the simplified catalogue.
        constexpr const char* kChineseCode = "zh";
        constexpr const char* kSignInOptOutKey = "signInOptOut";

        // One queued action. `started` marks that the delay has seen its first step, which does
        // not count, so `counter` holds the steps since then.
        struct FrameDelay
        {
            mrt::Function<void()> action;
            int32_t frames;
            int32_t counter;
            bool started;
        };

        // One queue for the whole process, shared by every root because the functions that use it
        // are static. The vector is allocated once and not deleted, so the queued actions and
        // whatever they hold are not destroyed during the program's exit.
        std::vector<FrameDelay>& FrameDelays()
        {
            static std::vector<FrameDelay>* s_Delays = new std::vector<FrameDelay>();
            return *s_Delays;
        }
    }

    // Does not look for an earlier entry: an owner added twice is called twice. StartSignIn
    // therefore removes its own entry before adding one.
    void NativeSignIn::AddCompletion(const void* owner, mrt::Function<void(bool)> listener)
    {
        listeners.emplace_back(owner, std::move(listener));
    }

    // Drops every entry of the owner; an unknown owner changes nothing.
    void NativeSignIn::RemoveCompletion(const void* owner)
    {
        std::erase_if(listeners, [owner](const auto& entry) { return entry.first == owner; });
    }

    void NativeSignIn::Deliver()
    {
        // A listener removes itself while it runs: call a copy.
        auto current = listeners;
        // Working on the copy also means that a listener removed by an earlier one in the same
        // delivery is still called, and one added meanwhile waits for the next delivery.
        for (auto& entry : current)
            entry.second(result);
    }

    std::array<mrt::ClassInfo*, 7>& AppRoot::PanelTypes()
    {
        // The empty braces set all seven slots to null, the state in which a slot looks up
        // nothing. The array is returned by reference so that the UI can fill it in place.
        static std::array<mrt::ClassInfo*, 7> s_Types{};
        return s_Types;
    }

    void AppRoot::Update(float deltaTime, int32_t touchCount)
    {
        // Runs before the initialisation check, so actions queued through RunAfterFrames also fire
        // while the start-up is still under way.
        StepFrameDelays();
        if (!isInitialised)
            return;
        if (!suppressOverlayRescue && Overlay && Overlay->IsOverlayShown())
        {
            // The hold must be unbroken: each touched frame adds its duration, and one frame
            // without a touch starts the count again. At 0.5 seconds a frame, eight frames reach
            // 4.0 and the ninth passes the limit.
            if (touchCount > 0)
            {
                holdSeconds += deltaTime;
                if (holdSeconds > 4.0f)
                {
                    Overlay->HideOverlay();
                    Overlay->ShowMessageLog();
                }
            }
            else
            {
                holdSeconds = 0.0f;
            }
        }
        // The director's clock takes milliseconds while the frame time is in seconds: 0.25 becomes
        // 250.
        if (Director)
            Director->UpdateTime(static_cast<double>(deltaTime) * 1000.0);
        // Moves a tenth of the way towards the newest frame time, so a single slow frame barely
        // shows: from 0.020, a frame of 0.030 gives 0.021. The value starts at 0 and needs some
        // frames to climb to the real one.
        smoothedDeltaTime += (deltaTime - smoothedDeltaTime) * 0.1f;
    }

    // Without a panel host nothing counts as open, so this answers true and IsBlockingPanelShown
    // answers false.
    bool AppRoot::NoModalOpen() const { return !Panels || !Panels->AnyModalShown(false); }

    bool AppRoot::NoModalOpenExceptSaveSlots() const { return !Panels || !Panels->AnyModalShownExceptSaveSlots(); }

    bool AppRoot::IsBlockingPanelShown() const { return Panels && Panels->AnyModalShown(true); }

    namespace
    {
        mrt::Ref<VezozEngine::GameObject> PanelObject(const mrt::Ref<mrt::Object>& panel)
        {
            // A null panel, or one that is not a component, ends up as null here, and the three
            // checks below then answer false for it.
            const mrt::Ref<VezozEngine::Component> component = mrt::As<VezozEngine::Component>(panel);
            return VezozEngine::Object::op_Implicit(component) ? component->get_gameObject() : nullptr;
        }
        bool ObjectActive(const mrt::Ref<mrt::Object>& panel)
        {
            const mrt::Ref<VezozEngine::GameObject> object = PanelObject(panel);
            // Looks at the object's own switch only: it stays true under an inactive parent, where
            // Visible answers false.
            return object && object->get_activeSelf();
        }
        bool Visible(const mrt::Ref<mrt::Object>& panel)
        {
            const mrt::Ref<VezozEngine::GameObject> object = PanelObject(panel);
            return object && object->get_activeInHierarchy();
        }
        bool Shown(const mrt::Ref<mrt::Object>& panel)
        {
            // The panel's own answer wins over its object's state, so an active object whose modal
            // view says it is closed counts as not shown. A null panel fails the cast and falls
            // through to Visible, which answers false.
            if (auto* modal = dynamic_cast<IModalView*>(panel.Get()))
                return modal->IsModalShown();
            return Visible(panel);
        }
    }

    bool AppRoot::IsModalPanelOpen() const { return Shown(SidePanelE) || ObjectActive(SidePanelC) || Visible(SidePanelB); }

    bool AppRoot::IsMainScreenClear() const
    {
        // A missing panel fails each of these checks and so counts as clear; CanUseMainScreen
        // rules that case out first.
        return !ObjectActive(SidePanelC) && !Visible(SidePanelB) && !ObjectActive(SidePanelD) && !Shown(OverlayPanel);
    }

    bool AppRoot::CanUseMainScreen() const
    {
        // Before the post-load step has looked the panels up they are null, so the main screen is
        // not usable yet.
        if (!SidePanelC || !SidePanelB || !SidePanelD || !OverlayPanel || !SidePanelE)
            return false;
        // Panel E is tested by its object rather than by Shown: an active object blocks the main
        // screen even if its modal view reports that it is closed.
        return IsMainScreenClear() && !ObjectActive(SidePanelE);
    }

    void AppRoot::AppendDebugLog(const mrt::Ref<mrt::String>& text)
    {
        // Null counts as empty on both sides, so debugText is never null after this line and its
        // length can be read.
        debugText = (debugText ? debugText : mrt::Str("")) + (text ? text : mrt::Str(""));
        // Cutting well below the limit keeps the trim rare: 14990 characters plus 20 make 15010,
        // the first 5010 go and 10000 remain, leaving room for 5000 more before the next cut.
        if (debugText->Length() >= kDebugLogLimit)
            debugText = debugText->Substring(debugText->Length() - kDebugLogKept);
    }

    void AppRoot::SetVSyncCount(int32_t count)
    {
        if (VezozEngine::QualitySettings::get_vSyncCount() != count)
            VezozEngine::QualitySettings::set_vSyncCount(count);
    }

    void AppRoot::SetTargetFrameRate(int32_t rate)
    {
        if (VezozEngine::Application::get_targetFrameRate() != rate)
            VezozEngine::Application::set_targetFrameRate(rate);
    }

    void AppRoot::ApplyFrameRateMode(int32_t mode)
    {
        const bool ios = VezozEngine::Application::get_platform() == kIosPlayer;
        // Outside iOS the vertical sync count is held at 0, leaving the pace to the target frame
        // rate alone.
        if (!ios && VezozEngine::QualitySettings::get_vSyncCount() != 0)
            VezozEngine::QualitySettings::set_vSyncCount(0);
        const int32_t target = mode == 1 ? HighFrameRate : NormalFrameRate;
        // Screen refreshes per frame, used on iOS only: on a 60 Hz screen, 1 gives 60 frames a
        // second and 2 gives 30, matching the default rates.
        const int32_t interval = mode == 1 ? 1 : 2;
        SetTargetFrameRate(target);
        if (ios)
            SetVSyncCount(interval);
        FrameRateMode = mode;
    }

    void AppRoot::OnScreenStateEntered(const std::string& name)
    {
        // The name must match an entry exactly; a state that is not listed, or an empty list, gets
        // the normal rate.
        const bool high = std::find(HighFrameRateStates.begin(), HighFrameRateStates.end(), name) != HighFrameRateStates.end();
        ApplyFrameRateMode(high ? 1 : 0);
    }

    mrt::Ref<mrt::String> AppRoot::LanguageCodeFor(int32_t systemLanguage)
    {
        // Both ids are answered before the general table is asked, so its own codes for them are
        // not used.
        if (systemLanguage == 40 || systemLanguage == 41)
            return mrt::Str(kChineseCode);
        return TallowinCommonCore::LanguageCodes::GetCode(static_cast<VezozEngine::SystemLanguage>(systemLanguage));
    }

    void AppRoot::RunAfterFrames(mrt::Function<void()> action, int32_t frames)
    {
        FrameDelays().push_back(FrameDelay{std::move(action), frames, 0, false});
    }

    void AppRoot::StepFrameDelays()
    {
        // Delays added while stepping wait for the next step.
        std::vector<FrameDelay> stepping;
        // Takes the whole queue and leaves it empty, so an action may call RunAfterFrames without
        // disturbing the loop over the vector being stepped.
        stepping.swap(FrameDelays());
        std::vector<FrameDelay> waiting;
        for (auto& delay : stepping)
        {
            // The first step only marks the delay as started. With 2 frames the counter reads 0,
            // 1, 2 on successive steps and the action runs on the third; with 0 it runs on the
            // first.
            if (delay.started)
                ++delay.counter;
            delay.started = true;
            if (delay.counter >= delay.frames)
            {
                if (delay.action)
                    delay.action();
                else if (Get()->logger)
                    Get()->logger->WarningMessage(TallowinCommonCore::LogCategory::General, mrt::Str("AppRoot: a frame delay without an action"));
            }
            else
            {
                waiting.push_back(std::move(delay));
            }
        }
        auto& pending = FrameDelays();
        // Delays queued by the actions go behind those still waiting, which keeps the order in
        // which they were added.
        waiting.insert(waiting.end(), std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end()));
        pending.swap(waiting);
    }

    bool AppRoot::IsNotchedGeneration(int32_t generation)
    {
        return DeviceScreen::IsListedGeneration(generation);
    }

    bool AppRoot::IsLargeScreenFor(int32_t generation, float diagonalInches)
    {
        return DeviceScreen::IsLargePhoneFor(generation, diagonalInches);
    }

    void AppRoot::StartSignIn(mrt::Function<void(bool success)> onResult)
    {
        // Set back to pending before the request goes out: a platform that delivers at once
        // records its result inside SignIn, and a later reset would wipe it.
        SignInState = 0;
        if (!SignInService)
            SignInService = mrt::New<NativeSignIn>();
        // Keeps one listener per root. A request made while another is pending replaces it, and
        // the earlier caller's onResult is not called.
        SignInService->RemoveCompletion(this);
        SignInService->AddCompletion(this, [this, onResult](bool success) {
            OnSignInFinished(success);
            if (onResult)
                onResult(success);
        });
        // Comes last so that the listener is already in place if the result arrives during this
        // call.
        SignInService->SignIn();
    }

    void AppRoot::ClearSignInOptOut() { VezozEngine::PlayerPrefs::SetInt(mrt::Str(kSignInOptOutKey), 0); }

    void AppRoot::BeginSignIn()
    {
        // A missing key reads as 0 and signs in. After an opt-out the state goes straight to 2
        // without reaching the service.
        if (VezozEngine::PlayerPrefs::GetInt(mrt::Str(kSignInOptOutKey), 0) == 1)
            RecordSignInState(false, "the player opted out of signing in");
        else
            StartSignIn();
    }

    void AppRoot::OnSignInFinished(bool success)
    {
        // Makes the listener good for one result: a further delivery does not record again unless
        // StartSignIn has added a new one.
        if (SignInService)
            SignInService->RemoveCompletion(this);
        RecordSignInState(success, "");
    }

    void AppRoot::RecordSignInState(bool signedIn, const std::string& reason)
    {
        SignInState = signedIn ? 1 : 2;
        AppendDiagnostic(std::string("Sign-in finished: ") + (signedIn ? "true" : "false") + " (" + reason + ")\n");
    }

    void AppRoot::AppendDiagnostic(const std::string& text)
    {
        DiagnosticLog += text;
        if (DiagnosticLog.size() >= 15000)
            DiagnosticLog.erase(0, DiagnosticLog.size() - 10000);
    }

    void AppRoot::Bind(mrt::ClassBuilder<AppRoot>& c)
    {
        c.Field("logger", &AppRoot::logger);
        c.Field("achievements", &AppRoot::achievements);
        c.Field("sound", &AppRoot::sound);
        c.Field("analytics", &AppRoot::analytics);
        c.Field("platformAccount", &AppRoot::platformAccount);
        c.Field("tutorial", &AppRoot::tutorial);
        c.Field("messageCatalog", &AppRoot::messageCatalog);
        c.Field("weeklyProcessor", &AppRoot::weeklyProcessor);
        c.Field("viewRegistry", &AppRoot::viewRegistry);
        c.Field("engineRandom", &AppRoot::engineRandom);
        // The scene's services, filled by the container when the scene installs.
        c.Field("Container", &AppRoot::Container).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("Director", &AppRoot::Director).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("AssetLoader", &AppRoot::AssetLoader).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("SaveLoader", &AppRoot::SaveLoader).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("Events", &AppRoot::Events).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("Config", &AppRoot::Config).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("DataRegistry", &AppRoot::DataRegistry).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("SecondaryData", &AppRoot::SecondaryData).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("InjectedData", &AppRoot::InjectedData).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("StartupService", &AppRoot::StartupService).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("ScreenStates", &AppRoot::ScreenStates).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("Panels", &AppRoot::Panels).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("Knowledge", &AppRoot::Knowledge).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("showFrameTime", &AppRoot::showFrameTime);
        c.Method("Awake", &AppRoot::Awake);
        // Update has two overloads; the cast picks the one without parameters, which is the
        // engine's per-frame message.
        c.Method("Update", static_cast<void (AppRoot::*)()>(&AppRoot::Update));
        c.Method("OnGUI", &AppRoot::OnGUI);
    }

}
