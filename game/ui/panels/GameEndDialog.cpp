/*
 * Plays the end of a career as a row of notification pages while the running game is paused.
 * OnShown builds the pages and picks the one to start from, ShowPage types out its body, and the
 * buttons come back once the typing is done. The primary button runs through NextPage, which on
 * the last page loads the company's checkpoint; the secondary one leads to the title. The page
 * list and index are shared by all these steps, and a flag on the app root tells a fresh showing
 * from a repeated one. Both ways out clear that flag.
 */
#include "game/ui/panels/GameEndDialog.h"

#include "game/events/EventDefinitions.h"
#include "game/rules/GameEvent.h"
#include "game/flow/GameLoading.h"
#include "game/model/RunningGame.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/ui/UiStates.h"
#include "game/ui/widgets/EndEventScheduler.h"
#include "game/ui/widgets/TypewriterText.h"
#include "managed/engine/Application/Time.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::RtlTextSetter;

    namespace
    {
        mrt::Ref<mrt::String> NotedHeader(const char16_t* key) { return StaticHelpers::LocaGetWithNote(mrt::Str(key), mrt::Str(StaticHelpers::kDefaultNote)); }
        mrt::Ref<mrt::String> Text(const char16_t* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }
        // One notification can expand to several pages; they are added in the order Expand gives
        // them.
        void AppendExpanded(GameEndDialog::Pages& pages, const mrt::Ref<Notification>& n)
        {
            const mrt::Ref<Notification::Pages> expanded = n->Expand();
            for (const mrt::Ref<Notification>& page : *expanded)
                pages.Add(page);
        }
    }

    // The list exists from the start, so the methods that ask for its count need no null check.
    GameEndDialog::GameEndDialog() { pages = mrt::New<Pages>(); }

    mrt::Ref<GameEndDialog::Pages> GameEndDialog::BuildPages(Company& company, EventDefinitions* events)
    {
        auto out = mrt::New<Pages>();
        out->Add(mrt::New<Notification>(NotedHeader(kOpeningHeaderKey), Text(kOpeningTextKey), mrt::Str(Notification::kNextPageButtonKey), 0));

        // Year 14 still takes the short word and year 15 is the first with the long one. The same
        // word goes into both sentences below.
        const mrt::Ref<mrt::String> word = Text(company.get_CurrentDate()->year > kLongRunAfterYear ? kLongRunKey : kShortRunKey);
        const mrt::Ref<mrt::String> name = company.name ? company.name : mrt::Str("");
        mrt::Ref<mrt::String> body = StaticHelpers::FormatArgs(Text(kCompanyTextKey), {name, word});
        // The two texts take their values in opposite order: the company text gets the name and
        // then the word, the released text the word and then the name. Translations depend on
        // these positions. The second sentence is added only when at least one game was released.
        if (company.releasedGames->Count() > 0)
            body = mrt::String::Concat(mrt::String::Concat(body, mrt::Str(kSentenceSeparator)),
                                       StaticHelpers::FormatArgs(Text(kReleasedTextKey), {word, name}));
        AppendExpanded(*out, mrt::New<Notification>(NotedHeader(kCompanyHeaderKey), body));
        const GameEvent* question = events ? events->SaveRestoreQuestion.Get() : nullptr;
        // The question counts only if it can build its notification. Without events, without the
        // question or without its builder, the scheduler's end notice supplies the last pages.
        if (question && question->BuildNotification)
            AppendExpanded(*out, question->BuildNotification(&company, nullptr));
        else
            AppendExpanded(*out, EndEventScheduler::BuildEndNotification(company));
        return out;
    }

    mrt::Ref<mrt::String> GameEndDialog::CheckpointKey(const Company& company)
    {
        // The save the company's last office move wrote.
        return company.OfficeCheckpointSlot(company.officeLevel);
    }

    void GameEndDialog::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        mrt::WeakRef<GameEndDialog> self{mrt::Ref<GameEndDialog>(this)};
        // The click handlers are bound once and stay the same for every page; NextPage itself
        // decides whether a click turns the page or leaves the dialog. They hold the dialog
        // weakly, so the buttons do not keep it alive.
        if (primaryButton)
            primaryButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<GameEndDialog> dialog = self.Lock())
                    dialog->NextPage();
            }));
        if (secondaryButton)
            secondaryButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<GameEndDialog> dialog = self.Lock())
                    dialog->LeaveToTitle();
            }));
    }

    void GameEndDialog::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // The running game when the scene names none.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnShown(argument);
        if (runningGame)
            runningGame->PauseGame(true);
        // Must be read before the flag is set below, or every showing would look like a repeated
        // one.
        const bool wasActive = appRoot && appRoot->get_EndDialogActive();
        if (appRoot)
            appRoot->set_EndDialogActive(true);
        // Without a company the list stays empty, and ShowPage then returns without showing
        // anything.
        pages->Clear();
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (company)
            pages = BuildPages(*company, eventDefinitions.Get());
        mrt::WeakRef<GameEndDialog> self{mrt::Ref<GameEndDialog>(this)};
        // When the flag was already up, the dialog keeps its page index and completes the text
        // three frames later, so the player does not watch the same page type again. The delay is
        // needed because ShowPage starts the typing only further down.
        if (wasActive)
            AppRoot::RunAfterFramesCount(
                [self] {
                    if (const mrt::Ref<GameEndDialog> dialog = self.Lock())
                        if (dialog->bodyTypewriter)
                            dialog->bodyTypewriter->Finish();
                },
                3);
        else
            pageIndex = 0;
        // A kept index may lie beyond the rebuilt list: index 5 with four pages goes back to 0.
        if (pageIndex >= pages->Count())
            pageIndex = 0;
        ShowPage();
        AppRoot::RunAfterFrames([self] {
            if (const mrt::Ref<GameEndDialog> dialog = self.Lock())
                dialog->SetCompanionPanelsVisible(false);
        });
    }

    void GameEndDialog::Update()
    {
        PanelBase::Update();
        pageTime += VE::Time::get_deltaTime();
    }

    // Page time restarts at 0 with each page, so a tap 0.05 seconds in is ignored and one at 0.2
    // seconds speeds up the typing. Without the limit, the tap that turned the page could hurry
    // the new one as well.
    void GameEndDialog::OnOutsideTap(int32_t count)
    {
        PanelBase::OnOutsideTap(count);
        if (pageTime > kTapGraceSeconds && bodyTypewriter)
            bodyTypewriter->SpeedUp();
    }

    // Brings back the companion panels that OnShown hid. The app root's flag is left as it is, so
    // a dialog hidden without an answer comes back on the same page.
    void GameEndDialog::OnHidden()
    {
        PanelBase::OnHidden();
        if (bodyTypewriter)
            bodyTypewriter->Finish();
        SetCompanionPanelsVisible(true);
    }

    void GameEndDialog::ShowPage()
    {
        if (pageIndex < 0 || pageIndex >= pages->Count())
            return;
        const mrt::Ref<Notification> page = (*pages)[pageIndex];
        pageTime = 0;
        if (headerText)
            RtlTextSetter::SetCanvasText(headerText, page->ShownHeader());
        // The buttons stay away while the body types, and the typewriter's callback brings them
        // back. Without a typewriter nothing would ever call back, so they are shown at once.
        UpdateButtons(false);
        if (!bodyTypewriter)
        {
            UpdateButtons(true);
            return;
        }
        bodyTypewriter->SetRightToLeft(false);
        mrt::WeakRef<GameEndDialog> self{mrt::Ref<GameEndDialog>(this)};
        bodyTypewriter->StartWithDefaultSpeed(page->ShownText(), mrt::Action<>::FromCallable([self] {
                                                  if (const mrt::Ref<GameEndDialog> dialog = self.Lock())
                                                      dialog->UpdateButtons(true);
                                              }));
    }

    void GameEndDialog::UpdateButtons(bool shown)
    {
        if (pageIndex < 0 || pageIndex >= pages->Count())
            return;
        const mrt::Ref<Notification> page = (*pages)[pageIndex];
        // The handlers are fixed, so the order of the choices matters: the first must be the one
        // that goes on and the second the one that leaves to the title. The captions are set only
        // if both buttons exist.
        if (page->HasChoices())
        {
            for (const mrt::Ref<ButtonWidget>& b : {primaryButton, secondaryButton})
                if (b)
                    b->get_gameObject()->SetActive(shown);
            if (shown && primaryButton && secondaryButton)
            {
                primaryButton->SetText((*page->choices)[0]);
                secondaryButton->SetText((*page->choices)[1]);
            }
            return;
        }
        if (primaryButton)
            primaryButton->get_gameObject()->SetActive(shown);
        if (secondaryButton)
            secondaryButton->get_gameObject()->SetActive(false);
        if (!shown || !primaryButton)
            return;
        // The game's own button keys show in the player's language: the next
        // page's caption until the last page.
        mrt::Ref<mrt::String> caption = page->GetFirstButtonText();
        // Only the two standard keys are replaced; any other caption is shown as the page gives
        // it. With four pages, indexes 0 to 2 get the next page's caption and index 3 the default
        // one.
        if (mrt::String::Equals(caption, mrt::Str(Notification::kDefaultButtonKey)) || mrt::String::Equals(caption, mrt::Str(Notification::kNextPageButtonKey)))
            caption = Text(pageIndex < pages->Count() - 1 ? Notification::kNextPageButtonKey : Notification::kDefaultButtonKey);
        primaryButton->SetText(caption);
    }

    void GameEndDialog::NextPage()
    {
        // An empty list also counts as being on the last page, since index 0 is not below -1.
        if (pageIndex >= pages->Count() - 1)
        {
            ContinueFromCheckpoint();
            return;
        }
        ++pageIndex;
        ShowPage();
    }

    // The events hear the answer first, and the flag is cleared so that the next showing starts
    // from the first page. The slot name comes from the running company, so without a company or a
    // loader only the screen transition happens.
    void GameEndDialog::ContinueFromCheckpoint()
    {
        if (eventDefinitions)
            eventDefinitions->SendSaveRestoreAnswer(true);
        if (appRoot)
            appRoot->set_EndDialogActive(false);
        RunScreenTransition(mrt::Str(UiStates::kInGame));
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (gameLoading && company)
        {
            mrt::WeakRef<GameEndDialog> self{mrt::Ref<GameEndDialog>(this)};
            // The callback does not read the string it is given; whenever it runs, it sends the
            // player to the title.
            gameLoading->LoadSlot(CheckpointKey(*company), [self](mrt::Ref<mrt::String>) {
                if (const mrt::Ref<GameEndDialog> dialog = self.Lock())
                    dialog->GoToState(mrt::Str(UiStateNames::Title));
            });
        }
        // Hides the buttons so that a second click cannot send the answer again while the screen
        // changes.
        UpdateButtons(false);
    }

    // The counterpart of ContinueFromCheckpoint: it answers no, clears the same flag and loads
    // nothing.
    void GameEndDialog::LeaveToTitle()
    {
        if (eventDefinitions)
            eventDefinitions->SendSaveRestoreAnswer(false);
        if (appRoot)
            appRoot->set_EndDialogActive(false);
        GoToState(mrt::Str(UiStateNames::Title));
        UpdateButtons(false);
    }

    // Makes these members known to reflection by name, so a renamed string breaks any lookup that
    // uses the old one. The page list, index and time are left out, being state that the dialog
    // sets up for itself.
    void GameEndDialog::Bind(mrt::ClassBuilder<GameEndDialog>& c)
    {
        c.Field("runningGame", &GameEndDialog::runningGame);
        c.Field("gameLoading", &GameEndDialog::gameLoading);
        c.Field("eventDefinitions", &GameEndDialog::eventDefinitions);
        c.Field("headerText", &GameEndDialog::headerText);
        c.Field("primaryButton", &GameEndDialog::primaryButton);
        c.Field("secondaryButton", &GameEndDialog::secondaryButton);
        c.Field("bodyTypewriter", &GameEndDialog::bodyTypewriter);
        c.Method("NextPage", &GameEndDialog::NextPage);
        c.Method("LeaveToTitle", &GameEndDialog::LeaveToTitle);
    }

    void RegisterGameEndDialogClasses(mrt::Assembly& assembly) { assembly.Register<GameEndDialog>("Game", "GameEndDialog"); }
}
