#pragma once

// The screens a game in development opens, on the panel test world: a
// director with a company, the UI state machine of the game's states with
// the panel under test in its state, and the frames that step the root.

#include <memory>
#include <string>

#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/panels/FeatureBuildPanel.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "game/ui/panels/NotificationDialogBase.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "managed/common-framework/Flow/AppState.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"

namespace ScreenPanelTest
{
    class DevelopmentPanelFixture : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            world = std::make_unique<DirectorTest::DirectorWorld>();
            root = Game::AppRoot::Get();
            root->Panels = host;
            savedStates = root->ScreenStates;
            director = world->director;
            company = world->company;
            LocaTest::UseFrameworkScripts();
        }
        void TearDown() override
        {
            // Running shakes settle before their buttons go, and the calls
            // put off by frames (a confirm's autosave) run while the game stands.
            Frames(3, 0.5);
            root->ScreenStates = savedStates;
            machine = nullptr;
            world.reset();
            PanelFixture::TearDown();
        }
        // The game's UI states with the panel as the element of one of them;
        // the machine starts in the running game.
        void Machine(const mrt::Ref<TallowinCommonCore::CommonUIElement>& panel, const char16_t* state)
        {
            const auto states = Game::CreateUiStates();
            for (const auto& s : *states)
                if (mrt::String::Equals(s->get_Name(), mrt::Str(state)))
                    s->get_Elements()->Add(panel);
            machine = TallowinCommonCore::AppStateMachine::Create(mrt::Str("Screens"), states, mrt::Str(Game::UiStateNames::InGame));
            created.push_back(machine->get_gameObject()->GetInstanceID());
            root->ScreenStates = machine;
            Frames(1);
        }
        void Open(const char16_t* state, const mrt::Ref<mrt::Object>& argument)
        {
            machine->ChangeState(mrt::Str(state), argument);
            Frames(1);
        }
        std::string State() const { return mrt::ToUtf8(machine->get_CurrentStateName()); }
        void Frames(int n, double dt = 0.01)
        {
            for (int i = 0; i < n; ++i)
            {
                TimedFrame(dt);
                Game::AppRoot::StepFrameDelays();
            }
        }
        // A queued notification and its request, whose onDone counts.
        mrt::Ref<Game::NotificationDialogRequest> QueuedRequest(const char* header = "notice")
        {
            notice = mrt::New<Game::Notification>(mrt::Str(header));
            company->notificationQueue->Add(notice);
            return mrt::New<Game::NotificationDialogRequest>(notice, [this] { ++done; });
        }
        // A pick list's row prefab (stored inactive) with its two texts.
        template <class TRow> mrt::Ref<TRow> PickRowPrefab(const char* name)
        {
            const mrt::Ref<VE::GameObject> prefab = ButtonObject(name);
            prefab->AddComponent<Game::ButtonWidget>();
            const mrt::Ref<TRow> row = prefab->AddComponent<TRow>();
            row->nameText = UiObject("Name", prefab)->AddComponent<MTX_CanvasText>();
            row->detailText = UiObject("Detail", prefab)->AddComponent<MTX_CanvasText>();
            prefab->SetActive(false);
            return row;
        }
        // The rows a list builder made under the parent, none when it made none.
        template <class TBuilder> int32_t RowsUnder(const mrt::Ref<TBuilder>& filler, const mrt::Ref<VE::Transform>& parent)
        {
            const auto* rows = filler ? filler->ItemsUnder(parent) : nullptr;
            return rows ? static_cast<int32_t>(rows->size()) : 0;
        }
        int Clicks() const
        {
            int n = 0;
            for (const std::string& s : sound->played)
                n += s == mrt::ToUtf8(mrt::Str(Game::ISoundService::kClickSound)) ? 1 : 0;
            return n;
        }

        // What a ticking selection panel's scene gives it: the strip and its
        // content, the section template with its header, the entry prefab,
        // the confirm button and the price line (in a colour of its own).
        void GiveTickListParts(Game::TickListPanel& panel)
        {
            const mrt::Ref<VE::GameObject> go = panel.get_gameObject();
            panel.container = mrt::New<injection::Container>();
            const mrt::Ref<VE::GameObject> strip = UiObject("Strip", go);
            panel.scrollView = strip->AddComponent<VUI::ScrollRect>();
            panel.content = mrt::As<VE::RectTransform>(UiObject("Content", strip)->get_transform());
            panel.scrollView->set_content(panel.content);
            panel.scrollView->set_vertical(false);
            const mrt::Ref<VE::GameObject> section = UiObject("Section", go);
            const mrt::Ref<VE::GameObject> header = UiObject("Header", section);
            header->AddComponent<Game::ListSectionHeader>()->title = UiObject("Title", header)->AddComponent<MTX_CanvasText>();
            panel.sectionTemplate = section->AddComponent<Game::ListSectionView>();
            const mrt::Ref<VE::GameObject> entry = ButtonObject("Entry");
            entry->AddComponent<Game::ButtonWidget>()->Awake();
            panel.entryPrefab = entry->AddComponent<Game::TickEntryView>();
            const mrt::Ref<VE::GameObject> confirm = ButtonObject("ConfirmButton");
            confirm->get_transform()->SetParent(go->get_transform(), false);
            panel.confirmButton = confirm->AddComponent<Game::ButtonWidget>();
            panel.costText = UiObject("Cost", go)->AddComponent<MTX_CanvasText>();
            panel.costText->set_Color(VE::Color(0.2f, 0.3f, 0.4f, 1));
        }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::Company> company;
        mrt::Ref<TallowinCommonCore::AppStateMachine> machine;
        mrt::Ref<TallowinCommonCore::AppStateMachine> savedStates;
        mrt::Ref<Game::Notification> notice;
        int done = 0;
    };
}

#include "game/foundation/core/TimedRoutines.h"

namespace ScreenPanelTest
{
    // A development technology of a category with its value, offered once
    // the company can build (work to do, a value).
    inline mrt::Ref<Game::ResearchItem> TechItem(const char* id, const char* category, double value)
    {
        auto item = mrt::New<Game::ResearchItem>();
        item->Id = mrt::Str(id);
        item->Name = mrt::Str(id);
        item->Category = mrt::Str(category);
        item->WorkAmountOverride = 10;
        item->LevelValueOverride = value;
        item->PriceOverride = value;
        return item;
    }

    // A button that shakes its rectangle while the shake runs.
    inline bool IsShaking(const mrt::Ref<Game::ButtonWidget>& button)
    {
        return Game::TimedRoutines::ShakingTransforms()->Contains(button->get_rect());
    }
}

