/*
 * Runs the dialog in which the player puts together a new game project. The choices live in the
 * company's current project, not in the panel: a click handler checks the lock, writes to the
 * project or opens a page of mainNavigator, and Refresh redraws the widgets from the project.
 * OnElementAwake collects the buttons and binds the handlers once; OnShown takes the request,
 * sends the navigators home and pauses the game, and OnHidden resumes it. A set request marks the
 * dialog as properly open, and page changes, the back key and the resume depend on it.
 */
#include "game/ui/panels/GameCreationPanel.h"

#include <cctype>
#include <string>

#include "game/flow/AutoSave.h"
#include "game/flow/GameCreation.h"
#include "game/model/DirectorSeams.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/Topic.h"
#include "game/flow/AppRoot.h"
#include "game/rules/PlatformCatalog.h"
#include "game/model/data/KnowledgeService.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/EntryPickPage.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {

        // The key a chosen genre, topic, platform or engine is shown by.
        mrt::Ref<mrt::String> CaptionOf(const mrt::Ref<GameGenreType>& genre, const char16_t* fallback)
        {
            return genre ? StaticHelpers::LocaGet(genre->nameKey) : Loc(fallback);
        }

        // Accepts widgets and game objects alike and passes over a reference that is empty by the
        // engine's own object test, so callers need not check optional parts.
        template <class T> void SetShown(const mrt::Ref<T>& object, bool shown)
        {
            if (VE::Object::op_Implicit(object))
                TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(object, shown);
        }
        template <class T> void CollectChildren(const mrt::Ref<VE::GameObject>& row, const mrt::Ref<mrt::List<mrt::Ref<T>>>& into)
        {
            // Cleared before the test, so a missing row leaves an empty list and the loops over it
            // do nothing. The place in the list matters later: button i stands for size, genre
            // slot, platform slot or audience i.
            into->Clear();
            if (!VE::Object::op_Implicit(row))
                return;
            row->get_transform()->template GetComponentsInChildren<T>(true, into);
        }
    }

    // The event exists from the start, because the panel adds its listener on waking without a
    // null test.
    CreationChangeSource::CreationChangeSource() : onChanged(mrt::New<ChangedEvent>()) {}

    void CreationChangeSource::Bind(mrt::ClassBuilder<CreationChangeSource>& c) { c.Field("onChanged", &CreationChangeSource::onChanged); }

    GameCreationPanel::GameCreationPanel()
        : mainNavigator(mrt::New<PlainViewSwitcher>()), confirmNavigator(mrt::New<SequentialViewSwitcher>()),
          audienceColours{VE::Color(1, 1, 1, 1), VE::Color(1, 0.92f, 0.016f, 1), VE::Color(1, 0, 0, 1)},
          gradeColours{VE::Color(0, 1, 0, 1), VE::Color(0, 1, 0, 1), VE::Color(1, 0.92f, 0.016f, 1), VE::Color(1, 0, 0, 1), VE::Color(1, 0, 0, 1)},
          sizeButtons(mrt::New<Toggles>()),
          genreButtons(mrt::New<Buttons>()), platformButtons(mrt::New<Buttons>()), audienceButtons(mrt::New<Toggles>())
    {
        // Derives a capitalised form of each size name: abc would become Abc at the first three
        // places and ABC at the fourth. Characters from 128 up are left alone, since toupper is
        // only defined for values that fit an unsigned char.
        for (int32_t i = 0; i < 4; ++i)
        {
            std::u16string name(kSizeNames[i]);
            for (size_t c = 0; c < name.size(); ++c)
                if ((i == 3 || c == 0) && name[c] < 128)
                    name[c] = static_cast<char16_t>(std::toupper(static_cast<int>(name[c])));
            sizeKeys[static_cast<size_t>(i)] = mrt::Str(name);
        }
    }

    mrt::Ref<GameProject> GameCreationPanel::Project() const
    {
        // Looked up afresh on each call, so the panel does not hold on to a project the company
        // has replaced. The result is null without a session, a company or a current project.
        const mrt::Ref<Company> company = session ? session->GetCompany() : nullptr;
        return company ? company->currentProject : nullptr;
    }

    bool GameCreationPanel::IsLocked(bool CreationLocks::*lock) const
    {
        const mrt::Ref<GameProject> project = Project();
        // The lock is passed as a pointer to member, so one test serves all choices. Without a
        // project or a set of locks nothing counts as locked; a caller that goes on to write must
        // know there is a project.
        return project && project->creation->locks && (*project->creation->locks).*lock;
    }

    void GameCreationPanel::Click()
    {
        if (sound)
            sound->PlayClick();
    }

    void GameCreationPanel::SetBackBarVisible(bool visible)
    {
        if (VE::Object::op_Implicit(backBar))
            WidgetExtensions::SetVisible(backBar, visible);
    }

    int32_t GameCreationPanel::NonNullPlatformCount() const
    {
        const mrt::Ref<GameProject> project = Project();
        // Empty slots are skipped rather than ending the count: a list of A, null, B gives 2.
        // OnPlatformClicked uses the result as the index of the next slot to fill.
        int32_t n = 0;
        if (project && project->platforms)
            for (const mrt::Ref<Platform>& p : *project->platforms)
                n += p ? 1 : 0;
        return n;
    }

    // ---- wake-up ----

    void GameCreationPanel::OnElementAwake()
    {
        // The running game's parts when neither the scene nor the installer gave them.
        if (!session && appRoot)
            session = appRoot->Director;
        FillMakingLinks(session.Get(), creation, autoSave);
        // The rules are taken over only when a session exists; without them OnLanguageChanged
        // labels the audiences from the text keys.
        if (!weeklyProcessor && session)
            weeklyProcessor = RunningGame::Rules();
        const mrt::WeakRef<GameCreationPanel> self(mrt::RefTo(this));
        // Wraps a call on the panel into a click handler. The handler holds the panel weakly and
        // does nothing once it is gone, so buttons and panel do not keep each other alive.
        const auto bound = [self](auto method) {
            return ButtonWidget::Handler::FromCallable([self, method] {
                if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                    method(*panel);
            });
        };
        if (timerSource)
            timerSource->onElapsed->AddListener(VE::Events::EventCallback<float>::FromCallable([self](float seconds) {
                if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                    panel->OnTimerValue(seconds);
            }));
        // The lists have to be filled before anything below runs, as grouping, colours, icons and
        // click handlers all work through them.
        CollectChildren(sizeRow, sizeButtons);
        CollectChildren(genreRow, genreButtons);
        CollectChildren(platformRow, platformButtons);
        CollectChildren(audienceRow, audienceButtons);
        // Every toggle of a row gets the row's whole list as its group, so it can reach its
        // neighbours.
        for (const mrt::Ref<SelectableButtonWidget>& toggle : *audienceButtons)
            toggle->SetGroup(audienceButtons);
        for (const mrt::Ref<SelectableButtonWidget>& toggle : *sizeButtons)
            toggle->SetGroup(sizeButtons);
        if (hintText)
            hintText->get_gameObject()->SetActive(false);
        // Keeps the colour the cost text has on waking, before a later update can change it.
        if (VE::Object::op_Implicit(costText))
            normalCostColour = costText->get_Color();
        PanelBase::OnElementAwake();
        // Both colours are taken from the first size button now, while it still has its own.
        // OnSizeClicked later overwrites the normal colour of the size buttons to mark the choice,
        // so a later reading could return the mark.
        if (sizeButtons->Count() > 0 && (*sizeButtons)[0]->get_button())
        {
            const VE::UI::ColorBlock colours = (*sizeButtons)[0]->get_button()->get_colors();
            pressedColour = colours.get_pressedColor();
            normalColour = colours.get_normalColor();
        }
        // A navigator without pages is not set up; OnShown tests for a default view before it
        // sends either of them home.
        if (mainPageList && mainPageList->Count() > 0)
            mainNavigator->Init(mainPageList, mrt::RefTo(this));
        if (confirmPageList && confirmPageList->Count() > 0)
            confirmNavigator->Init(confirmPageList, mrt::RefTo(this));
        // Both navigators have their page-changed handlers before an opening
        // sends them home, so the home page's own set-up runs then too.
        m_PageHandler = ViewSwitcher::ChangedHandler::FromCallable([self](mrt::Ref<ViewSwitcher> navigator) {
            if (const mrt::Ref<GameCreationPanel> panel = self.Lock(); panel && panel->request)
                panel->OnPageChanged(navigator);
        });
        // The handler is kept in a member because OnShown has to name the same one to take it off
        // again. It ignores page changes while no request is set, so switching pages before the
        // first opening has no effect.
        mainNavigator->add_SelectionChanged(m_PageHandler);
        confirmNavigator->add_SelectionChanged(ViewSwitcher::ChangedHandler::FromCallable([self](mrt::Ref<ViewSwitcher> navigator) {
            if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                panel->OnConfirmPageChanged(navigator);
        }));
        // The index is captured by value, so each button keeps its own number after the loop has
        // moved on.
        for (int32_t i = 0; i < sizeButtons->Count(); ++i)
        {
            (*sizeButtons)[i]->BindClick(bound([i](GameCreationPanel& p) { p.OnSizeClicked(i); }));
            // Only the first three sizes get an icon from the lookup. The fourth button, and any
            // size without a matching sprite, keeps the icon it has.
            if (i < 3 && assetLookup)
                if (const mrt::Ref<VE::Sprite> icon =
                        mrt::As<VE::Sprite>(assetLookup->FindById(mrt::Str(std::u16string(kSizeIconPrefix) + kSizeNames[i]))))
                    (*sizeButtons)[i]->SetIconSprite(icon);
        }
        // The page is read from the panel at the click, not copied here, so a page set after
        // waking is still used.
        for (int32_t i = 0; i < genreButtons->Count(); ++i)
            (*genreButtons)[i]->BindClick(bound([i](GameCreationPanel& p) { p.OnGenreClicked(p.genrePage, i); }));
        for (int32_t i = 0; i < platformButtons->Count(); ++i)
            (*platformButtons)[i]->BindClick(bound([i](GameCreationPanel& p) { p.OnPlatformClicked(p.platformPage, i); }));
        // Three audiences are known, with a colour and a name each; a further button in the row
        // would stay without a handler. The same number serves as value and as button index.
        for (int32_t i = 0; i < audienceButtons->Count() && i < 3; ++i)
        {
            (*audienceButtons)[i]->BindClick(bound([i](GameCreationPanel& p) { p.OnAudienceClicked(i, i); }));
            const VE::Color& c = audienceColours[static_cast<size_t>(i)];
            (*audienceButtons)[i]->SetNormalColor(c.r, c.g, c.b, c.a);
        }
        if (finishButton)
            finishButton->BindClick(bound([](GameCreationPanel& p) { p.OnFinishClicked(); }));
        if (startButton)
            startButton->BindClick(bound([](GameCreationPanel& p) { p.OnStartClicked(); }));
        if (optionToggle)
            optionToggle->BindClick(bound([](GameCreationPanel& p) { p.OnOptionToggled(); }));
        if (topicButton)
            topicButton->BindClick(bound([](GameCreationPanel& p) { p.OnTopicClicked(); }));
        if (engineButton)
            engineButton->BindClick(bound([](GameCreationPanel& p) { p.OnEngineClicked(); }));
        if (changeSource)
            changeSource->onChanged->AddListener(VE::Events::EventCallback<>::FromCallable([self] {
                if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                    panel->Refresh();
            }));
        // A feature picked on a confirm page changes the cost shown.
        if (confirmPageList)
            for (const mrt::Ref<SwitchableView>& view : *confirmPageList)
                if (const mrt::Ref<EntryPickPage> features = mrt::As<EntryPickPage>(view))
                    features->add_changed(mrt::Action<>::FromCallable([self] {
                        // Raising the shared event already leads to Refresh through the listener
                        // bound above. The direct call is only for a panel without a change
                        // source, so the redraw runs once either way.
                        const mrt::Ref<GameCreationPanel> panel = self.Lock();
                        if (panel && panel->changeSource)
                            panel->changeSource->RaiseChanged();
                        else if (panel)
                            panel->Refresh();
                    }));
    }

    // ---- opening and closing ----

    void GameCreationPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        // The request has to be set before the navigators move, since the page handler does
        // nothing without one.
        request = mrt::As<GameCreationRequest>(argument);
        if (hintText)
            hintText->get_gameObject()->SetActive(false);
        SetBackBarVisible(false);
        // On this path the game has not been paused. Clearing the request tells OnHidden so, and
        // it will not resume a game that this dialog never stopped.
        if (!request || !Project())
        {
            get_logger()->Error(mrt::Str(kNoRequestError));
            request = nullptr;
            return;
        }
        // Each opening starts with a new, empty list of features, so picks from an earlier project
        // do not carry over.
        if (appRoot)
            appRoot->set_SelectedFeatures(mrt::New<mrt::List<mrt::Ref<ResearchItem>>>());
        if (confirmNavigator->get_defaultView())
        {
            confirmNavigator->ResetIndex();
            confirmNavigator->SelectDefault();
        }
        if (mainNavigator->get_defaultView())
            mainNavigator->SelectDefault();
        // Taken off and put on again: one subscription, however often it opens.
        mainNavigator->remove_SelectionChanged(m_PageHandler);
        mainNavigator->add_SelectionChanged(m_PageHandler);
        UpdateStartButton();
        // Remembers the name the project came with beside the one in the input field, which the
        // player may edit.
        proposedName = Project()->name;
        if (nameInput)
            nameInput->SetText(proposedName);
        if (timerSource)
            timerSource->Begin();
        // The session needs no test here: Project found a project above, and that is only possible
        // through a session. The pause is undone in OnHidden with the same reason.
        session->PauseGame(kDialogPause);
        // Comes before the redraw, because it may give the project its default audience, which the
        // redraw then shows as selected.
        UpdateUnlockedRows();
        Refresh();
        // Once more with the rows of this company: a hidden engine row asks for no engine.
        UpdateStartButton();
    }

    void GameCreationPanel::OnHidden()
    {
        PanelBase::OnHidden();
        if (timerSource)
            timerSource->Stop();
        // Resumes only what OnShown paused. The request is cleared after this test and not before,
        // or the pause would stay in force.
        if (request && session)
            session->ResumeGame(kDialogPause);
        request = nullptr;
    }

    // ---- display ----

    void GameCreationPanel::UpdateUnlockedRows()
    {
        // Needs a session with a company, which OnShown has made sure of before calling.
        const mrt::Ref<Company> company = session->GetCompany();
        SetShownIfChanged(sizeRow, company->IsSizeChoiceUnlocked());
        const mrt::Ref<GameProject> project = Project();
        // As soon as the choice is unlocked, a project without an audience gets the middle one.
        // Going through the click handler keeps a locked audience unchanged and redraws the panel.
        if (company->IsAudienceChoiceUnlocked() && project && mrt::String::IsNullOrEmpty(project->audienceText))
            OnAudienceClicked(1, 1);
        if (sizeButtons->Count() > 2)
            SetShown((*sizeButtons)[2], company->IsThirdSizeUnlocked());
        if (sizeButtons->Count() > 3)
            SetShown((*sizeButtons)[3], company->IsFourthSizeUnlocked());
        SetShown(optionToggle, company->IsProjectOptionUnlocked());
        // The first button of the row is left alone, so one genre can be picked whatever the
        // company has unlocked. The platform row below follows the same rule from index 1 on.
        if (genreButtons->Count() > 1)
            SetShown((*genreButtons)[1], company->IsSecondGenreUnlocked());
        for (int32_t i = 1; i < platformButtons->Count(); ++i)
            SetShown((*platformButtons)[i], company->IsMorePlatformsUnlocked());
        SetShownIfChanged(audienceRow, company->IsAudienceChoiceUnlocked());
        // The engine button appears only once the company owns at least one bundle, as there would
        // be nothing to choose from before.
        SetShown(engineButton, company->researchBundles && company->researchBundles->Count() > 0);
    }

    void GameCreationPanel::Refresh()
    {
        // Redraws from the project alone, so it can run after any change and as often as needed.
        // Without a project the widgets stay as they are.
        const mrt::Ref<GameProject> project = Project();
        if (!project)
            return;
        RunningGame::Fill(assetLookup, RunningGame::Sprites());
        // The settings' genre and topic glyphs; screens without the settings
        // take their lookup's, by the bare id.
        const mrt::Ref<GameConfig> settings = RunningGame::Settings();
        // With settings present they alone decide: a glyph they do not find is not looked for
        // elsewhere. The flag picks between the two searches, true for topics and false for
        // genres.
        const auto glyph = [&](const mrt::Ref<mrt::String>& id, bool topic) -> mrt::Ref<VE::Sprite> {
            if (settings)
                return topic ? settings->FindSpriteAlt(id) : settings->FindSpriteFor(id);
            return assetLookup ? mrt::As<VE::Sprite>(assetLookup->FindById(id)) : nullptr;
        };
        const auto genreIcon = [&](const mrt::Ref<ButtonWidget>& button, const mrt::Ref<GameGenreType>& genre) {
            const mrt::Ref<VE::Sprite> sprite = genre ? glyph(genre->id, false) : nullptr;
            button->SetIconSprite(sprite);
            // The image is switched off when there is no sprite, because an enabled image without
            // one would draw as a plain box.
            if (const mrt::Ref<VE::UI::Image> image = button->get_iconImage(); VE::Object::op_Implicit(image))
                image->set_enabled(static_cast<bool>(sprite));
        };
        if (genreButtons->Count() > 0)
        {
            (*genreButtons)[0]->SetText(CaptionOf(project->genre, kGenreDefaultKey));
            genreIcon((*genreButtons)[0], project->genre);
        }
        if (genreButtons->Count() > 1)
        {
            (*genreButtons)[1]->SetText(CaptionOf(project->secondGenre, kGenreDefaultKey));
            genreIcon((*genreButtons)[1], project->secondGenre);
        }
        if (topicButton)
        {
            topicButton->SetText(project->topic ? StaticHelpers::LocaGet(project->topic->NameKey()) : Loc(kTopicDefaultKey));
            const mrt::Ref<VE::Sprite> sprite = project->topic ? glyph(project->topic->id, true) : nullptr;
            topicButton->SetIconSprite(sprite);
            if (const mrt::Ref<VE::UI::Image> image = topicButton->get_iconImage(); VE::Object::op_Implicit(image))
                image->set_enabled(static_cast<bool>(sprite));
        }
        for (int32_t i = 0; i < 3 && i < platformButtons->Count(); ++i)
            RefreshPlatformButton(i);
        if (engineButton)
            engineButton->SetText(project->bundle ? project->bundle->get_Name() : Loc(kEngineDefaultKey));
        // Only the matching button is touched. An audience text that fits none of the names
        // selects nothing and clears nothing.
        for (int32_t i = 0; i < 3 && i < audienceButtons->Count(); ++i)
            if (mrt::String::Equals(project->audienceText, mrt::Str(kAudienceNames[i])))
                (*audienceButtons)[i]->SetSelected(true);
        // Tiers count from 1 and buttons from 0, so tier 2 selects button 1. A tier of 0 or one
        // beyond the row selects nothing.
        const int32_t tier = GetSizeTier(project->categoryText);
        if (tier > 0 && tier <= sizeButtons->Count())
            (*sizeButtons)[tier - 1]->SetSelected(true);
        // The option may be built as a plain button, which has no selected state; the cast then
        // gives null and the step is skipped.
        if (const mrt::Ref<SelectableButtonWidget> option = mrt::As<SelectableButtonWidget>(optionToggle))
            option->ShowSelected(project->creation->optionOn);
        UpdateCost();
        UpdateGenreFit();
        UpdateTitle();
    }

    void GameCreationPanel::UpdateGenreFit()
    {
        if (!VE::Object::op_Implicit(genreFitLabel))
            return;
        RunningGame::Fill(genreFitGrades, RunningGame::Knowledge());
        const mrt::Ref<GameProject> project = Project();
        const mrt::Ref<Company> company = session ? session->GetCompany() : nullptr;
        // The fit is shown only when topic and first genre are chosen, hints are on and the
        // company already knows the combination, so the dialog gives away nothing the player has
        // yet to find out. The tests run from left to right, and the session is reached only after
        // a project has proved that it exists.
        const bool shown = project && project->topic && project->genre && session->ShowFitHints() && genreFitGrades &&
                           genreFitGrades->IsCombinationKnown(company.Get(), project.Get());
        genreFitLabel->get_gameObject()->SetActive(shown);
        if (!shown)
            return;
        RtlTextSetter::SetCanvasText(genreFitLabel, genreFitGrades->GetProjectFitLabel(project.Get()));
        // Grades 0 to 3 pick their own colour and anything else falls to index 4, so a grade of -1
        // or 7 cannot read past the array.
        const int32_t grade = genreFitGrades->GetProjectFitGrade(project.Get());
        // The text's own colour: the mesh text draws its glyphs in it, not in the
        // graphic's.
        genreFitLabel->set_Color(gradeColours[static_cast<size_t>(grade >= 0 && grade <= 3 ? grade : 4)]);
        // The layout has two states, chosen by whether the project has a second genre.
        if (VE::Object::op_Implicit(genreFitLayout))
            genreFitLayout->SetState(static_cast<bool>(project->secondGenre));
    }

    void GameCreationPanel::OnGUI()
    {
        // Drawn only while the root's debug display is on. The button flips one flag that hides or
        // shows the size row, the engine button and every genre and platform button but the first
        // of each row; it works on the widgets and leaves the project alone.
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        VE::GUILayout::BeginArea(VE::Rect(300.0f, 0.0f, 300.0f, 500.0f));
        VE::GUILayout::Label(mrt::Str(kDebugLabel));
        if (VE::GUILayout::Button(mrt::Str(kDebugButton), VE::GUILayout::Options({VE::GUILayout::Height(60.0f)})))
        {
            debugHidden = !debugHidden;
            SetShownIfChanged(sizeRow, !debugHidden);
            if (engineButton)
                SetShownIfChanged(engineButton->get_gameObject(), !debugHidden);
            for (const auto* buttons : {&genreButtons, &platformButtons})
                for (int32_t i = 0; i < (*buttons)->Count(); ++i)
                    SetShown((**buttons)[i], i == 0 || !debugHidden);
        }
        VE::GUILayout::EndArea();
    }

    void GameCreationPanel::RefreshPlatformButton(int32_t index)
    {
        // The index must belong to an existing button, which Refresh checks. The project may have
        // fewer platforms than there are buttons, and a slot past its list counts as empty.
        const mrt::Ref<GameProject> project = Project();
        const mrt::Ref<ButtonWidget>& button = (*platformButtons)[index];
        const mrt::Ref<Platform> platform =
            project->platforms && index < project->platforms->Count() ? (*project->platforms)[index] : mrt::Ref<Platform>();
        button->SetText(platform ? platform->name : Loc(kPlatformDefaultKey));
        button->SetFilled(static_cast<bool>(platform));
        // The filled face names the platform in the caption's place.
        if (platform && VE::Object::op_Implicit(button->filledObject))
            if (const auto name = button->filledObject->GetComponentInChildren<VE::TextMesh::MTX_TextBase>(true))
                RtlTextSetter::SetCanvasText(name, platform->name);
        mrt::Ref<VE::Sprite> sprite;
        RunningGame::Fill(assetLookup, RunningGame::Sprites());
        RunningGame::Fill(platformCatalog, RunningGame::Platforms());
        // The icon name depends on the company's current week as well as on the platform, so the
        // same platform can get another picture later in the game. That is why it is looked up at
        // each redraw.
        if (platform && platformCatalog && assetLookup)
            sprite = mrt::As<VE::Sprite>(assetLookup->FindByFileName(platformCatalog->GetIconName(platform.Get(), session->GetCompany()->week)));
        const mrt::Ref<VE::UI::Image> image = button->get_iconImage();
        if (VE::Object::op_Implicit(image))
        {
            // An empty slot makes the image fully transparent and drops its sprite, so the picture
            // of a platform chosen before does not linger.
            image->set_color(VE::Color(1, 1, 1, platform ? 1.0f : 0.0f));
            image->set_sprite(platform ? sprite : nullptr);
        }
    }

    void GameCreationPanel::UpdateTitle()
    {
        // Sets the title on the home page only; on any other page it leaves the text as it is.
        if (!mainNavigator->IsDefaultSelected())
            return;
        const mrt::Ref<GameProject> project = Project();
        const mrt::Ref<Company> company = session->GetCompany();
        if (!mrt::String::IsNullOrEmpty(project->predecessorId))
        {
            if (const mrt::Ref<GameProject> predecessor = company->FindGameById(project->predecessorId))
            {
                if (titleText)
                    RtlTextSetter::SetCanvasText(titleText, StaticHelpers::FormatArgs(Loc(kSequelTitleKey), {predecessor->name}));
                return;
            }
            // The named predecessor is not among the company's games, so the link is removed from
            // the project itself and the normal title follows. Later calls then skip the search.
            // Note that this display step changes the project.
            project->predecessorId = nullptr;
        }
        if (titleText)
            RtlTextSetter::SetCanvasText(titleText, Loc(kTitleKey));
    }

    void GameCreationPanel::OnPageChanged(const mrt::Ref<ViewSwitcher>& navigator)
    {
        const mrt::Ref<SwitchableView> current = navigator->get_currentView();
        // Mode 1 is asked for on the topic, platform and engine pages and mode 0 on the others,
        // home included. Comparing with the panel's own page members means a new page has to be
        // added here to get mode 1.
        const bool animated = current && (current.Get() == topicPage.Get() || current.Get() == platformPage.Get() || current.Get() == enginePage.Get());
        if (appRoot)
            appRoot->ApplyFrameRateMode(animated ? 1 : 0);
        const bool home = navigator->IsDefaultSelected();
        // Choices made on a page have been written to the project by now, so coming home is the
        // moment to redraw them. Away from home the back bar takes over the way back.
        if (home)
        {
            Refresh();
            SetBackBarVisible(false);
        }
        else
        {
            SetBackBarVisible(true);
            if (VE::Object::op_Implicit(backBar) && backBar->get_BackButton())
            {
                // The button is bound anew at each change to the navigator that is in use.
                // Navigator and panel are both held weakly, and the click does nothing if either
                // is gone.
                const mrt::WeakRef<ViewSwitcher> nav(navigator);
                const mrt::WeakRef<GameCreationPanel> self(mrt::RefTo(this));
                backBar->get_BackButton()->BindClick(ButtonWidget::Handler::FromCallable([self, nav] {
                    const mrt::Ref<GameCreationPanel> panel = self.Lock();
                    const mrt::Ref<ViewSwitcher> n = nav.Lock();
                    if (!panel || !n)
                        return;
                    panel->Click();
                    n->SelectDefault();
                }));
            }
        }
        SetShownIfChanged(homeOnlyObject, home);
        // Needed on both ways, since the page being left may have changed what the project still
        // lacks.
        UpdateStartButton();
    }

    // The argument goes to the page with the switch: for genres and platforms it is the slot to be
    // filled, for topic and engine it is 0.
    void GameCreationPanel::ShowPage(const mrt::Ref<SwitchableView>& page, int32_t argument) { mainNavigator->Select(page, argument); }

    // ---- choices ----

    void GameCreationPanel::OnSizeClicked(int32_t index)
    {
        Click();
        // A locked choice answers with a shake and leaves the project untouched. The same pattern
        // returns in the handlers below.
        if (IsLocked(&CreationLocks::size))
        {
            (*sizeButtons)[index]->Shake();
            return;
        }
        Project()->categoryText = mrt::Str(kSizeNames[index]);
        // Every size button is recoloured, not just the clicked one, so the mark is taken from the
        // former choice at the same time.
        for (int32_t j = 0; j < sizeButtons->Count(); ++j)
        {
            const VE::Color& c = j == index ? pressedColour : normalColour;
            (*sizeButtons)[j]->SetNormalColor(c.r, c.g, c.b, c.a);
        }
        Refresh();
        UpdateStartButton();
    }

    void GameCreationPanel::OnGenreClicked(const mrt::Ref<SwitchableView>& page, int32_t index)
    {
        Click();
        const mrt::Ref<GameProject> project = Project();
        // The second genre needs a first. The first button pulses to draw attention, while a shake
        // is kept for a choice that is locked.
        if (index == 1 && !project->genre)
        {
            (*genreButtons)[0]->Pulse();
            return;
        }
        if ((index == 0 && IsLocked(&CreationLocks::firstGenre)) || (index == 1 && IsLocked(&CreationLocks::secondGenre)))
        {
            (*genreButtons)[index]->Shake();
            return;
        }
        // Opening the page goes through InvokeLocked, and the closure holds the panel weakly in
        // case it is gone by the time the call is made. The page is held firmly, so it stays valid
        // until then.
        const mrt::WeakRef<GameCreationPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self, page, index] {
            if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                panel->ShowPage(page, index);
        }));
    }

    void GameCreationPanel::OnPlatformClicked(const mrt::Ref<SwitchableView>& page, int32_t index)
    {
        Click();
        // Only the first slot can be locked here; further platforms stay open to choice even when
        // the first is fixed.
        if (index == 0 && IsLocked(&CreationLocks::firstPlatform))
        {
            (*platformButtons)[0]->Shake();
            return;
        }
        const int32_t filled = NonNullPlatformCount();
        // With one platform chosen, a click on the third button (index 2) finds 1 < 2 and pulses
        // the button at index 1. A click on index 1 opens the page, and a click on index 0 lets
        // the player change the first platform.
        if (filled < index)
        {
            // Slots fill from the first: the first empty one asks for attention.
            (*platformButtons)[filled]->Pulse();
            return;
        }
        get_logger()->Error(mrt::Str(std::string(kPlatformPageError) + std::to_string(index)));
        const mrt::WeakRef<GameCreationPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self, page, index] {
            if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                panel->ShowPage(page, index);
        }));
    }

    void GameCreationPanel::OnAudienceClicked(int32_t value, int32_t index)
    {
        // No click sound is played here, and UpdateUnlockedRows calls this too when it sets the
        // default audience. The value picks the name that is stored, the index only the button
        // that shakes.
        if (IsLocked(&CreationLocks::audience))
        {
            if (index < audienceButtons->Count())
                (*audienceButtons)[index]->Shake();
            return;
        }
        Project()->audienceText = mrt::Str(kAudienceNames[value]);
        Refresh();
    }

    void GameCreationPanel::OnTopicClicked()
    {
        Click();
        // The topic lock is tested before the page opens, so a fixed topic cannot even be browsed.
        if (IsLocked(&CreationLocks::topic))
        {
            topicButton->Shake();
            return;
        }
        const mrt::WeakRef<GameCreationPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                panel->ShowPage(panel->topicPage, 0);
        }));
    }

    void GameCreationPanel::OnEngineClicked()
    {
        // The engine has no lock test in this handler; whether the button can be reached is
        // settled by UpdateUnlockedRows.
        Click();
        const mrt::WeakRef<GameCreationPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<GameCreationPanel> panel = self.Lock())
                panel->ShowPage(panel->enginePage, 0);
        }));
    }

    void GameCreationPanel::OnOptionToggled()
    {
        Click();
        if (IsLocked(&CreationLocks::option))
        {
            optionToggle->Shake();
            return;
        }
        // The new state is kept in the project, and the toggle shows it only through the redraw
        // that follows.
        Project()->creation->optionOn = !Project()->creation->optionOn;
        Refresh();
        UpdateStartButton();
    }

    void GameCreationPanel::OnTimerValue(float seconds)
    {
        const mrt::Ref<IAchievementService> service = achievements ? achievements : RootService(&AppRoot::achievements);
        // The time has to pass the limit, not just reach it. Once the achievement is unlocked the
        // later timer values stop here, so it is not reported over and over. A service set on the
        // panel goes before the root's.
        if (seconds <= kAchievementSeconds || !service || service->IsUnlocked(mrt::Str(kAchievementId)))
            return;
        service->Report(mrt::Str(kAchievementId));
        if (session)
            session->CheckAchievements();
    }

    void GameCreationPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (finishButton)
            finishButton->SetText(Loc(kFinishKey));
        // The bounds follow the tables of four sizes and three audiences, so a longer row of
        // buttons cannot read past them.
        for (int32_t i = 0; i < sizeButtons->Count() && i < 4; ++i)
            (*sizeButtons)[i]->SetText(StaticHelpers::LocaGet(mrt::Str(std::u16string(kSizeKeyPrefix) + kSizeNames[i])));
        for (int32_t j = 0; j < audienceButtons->Count() && j < 3; ++j)
        {
            // The name from the table, not the shown label, is what the project stores and what
            // Refresh compares, so a change of language leaves the choice intact.
            const mrt::Ref<mrt::String> name = mrt::Str(kAudienceNames[j]);
            (*audienceButtons)[j]->SetText(weeklyProcessor ? weeklyProcessor->GetAudienceLabel(name)
                                                           : StaticHelpers::LocaGet(mrt::Str(std::u16string(kAudienceKeyPrefix) + kAudienceNames[j])));
            // Under the caption, who the audience is.
            (*audienceButtons)[j]->SetSecondaryText(WeeklyProcessor::GetAudienceDescription(name));
        }
    }

    void GameCreationPanel::Update()
    {
        PanelBase::Update();
        // Without a request the dialog is not open, and with a modal window above it the key is
        // not meant for this panel.
        if (!request || !InputHelpers::IsBackPressed() || (appRoot && !appRoot->NoModalOpen()))
            return;
        // One press undoes one step, the innermost first: an open page of the main navigator goes
        // home, then the confirm pages step back, and only from both home pages does the dialog
        // itself go back.
        if (!mainNavigator->IsDefaultSelected())
            mainNavigator->SelectDefault();
        else if (!confirmNavigator->IsDefaultSelected())
            OnBackFromConfirm();
        else
            Back();
    }

    void GameCreationPanel::Bind(mrt::ClassBuilder<GameCreationPanel>& c)
    {
        // The strings are the names the members go by in reflection and must match whatever refers
        // to them by name. They are separate from the C++ names, so renaming a member does not
        // change them.
        c.Field("session", &GameCreationPanel::session);
        c.Field("creation", &GameCreationPanel::creation);
        c.Field("autoSave", &GameCreationPanel::autoSave);
        c.Field("weeklyProcessor", &GameCreationPanel::weeklyProcessor);
        c.Field("assetLookup", &GameCreationPanel::assetLookup);
        c.Field("platformCatalog", &GameCreationPanel::platformCatalog);
        c.Field("achievements", &GameCreationPanel::achievements);
        c.Field("mainPageList", &GameCreationPanel::mainPageList);
        c.Field("confirmPageList", &GameCreationPanel::confirmPageList);
        c.Field("sizeRow", &GameCreationPanel::sizeRow);
        c.Field("genreRow", &GameCreationPanel::genreRow);
        c.Field("platformRow", &GameCreationPanel::platformRow);
        c.Field("audienceRow", &GameCreationPanel::audienceRow);
        c.Field("engineButton", &GameCreationPanel::engineButton);
        c.Field("topicButton", &GameCreationPanel::topicButton);
        c.Field("genrePage", &GameCreationPanel::genrePage);
        c.Field("platformPage", &GameCreationPanel::platformPage);
        c.Field("topicPage", &GameCreationPanel::topicPage);
        c.Field("enginePage", &GameCreationPanel::enginePage);
        c.Field("finishButton", &GameCreationPanel::finishButton);
        c.Field("nameInput", &GameCreationPanel::nameInput);
        c.Field("timerSource", &GameCreationPanel::timerSource);
        c.Field("optionToggle", &GameCreationPanel::optionToggle);
        c.Field("costText", &GameCreationPanel::costText);
        c.Field("homeOnlyObject", &GameCreationPanel::homeOnlyObject);
        c.Field("startButton", &GameCreationPanel::startButton);
        c.Field("changeSource", &GameCreationPanel::changeSource);
        c.Field("titleText", &GameCreationPanel::titleText);
        c.Field("backBar", &GameCreationPanel::backBar);
        c.Field("hintText", &GameCreationPanel::hintText);
        c.Field("genreFitLabel", &GameCreationPanel::genreFitLabel);
        c.Field("genreFitLayout", &GameCreationPanel::genreFitLayout);
        c.Method("OnStartClicked", &GameCreationPanel::OnStartClicked);
        c.Method("ShowMainPage", &GameCreationPanel::ShowMainPage);
        c.Method("Refresh", &GameCreationPanel::Refresh);
        c.Method("OnGUI", &GameCreationPanel::OnGUI);
    }

    void RegisterGameCreationPanelClasses(mrt::Assembly& assembly)
    {
        assembly.Register<CreationChangeSource>("Game", "CreationChangeSource");
        // The slash marks a type nested in another, as .NET's intermediate language writes it.
        assembly.Register<CreationChangeSource::ChangedEvent>("Game", "CreationChangeSource/ChangedEvent").Serializable();
        assembly.Register<GameCreationPanel>("Game", "GameCreationPanel");
    }
}
