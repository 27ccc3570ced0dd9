#include "game/ui/panels/MainScreenDebugPanel.h"

#include <algorithm>
#include <cmath>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/flow/GameDirector.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/flow/AppRoot.h"
#include "game/flow/PanelServices.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/widgets/AtlasUnloader.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/IMGUI/GUIUtility.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        mrt::Ref<mrt::String> S(const char* text) { return mrt::Str(text); }
        VE::GUILayoutOptions Tall() { return VE::GUILayout::Options({VE::GUILayout::Height(60.0f)}); }
        VE::GUILayoutOptions Square() { return VE::GUILayout::Options({VE::GUILayout::Height(60.0f), VE::GUILayout::Width(60.0f)}); }
    }

    void MainScreenDebugPanel::DebugAddYears(int32_t years)
    {
        if (!gameDirector)
            return;
        gameDirector->ElapsedGameMs += years * kYearMs;
        if (gameDirector->Company)
            gameDirector->Company->week = std::floor(gameDirector->ElapsedGameMs / GameDirector::kWeekMs);
    }

    void MainScreenDebugPanel::DebugAddCash(double amount)
    {
        if (gameDirector && gameDirector->Company)
            gameDirector->Company->cash += amount;
    }

    void MainScreenDebugPanel::ChangeSaveLevel(int32_t delta)
    {
        debugSaveLevel = std::clamp(debugSaveLevel + delta, kLowestSaveLevel, kHighestSaveLevel);
    }

    void MainScreenDebugPanel::DebugAddFans(double fans)
    {
        if (gameDirector && gameDirector->Company)
            gameDirector->Company->audience += static_cast<int64_t>(fans);
    }

    void MainScreenDebugPanel::DebugEnableExtraCommand()
    {
        if (!gameDirector || !gameDirector->Company || !gameDirector->Company->progress)
            return;
        gameDirector->Company->progress->extraCommandOn = true;
        gameDirector->Company->progress->extraCommandShown = true;
    }

    bool MainScreenDebugPanel::ShowsExtensionRow() const
    {
        return gameDirector && gameDirector->Company && gameDirector->Company->officeLevel == kExtensionLevel;
    }

    void MainScreenDebugPanel::DebugOpenExtension(bool first)
    {
        if (!ShowsExtensionRow() || !gameDirector->Company->progress)
            return;
        (first ? gameDirector->Company->progress->extensionAOpen : gameDirector->Company->progress->extensionBOpen) = true;
        if (gameDirector->Views)
            gameDirector->Views->RefreshOfficeViews();
    }

    void MainScreenDebugPanel::AppendStaffDiagnostics()
    {
        if (!appRoot || !gameDirector || !gameDirector->Company)
            return;
        const mrt::Ref<Company>& company = gameDirector->Company;
        int32_t idle = 0;
        if (company->staff)
            for (const mrt::Ref<Character>& member : *company->staff)
                idle += member && member->state == StaffState::Idle;
        const bool creationIdle = gameDirector->IsCreationIdle();
        const auto line = [this](const std::string& text) { appRoot->AppendDebugLog(mrt::Str(text + "\n")); };
        line(std::string("New game possible: ") + (creationIdle && !gameDirector->runningActivity && idle > 0 ? "yes" : "no"));
        line(std::string("Creation idle: ") + (creationIdle ? "yes" : "no") + ", step " + std::to_string(gameDirector->CreationStep));
        line(std::string("Running activity: ") + (gameDirector->runningActivity ? mrt::ToUtf8(gameDirector->runningActivity->ToString()) : "none"));
        line("Idle staff: " + std::to_string(idle));
        if (company->staff)
            for (const mrt::Ref<Character>& member : *company->staff)
                if (member)
                    line("State " + std::to_string(member->state) + ", name " + mrt::ToUtf8(member->get_Name()));
    }

    void MainScreenDebugPanel::CopyDebugLog()
    {
        clipboardText = appRoot && appRoot->debugText ? appRoot->debugText : mrt::String::Empty();
        VE::GUIUtility::set_systemCopyBuffer(clipboardText);
    }

    void MainScreenDebugPanel::ToggleStatusLog()
    {
        if (!appRoot || !appRoot->Panels)
            return;
        if (const auto hud = mrt::As<CompanyStatusHud>(appRoot->Panels->FindPanel(mrt::TypeOf<CompanyStatusHud>::Get())))
            hud->SetLogVisible(!hud->get_LogVisible());
    }

    void MainScreenDebugPanel::QuickSave()
    {
        if (!gameDirector || (appRoot && appRoot->IsBlockingPanelShown()))
            return;
        const mrt::WeakRef<MainScreenDebugPanel> self(mrt::RefTo(this));
        gameDirector->AutoSave([self] {
            AppRoot::RunAfterFrames([self] {
                if (const auto panel = self.Lock(); panel && panel->closeCommandMenu)
                    panel->closeCommandMenu();
            });
        });
    }

    void MainScreenDebugPanel::Guarded(const mrt::Function<void()>& rows)
    {
        try
        {
            rows();
        }
        catch (const mrt::Thrown<VE::ExitGUIException>&)
        {
            throw;
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            TallowinCommonCore::Logger::For<MainScreenDebugPanel>()->ErrorMessage(TallowinCommonCore::LogCategory::Notice,
                                                                                  mrt::Str(kAreaFailed) + e.Get()->GetMessage());
        }
    }

    void MainScreenDebugPanel::DrawQuickSave()
    {
        const float w = static_cast<float>(VE::Screen::get_width()), h = static_cast<float>(VE::Screen::get_height());
        VE::GUILayout::BeginArea(VE::Rect(0.0f, 150.0f, w, h - 150.0f));
        if (quickSaveButtonShown && !(appRoot && appRoot->IsBlockingPanelShown()) &&
            VE::GUILayout::Button(S("Quick save"), VE::GUILayout::Options({VE::GUILayout::Height(60.0f), VE::GUILayout::Width(100.0f)})))
            QuickSave();
        VE::GUILayout::EndArea();
    }

    void MainScreenDebugPanel::DrawRows()
    {
        VE::GUILayout::BeginHorizontal();
        VE::GUI::set_color(VE::Color(0, 0, 0, 1));
        VE::GUILayout::Label(S("Time factor"));
        VE::GUI::set_color(VE::Color(1, 1, 1, 1));
        for (const double factor : {10.0, 20.0, 50.0, 200.0})
            if (VE::GUILayout::Button(mrt::Str("x" + std::to_string(static_cast<int>(factor))), Tall()) && appRoot)
                appRoot->debugTimeFactor = factor;
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (VE::GUILayout::Button(S("Cash +100M"), Tall()))
            DebugAddCash(kCashStep);
        if (VE::GUILayout::Button(S("Extra command"), Tall()))
            DebugEnableExtraCommand();
        if (VE::GUILayout::Button(S("Fans +1M"), Tall()))
            DebugAddFans(kFansStep);
        if (VE::GUILayout::Button(S("Cash -100M"), Tall()))
            DebugAddCash(-kCashStep);
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (VE::GUILayout::Button(S("+1 year"), Tall()))
            DebugAddYears(1);
        if (VE::GUILayout::Button(S("+10 years"), Tall()))
            DebugAddYears(10);
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (VE::GUILayout::Button(S("-"), Square()))
            ChangeSaveLevel(-1);
        VE::GUILayout::Label(mrt::Str("Test saves " + std::to_string(debugSaveLevel)));
        if (VE::GUILayout::Button(S("+"), Square()))
            ChangeSaveLevel(1);
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (VE::GUILayout::Button(S("Staff diagnostics"), Tall()))
            AppendStaffDiagnostics();
        if (VE::GUILayout::Button(S("Unload atlases"), Tall()) && atlasUnloader)
            atlasUnloader->UnloadLargeAtlases();
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (ShowsExtensionRow())
        {
            if (VE::GUILayout::Button(S("Open side room B"), Tall()))
                DebugOpenExtension(false);
            if (VE::GUILayout::Button(S("Open side room A"), Tall()))
                DebugOpenExtension(true);
        }
        if (VE::GUILayout::Button(quickSaveButtonShown ? S("Hide quick save") : S("Show quick save"), Tall()))
            quickSaveButtonShown = !quickSaveButtonShown;
        if (VE::GUILayout::Button(S("Message log"), Tall()))
            ToggleStatusLog();
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (VE::GUILayout::Button(S("Frame time"), Tall()) && appRoot)
            appRoot->showFrameTime = !appRoot->showFrameTime;
        VE::GUILayout::EndHorizontal();

        VE::GUILayout::BeginHorizontal();
        if (VE::GUILayout::Button(S("Copy state"), Tall()) && gameDirector)
            gameDirector->CopyStateToClipboard();
        if (VE::GUILayout::Button(S("Copy debug log"), Tall()))
            CopyDebugLog();
        VE::GUILayout::EndHorizontal();

        if (VE::GUILayout::Button(S("Close the debug panel"), Tall()) && appRoot)
            appRoot->set_ShowDebugGui(false);
    }

    void MainScreenDebugPanel::OnGUI()
    {
        // The scene holds no director: the panel takes the running game's.
        if (!gameDirector && appRoot)
            gameDirector = mrt::As<GameDirector>(appRoot->Director);
        DrawQuickSave();
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        if (closeCommandMenu)
            closeCommandMenu();
        else if (appRoot->Panels)
            if (const auto screen = mrt::As<MainScreenPanel>(appRoot->Panels->FindPanel(mrt::TypeOf<MainScreenPanel>::Get())))
                screen->CloseCommandMenuIfOpen();
        VE::GUILayout::BeginArea(VE::Rect(300.0f, 0.0f, 800.0f, static_cast<float>(VE::Screen::get_height())));
        Guarded([this] { DrawRows(); });
        VE::GUILayout::EndArea();
    }

    void MainScreenDebugPanel::Bind(mrt::ClassBuilder<MainScreenDebugPanel>& c)
    {
        c.Field("appRoot", &MainScreenDebugPanel::appRoot);
        c.Field("gameDirector", &MainScreenDebugPanel::gameDirector);
        c.Field("atlasUnloader", &MainScreenDebugPanel::atlasUnloader);
        c.Field("quickSaveButtonShown", &MainScreenDebugPanel::quickSaveButtonShown);
        c.Field("debugSaveLevel", &MainScreenDebugPanel::debugSaveLevel);
        c.Method("OnGUI", &MainScreenDebugPanel::OnGUI);
    }

    void RegisterMainScreenDebugClasses(mrt::Assembly& assembly) { assembly.Register<MainScreenDebugPanel>("Game", "MainScreenDebugPanel"); }
}
