#pragma once

// The main menu's pages on the panel test world: a save manager over a folder of its
// own with a cloud that counts uploads, the director of the test world on
// it, and pages made asleep and woken by Init as their owner does.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/GameDirector.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/data/SaveManager.h"
#include "game/ui/pages/PageBase.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"

namespace PageTest
{
    using namespace ScreenPanelTest;

    class CountingCloud final : public Game::ICloudSaveStore
    {
        MRT_CLASS(CountingCloud, Game::ICloudSaveStore)
    public:
        bool IsAvailable() override { return true; }
        void Fetch(const mrt::Function<void()>& done, const Failed&) override
        {
            if (done)
                done();
        }
        void SaveBlob(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>&, const mrt::Function<void()>& done, const Failed&) override
        {
            uploads.push_back(mrt::ToUtf8(name));
            if (done)
                done();
        }
        void LoadBlob(const mrt::Ref<mrt::String>&, const mrt::Function<void(mrt::Ref<mrt::String>)>&, const Failed& failed) override
        {
            if (failed)
                failed(mrt::Str("none"));
        }
        std::vector<std::string> uploads;
    };

    void RegisterPageTestClasses();

    class PageFixture : public PanelFixture
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        Game::GameDirector& director() { return *world->director; }
        // A page on an awake object of its own, as the scene holds them
        // until their owner's Init puts them to sleep.
        template <class T> mrt::Ref<T> NewPage(const char* name) { return UiObject(name)->template AddComponent<T>(); }
        void InitPage(const mrt::Ref<Game::PageBase>& page);
        mrt::Ref<Game::SelectableButtonWidget> Toggle(const char* name);
        static std::string Text(const mrt::Ref<Game::ButtonWidget>& button);
        static std::string Loca(const char16_t* key) { return mrt::ToUtf8(Game::StaticHelpers::LocaGet(mrt::Str(key))); }
        static void Tap(const mrt::Ref<Game::ButtonWidget>& button)
        {
            Game::ButtonWidget::set_IsLocked(false);
            button->InvokeClick();
        }
        void Frames(int n, double dt = 0.05)
        {
            for (int i = 0; i < n; ++i)
                TimedFrame(dt);
        }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::SaveManager> saves;
        mrt::Ref<CountingCloud> cloud;
        mrt::Ref<Game::PanelHeader> header;
        // Pages the test opened through their owner's switch, in order.
        std::vector<Game::PageBase*> opened;
        std::string folder;

    private:
        mrt::Ref<Game::AppRoot> fixtureRoot;
    };
}
