/*
 * Keeps the installed native services in one process-wide state and delivers their completions
 * through the application root's frame delays. A post to a service's queue calls ScheduleStep,
 * which arranges one StepQueues; that steps both queues and schedules itself again while work is
 * left. UseLocalStandIns only records the wish and the arguments, so it has to come before
 * MakeLocalStandIns, which builds the services from them. Clear undoes the installation and puts
 * the replaced web addresses back.
 */
#include "game/services/PlatformServices.h"

#include "Platform/ManagedRuntime/String.h"
#include "Platform/NativeServices/NativeEntryPoints.h"
#include "Platform/NativeServices/SocialKit/SocialKit.h"
#include "game/flow/AppRoot.h"
#include "managed/engine/Debug.h"
#include "game/model/data/SaveTransfer.h"
#include "game/services/save/TransferTexts.h"
#include "game/services/save/WebRequests.h"
#include "game/services/social/EngineSocialPlatform.h"
#include "game/services/web/EngineWebTransport.h"
#include "game/services/web/TransferServiceStandIn.h"
#include "game/ui/panels/NewsletterPanel.h"

namespace Game::PlatformServices
{
    namespace
    {
        struct State
        {
            std::shared_ptr<nativeservices::SavedGames> savedGames;
            std::shared_ptr<nativeservices::SocialPlatform> social;
            // The local social kit behind the engine's social platform.
            std::shared_ptr<socialkit::Kit> socialKit;
            bool wanted = false;
            bool achievements = false;
            bool stepScheduled = false;
            std::vector<std::string> arguments;
            // The bound web address, and the addresses it replaced.
            std::string webAddress;
            std::string unboundTransferPattern;
            std::string unboundNewsletterAddress;
        };

        State& Get()
        {
            // Made on first use and never deleted, so code that runs while statics are destroyed
            // can still reach it.
            static State* s_State = new State();
            return *s_State;
        }

        void StepQueues();

        void ScheduleStep()
        {
            State& s = Get();
            // Folds several posts into one step: three completions posted before the next step
            // schedule it once, and that step serves both queues.
            if (s.stepScheduled)
                return;
            s.stepScheduled = true;
            AppRoot::RunAfterFrames(&StepQueues, 0);
        }

        void StepQueues()
        {
            State& s = Get();
            // Cleared before the queues run. A completion may install a new service and post to
            // it, and that post must be able to schedule a step, since the check at the end looks
            // only at the services held here.
            s.stepScheduled = false;
            // Hold them: a completion may replace the service.
            auto savedGames = s.savedGames;
            auto social = s.social;
            if (savedGames)
                savedGames->Queue().Step();
            if (social)
                social->Queue().Step();
            // When a post made during the step has already scheduled the next one, the flag turns
            // this call into a no-op.
            if ((savedGames && !savedGames->Queue().Empty()) || (social && !social->Queue().Empty()))
                ScheduleStep();
        }
    }

    nativeservices::SavedGames* SavedGames() { return Get().savedGames.get(); }
    nativeservices::SocialPlatform* Social() { return Get().social.get(); }

    // Null removes the service. A new one gets the hook on its queue here; without it a post would
    // not schedule a step by itself.
    void SetSavedGames(std::shared_ptr<nativeservices::SavedGames> service)
    {
        Get().savedGames = std::move(service);
        if (Get().savedGames)
            Get().savedGames->Queue().onPosted = &ScheduleStep;
    }

    void SetSocial(std::shared_ptr<nativeservices::SocialPlatform> platform)
    {
        Get().social = std::move(platform);
        if (Get().social)
            Get().social->Queue().onPosted = &ScheduleStep;
    }

    // A step still scheduled when this runs finds both services null, does nothing and does not
    // schedule another. The recorded arguments stay until the next UseLocalStandIns replaces them.
    void Clear()
    {
        Get().savedGames.reset();
        Get().social.reset();
        if (Get().socialKit)
        {
            // Uninstalls the kit only if it is still the one made here, so a kit installed by
            // someone else in the meantime stays.
            if (socialkit::Kit::Installed() == Get().socialKit)
                socialkit::Kit::Install(nullptr);
            Get().socialKit.reset();
        }
        Get().wanted = false;
        Get().achievements = false;
        WebTransports::SetCurrent(nullptr);
        // A non-empty web address marks that the two addresses were replaced. Without this test
        // the empty saved strings would overwrite addresses that were never changed.
        if (!Get().webAddress.empty())
        {
            WebRequests::addressPattern = Get().unboundTransferPattern;
            NewsletterPanel::endpointAddress = Get().unboundNewsletterAddress;
            Get().webAddress.clear();
        }
    }

