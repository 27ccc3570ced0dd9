/*
 * Drives the running game through its screens and dialogs, opening and closing them round after
 * round, and compares live heap readings to see whether the repetition makes the heap grow. The
 * constructor builds one list of steps, screens first and dialogs after, where a step carries
 * callbacks to open it, to ask whether it shows and to close it. Frame is to be called once a
 * frame until it returns true; it walks that list and keeps its place in member fields between
 * calls. Heap readings are taken only between rounds, and a run whose heap grew too much is
 * extended once for a further reading. HeapKept and Report work from those readings, so they have
 * meaning once Frame has finished.
 */
#include "tools/HeadlessDriver/PanelRounds.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>

#include "Platform/ManagedRuntime/String.h"
#include "Runtime/Allocator/SanitizerBuild.h"
#include "game/flow/GameDirector.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/model/company/Company.h"
#include "game/model/data/SaveManager.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/NotificationPagesPanel.h"
#include "game/ui/panels/SaveSlotsPanel.h"
#include "game/ui/saves/SaveSlotController.h"
#include "game/ui/saves/SaveSlotEntry.h"
#include "game/ui/saves/SaveTransferDialog.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/engine/Scripting/GameObject.h"

// The sanitizer runtime's count of the bytes its heap holds (gcc ships no
// header that declares it); weak, for the plain build.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace driver
{
    namespace
    {
        // Frames a screen or dialog shows, and the game's screen after it.
        constexpr int32_t kFramesEachWay = 3;
        // Closing steps a dialog gets (one a frame) before it counts as stuck:
        // a typed body to hurry, a page a tap, a menu before its list.
        constexpr int32_t kCloseTries = 60;

        // Stands in as the title when the running company has no name to show; the text below is
        // the body of the dialogs the rounds open.
        const char16_t* const kDriverHeader = u"Panel rounds";
        const char16_t* const kDriverText = u"Opened and closed again by the panel rounds.";

        mrt::Ref<Game::IPanelHost> Host(const mrt::Ref<Game::AppRoot>& root)
        {
            return root ? root->Panels : nullptr;
        }

        // The scene's panel of the class, as the root's host has it.
        template <class TPanel> mrt::Ref<TPanel> ScenePanel(const mrt::Ref<Game::AppRoot>& root)
        {
            // A missing root, a missing host, a panel of another class and a panel that is no
            // longer live all come out as null, so callers need just one test.
            const mrt::Ref<Game::IPanelHost> host = Host(root);
            const mrt::Ref<TPanel> panel = host ? mrt::As<TPanel>(host->FindPanel(mrt::TypeOf<TPanel>::Get())) : nullptr;
            return Game::IsLive(panel) ? panel : nullptr;
        }

        // Liveness is tested first, so the game object is asked for only on a part that passed
        // that test.
        bool ActiveInHierarchy(const mrt::Ref<VezozEngine::Component>& part)
        {
            return Game::IsLive(part) && part->get_gameObject()->get_activeInHierarchy();
        }

        // A tap on the button, when it shows: what its click runs. The lock
        // a previous dialog's answer set is the player's pause between taps,
        // which the rounds' frames do not wait out.
        bool Tap(const mrt::Ref<Game::ButtonWidget>& button)
        {
            // False means that nothing was clicked, which lets a caller chain taps and fall back
            // to another button or to closing directly.
            if (!ActiveInHierarchy(button))
                return false;
            // The lock is static, shared by the buttons rather than held by this one, so it has to
            // be cleared before the click is invoked.
            Game::ButtonWidget::set_IsLocked(false);
            button->InvokeClick();
            return true;
        }

        // The result is never empty: with no director, no company or an empty name it falls back
        // to the driver's header.
        mrt::Ref<mrt::String> CompanyName(const mrt::Ref<Game::AppRoot>& root)
        {
            const mrt::Ref<Game::GameDirector> director = root ? mrt::As<Game::GameDirector>(root->Director) : nullptr;
            if (director && director->Company && !mrt::String::IsNullOrEmpty(director->Company->name))
                return director->Company->name;
            return mrt::Str(kDriverHeader);
        }

        // A saved slot as the slot list and the copy choice show one: the
        // running company's, in the first numbered slot, with its figures
        // and its office level (a saved company's level is 1 or more).
        mrt::Ref<Game::SaveSlotMetadata> CompanySlot(const mrt::Ref<Game::AppRoot>& root)
        {
            // A new object is built on each call, so the copy choice, which needs two slots, gets
            // two separate ones with the same figures.
            auto slot = mrt::New<Game::SaveSlotMetadata>();
            slot->slotKey = mrt::Str(u"1");
            slot->companyName = CompanyName(root);
            // This level stays when there is no running company; cash, fans and week then keep the
            // values the new object started with.
            slot->officeLevel = 1;
            if (const mrt::Ref<Game::GameDirector> director = root ? mrt::As<Game::GameDirector>(root->Director) : nullptr; director && director->Company)
            {
                slot->cash = director->Company->cash;
                slot->fans = director->Company->audience;
                slot->weekCounter = director->Company->week;
                // Keeps the level at 1 or more: a company at level 0 is shown as 1, one at level 3
                // stays 3.
                slot->officeLevel = std::max(1, director->Company->officeLevel);
            }
            return slot;
        }

        mrt::Ref<Game::Notification> Notice(const mrt::Ref<Game::AppRoot>& root, bool withReplies)
        {
            // Without replies, the choices are left as the constructor set them; with replies,
            // they are two localized texts, looked up by the dialog panel's own button keys.
            auto notice = mrt::New<Game::Notification>(CompanyName(root), mrt::Str(kDriverText));
            if (withReplies)
                notice->choices = Game::Notification::Texts::From({Game::StaticHelpers::LocaGet(mrt::Str(Game::DialogPanel::kFirstButtonKey)),
                                                                Game::StaticHelpers::LocaGet(mrt::Str(Game::DialogPanel::kSecondButtonKey))});
            return notice;
        }

        // The notification dialog's closing step: the body still types, so it
        // is hurried; once its replies show, the first is tapped.
        void AnswerNotice(const mrt::Ref<Game::AppRoot>& root)
        {
            const auto dialog = ScenePanel<Game::NotificationDialog>(root);
            if (!dialog)
                return;
            // Returns right after the first reply that takes the tap, so one call answers at most
            // once. When no reply shows yet, the loop falls through to hurrying the body, and a
            // later closing step finds the replies.
            if (const auto& replies = dialog->get_ReplyButtons())
                for (const mrt::Ref<Game::ButtonWidget>& reply : *replies)
                    if (Tap(reply))
                        return;
            dialog->HurryBody(true);
        }

        bool NoticeShown(const mrt::Ref<Game::AppRoot>& root)
        {
            const auto dialog = ScenePanel<Game::NotificationDialog>(root);
            return dialog && dialog->get_IsShown();
        }

        mrt::Ref<Game::SaveSlotController> SlotController(const mrt::Ref<Game::AppRoot>& root)
        {
            const auto slots = ScenePanel<Game::SaveSlotsPanel>(root);
            // The controller is looked up below the panel's game object on each call instead of
            // being kept, so the result belongs to the panel the scene has now.
            const mrt::Ref<Game::SaveSlotController> controller =
                slots ? slots->get_gameObject()->GetComponentInChildren<Game::SaveSlotController>(true) : nullptr;
            return Game::IsLive(controller) ? controller : nullptr;
        }

        bool SlotsShown(const mrt::Ref<Game::AppRoot>& root)
        {
            const auto slots = ScenePanel<Game::SaveSlotsPanel>(root);
            return slots && slots->get_IsShown();
        }

        bool SlotMenuShown(const mrt::Ref<Game::AppRoot>& root)
        {
            const auto controller = SlotController(root);
            return controller && ActiveInHierarchy(controller->slotMenu);
        }

        bool TransferShown(const mrt::Ref<Game::AppRoot>& root)
        {
            const auto controller = SlotController(root);
            return controller && ActiveInHierarchy(controller->dialog);
        }

        bool QuestionShown(const mrt::Ref<Game::AppRoot>& root)
        {
            const auto dialog = ScenePanel<Game::DialogPanel>(root);
            return dialog && dialog->get_IsShown();
        }

        // The load list with a slot's menu over it, as a tap on the slot's
        // menu button opens it.
        void OpenSlotMenu(const mrt::Ref<Game::AppRoot>& root)
        {
            // The list is shown before the controller is asked for the menu, so that the menu
            // opens over a list that is already up.
            if (const mrt::Ref<Game::IPanelHost> host = Host(root))
                host->GetPanel<Game::ISaveSlotPanel>()->ShowLoad();
            if (const auto controller = SlotController(root))
                controller->OpenMenu(CompanySlot(root), false);
        }

        // What lies over the slot list closes first, the way a player closes
        // it (the question's "no", the transfer dialog's and the menu's
        // cancel), and then the list by its back route.
        void CloseOverSlots(const mrt::Ref<Game::AppRoot>& root)
        {
            // Each call closes one layer at most and then returns; Frame calls again on later
            // frames while anything still shows. With a delete question over the menu, the
            // question is answered first, and the menu and the list are left to later calls.
            if (QuestionShown(root))
            {
                // The panel can be used without another null test because QuestionShown has just
                // found it in the same call.
                Tap(ScenePanel<Game::DialogPanel>(root)->secondButton);
                return;
            }
            if (const auto controller = SlotController(root))
            {
                if (ActiveInHierarchy(controller->dialog))
                {
                    const mrt::Ref<Game::SaveTransferDialog>& dialog = controller->dialog;
                    // The taps are tried in order, and the close button only when the cancel
                    // button did not show. Close is called directly when neither could be tapped,
                    // so a dialog without a visible button still gets a closing step.
                    if (!Tap(dialog->cancelButton) && !Tap(dialog->closeButton))
                        dialog->Close();
                    return;
                }
                if (ActiveInHierarchy(controller->slotMenu))
                {
                    const mrt::Ref<Game::SlotActionsPopup>& menu = controller->slotMenu;
                    // Same order as for the transfer dialog: cancel, then the close button, then a
                    // direct Close.
                    if (!Tap(menu->cancelButton) && !Tap(menu->closeButton))
                        menu->Close();
                    return;
                }
            }
            // Reached only when no question, transfer dialog or menu is over the list, so the back
            // request is meant for the list itself.
            if (const auto slots = ScenePanel<Game::SaveSlotsPanel>(root); slots && slots->get_IsShown())
                slots->OnBackRequested();
        }

        // One of the four showing is enough for true, so a slot step counts as closed only when
        // the list and everything over it are gone. Testing the list alone could end the step with
        // a menu or question still up, which would then lie over the next step.
        bool SlotsOrOverThemShown(const mrt::Ref<Game::AppRoot>& root) { return SlotsShown(root) || SlotMenuShown(root) || TransferShown(root) || QuestionShown(root); }

        // Every dialog the game opens outside the UI state host, each the way
        // the game opens it (through the panel seams where the game goes
        // through them), with a driver's text.
        std::vector<PanelRounds::Step> DialogSteps(const mrt::Ref<Game::AppRoot>& root)
        {
            std::vector<PanelRounds::Step> steps;
            // The checks and closing steps several dialogs share, on the running game's scene.
            const auto questionShown = [root] { return QuestionShown(root); };
            // These lambdas hold their own reference to the root, because the steps are stored in
            // the object and run long after this function has returned.
            const auto noticeShown = [root] { return NoticeShown(root); };
            const auto answerNotice = [root] { AnswerNotice(root); };
            const auto slotsShown = [root] { return SlotsOrOverThemShown(root); };
            const auto closeOverSlots = [root] { CloseOverSlots(root); };
            // The confirmations and questions of the question box (a platform's
            // purchase, a withdrawal, a slot's overwrite, leaving a career).
            steps.push_back({"question", false,
                             [root] {
                                 // The answers are empty callbacks: the tap should close the box
                                 // and set nothing else going in the game.
                                 if (const mrt::Ref<Game::IPanelHost> host = Host(root))
                                     host->GetPanel<Game::IDialogPanel>()->ShowWithDefaultButtons(CompanyName(root), mrt::Str(kDriverText), mrt::String::Empty(),
                                                                                                   [] {}, [] {}, true);
                             },
                             questionShown, [root] {
                                 if (const auto dialog = ScenePanel<Game::DialogPanel>(root))
                                     Tap(dialog->secondButton);
                             }});
            // A queued notice of one reply, and one with a reply to choose.
            for (const bool withReplies : {false, true})
                steps.push_back({withReplies ? "notice with replies" : "notice", false,
                                 [root, withReplies] {
                                     // The flag is captured by value because the loop variable is
                                     // gone by the time the step runs. The loop adds two steps,
                                     // the plain notice first, and both close through
                                     // AnswerNotice.
                                     if (const mrt::Ref<Game::IPanelHost> host = Host(root))
                                         host->GetPanel<Game::INotificationDialog>()->Show(
                                             Notice(root, withReplies), [](mrt::Ref<Game::Notification>, mrt::Function<void()>, int32_t) {}, [] {});
                                 },
                                 noticeShown, answerNotice});
            // A platform maker's offer.
            steps.push_back({"platform message", false,
                             [root] {
                                 if (const mrt::Ref<Game::IPanelHost> host = Host(root))
                                     host->GetPanel<Game::INotificationDialog>()->ShowPlatform(CompanyName(root), mrt::Str(kDriverText), mrt::String::Empty(), false,
                                                                                                13, [] {});
                             },
                             noticeShown, answerNotice});
            // The main screen's yes-or-no question in the notification dialog.
            steps.push_back({"notice question", false,
                             [root] {
                                 // Here the panel class itself is called, not its interface on the
                                 // host. The question still shows in the same notification dialog,
                                 // so the shared check and closing step fit it too.
                                 if (const auto dialog = ScenePanel<Game::NotificationDialog>(root))
                                     dialog->ShowQuestion(CompanyName(root), mrt::Str(kDriverText), mrt::String::Empty(), false, [] {}, [] {});
                             },
                             noticeShown, answerNotice});
            // Notices read as pages: a tap finishes the typing or turns the page.
            steps.push_back({"notice pages", false,
                             [root] {
                                 // Two notices are passed so that there is a page to turn as well
                                 // as one to finish. One tap need not close the panel, and the
                                 // closing step is simply repeated until it no longer shows.
                                 if (const auto pages = ScenePanel<Game::NotificationPagesPanel>(root))
                                     pages->ShowPages(Game::Notification::Pages::From({Notice(root, false), Notice(root, false)}));
                             },
                             [root] {
                                 const auto pages = ScenePanel<Game::NotificationPagesPanel>(root);
                                 return pages && pages->get_IsVisible();
                             },
                             [root] {
                                 if (const auto pages = ScenePanel<Game::NotificationPagesPanel>(root))
                                     pages->OnTap();
                             }});
            // The load list, the choice between a slot's two copies, a slot's
            // menu, its transfer dialog both ways and its delete question.
            steps.push_back({"load list", false,
                             [root] {
                                 if (const mrt::Ref<Game::IPanelHost> host = Host(root))
                                     host->GetPanel<Game::ISaveSlotPanel>()->ShowLoad();
                             },
                             slotsShown, closeOverSlots});
            steps.push_back({"copy choice", false,
                             [root] {
                                 // The two slots have equal contents but are separate objects, as
                                 // CompanySlot builds a new one for each argument.
                                 if (const mrt::Ref<Game::IPanelHost> host = Host(root))
                                     host->GetPanel<Game::ISaveSlotPanel>()->AskSlotSource(CompanySlot(root), CompanySlot(root), [] {}, [] {}, true);
                             },
                             slotsShown, closeOverSlots});
            steps.push_back({"slot menu", false, [root] { OpenSlotMenu(root); }, slotsShown, closeOverSlots});
            steps.push_back({"transfer export", false,
                             [root] {
                                 // The menu is opened first with a slot, and the transfer dialog
                                 // is then asked of the same controller. Closing goes the other
                                 // way, through CloseOverSlots: the dialog, the menu if it still
                                 // shows, then the list.
                                 OpenSlotMenu(root);
                                 if (const auto controller = SlotController(root))
                                     controller->OpenExport();
                             },
                             slotsShown, closeOverSlots});
            steps.push_back({"transfer import", false,
                             [root] {
                                 OpenSlotMenu(root);
                                 if (const auto controller = SlotController(root))
                                     controller->OpenImport();
                             },
                             slotsShown, closeOverSlots});
            steps.push_back({"delete question", false,
                             [root] {
                                 // The question comes up in the shared dialog panel, which is why
                                 // the slot checks include QuestionShown; it is answered with the
                                 // second button, so the slot is not deleted.
                                 OpenSlotMenu(root);
                                 if (const auto controller = SlotController(root))
                                     controller->ConfirmDelete();
                             },
                             slotsShown, closeOverSlots});
            return steps;
        }
    }

    // The end round starts equal to the requested rounds; Frame moves it further out only when the
    // first comparison of the heap fails.
    PanelRounds::PanelRounds(int32_t rounds, const mrt::Ref<Game::AppRoot>& root) : m_Rounds(rounds), m_EndRound(rounds)
    {
        for (const char16_t* name : Game::UiStateNames())
        {
            // InGame is the state the other screens are closed into. As a step of its own it would
            // still show after its closing, use up its closing steps and fail the run.
            if (std::u16string_view(name) == Game::UiStateNames::InGame)
                continue;
            const std::u16string screen(name);
            // The machine is looked up at each use, so a step never holds on to a state host that
            // has since been replaced.
            const auto host = [] {
                const mrt::Ref<Game::UiStateHost> states = Game::UiStateHost::Current();
                return states && states->machine ? states->machine : nullptr;
            };
            m_Steps.push_back({mrt::ToUtf8(mrt::String::New(screen)), true,
                               [host, screen] {
                                   if (const auto machine = host())
                                       machine->ChangeState(mrt::String::New(screen));
                               },
                               [host, screen] {
                                   const auto machine = host();
                                   // With no machine or no current state the screen counts as not
                                   // shown, which fails an opening and completes a closing.
                                   const mrt::Ref<mrt::String> shown = machine ? machine->get_CurrentStateName() : nullptr;
                                   return shown && shown->View() == screen;
                               },
                               [host] {
                                   // A screen has no close of its own: changing to InGame makes
                                   // the current state's name differ, and that is what the check
                                   // above looks at.
                                   if (const auto machine = host())
                                       machine->ChangeState(mrt::Str(Game::UiStateNames::InGame));
                               }});
        }
        // Must be read before the dialogs are added, while the list holds nothing but screens.
        m_ScreenCount = m_Steps.size();
        for (Step& step : DialogSteps(root))
            m_Steps.push_back(std::move(step));
    }

    double PanelRounds::LiveHeapBytes()
    {
        // The function is declared weak, so its address is null when no sanitizer runtime is
        // linked in; it is tested before the call. With the sanitizer's heap in use, malloc's own
        // statistics would not describe the allocations.
        if (VzSanitizerHeapInUse() && &__sanitizer_get_current_allocated_bytes != nullptr)
            return static_cast<double>(__sanitizer_get_current_allocated_bytes());
        const struct mallinfo2 info = mallinfo2();
        // glibc counts allocations served from its arenas and blocks mapped separately in
        // different fields. Both are added, or large blocks would be missed.
        return static_cast<double>(info.uordblks + info.hblkhd);
    }

    std::string PanelRounds::Where() const
    {
        const Step& step = m_Steps[m_Step];
        // Rounds are counted from zero inside and from one in messages: m_Round 0 reads "in round
        // 1".
        return "in round " + std::to_string(m_Round + 1) + " the " + (step.isScreen ? "screen " : "dialog ") + step.name;
    }

    // Does one small piece of work per call and returns true when the run is over, finished or
    // failed. A step passes through three phases: neither flag set (to be opened), m_Open (shown
    // for its frames) and m_Closing (closing until it is gone).
    bool PanelRounds::Frame()
    {
        // Further calls after the end change nothing, so the readings stay as they were taken.
        if (m_Done)
            return true;
        // A wait of 3 set on one call uses up the next three calls, and the fourth goes on with
        // the step.
        if (m_Wait > 0)
        {
            --m_Wait;
            return false;
        }
        // True once per round, before its first step opens; m_Round is then the number of
        // completed rounds. Reading the heap at any other point would count a screen or dialog
        // that is still up.
        if (!m_Open && !m_Closing && m_Step == 0)
        {
            // Between two rounds: every screen and dialog is closed again.
            if (m_Round == kMeasuredRound)
                m_TenthBytes = LiveHeapBytes();
            if (m_Round == m_Rounds)
            {
                m_LastBytes = LiveHeapBytes();
                // A third reading of -1 means "not taken yet". If growth was too large, the run is
                // extended by as many rounds as lie between the two readings: with a measured
                // round of 10 and 50 rounds, the end would move to 90. Without the test on
                // m_Rounds, a shorter run could get an end round already behind it, which the
                // equality test below would never meet.
                if (!HeapHeld(m_TenthBytes, m_LastBytes, -1) && m_Rounds > kMeasuredRound)
                    m_EndRound = 2 * m_Rounds - kMeasuredRound;
            }
            // When the run was not extended, this holds on the same call that took the last
            // reading; otherwise the rounds go on and the extra reading is taken here.
            if (m_Round == m_EndRound)
            {
                if (m_EndRound != m_Rounds)
                    m_AgainBytes = LiveHeapBytes();
                m_Done = true;
                return true;
            }
        }
        const mrt::Ref<Game::UiStateHost> states = Game::UiStateHost::Current();
        // Opening and closing a screen quietly do nothing without a machine, so its absence is
        // reported here, before a step runs.
        if (!states || !states->machine)
            return Fail("the screens have no UI state host");
        const Step& step = m_Steps[m_Step];
        if (!m_Open && !m_Closing)
        {
            step.open();
            m_Open = true;
            m_Wait = kFramesEachWay;
            return false;
        }
        if (m_Open)
        {
            // Shown for its frames: it shows by now.
            if (!step.shown())
            {
                // For a screen the message also names the state the host is really in, or "none"
                // when it has no current state.
                if (step.isScreen)
                {
                    const mrt::Ref<mrt::String> shown = states->machine->get_CurrentStateName();
                    return Fail(Where() + " did not open (the host shows " + (shown ? mrt::ToUtf8(shown) : std::string("none")) + ")");
                }
                return Fail(Where() + " did not open");
            }
            m_Open = false;
            m_Closing = true;
            // The first closing step is counted here and gets the full wait; any further ones
            // follow on successive frames without a wait.
            m_CloseTries = 1;
            step.close();
            m_Wait = kFramesEachWay;
            return false;
        }
        if (step.shown())
        {
            // Tested before another step is made, so a dialog gets kCloseTries closing steps in
            // all, the first included, and fails on the following frame if it still shows.
            if (m_CloseTries >= kCloseTries)
                return Fail(Where() + " did not close in " + std::to_string(kCloseTries) + " closing steps");
            ++m_CloseTries;
            step.close();
            return false;
        }
        m_Closing = false;
        // Moves on once the step no longer shows. After the last step the index returns to 0 and
        // the round counts as completed; the next call then takes any reading that is due.
        if (++m_Step == m_Steps.size())
        {
            m_Step = 0;
            ++m_Round;
        }
        return false;
    }

    // Returns true so that Frame can hand the result straight back as "the run is over"; m_Done
    // stops later calls from going on after a failure.
    bool PanelRounds::Fail(const std::string& why)
    {
        m_Failure = "vezoz-player: -drive-panel-rounds: " + why + "\n";
        m_Done = true;
        return true;
    }

    bool PanelRounds::HeapHeld(double tenth, double last, double again)
    {
        // The limit is relative to the earlier reading and strict, and a heap that shrank passes.
        // With an allowance of 0.01, growth from 100,000 to 100,900 bytes holds and growth to
        // 102,000 does not.
        if (last - tenth < tenth * kAllowedGrowth)
            return true;
        // The further reading is compared with the last one, not with the first, so a single rise
        // that then levels off is accepted. With an allowance of 0.01, 100,000, 102,000 and
        // 102,500 hold, while 100,000, 102,000 and 104,000 do not. A negative value means there
        // was no further reading, and the first result stands.
        return again >= 0 && again - last < last * kAllowedGrowth;
    }

    bool PanelRounds::HeapKept() const { return HeapHeld(m_TenthBytes, m_LastBytes, m_AgainBytes); }

    // Formats the readings as they are and does not look at m_Failure, so the text does not tell
    // that a run broke off early.
    std::string PanelRounds::Report() const
    {
        char line[400];
        std::snprintf(line, sizeof line,
                      "panel rounds: %d of %zu screens and %zu dialogs, live heap after round %d: %.0f bytes, after round %d: %.0f bytes (%+.3f %%)\n",
                      m_Rounds, ScreenCount(), DialogCount(), kMeasuredRound, m_TenthBytes, m_Rounds, m_LastBytes,
                      m_TenthBytes > 0 ? (m_LastBytes - m_TenthBytes) / m_TenthBytes * 100.0 : 0.0);
        // Copied out of the buffer because the second part of the line is formatted into the same
        // one.
        std::string text = line;
        if (m_AgainBytes >= 0)
        {
            // The line's own end, then the rounds that looked again.
            text.pop_back();
            // This percentage is over the last requested round, matching the second comparison in
            // HeapHeld; a base of zero prints 0 instead of dividing by it.
            std::snprintf(line, sizeof line, "; looked at again, after round %d: %.0f bytes (%+.3f %% over round %d)\n", m_EndRound, m_AgainBytes,
                          m_LastBytes > 0 ? (m_AgainBytes - m_LastBytes) / m_LastBytes * 100.0 : 0.0, m_Rounds);
            text += line;
        }
        // Added only when the final verdict is bad: a run whose growth levelled off in the extra
        // rounds shows all three readings and no complaint.
        if (!HeapKept())
            text += "vezoz-player: -drive-panel-rounds: the live heap grew by 1 % or more between round " + std::to_string(kMeasuredRound) + " and round " +
                    std::to_string(m_Rounds) + (m_AgainBytes >= 0 ? " and again by round " + std::to_string(m_EndRound) : std::string()) + "\n";
        return text;
    }
}
