#pragma once

// What the shared widgets' tests stand on besides the UI objects: a director
// of one company, sprites by id and a panel host with recording displays.

#include <functional>
#include <map>
#include <string>

#include "game/GameAssembly.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/ui/GameUiController.h"

namespace GameWidgetTest
{
    class OneCompanyDirector final : public Game::IGameSession
    {
        MRT_CLASS(OneCompanyDirector, Game::IGameSession)
    public:
        mrt::Ref<Game::Company> GetCompany() override { return company; }
        mrt::Ref<mrt::String> NewGuidString() override { return mrt::Str("guid"); }
        double GetGameTimeMs() override { return 0; }
        double GetDevelopmentProgress() override { return 0; }
        bool ShowFitHints() override { return hints; }
        bool ReleasedRowsTakeTaps() override { return rowTaps; }
        mrt::Ref<Game::Company> company = mrt::New<Game::Company>();
        // The player's fit-hint switch.
        bool hints = true;
        // The options' flag for the released-games rows' button.
        bool rowTaps = false;
    };

    // A sprite per id, made on first use.
    class SpritesById final : public Game::ISpriteLookup
    {
        MRT_CLASS(SpritesById, Game::ISpriteLookup)
    public:
        mrt::Ref<mrt::Object> FindById(const mrt::Ref<mrt::String>& id) override
        {
            mrt::Ref<VezozEngine::Sprite>& s = sprites[mrt::ToUtf8(id)];
            if (!s)
                s = make();
            return s;
        }
        mrt::Ref<mrt::Object> FindByFileName(const mrt::Ref<mrt::String>& name) override { return FindById(name); }
        mrt::Ref<mrt::Object> DefaultSpriteA() override { return nullptr; }
        mrt::Ref<mrt::Object> DefaultSpriteB() override { return nullptr; }
        std::map<std::string, mrt::Ref<VezozEngine::Sprite>> sprites;
        std::function<mrt::Ref<VezozEngine::Sprite>()> make;
    };

    // Each signal is written into the shared journal with the time it came.
    class SignalJournal
    {
    public:
        std::vector<std::pair<std::string, double>> entries;
    };

    class RecordingStatus final : public Game::ICompanyStatusDisplay
    {
        MRT_CLASS(RecordingStatus, Game::ICompanyStatusDisplay)
    public:
        void ShowCompany(Game::Company*) override {}
        void SignalCash() override;
        SignalJournal* journal = nullptr;
    };

    class RecordingHud final : public Game::IDevelopmentProgressHud
    {
        MRT_CLASS(RecordingHud, Game::IDevelopmentProgressHud)
    public:
        void SetMode(int32_t) override {}
        void SetStatusText(const mrt::Ref<mrt::String>&) override {}
        void SetProgress(mrt::Nullable<double>, bool, mrt::Nullable<double>) override {}
        void RefreshCounters() override {}
        Game::PanelPoint GetCounterPosition(const mrt::Ref<mrt::String>&) override { return {}; }
        void BumpCounter(const mrt::Ref<mrt::String>&, mrt::Function<void()>) override {}
        void ShowProjectTitle() override {}
        void Close() override {}
        void Reset() override {}
        void SignalPoints() override;
        SignalJournal* journal = nullptr;
    };

    class TwoPanels final : public Game::IPanelHost
    {
        MRT_CLASS(TwoPanels, Game::IPanelHost)
    public:
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) override
        {
            if (type == mrt::TypeOf<Game::ICompanyStatusDisplay>::Get())
                return status;
            if (type == mrt::TypeOf<Game::IDevelopmentProgressHud>::Get())
                return hud;
            return nullptr;
        }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
        mrt::Ref<RecordingStatus> status = mrt::New<RecordingStatus>();
        mrt::Ref<RecordingHud> hud = mrt::New<RecordingHud>();
    };

    // Adds settings to the object (woken there, they serve the running
    // screens) whose id lists give every research category and every staff
    // action group a sprite of its own, made by make.
    mrt::Ref<Game::GameConfig> AddIdGlyphSettings(const mrt::Ref<VezozEngine::GameObject>& holder,
                                                  const std::function<mrt::Ref<VezozEngine::Sprite>()>& make);

    // Registers the classes above once.
    void RegisterTestClasses();
}
