#pragma once

// The two social platforms the game's service runs on, behind one face for
// the tests: the scripted stand-in, and the engine's Social over the local
// social kit, whose store is the data folder's achievements file. A test
// written against this face runs unchanged on both.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Modules/GameCenter/GameCenterGlue.h"
#include "Platform/NativeServices/SocialKit/SocialKit.h"
#include "Platform/NativeServices/SocialPlatform.h"
#include "Runtime/Mono/MonoManager.h"
#include "game/services/social/EngineSocialPlatform.h"
#include "managed/engine/GameCenter/GameCenterPlatform.h"

namespace SocialBackendsForTests
{
    enum class Backend
    {
        Scripted,
        Engine,
    };

    inline const char* BackendName(Backend backend) { return backend == Backend::Scripted ? "Scripted" : "Engine"; }

    class SocialBackend
    {
    public:
        virtual ~SocialBackend() = default;
        // The seam the game's service is given.
        virtual nativeservices::SocialPlatform& Seam() = 0;
        // The player is signed in (or is no longer).
        virtual void SignIn() = 0;
        virtual void SignOut() = 0;
        // What the platform holds before the game asks: native id and completion.
        virtual void Hold(const std::vector<nativeservices::AchievementState>& held) = 0;
        // The native ids of the progress reports the platform received, in order.
        virtual std::vector<std::string> ReportedIds() = 0;
        // How often the game loaded the platform's achievements.
        virtual int Loads() = 0;

        void Drain() { Seam().Queue().Drain(); }
        bool Idle() { return Seam().Queue().Empty(); }
    };

    class ScriptedBackend final : public SocialBackend
    {
    public:
        nativeservices::SocialPlatform& Seam() override { return platform; }
        void SignIn() override { platform.authenticated = true; }
        void SignOut() override { platform.authenticated = false; }
        void Hold(const std::vector<nativeservices::AchievementState>& held) override { platform.achievements = held; }
        std::vector<std::string> ReportedIds() override
        {
            std::vector<std::string> ids;
            for (const auto& report : platform.reports)
                ids.push_back(report.first);
            return ids;
        }
        int Loads() override { return platform.loads; }

        nativeservices::ScriptedSocialPlatform platform;
    };

    // The engine's road: Social and GameCenterPlatform in managed code, the
    // native glue with its one-record-per-frame queue, the local kit on its
    // worker. A host without a player loop steps the queue from the seam.
    class EngineBackend final : public SocialBackend
    {
    public:
        explicit EngineBackend(std::string dataFolder, std::vector<socialkit::AchievementDescription> descriptions = {})
        {
            RegisterGameCenterBindings();
            MonoManager& scripts = GetMonoManager();
            if (scripts.FindAssemblyIndex(VezozEngine::SocialPlatforms::kGameCenterModuleAssembly) < 0)
            {
                scripts.GetAssemblyNames().push_back(VezozEngine::SocialPlatforms::kGameCenterModuleAssembly);
                scripts.LoadAssemblies();
            }
            ResetGameCenterForTests();
            VezozEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ResetState();
            VezozEngine::SocialPlatforms::ActivePlatform::Reset();
            socialkit::Options options;
            options.dataFolder = std::move(dataFolder);
            options.descriptions = std::move(descriptions);
            kit = std::make_shared<socialkit::Kit>(options);
            socialkit::Kit::Install(kit);
            platform = std::make_shared<Game::EngineSocialPlatform>();
            platform->stepEngine = [this] {
                kit->WaitIdle();
                RunOneGameCenterCallback();
            };
        }
        ~EngineBackend() override
        {
            kit->WaitIdle();
            platform.reset();
            ResetGameCenterForTests();
            socialkit::Kit::Install(nullptr);
            kit.reset();
        }

        nativeservices::SocialPlatform& Seam() override { return *platform; }
        void SignIn() override
        {
            const size_t before = kit->Requests().size();
            platform->Authenticate([](bool) {});
            Drain();
            m_Own.push_back({before, kit->Requests().size()});
        }
        // The local user is signed out as the game sees it; the kit is not asked.
        void SignOut() override
        {
            const auto user = VezozEngine::SocialPlatforms::Social::get_localUser();
            if (user)
                user->SetAuthenticated(false);
        }
        // Put straight into the kit, as progress another run of the game reported.
        void Hold(const std::vector<nativeservices::AchievementState>& held) override
        {
            std::vector<socialkit::Achievement> reports;
            for (const auto& state : held)
                reports.push_back(socialkit::Achievement{state.id, state.completed ? 100.0 : 50.0, false, false, 0});
            const size_t before = kit->Requests().size();
            kit->ReportAchievements(std::move(reports), [](socialkit::MaybeError) {});
            kit->WaitIdle();
            m_Own.push_back({before, kit->Requests().size()});
        }
        std::vector<std::string> ReportedIds() override
        {
            std::vector<std::string> ids;
            for (const std::string& request : Since())
            {
                const std::string prefix = "reportAchievements ";
                if (request.compare(0, prefix.size(), prefix) == 0)
                    ids.push_back(request.substr(prefix.size(), request.find('=') - prefix.size()));
            }
            return ids;
        }
        int Loads() override
        {
            const std::vector<std::string> since = Since();
            return static_cast<int>(std::count(since.begin(), since.end(), std::string("loadAchievements")));
        }

        std::shared_ptr<socialkit::Kit> kit;
        std::shared_ptr<Game::EngineSocialPlatform> platform;

    private:
        // The kit's requests that the game made: all but the test's own
        // sign-ins and seeding.
        std::vector<std::string> Since()
        {
            const std::vector<std::string> all = kit->Requests();
            std::vector<std::string> made;
            for (size_t i = 0; i < all.size(); ++i)
                if (std::none_of(m_Own.begin(), m_Own.end(), [i](const auto& own) { return i >= own.first && i < own.second; }))
                    made.push_back(all[i]);
            return made;
        }
        std::vector<std::pair<size_t, size_t>> m_Own;
    };

    inline std::unique_ptr<SocialBackend> MakeBackend(Backend backend, const std::string& dataFolder)
    {
        if (backend == Backend::Scripted)
            return std::make_unique<ScriptedBackend>();
        return std::make_unique<EngineBackend>(dataFolder);
    }
}
