/*
 * Lets the player set up a new company and starts it: gender, looks, names, game length and
 * tutorial are held in the panel until the start writes them into the running company. Opening the
 * panel may first have a company made, and it pauses the game while it shows. StartCompany either
 * writes into the running company or, when another one is running, has that one replaced and then
 * runs again. After that ContinueStart, EnterTheGame, ShowWelcomeHint and ReportNameAchievements
 * follow as a chain of callbacks. The callbacks hold the panel weakly, so they do nothing once it
 * is gone.
 */
#include "game/ui/panels/NewCompanyPanel.h"

#include <string>

#include "game/flow/CameraHolder.h"
#include "game/flow/CompanyStart.h"
#include "game/flow/MenuClock.h"
#include "game/flow/MenuSaving.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextKeys.h"
#include "game/model/RunningGame.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/UiStateSwitch.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/IMGUI/GUILayout.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        mrt::Ref<mrt::String> LocKey(const char16_t* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }

        // An object that fails the engine's bool conversion is left alone, so callers pass
        // optional objects without testing them first.
        void SetShown(const mrt::Ref<VE::GameObject>& object, bool shown)
        {
            if (VE::Object::op_Implicit(object))
                object->SetActive(shown);
        }

        // Reads the object's own active flag and takes no account of its parents. An unset object
        // counts as hidden.
        bool Shown(const mrt::Ref<VE::GameObject>& object) { return VE::Object::op_Implicit(object) && object->get_activeSelf(); }
    }

    NewCompanyPanel::NewCompanyPanel() : founderName(mrt::String::Empty()), companyName(mrt::String::Empty()) {}

    // Null stands both for no running game and for a running game without a company, so callers
    // need a single test for the two.
    mrt::Ref<Company> NewCompanyPanel::RunningCompany() { return runningGame ? runningGame->GetCompany() : nullptr; }

    void NewCompanyPanel::Click()
    {
        if (sound)
            sound->PlayClick();
    }

    // ---- wake-up, opening and closing ----

    void NewCompanyPanel::OnElementAwake()
    {
        // The root's running game when the installer handed none.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnElementAwake();
        const mrt::WeakRef<NewCompanyPanel> self(mrt::RefTo(this));
        // Buttons that are not set are skipped. The handler keeps a weak reference, so a button
        // does not keep the panel alive, and a click after the panel is gone has no effect.
        const auto bind = [&self](const mrt::Ref<ButtonWidget>& button, auto method) {
            if (button)
                button->BindClick(ButtonWidget::Handler::FromCallable([self, method] {
                    if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                        method(*panel);
                }));
        };
        // The first argument picks the look, false for B and true for A, and the second is the
        // step. The last one asks for the click sound, which RandomLook turns off for its own
        // steps.
        bind(prevLookBButton, [](NewCompanyPanel& p) { p.StepLook(false, -1, true); });
        bind(nextLookBButton, [](NewCompanyPanel& p) { p.StepLook(false, 1, true); });
        bind(prevLookAButton, [](NewCompanyPanel& p) { p.StepLook(true, -1, true); });
        bind(nextLookAButton, [](NewCompanyPanel& p) { p.StepLook(true, 1, true); });
        bind(randomButton, [](NewCompanyPanel& p) { p.RandomLook(); });
        bind(extraToggle, [](NewCompanyPanel& p) { p.ToggleExtraSection(); });
        bind(firstGenderToggle, [](NewCompanyPanel& p) { p.SetGender(0, true); });
        bind(secondGenderToggle, [](NewCompanyPanel& p) { p.SetGender(1, true); });
        // The order is fixed: index 1 is the standard length LengthLabelKey compares with, and the
        // length dialog's buttons pick from this array by position. Without an asset lookup the
        // standard is 1.0.
        lengthChoices = {kShorterFactor, assetLookup ? assetLookup->GameLengthFactor : 1.0f, kLongerFactor};
        bind(lengthButton, [](NewCompanyPanel& p) { SetShown(p.lengthDialog, true); });
        if (VE::Object::op_Implicit(lengthDialog))
        {
            auto buttons = mrt::New<mrt::List<mrt::Ref<ButtonWidget>>>();
            // The true argument takes in inactive buttons too, so they are found even while the
            // dialog is hidden.
            lengthDialog->get_transform()->GetComponentsInChildren<ButtonWidget>(true, buttons);
            // The button's position in the dialog is its index into lengthChoices: the first gives
            // the shorter factor, the second the standard and the third the longer. Reordering the
            // buttons changes what they choose. Buttons after the third stay unbound, which keeps
            // the index inside the array.
            for (int32_t i = 0; i < buttons->Count() && i < 3; ++i)
                bind((*buttons)[i], [i](NewCompanyPanel& p) { p.ChooseLength(i); });
        }
        bind(tutorialButton, [](NewCompanyPanel& p) { SetShown(p.tutorialDialog, true); });
        if (VE::Object::op_Implicit(tutorialDialog))
            if (const mrt::Ref<ButtonWidget> toggle = tutorialDialog->GetComponentInChildren<ButtonWidget>(true))
                bind(toggle, [](NewCompanyPanel& p) { p.ToggleTutorial(); });
        SetGender(0, false);
        lookAFirst = lookBFirst = 1;
        lookASecond = lookBSecond = 9;
        extraVisible = false;
        // The start is a button of its own: the back key presses the
        // header's button, and no back key starts a company.
        bind(extraButton, [](NewCompanyPanel& p) {
            const mrt::WeakRef<NewCompanyPanel> panel(mrt::RefTo(&p));
            ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([panel] {
                if (const mrt::Ref<NewCompanyPanel> locked = panel.Lock())
                    locked->StartCompany();
            }));
        });
        // The listeners keep companyName and founderName in step with what is typed. StartCompany
        // reads these two strings and not the input widgets.
        if (companyNameInput)
            companyNameInput->SetValueChangedListener(TextInputWidget::TextListener::FromCallable([self](mrt::Ref<mrt::String> text) {
                if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                    panel->companyName = text;
            }));
        if (founderNameInput)
            founderNameInput->SetValueChangedListener(TextInputWidget::TextListener::FromCallable([self](mrt::Ref<mrt::String> text) {
                if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                    panel->founderName = text;
            }));
    }

    void NewCompanyPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        // Any argument that is not a NoticeArgs leaves request null. That null is what marks a
        // plain new game further down: only then is a company made here, treated as one to replace
        // or left waiting for the start screen.
        request = mrt::As<NoticeArgs>(argument);
        const mrt::Ref<TallowinCommonCore::AppStateMachine> machine = get_StateMachine();
        // Remembered now because RequestClose uses it to find the way back.
        openedFrom = machine ? machine->get_PreviousStateName() : nullptr;
        // Opened by the new-game state over a saved company that runs (the
        // menu's new game): that company stays until the start is pressed.
        freshOnStart = runningGame && !request && RunsAnotherCompany();
        // The answer counts for one opening, so a later replacement is asked about again.
        replaceAnswered = false;
        tutorialChoice = true;
        // Opened by the new-game state on the start screen without saves: the
        // company the choices go into is made first, as the headless driver
        // makes it, and the game stands while the panel shows. A company
        // without a slot is the new one itself (back from the slot choice, or
        // left standing for the start screen until it is started).
        if (runningGame && !request && !RunningCompany() && !makingCompany)
            MakeCompany([](NewCompanyPanel& panel) {
                // The company may be ready after the panel has closed. Pausing then would come
                // after OnHidden has resumed the game, and nothing here would lift it, so the
                // pause is set only while the panel shows or the company is left standing for the
                // start screen.
                if (panel.get_IsVisible() || panel.holdingForStart)
                    panel.runningGame->PauseGame(kDialogPause);
            });
        // The company the panel left standing for the start screen is still paused.
        if (runningGame && !(holdingForStart && runningGame->IsPausedBy(true) && menuClock && menuClock->IsStopped()))
            runningGame->PauseGame(kDialogPause);
        // Cleared after the check above has read it, since that check uses it to avoid pausing a
        // second time. From here on OnHidden resumes the game again.
        holdingForStart = false;
        SetCameraFocus(true);
        // Besides choosing the first gender this rebuilds the portrait and sets both toggles, so
        // the widgets match the state on opening.
        SetGender(0, true);
        SetShown(lengthDialog, false);
        SetShown(tutorialDialog, false);
        // A length picked in an earlier opening is dropped. This is the same value that went into
        // lengthChoices[1], so the button starts with the caption for the standard length.
        SetLengthFactor(assetLookup ? assetLookup->GameLengthFactor : 1.0f);
        const mrt::WeakRef<NewCompanyPanel> self(mrt::RefTo(this));
        // The back key ends up in this handler as well, through InvokeClick in Update, so both
        // ways of closing share RequestClose.
        if (headerButton)
            headerButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                    panel->RequestClose();
            }));
        SetCompanionPanelsVisible(false);
        RefreshTutorialCaption();
        // A company entered the game with the names shown: the next one
        // starts from the default names (the last company's stayed in the
        // fields, marked as typed, so typing went on after them). Back from
        // the slot choice the names typed stay.
        if (namesTaken)
        {
            namesTaken = false;
            ShowDefaultNames();
        }
    }

    void NewCompanyPanel::OnHidden()
    {
        PanelBase::OnHidden();
        // RequestClose sets holdingForStart before it switches the state, so a company left for
        // the start screen keeps its pause here. In the other cases the pause taken in OnShown is
        // lifted.
        if (runningGame && !holdingForStart)
            runningGame->ResumeGame(kDialogPause);
        SetCameraFocus(false);
        SetCompanionPanelsVisible(true);
    }

    void NewCompanyPanel::SetCameraFocus(bool focused)
    {
        // Looked up on first use and then kept. If the scene has none, the preset and the blur are
        // both skipped and the panel works without them.
        if (!cameraHolder)
            cameraHolder = VE::Object::FindObjectOfType<CameraHolder>();
        if (!VE::Object::op_Implicit(cameraHolder))
            return;
        cameraHolder->MoveToPreset(focused ? kFocusPreset : kRoomPreset);
        cameraHolder->SetBlurActive(focused);
    }

    void NewCompanyPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (extraButton)
            extraButton->SetText(LocKey(kExtraKey));
        if (headerButton)
            headerButton->SetText(LocKey(kBackKey));
        ShowDefaultNames();
    }

    // Takes the founder's name from NameDefaults and falls back to the translated default when
    // that is empty. The company's default is also kept in defaultCompanyName, because
    // StartCompany compares the typed name with it. Both are set together here, so the comparison
    // stays within one language.
    void NewCompanyPanel::ShowDefaultNames()
    {
        founderName = NameDefaults::GetFounderName();
        if (mrt::String::IsNullOrEmpty(founderName))
            founderName = LocKey(NameDefaults::kFounderNameKey);
        defaultCompanyName = LocKey(kCompanyNameKey);
        companyName = defaultCompanyName;
        if (founderNameInput)
            founderNameInput->SetText(founderName);
        if (companyNameInput)
            companyNameInput->SetText(companyName);
    }

    void NewCompanyPanel::Update()
    {
        PanelBase::Update();
        // Without an app root no modal is assumed to be open. With one, an open modal keeps the
        // back key from this panel.
        if (!InputHelpers::IsBackPressed() || (appRoot && !appRoot->NoModalOpen()))
            return;
        // One press closes one thing: the length dialog first, then the tutorial dialog, and the
        // panel itself only when neither shows.
        if (Shown(lengthDialog))
            SetShown(lengthDialog, false);
        else if (Shown(tutorialDialog))
        {
            SetShown(tutorialDialog, false);
            RefreshTutorialCaption();
        }
        else if (headerButton)
            headerButton->InvokeClick();
    }

    void NewCompanyPanel::RequestClose()
    {
        if (appRoot && appRoot->IsInputBlocked())
            return;
        Click();
        // A null openedFrom, as when there was no state machine on opening, gives false here and
        // falls under nowhere below.
        const bool toStart = openedFrom && mrt::String::Equals(openedFrom, mrt::Str(UiStateNames::Title));
        // A new company is only made by its start: the one made for the
        // panel waits, paused, for the start screen's next new game.
        holdingForStart = toStart && !request;
        // A state that shows this panel again is no way back.
        const bool nowhere = mrt::String::IsNullOrEmpty(openedFrom) || mrt::String::Equals(openedFrom, mrt::Str(UiStateNames::NewGame)) ||
                             mrt::String::Equals(openedFrom, mrt::Str(UiStateNames::NewCompany));
        // Opened from the Title state without a request, the target is Title and the company is
        // held. Opened from NewGame or NewCompany the target is InGame, since going back there
        // would show this panel again. Any other state is returned to as it is.
        const std::u16string target = nowhere ? std::u16string(UiStateNames::InGame) : std::u16string(openedFrom->View());
        SwitchUiState(*this, target.c_str());
    }

    // ---- looks and portrait ----

    void NewCompanyPanel::SetGender(int32_t value, bool withSound)
    {
        if (withSound)
            Click();
        // Set before the portrait is rebuilt, because the body and back layers are chosen by it.
        gender = value;
        RebuildPortrait();
        if (firstGenderToggle)
            firstGenderToggle->ShowSelected(value == 0);
        if (secondGenderToggle)
            secondGenderToggle->ShowSelected(value == 1);
    }

    // Moves one look by delta within the current gender's range and wraps at both ends, which are
    // themselves valid values. With a range of 1 to 8, a step of 1 from 8 gives 9 and becomes 1,
    // and a step of -1 from 1 gives 0 and becomes 8. A larger overshoot is not carried over: it
    // lands on the opposite end too.
    void NewCompanyPanel::StepLook(bool lookA, int32_t delta, bool withSound)
    {
        if (withSound)
            Click();
        const int32_t* range = gender == 0 ? kFirstRange : kSecondRange;
        int32_t v = (lookA ? get_LookA() : get_LookB()) + delta;
        if (v > range[1])
            v = range[0];
        if (v < range[0])
            v = range[1];
        if (lookA)
            set_LookA(v);
        else
            set_LookB(v);
        RebuildPortrait();
    }

    void NewCompanyPanel::RandomLook()
    {
        Click();
        const mrt::Ref<EngineRandom>& random = RootService(&AppRoot::engineRandom);
        // The gender comes first because StepLook takes its range from it. A value of 0.3 gives
        // gender 1, and 0.8 gives gender 0.
        SetGender(random->get_value() <= 0.5f ? 1 : 0, false);
        const int32_t stepsB = random->Range(0, 10);
        const int32_t stepsA = random->Range(0, 10);
        // Stepping instead of setting a number keeps the look inside the gender's range however
        // many steps are drawn. The steps are silent, so the whole shuffle makes a single click.
        for (int32_t i = 0; i < stepsB; ++i)
            StepLook(false, 1, false);
        for (int32_t i = 0; i < stepsA; ++i)
            StepLook(true, 1, false);
    }

    // Finds the sprite for a layer by name: the text after the last separator is taken, the first
    // kRemovedSubstring is cut out of it, and the first sprite whose name contains the rest is
    // used. As this is a partial match, the order of spriteList decides when one sprite's name is
    // part of another's. With no match the image keeps its old sprite and an error is logged.
    void NewCompanyPanel::SetLayer(const mrt::Ref<VE::UI::Image>& image, const mrt::Ref<mrt::String>& imageName)
    {
        if (!VE::Object::op_Implicit(image) || !imageName)
            return;
        std::u16string part(imageName->View());
        if (const size_t slash = part.rfind(kNameSeparator); slash != std::u16string::npos)
            part = part.substr(slash + 1);
        if (const size_t cut = part.find(kRemovedSubstring); cut != std::u16string::npos)
            part.erase(cut, std::u16string_view(kRemovedSubstring).size());
        if (spriteList)
            for (const mrt::Ref<VE::Sprite>& sprite : *spriteList)
                if (VE::Object::op_Implicit(sprite) && sprite->get_name() && sprite->get_name()->Contains(part))
                {
                    image->set_sprite(sprite);
                    return;
                }
        get_logger()->Error(mrt::Str(kMissingSpriteError) + imageName);
    }

    // Puts the layers together from the gender and the two look numbers. It has to run after any
    // of the three changes, as SetGender and StepLook make sure.
    void NewCompanyPanel::RebuildPortrait()
    {
        const int32_t a = get_LookA();
        const int32_t b = get_LookB();
        SetLayer(baseLayerImage, mrt::Str(kBaseLayer));
        SetLayer(bodyLayerImage, mrt::Str(kBodyLayers[gender == 1 ? 1 : 0]));
        // The back layer follows look B and not look A. For the second gender 12 picks entry 2, 10
        // picks entry 1 and other values entry 0. For the first gender 4 to 8 map to entries 0 to
        // 4, so 6 picks entry 2, and values outside that use the default layer.
        if (gender == 1)
            SetLayer(backLayerImage, mrt::Str(kSecondBackLayers[b == 12 ? 2 : b == 10 ? 1 : 0]));
        else
            SetLayer(backLayerImage, mrt::Str(b >= 4 && b <= 8 ? kFirstBackLayers[b - 4] : kFirstBackDefault));
        if (lookNames)
        {
            // The number is joined to a prefix to form the lookup key. If the table has no name
            // for it, the layer keeps the sprite it had.
            if (const mrt::Ref<mrt::String> name = lookNames->Lookup(mrt::Str(std::u16string(kLookAPrefix)) + mrt::Str(std::to_string(a))))
                SetLayer(lookALayerImage, name);
            if (const mrt::Ref<mrt::String> name = lookNames->Lookup(mrt::Str(std::u16string(kLookBPrefix)) + mrt::Str(std::to_string(b))))
                SetLayer(lookBLayerImage, name);
        }
        // The portrait depends on look B alone; look A shows only in its layer.
        if (VE::Object::op_Implicit(portraitImage) && portraits)
            portraitImage->set_sprite(mrt::As<VE::Sprite>(portraits->FindById(mrt::Str(std::u16string(kPortraitPrefix)) + mrt::Str(std::to_string(b)))));
    }

    // ---- length, tutorial, extra section ----

    void NewCompanyPanel::ChooseLength(int32_t index)
    {
        Click();
        // The index needs no check here because OnElementAwake binds only 0, 1 and 2.
        SetLengthFactor(lengthChoices[static_cast<size_t>(index)]);
        SetShown(lengthDialog, false);
    }

    // Stores the choice and updates the caption. The factor reaches the game when StartCompany
    // hands it to companyStart.
    void NewCompanyPanel::SetLengthFactor(float factor)
    {
        lengthFactor = factor;
        if (lengthButton)
            lengthButton->SetText(StaticHelpers::LocaGet(LengthLabelKey()));
    }

    mrt::Ref<mrt::String> NewCompanyPanel::LengthLabelKey() const
    {
        const float standard = lengthChoices[1];
        // Tested before the ordering, so a tiny rounding difference is not captioned as shorter or
        // longer. With a standard of 1.0, a factor of 1.0 gives the equal key and 0.5 the lower
        // one.
        if (VE::Mathf::Approximately(lengthFactor, standard))
            return mrt::Str(kLengthEqualKey);
        return mrt::Str(lengthFactor < standard ? kLengthLowerKey : kLengthHigherKey);
    }

    void NewCompanyPanel::ToggleTutorial()
    {
        Click();
        // While another company is still to be replaced, the choice is kept in the panel, so that
        // company's own setting is not touched. ReplaceRunningCompany passes it on to the new one.
        // Otherwise the running company is already the new one and is changed directly.
        if (freshOnStart)
            tutorialChoice = !tutorialChoice;
        else if (const mrt::Ref<Company> company = RunningCompany())
            company->progress->tutorialOn = !company->progress->tutorialOn;
        SetShown(tutorialDialog, false);
        RefreshTutorialCaption();
    }

    void NewCompanyPanel::RefreshTutorialCaption()
    {
        const mrt::Ref<Company> company = RunningCompany();
        // Reads from the same place ToggleTutorial writes to. With no company yet, the caption
        // shows the tutorial as on.
        const bool on = freshOnStart ? tutorialChoice : !company || company->progress->tutorialOn;
        if (tutorialButton)
            tutorialButton->SetText(LocKey(on ? kTutorialOnKey : kTutorialOffKey));
    }

    void NewCompanyPanel::ToggleExtraSection()
    {
        Click();
        extraVisible = !extraVisible;
        SetShown(extraSection, extraVisible);
    }

    // ---- the start ----

    void NewCompanyPanel::StartCompany()
    {
        // A tap before the new company exists (its office still loading) waits for it.
        const mrt::Ref<Company> company = RunningCompany();
        if (!company || awaitingCompany)
            return;
        // Stays null without an app root or its panels. The start then goes on without putting
        // questions to the player.
        const mrt::Ref<DialogPanel> dialog =
            appRoot && appRoot->Panels ? mrt::As<DialogPanel>(appRoot->Panels->FindPanel(mrt::TypeOf<DialogPanel>::Get())) : nullptr;
        if (freshOnStart && !replaceAnswered && menuSaving && menuSaving->CompanyOnlyInAutosave() && dialog)
        {
            // Its autosave is all there is of the running company, and the
            // new company's first autosave takes its place: asked first.
            Click();
            // Agreeing runs StartCompany a second time, and replaceAnswered lets that pass get
            // beyond this question to the replacement. Declining leaves the panel open and the
            // running company as it was.
            const mrt::WeakRef<NewCompanyPanel> self(mrt::RefTo(this));
            dialog->ShowWithDefaultButtons(
                LocKey(kReplaceTitleKey), LocKey(kReplaceTextKey), nullptr,
                [self] {
                    if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                    {
                        panel->replaceAnswered = true;
                        panel->StartCompany();
                    }
                },
                [self] {
                    if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                        panel->Click();
                },
                true);
            return;
        }
        if (freshOnStart)
        {
            // Returns before the names and looks are written, since the running company is still
            // the old one. StartCompany is called again once the new company is there, with
            // freshOnStart false, and that pass goes on below.
            ReplaceRunningCompany();
            return;
        }
        // The notice that led here is answered by the start, so it leaves the company's queue.
        if (request && request->Notification)
            company->get_NotificationQueue()->Remove(request->Notification);
        Click();
        // No game in the making, and the length chosen here.
        if (companyStart)
            companyStart->StartCompany(lengthFactor);
        company->name = companyName;
        // A name that equals the default keeps its text key and is not marked as custom. A typed
        // name is stored as plain text with a null key.
        company->progress->customName = !mrt::String::Equals(companyName, defaultCompanyName);
        company->nameKey = company->progress->customName ? nullptr : mrt::Str(kCompanyNameKey);
        // The founder is the first member of the staff. If there is none, the chosen name, gender
        // and looks are not stored anywhere else.
        if (const mrt::Ref<Character> founder = company->GetFirstStaff())
        {
            // The default left as it was is the game's name, which follows the language.
            founder->nameKey = nullptr;
            founder->name = founderName;
            if (mrt::String::Equals(founderName, LocKey(NameDefaults::kFounderNameKey)))
                founder->SetDefaultName(mrt::Str(NameDefaults::kFounderNameKey));
            founder->gender = gender;
            founder->condition->appearanceA = get_LookA();
            founder->condition->appearanceB = get_LookB();
        }
        // The question about the start options is put only if there is something to choose and a
        // dialog to ask with. Both answers lead to ContinueStart, and agreeing applies the options
        // first.
        if (!startOptions || !startOptions->HasAnyChoice() || !dialog)
        {
            ContinueStart();
            return;
        }
        const mrt::WeakRef<NewCompanyPanel> self(mrt::RefTo(this));
        const mrt::Ref<mrt::String> text = LocKey(kStartOptionsTextKeys[0]) + mrt::Str(kStartOptionsSeparator) + LocKey(kStartOptionsTextKeys[1]);
        dialog->ShowWithDefaultButtons(
            LocKey(kStartOptionsTitleKey), text, nullptr,
            [self] {
                if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                {
                    panel->Click();
                    // The company is fetched again because the answer arrives later, when the one
                    // from the start of the method need not be the running one.
                    if (const mrt::Ref<Company> started = panel->RunningCompany())
                        panel->startOptions->ApplyTo(*started);
                    panel->ContinueStart();
                }
            },
            [self] {
                if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                {
                    panel->Click();
                    panel->ContinueStart();
                }
            },
            true);
    }

    // Tells whether the running company has to give way to a new one. One with a label does. One
    // without a label does if it has passed week 0 and was not made by this panel: at week 5 a
    // company from elsewhere gives true, at week 0 it gives false.
    bool NewCompanyPanel::RunsAnotherCompany()
    {
        const mrt::Ref<Company> company = RunningCompany();
        if (!company)
            return false;
        if (menuSaving && menuSaving->HasCompanyLabel())
            return true;
        // Without a slot: the company made here waits for its start; one that
        // has played (continued from the autosave) is another company.
        return company.Get() != madeCompany.Lock().Get() && company->week > 0;
    }

    void NewCompanyPanel::ReplaceRunningCompany()
    {
        // The running company gives way now: the new one is made, and the
        // start goes on once its office is up.
        freshOnStart = false;
        // Copied into the callback, because opening the panel again resets tutorialChoice and the
        // new company may not be ready until after that.
        const bool tutorial = tutorialChoice;
        MakeCompany([tutorial](NewCompanyPanel& panel) {
            if (const mrt::Ref<Company> company = panel.RunningCompany())
                company->progress->tutorialOn = tutorial;
            // If the panel was closed in the meantime, the new company keeps the tutorial setting
            // but is neither paused nor started from here.
            if (panel.get_IsVisible())
            {
                panel.runningGame->PauseGame(kDialogPause);
                panel.StartCompany();
            }
        });
    }

    // Begins a new game through menuSaving and calls made once its company is there. Without
    // menuSaving nothing happens and made is not called.
    void NewCompanyPanel::MakeCompany(std::function<void(NewCompanyPanel&)> made)
    {
        if (!menuSaving)
            return;
        // Set before the call, because the callback clears both flags: if it ran at once, flags
        // set afterwards would stay on. The first keeps OnShown from making a second company, the
        // second makes StartCompany wait.
        makingCompany = true;
        awaitingCompany = true;
        const mrt::WeakRef<NewCompanyPanel> self(mrt::RefTo(this));
        menuSaving->BeginNewGame([self, made] {
            const mrt::Ref<NewCompanyPanel> panel = self.Lock();
            if (!panel)
                return;
            panel->makingCompany = false;
            panel->awaitingCompany = false;
            // Recorded before made runs, so RunsAnotherCompany can tell this company from others.
            // The weak reference does not keep it alive after it is replaced.
            panel->madeCompany = mrt::WeakRef<Company>(panel->RunningCompany());
            made(*panel);
        });
    }

    void NewCompanyPanel::ContinueStart()
    {
        const mrt::Ref<Company> company = RunningCompany();
        if (!company)
            return;
        // A registry set on the panel goes before the root's. The same rule holds for the
        // analytics, tutorial and achievement services below.
        const mrt::Ref<IViewRegistry> officeViews = views ? views : RootService(&AppRoot::viewRegistry);
        if (officeViews)
        {
            // The office views are refreshed first, then a view is made or found for the staff.
            // Empty staff entries are skipped.
            officeViews->RefreshOfficeViews();
            for (const mrt::Ref<Character>& member : *company->staff)
                if (member)
                    officeViews->FindOrCreateView(member.Get(), false);
        }
        if (notificationTrigger)
            notificationTrigger->Refresh(nullptr);
        const mrt::Ref<IAnalyticsService> events = analytics ? analytics : RootService(&AppRoot::analytics);
        if (events)
        {
            auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            parameters->Set(mrt::Str(kTutorialParameter), mrt::BoxValue(company->progress->tutorialOn));
            events->Send(mrt::Str(kStartedEvent), parameters);
        }
        if (!menuSaving)
            return;
        const mrt::WeakRef<NewCompanyPanel> self(mrt::RefTo(this));
        // The callback's string is not used; that the slot choice has finished is what lets the
        // game be entered.
        menuSaving->OpenSaveSlots([self](mrt::Ref<mrt::String>) {
            if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                panel->EnterTheGame();
        });
    }

    void NewCompanyPanel::EnterTheGame()
    {
        // Makes the next opening put the default names back. It is set here and not in
        // StartCompany, so names typed before returning from the slot choice are kept.
        namesTaken = true;
        if (menuSaving)
            menuSaving->AutoSave({});
        GoToUiState(appRoot, UiStates::kInGame);
        if (reporter)
            reporter->Report(mrt::RefTo(this), mrt::Str(kStartedEvent));
        // The due notifications come before the welcome hint, which is why the hint waits in their
        // callback.
        const mrt::WeakRef<NewCompanyPanel> self(mrt::RefTo(this));
        if (menuClock)
            menuClock->ShowDueNotifications([self] {
                if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                    panel->ShowWelcomeHint();
            });
        // Not part of the callback chain above: it runs as soon as these calls return, whether or
        // not the hint has been shown.
        if (request && request->OnDone)
            request->OnDone();
    }

    void NewCompanyPanel::ShowWelcomeHint()
    {
        // The company was saved before its welcome showed: saved again now
        // that the welcome is over, a restart does not bring it back.
        if (menuSaving)
            menuSaving->AutoSave({});
        const mrt::Ref<ITutorialHints> hints = tutorial ? tutorial : RootService(&AppRoot::tutorial);
        if (hints)
            hints->ShowHint(mrt::Str(kWelcomeHint), 0.0);
        // The name achievements wait for another round of due notifications, so they are reported
        // after the welcome hint has been asked for.
        const mrt::WeakRef<NewCompanyPanel> self(mrt::RefTo(this));
        if (menuClock)
            menuClock->ShowDueNotifications([self] {
                if (const mrt::Ref<NewCompanyPanel> panel = self.Lock())
                    panel->ReportNameAchievements();
            });
    }

    void NewCompanyPanel::ReportNameAchievements()
    {
        const mrt::Ref<IAchievementService> service = achievements ? achievements : RootService(&AppRoot::achievements);
        const mrt::Ref<Company> company = RunningCompany();
        if (!service || !company)
            return;
        const mrt::Ref<mrt::String>& name = company->name;
        // At most one of the two name achievements is reported. The fixed name goes first, and the
        // special names are not searched once their achievement is unlocked. The achievement for
        // starting follows whatever the name is.
        if (mrt::String::Equals(name, mrt::Str(kFixedName)))
            service->Report(mrt::Str(kFixedNameAchievement));
        else if (!service->IsUnlocked(mrt::Str(kListedNameAchievement)) && CompanyNameLists::IsSpecialName(name))
            service->Report(mrt::Str(kListedNameAchievement));
        service->Report(mrt::Str(kStartAchievement));
    }

    void NewCompanyPanel::OnGUI()
    {
        // Debug buttons that switch the gender without the click sound. Without an app root, or
        // with its debug display off, nothing is drawn.
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        const VE::GUILayoutOptions tall = VE::GUILayout::Options({VE::GUILayout::Height(60.0f)});
        VE::GUILayout::BeginHorizontal();
        if (VE::GUILayout::Button(mrt::Str("Gender 0"), tall))
            SetGender(0, false);
        if (VE::GUILayout::Button(mrt::Str("Gender 1"), tall))
            SetGender(1, false);
        VE::GUILayout::EndHorizontal();
    }

    // Makes the fields and two methods known to the class builder by name. Run-time state such as
    // openedFrom, freshOnStart and the typed names is not listed here.
    void NewCompanyPanel::Bind(mrt::ClassBuilder<NewCompanyPanel>& c)
    {
        c.Field("startOptions", &NewCompanyPanel::startOptions);
        c.Field("assetLookup", &NewCompanyPanel::assetLookup);
        c.Field("portraits", &NewCompanyPanel::portraits);
        c.Field("notificationTrigger", &NewCompanyPanel::notificationTrigger);
        c.Field("cameraHolder", &NewCompanyPanel::cameraHolder);
        c.Field("lookNames", &NewCompanyPanel::lookNames);
        c.Field("prevLookBButton", &NewCompanyPanel::prevLookBButton);
        c.Field("nextLookBButton", &NewCompanyPanel::nextLookBButton);
        c.Field("prevLookAButton", &NewCompanyPanel::prevLookAButton);
        c.Field("nextLookAButton", &NewCompanyPanel::nextLookAButton);
        c.Field("randomButton", &NewCompanyPanel::randomButton);
        c.Field("extraToggle", &NewCompanyPanel::extraToggle);
        c.Field("firstGenderToggle", &NewCompanyPanel::firstGenderToggle);
        c.Field("secondGenderToggle", &NewCompanyPanel::secondGenderToggle);
        c.Field("baseLayerImage", &NewCompanyPanel::baseLayerImage);
        c.Field("bodyLayerImage", &NewCompanyPanel::bodyLayerImage);
        c.Field("backLayerImage", &NewCompanyPanel::backLayerImage);
        c.Field("lookBLayerImage", &NewCompanyPanel::lookBLayerImage);
        c.Field("lookALayerImage", &NewCompanyPanel::lookALayerImage);
        c.Field("portraitImage", &NewCompanyPanel::portraitImage);
        c.Field("extraSection", &NewCompanyPanel::extraSection);
        c.Field("founderNameInput", &NewCompanyPanel::founderNameInput);
        c.Field("companyNameInput", &NewCompanyPanel::companyNameInput);
        c.Field("extraButton", &NewCompanyPanel::extraButton);
        c.Field("spriteList", &NewCompanyPanel::spriteList);
        c.Field("lengthButton", &NewCompanyPanel::lengthButton);
        c.Field("tutorialButton", &NewCompanyPanel::tutorialButton);
        c.Field("lengthDialog", &NewCompanyPanel::lengthDialog);
        c.Field("tutorialDialog", &NewCompanyPanel::tutorialDialog);
        c.Field("headerButton", &NewCompanyPanel::headerButton);
        c.Method("StartCompany", &NewCompanyPanel::StartCompany);
        c.Method("OnGUI", &NewCompanyPanel::OnGUI);
    }

    void AddNewCompanyTextKeys(TextKeyList& list)
    {
        // The list is written out by hand, so a text key added to the panel does not appear here
        // by itself. The founder's default name key belongs to NameDefaults and is not included.
        for (const char16_t* k : {NewCompanyPanel::kCompanyNameKey, NewCompanyPanel::kLengthEqualKey, NewCompanyPanel::kLengthLowerKey,
                                  NewCompanyPanel::kLengthHigherKey, NewCompanyPanel::kTutorialOnKey, NewCompanyPanel::kTutorialOffKey,
                                  NewCompanyPanel::kExtraKey, NewCompanyPanel::kBackKey, NewCompanyPanel::kStartOptionsTitleKey, NewCompanyPanel::kStartOptionsTextKeys[0],
                                  NewCompanyPanel::kStartOptionsTextKeys[1], NewCompanyPanel::kReplaceTitleKey, NewCompanyPanel::kReplaceTextKey})
            list.Add(k);
    }

    void RegisterNewCompanyPanelClasses(mrt::Assembly& assembly) { assembly.Register<NewCompanyPanel>("Game", "NewCompanyPanel"); }
}