    const std::string& WebAddress() { return Get().webAddress; }

    void UseLocalStandIns(int argc, const char* const* argv)
    {
        State& s = Get();
        s.wanted = true;
        s.arguments.assign(argv, argv + argc);
        nativeservices::RegisterStandInEntryPoints();
    }

    bool LocalStandInsWanted() { return Get().wanted; }

    void UseAchievements() { Get().achievements = true; }

    bool AchievementsWanted() { return Get().wanted || Get().achievements; }

    // Does nothing unless UseLocalStandIns came first. The saved games and the social platform are
    // made only where none is set, so one installed earlier is kept; the web and transfer bindings
    // are set anew on each call.
    void MakeLocalStandIns(const std::string& dataFolder, const std::vector<std::string>& knownAchievementIds)
    {
        State& s = Get();
        if (!s.wanted)
            return;
        // These pointers borrow from the recorded arguments, which do not change during this call.
        std::vector<const char*> argv;
        for (const std::string& a : s.arguments)
            argv.push_back(a.c_str());
        if (!s.savedGames)
            SetSavedGames(std::make_shared<nativeservices::LocalCloudFolder>(
                nativeservices::LocalCloudFolder::FolderFromArguments(static_cast<int>(argv.size()), argv.data(), dataFolder)));
        // The save transfer only where a transfer folder is named: saves
        // leave the data folder for nowhere else.
        std::string transferFolder;
        std::string webAddress;
        bool countedCodes = false;
        // A switch needs a value after it, so the last argument is not looked at as a switch. When
        // a switch is repeated, the later value wins.
        for (size_t i = 0; i + 1 < s.arguments.size(); ++i)
        {
            if (s.arguments[i] == kTransferFolderSwitch)
                transferFolder = s.arguments[i + 1];
            else if (s.arguments[i] == kWebAddressSwitch)
                webAddress = s.arguments[i + 1];
        }
        // Trailing slashes go so that the joined paths have a single one: "base//" becomes "base"
        // and then "base/saves/{0}". An address of slashes alone ends up empty and binds nothing.
        while (!webAddress.empty() && webAddress.back() == '/')
            webAddress.pop_back();
        if (!webAddress.empty())
        {
            // The originals are saved on the first binding only. A second call would otherwise
            // save the already bound addresses, and Clear could no longer restore the first ones.
            if (s.webAddress.empty())
            {
                s.unboundTransferPattern = WebRequests::addressPattern;
                s.unboundNewsletterAddress = NewsletterPanel::endpointAddress;
            }
            s.webAddress = webAddress;
            WebRequests::addressPattern = webAddress + "/saves/{0}";
            NewsletterPanel::endpointAddress = webAddress + "/subscribe";
            WebTransports::SetCurrent(mrt::New<EngineWebTransport>());
        }
        for (const std::string& a : s.arguments)
            countedCodes = countedCodes || a == kCountedCodesSwitch;
        if (!transferFolder.empty())
        {
            auto service = mrt::New<TransferServiceStandIn>();
            service->shape = {WebRequests::addressPattern, TransferTexts::kUploadEndpoint, TransferTexts::kLookupEndpoint, TransferTexts::kCodeField,
                              mrt::ToUtf8(mrt::Str(SaveTransferRequests::kCodePrefix)), static_cast<size_t>(SaveTransferRequests::kCodeLength)};
            service->folder = transferFolder;
            service->countedCodes = countedCodes;
            WebTransports::SetCurrent(service);
        }
        if (!s.social)
        {
            // The engine's social platform over the machine's social kit,
            // which keeps the completed achievements in the data folder's
            // file the local platform wrote before.
            socialkit::Options options;
            options.dataFolder = dataFolder;
            for (const std::string& id : knownAchievementIds)
                options.descriptions.push_back({id, id, "", "", false, 0});
            options.log = [](const std::string& line) { VezozEngine::Debug::Log(mrt::String::FromUtf8(line)); };
            // The state keeps its own reference to the kit so that Clear can tell whether the
            // installed one is this one.
            s.socialKit = std::make_shared<socialkit::Kit>(std::move(options));
            socialkit::Kit::Install(s.socialKit);
            SetSocial(std::make_shared<EngineSocialPlatform>());
        }
    }
}
