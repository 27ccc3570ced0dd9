/*
 * Plays a list of notifications as typed pages. ShowDelayed polls frame by frame through
 * WaitToOpen until ShowPages may run; ShowPages copies the list, saves the pause and frame rate
 * state and starts the first page. From there OnTap drives the panel, with pageDone deciding
 * whether a tap hurries the typing or moves on. Close puts back the state that ShowPages saved and
 * then raises Closed.
 */
#include "game/ui/panels/NotificationPagesPanel.h"

#include <string>

#include "game/model/RunningGame.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "managed/engine/Application/Time.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    NotificationPagesPanel::NotificationPagesPanel() = default;
    NotificationPagesPanel::~NotificationPagesPanel() = default;

    void NotificationPagesPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        SetVisible(false);
        if (continueButton)
        {
            const mrt::WeakRef<NotificationPagesPanel> self(mrt::RefTo(this));
            continueButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const auto panel = self.Lock())
                    panel->OnTap();
            }));
        }
    }

    void NotificationPagesPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        // Only ShowPages shows it.
        SetVisible(false);
    }

    void NotificationPagesPanel::ShowDelayed(const mrt::Ref<mrt::List<mrt::Ref<Notification>>>& list)
    {
        // Set before the first check, so IsBlockingShown already answers true during the wait.
        // Clearing it through set_IsPending cancels the opening, because the next check finds it
        // false and stops.
        isPending = true;
        WaitToOpen(list, VE::Time::get_realtimeSinceStartup());
    }

    void NotificationPagesPanel::WaitToOpen(mrt::Ref<mrt::List<mrt::Ref<Notification>>> list, float since)
    {
        const mrt::WeakRef<NotificationPagesPanel> self(mrt::RefTo(this));
        // Each run is a single check that books the next one, passing since on unchanged so that
        // the delay counts from the request and not from the last check.
        AppRoot::RunAfterFrames([self, list, since] {
            const auto panel = self.Lock();
            if (!panel || !panel->isPending)
                return;
            const float delay = panel->settings ? panel->settings->PagesOpenDelay : 0.5f;
            const mrt::Ref<NotificationDialog> dialog = ViewLookup::Find<NotificationDialog>();
            // With the 0.5 second default, a request made at 10.0 is put off at 10.3 and may open
            // from 10.5 on. A dialog still showing then keeps the wait going past the delay, one
            // frame at a time.
            if (VE::Time::get_realtimeSinceStartup() - since < delay || (dialog && dialog->get_IsShown()))
            {
                panel->WaitToOpen(list, since);
                return;
            }
            panel->isPending = false;
            // The panel that the lookup finds gets the pages; this one is the fallback.
            const mrt::Ref<NotificationPagesPanel> shown = ViewLookup::Find<NotificationPagesPanel>();
            (shown ? shown : panel)->ShowPages(list);
        }, 1);
    }

    void NotificationPagesPanel::ShowPages(const mrt::Ref<mrt::List<mrt::Ref<Notification>>>& list)
    {
        pageIndex = 0;
        SetVisible(true);
        // A panel of the scene takes the running game from the root it was
        // handed: without it the pages would show over a game that runs on.
        if (!runningGame)
            runningGame = RootRunningGame();
        // Remembered so that Close lifts the pause only if it was taken here. The reason is the
        // same true as NotificationDialogBase::kDialogPause, so a pause held by such a dialog
        // counts as already there and outlives the pages.
        wasPausedBefore = runningGame && runningGame->IsPausedBy(true);
        if (runningGame && !wasPausedBefore)
            runningGame->PauseGame(true);
        if (appRoot)
        {
            savedFrameRateMode = appRoot->FrameRateMode;
            appRoot->SetFrameRateMode(0);
        }
        // The pages are copied, so later changes to the caller's list do not shift the index or
        // the page count. A null list gives no pages.
        pages.clear();
        if (list)
            for (const mrt::Ref<Notification>& page : *list)
                pages.push_back(page);
        // Nothing to read still goes through Close, which undoes the pause and frame rate change
        // made above and raises Closed for whoever waits on it.
        if (pages.empty())
        {
            Close();
            return;
        }
        ShowPage();
    }

    void NotificationPagesPanel::ShowPage()
    {
        // An entry may be null: its page then gets a null title and body but still counts as a
        // page.
        const mrt::Ref<Notification>& page = pages[static_cast<size_t>(pageIndex)];
        if (page)
            page->RebuildTexts();
        if (titleText)
            RtlTextSetter::SetCanvasText(titleText, page ? page->ShownHeader() : nullptr);
        if (doneIndicator)
            doneIndicator->set_enabled(false);
        // Cleared before the typing starts, since the completion callback below sets it; clearing
        // it afterwards could wipe out a completion that came at once.
        pageDone = false;
        if (typewriter)
        {
            typewriter->SetRightToLeft(false);
            const mrt::WeakRef<NotificationPagesPanel> self(mrt::RefTo(this));
            typewriter->StartWithDefaultSpeed(page ? page->ShownText() : nullptr, mrt::Action<>::FromCallable([self] {
                if (const auto panel = self.Lock())
                {
                    if (panel->doneIndicator)
                        panel->doneIndicator->set_enabled(true);
                    panel->pageDone = true;
                }
            }));
        }
        if (pageCounterText)
        {
            // The index counts from zero and the display from one: index 0 of three pages reads "1
            // / 3". A single page hides the counter.
            const std::string counter = std::to_string(pageIndex + 1) + mrt::ToUtf8(mrt::Str(kCounterSeparator)) + std::to_string(pages.size());
            RtlTextSetter::SetCanvasText(pageCounterText, mrt::String::FromUtf8(counter));
            pageCounterText->set_enabled(pages.size() > 1);
        }
        FitBody();
    }

    void NotificationPagesPanel::FitBody()
    {
        if (!bodySizeFitter)
            return;
        bodySizeFitter->set_enabled(true);
        const mrt::WeakRef<NotificationPagesPanel> self(mrt::RefTo(this));
        // The fitter sizes the body over two frames, then the size is kept.
        AppRoot::RunAfterFrames([self] {
            const auto panel = self.Lock();
            if (!panel || !panel->bodySizeFitter)
                return;
            // The size is read while the fitter is still on and written back once it is off, so
            // the body keeps the fitted size whatever switching the fitter off does to it.
            const auto rect = panel->bodyText ? mrt::As<VE::RectTransform>(panel->bodyText->get_transform()) : nullptr;
            const VE::Vector2 size = rect ? rect->get_sizeDelta() : VE::Vector2(0, 0);
            panel->bodySizeFitter->set_enabled(false);
            if (rect)
                rect->set_sizeDelta(size);
        }, 2);
    }

    void NotificationPagesPanel::OnTap()
    {
        // This tap only hurries the text. The page turns on a later tap, after the typewriter's
        // callback has set pageDone.
        if (!pageDone)
        {
            if (typewriter)
                typewriter->SpeedUp();
            return;
        }
        // With three pages, indexes 0 and 1 advance; index 2 fails the test and falls through to
        // Close.
        if (pages.size() > 1 && pageIndex < static_cast<int32_t>(pages.size()) - 1)
        {
            ++pageIndex;
            ShowPage();
            return;
        }
        Close();
    }

    void NotificationPagesPanel::Close()
    {
        SetVisible(false);
        // The pause and frame rate are handed back before the Closed handlers run, so a handler
        // that opens something else starts from the restored state.
        if (runningGame && !wasPausedBefore)
            runningGame->ResumeGame(true);
        if (appRoot)
            appRoot->SetFrameRateMode(savedFrameRateMode);
        // The handlers as they stand: one that changes them takes effect next time.
        const mrt::Ref<mrt::Action<>> handlers = Closed.Handlers();
        TallowinCommonCore::CommonUtils::SafeInvoke(handlers);
    }

    void NotificationPagesPanel::Update()
    {
        // The back key closes from any page, even in the middle of typing, which is why the
        // typewriter is stopped as well. The visibility test keeps a hidden panel from reacting
        // and raising Closed.
        if (InputHelpers::IsBackPressed() && get_IsVisible())
        {
            Close();
            if (typewriter)
                typewriter->Stop();
        }
    }

    void NotificationPagesPanel::Bind(mrt::ClassBuilder<NotificationPagesPanel>& c)
    {
        c.Field("runningGame", &NotificationPagesPanel::runningGame);
        c.Field("settings", &NotificationPagesPanel::settings);
        c.Field("titleText", &NotificationPagesPanel::titleText);
        c.Field("bodyText", &NotificationPagesPanel::bodyText);
        c.Field("pageCounterText", &NotificationPagesPanel::pageCounterText);
        c.Field("doneIndicator", &NotificationPagesPanel::doneIndicator);
        c.Field("continueButton", &NotificationPagesPanel::continueButton);
        c.Field("bodySizeFitter", &NotificationPagesPanel::bodySizeFitter);
        c.Field("typewriter", &NotificationPagesPanel::typewriter);
        c.Method("ShowDelayed", &NotificationPagesPanel::ShowDelayed, {"pages"});
        c.Method("ShowPages", &NotificationPagesPanel::ShowPages, {"pages"});
        c.Method("Close", &NotificationPagesPanel::Close);
        c.Method("get_IsPending", &NotificationPagesPanel::get_IsPending);
    }

    void RegisterNotificationPagesClasses(mrt::Assembly& a) { a.Register<NotificationPagesPanel>("Game", "NotificationPagesPanel"); }
}
