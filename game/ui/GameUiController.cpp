/*
 * Turns the notifications waiting in the company's queue into screens, dialogs or side entries,
 * and opens other UI states, confirmations and lookups. PresentQueuedNotifications starts a chain:
 * it reorders the queue, PresentNext picks an entry through NextToPresent, and PresentNotification
 * chooses how to show it from its header text. The shared list openPresentations records what is
 * open and which callbacks wait for it to close; AnswerNotification and the callbacks made by
 * OpenFor take these up, so the chain goes on. State changes run through EnterState, which first
 * collects the callbacks of the screens it replaces. Initialize needs Director to be set
 * beforehand for its ticker and its log.
 */
#include "game/ui/GameUiController.h"

#include <algorithm>
#include <map>

#include "game/flow/GameFlowStates.h"
#include "game/flow/UiFacade.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/KnowledgeService.h"
#include "game/rules/SalesSimulator.h"
#include "game/rules/TutorialController.h"
#include "game/model/messages/Notification.h"
#include "game/ui/NoticeBuilder.h"
#include "game/ui/StepSequencer.h"
#include "game/rules/PlatformCatalog.h"
#include "game/flow/StaffActionCallbacks.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/ui/widgets/EndEventScheduler.h"
#include "game/ui/widgets/PresetCatalog.h"
#include "Platform/ManagedRuntime/Box.h"
#include "managed/common-framework/Flow/AppStateMachine.h"

namespace Game
{
    // Fixed texts that creators put into a header in place of a title; the
    // index is the kind.
    const char16_t* const GameUiController::kKindKeys[kKindCount] = {
        // The reviews are raised by the review calculator under its command
        // header; the creation prompt, the interview and the finished game by
        // the director's step machine under its fixed headers; the yearly
        // show's result and invitation by the weekly step under its own, and
        // the final score by the end of the period's follow-up.
        ReviewCalculator::kReviewCommand, WeeklyProcessor::kMidYearResultHeader, GameDirector::kCreationPromptHeader, GameDirector::kInterviewHeader,
        u"kind_screen_notice_04", GameDirector::kFinishHeader, WeeklyProcessor::kMidYearInvitationHeader, CompanyAnnouncements::kFollowUpHeaderKey, u"kind_screen_notice_08", u"kind_selection",
        u"kind_screen_notice_10", u"kind_screen_notice_11", u"kind_screen_notice_12", u"kind_platform_offer", u"kind_model_notice",
        u"kind_screen_notice_15", u"kind_event",         StaffActionCallbacks::kAnalysisFinishedKind,
    };

    namespace
    {
        // Kinds that move ahead of the rest when a presentation starts. The list is just searched,
        // so the order written here has no effect on the order shown. An unknown header has kind
        // -1, which is not listed and so gets no priority.
        const int kPriorityKinds[] = {7, 1, 2, 8, 3, 15, 10, 9, 4, 11};

        // Reverse of kKindKeys, from header text to index. It is built on the first call and kept
        // for the life of the program.
        const std::map<std::u16string, int>& KindTable()
        {
            static const std::map<std::u16string, int> table = [] {
                std::map<std::u16string, int> t;
                // emplace keeps an entry that is already there, so if two kinds shared one text,
                // the lower index would win and the higher could not be reached through its
                // header.
                for (int i = 0; i < GameUiController::kKindCount; ++i)
                    t.emplace(GameUiController::kKindKeys[i], i);
                return t;
            }();
            return table;
        }


        // The flow state of each kind that simply shows its notification.
        const char16_t* NoticeStateOf(int kind)
        {
            // Kinds missing here (0 to 3, 5, 6, 13, 16 and 17) have branches of their own in
            // PresentNotification. For them the result is null, and EnterNoticeState then enters
            // nothing. A new kind that just shows its notification needs a line here as well as
            // its key in kKindKeys.
            switch (kind)
            {
                case 4: return NoticeState04::kName;
                case 7: return NoticeState07::kName;
                case 8: return NoticeState08::kName;
                case 9: return NoticeState09::kName;
                case 10: return NoticeState10::kName;
                case 11: return NoticeState11::kName;
                case 12: return NoticeState12::kName;
                case 14: return NoticeState14::kName;
                case 15: return NoticeState15::kName;
                default: return nullptr;
            }
        }

        const char16_t kPurchasePatternKey[] = u"platform_purchase_text";
        const char16_t kPurchaseTitleKey[] = u"platform_purchase_title";
        const char16_t kWithdrawalQuestionKey[] = u"withdraw_question";
        const char16_t kOfferHeaderKey[] = u"platform_offer_header";
        const char16_t kOfferPatternKey[] = u"platform_offer_text";
        const char16_t kNoticeHeaderKey[] = u"founder_notice_header";
        const char16_t kNoticePatternKey[] = u"founder_notice_text";
        const char16_t kNoticeSuffix[] = u"\n";
        const char16_t kNoticeIcon[] = u"icon_founder";
        const char16_t kDefaultNameKey[] = u"default_player_name";
        const char16_t kFallbackNameKey[] = u"fallback_player_name";
        // Purchase texts carry markers that become a line break and two spaces.
        const char16_t* const kPurchaseMarkers[3][2] = {{u"[br]", u"\n"}, {u"[sp]", u" "}, {u"[nbsp]", u" "}};
        // Name endings that ISpriteLookup::FindDefaultOrByFileName answers with one of the two
        // default sprites instead of a file search.
        const char16_t kFirstDefaultSuffix[] = u"_default_a";
        const char16_t kSecondDefaultSuffix[] = u"_default_b";

        // Replaces each occurrence from left to right and goes on searching behind the inserted
        // text, so a replacement that contains the marker is not replaced again. With "a[br]b" the
        // marker is found at 1, the text becomes a, line break, b, and the search resumes at 2.
        // The marker must not be empty, or the search would match at each position without end. A
        // null text comes back as null.
        mrt::Ref<mrt::String> ReplaceAll(const mrt::Ref<mrt::String>& text, std::u16string_view from, std::u16string_view to)
        {
            if (!text)
                return text;
            std::u16string s(text->View());
            for (size_t at = s.find(from); at != std::u16string::npos; at = s.find(from, at + to.size()))
                s.replace(at, from.size(), to);
            return mrt::Str(s);
        }
    }

    NoticeArgs::NoticeArgs(mrt::Ref<Game::Notification> notification, mrt::Function<void()> onDone)
        : Notification(std::move(notification)), OnDone(std::move(onDone))
    {
    }

    // The selection list exists from the start, so that PresentNotification can clear it for kind
    // 9 without a null test.
    GameUiController::GameUiController() : SelectionList(mrt::New<mrt::List<mrt::Ref<mrt::Object>>>()) {}

    GameUiController::~GameUiController() = default;

    // Gives the company's live list, not a copy: what callers insert or remove changes the company
    // itself. Without a director or a company the result is null, and the helpers below read that
    // as nothing queued.
    mrt::Ref<mrt::List<mrt::Ref<Notification>>> GameUiController::Queue() const
    {
        if (!Director || !Director->Company)
            return nullptr;
        return Director->Company->notificationQueue;
    }

    // Compares by identity, so another notification with the same texts stays queued. A
    // notification that is not in the queue is no error, which lets several steps of a chain
    // remove the same one.
    void GameUiController::RemoveFromQueue(const mrt::Ref<Notification>& n)
    {
        if (const auto queue = Queue(); queue && n)
        {
            for (int32_t i = 0; i < queue->Count(); ++i)
                if ((*queue)[i].Get() == n.Get())
                {
                    // RemoveAt shifts the later entries down, so the loop must not go on with the
                    // old index; the first match ends the search.
                    queue->RemoveAt(i);
                    return;
                }
        }
    }

    namespace
    {
        // first, then the others in order.
        GameUiController::Action Then(GameUiController::Action first, std::vector<GameUiController::Action> after)
        {
            // With nothing to append, the first action comes back unchanged, even when it is
            // empty. Callers rely on this: they test the result to learn whether there is anything
            // to run.
            if (after.empty())
                return first;
            // The actions are moved into the returned function, which owns them from here on.
            // Empty ones are skipped when it runs, so neither the first nor the later ones need to
            // be set.
            return [first = std::move(first), after = std::move(after)]() {
                if (first)
                    first();
                for (const GameUiController::Action& a : after)
                    if (a)
                        a();
            };
        }
    }

    bool GameUiController::IsQueued(const Notification* n) const
    {
        if (const auto queue = Queue(); queue && n)
            for (const mrt::Ref<Notification>& q : *queue)
                if (q.Get() == n)
                    return true;
        return false;
    }

    // A record counts only while its queue is the current one. After a change of company the old
    // records no longer hold anything back, even before NextToPresent clears them out.
    bool GameUiController::IsOpen(const Notification* n) const
    {
        const auto queue = Queue();
        for (const OpenPresentation& open : openPresentations)
            if (open.notification.Get() == n && open.queue.Get() == queue.Get())
                return true;
        return false;
    }

    // Records the notification as open and returns the callback that closes it: the callback drops
    // the record, runs onDone, then runs what was waiting. It has to be called before the screen
    // or dialog opens, so that one closing at once still finds its record. A null notification
    // gets no record, and onDone comes back as it was.
    GameUiController::Action GameUiController::OpenFor(const mrt::Ref<Notification>& n, bool dialog, Action onDone)
    {
        if (!n)
            return onDone;
        const auto queue = Queue();
        bool found = false;
        for (OpenPresentation& open : openPresentations)
            if (open.notification.Get() == n.Get())
            {
                // An existing record is reused and keeps its waiting callbacks; just the queue and
                // the form of display are renewed. This keeps one record per notification, which
                // TakeWaiting counts on when it stops at the first match.
                open.queue = queue;
                open.dialog = dialog;
                found = true;
            }
        if (!found)
            openPresentations.push_back({n, queue, dialog, {}});
        // The callback may outlive the controller, so it holds it weakly. If the controller is
        // gone there is nothing waiting to collect, but onDone still runs.
        const mrt::WeakRef<GameUiController> self(mrt::Ref<GameUiController>(this));
        return [self, n, onDone]() {
            // The record is taken away before any callback runs. A callback may present the next
            // notification, and that must no longer see this one as open. Since the record then
            // stops holding the notification back, it should have left the queue by now, or it can
            // be picked again.
            std::vector<Action> waiting;
            if (mrt::Ref<GameUiController> c = self.Lock())
                waiting = c->TakeWaiting(n.Get());
            if (const Action done = Then(onDone, std::move(waiting)))
                done();
        };
    }

    // Moves the waiting callbacks out and erases the record in one step, so they cannot be run
    // twice through it. Without a record the result is empty.
    std::vector<GameUiController::Action> GameUiController::TakeWaiting(const Notification* n)
    {
        std::vector<Action> waiting;
        for (size_t i = 0; i < openPresentations.size(); ++i)
            if (openPresentations[i].notification.Get() == n)
            {
                waiting = std::move(openPresentations[i].waiting);
                openPresentations.erase(openPresentations.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        return waiting;
    }

    // Closes a presentation whose own callback did not do it, such as a platform offer or a screen
    // that dealt with its notification at once. If the record is already gone, nothing runs.
    void GameUiController::CloseFor(const Notification* n)
    {
        if (const Action waiting = Then(nullptr, TakeWaiting(n)))
            waiting();
    }

    // Clears out finished records, then returns the first queued notification that is not open, or
    // null. onDone is changed in place: it takes on the callbacks of the cleared records, so the
    // caller must go on with the changed one even when the result is null. With the queue A, B and
    // A open as a screen, the result is B.
    mrt::Ref<Notification> GameUiController::NextToPresent(bool collecting, Action& onDone)
    {
        const auto queue = Queue();
        if (!queue)
            return nullptr;
        // Entries of another queue, and screens whose notification has left
        // the queue, are over; what waited on them goes on with this chain.
        std::vector<Action> carried;
        // The index moves on only when the record stays; after an erase the next record has
        // slipped into the same place.
        for (size_t i = 0; i < openPresentations.size();)
        {
            OpenPresentation& open = openPresentations[i];
            // Dialog records are spared the queue test, because an ordinary notification is taken
            // out of the queue before its dialog opens. Tested like a screen, its record would be
            // dropped while the dialog is still showing.
            if (open.queue.Get() != queue.Get() || (!open.dialog && !IsQueued(open.notification.Get())))
            {
                for (Action& w : open.waiting)
                    carried.push_back(std::move(w));
                openPresentations.erase(openPresentations.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }
        onDone = Then(std::move(onDone), std::move(carried));
        // A fresh start shows nothing over an open dialog; the dialog's answer goes on with the
        // queue. A chained call comes from such an answer and skips this test.
        if (collecting)
            for (const OpenPresentation& open : openPresentations)
                if (open.dialog)
                    return nullptr;
        for (const mrt::Ref<Notification>& n : *queue)
            if (n && !IsOpen(n.Get()))
                return n;
        return nullptr;
    }

    // Shows the next notification, or decides when the chain is over. chained is true when an
    // answered dialog leads on, false for a fresh start. Suppose the queue holds just A, which is
    // open as a screen, and a second start brings callback c: nothing is left to show, so c is put
    // on A's record and runs after A's own callback.
    void GameUiController::PresentNext(Action onDone, bool chained)
    {
        // This call must come before onDone is moved on, since it may add the callbacks of
        // finished presentations to it.
        const mrt::Ref<Notification> next = NextToPresent(!chained, onDone);
        if (next)
        {
            PresentNotification(next, std::move(onDone), chained);
            return;
        }
        if (!onDone)
            return;
        // Nothing else to show: the chain ends when what is open closes (the
        // dialog first: it goes on with the queue).
        OpenPresentation* wait = nullptr;
        // Takes the first record, then swaps it for the first dialog if there is one. For a
        // screen, a dialog and another screen, the dialog in the middle is chosen.
        for (OpenPresentation& open : openPresentations)
            if (!wait || (open.dialog && !wait->dialog))
                wait = &open;
        // With no record left to wait for, the callback runs at once; otherwise whoever started
        // the chain would not hear of its end.
        if (wait)
            wait->waiting.push_back(std::move(onDone));
        else
            onDone();
    }

    void GameUiController::PlayClick()
    {
        if (Sound)
            Sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0);
    }

    // The header has to match a key exactly. Null and unknown headers both give -1, which sends
    // the notification down the ordinary path of PresentNotification.
    int GameUiController::KindOf(const mrt::Ref<mrt::String>& header)
    {
        if (!header)
            return -1;
        const auto& table = KindTable();
        const auto it = table.find(std::u16string(header->View()));
        return it == table.end() ? -1 : it->second;
    }

    void GameUiController::SetStaffActions(const mrt::Ref<StaffActionCatalog>& actions) { StaffActions = actions; }

    // The way back from KindOf: an index outside the table gives null rather than reading past the
    // array.
    mrt::Ref<mrt::String> GameUiController::KindKey(int kind)
    {
        return kind >= 0 && kind < kKindCount ? mrt::Str(kKindKeys[kind]) : nullptr;
    }

    bool GameUiController::IsPriorityKind(const Notification* n)
    {
        if (!n)
            return false;
        const int kind = KindOf(n->header);
        return std::find(std::begin(kPriorityKinds), std::end(kPriorityKinds), kind) != std::end(kPriorityKinds);
    }

    // ---- presentation ----

    void GameUiController::PresentQueuedNotifications(Company*, mrt::Function<void()> onDone) { PresentQueuedNotifications(std::move(onDone)); }

    // Starts a fresh chain. An empty or absent queue counts as a finished one, so onDone runs
    // straight away.
    void GameUiController::PresentQueuedNotifications(Action onDone)
    {
        const auto queue = Queue();
        if (!queue || queue->Count() == 0)
        {
            if (onDone)
                onDone();
            return;
        }
        // The matches are collected first, because moving entries while walking the queue would
        // disturb the walk.
        std::vector<mrt::Ref<Notification>> priority;
        for (const mrt::Ref<Notification>& n : *queue)
            if (IsPriorityKind(n.Get()))
                priority.push_back(n);
        // Each one is put at the very front, so the priority entries end up in reverse order. From
        // A, P1, B, P2 the queue becomes P1, A, B, P2 and then P2, P1, A, B; the others keep their
        // order.
        for (const auto& n : priority)
        {
            RemoveFromQueue(n);
            queue->Insert(0, n);
        }
        // Lowered before anything is shown, because a callback run from inside PresentNext may
        // reach SetPendingCallback, which sets the flag again from the queue as it is then.
        HasQueuedNotifications = false;
        PresentNext(std::move(onDone), false);
    }

    // Shows one notification in the form its header asks for. Known kinds go to their screens or
    // panels; anything else becomes a side entry or a dialog. Who takes the notification out of
    // the queue differs by path: screens keep it queued while they are open, while the ordinary
    // path removes it before showing. The reporter hears of it before the form is chosen.
    void GameUiController::PresentNotification(mrt::Ref<Notification> n, Action onDone, bool chained)
    {
        if (!n)
            return;
        if (Reporter)
            Reporter->Report(Director, mrt::Str(kPresentedEvent));
        // The closing words after the final score open the game's end, whose
        // pages tell them: a side entry would let the career run on past it.
        if (mrt::String::Equals(n->eventId, mrt::Str(EndEventScheduler::kEventId)))
        {
            RemoveFromQueue(n);
            if (onDone)
                onDone();
            EnterState(mrt::Str(GameOverState::kName), nullptr);
            return;
        }
        // From here on a known kind returns inside this block, so the code after it sees only
        // headers that are not in the table.
        const int kind = KindOf(n->header);
        if (kind >= 0)
        {
            // A flow state's notification stays queued while its screen is
            // open (the screen deals with it); meanwhile it is not shown again.
            const bool screen = kind != 1 && kind != 6 && kind != 13 && kind != 16 && kind != 17;
            // onDone is replaced by the wrapped callback, so the branches below must pass on this
            // one and not the original, or the record would stay behind when the screen closes.
            if (screen)
                onDone = OpenFor(n, false, std::move(onDone));
            // The state entered below is this screen's.
            struct Entering
            {
                // Marks which notification's screen is being entered, so that TakeReplacedScreens
                // spares its new record. The old value is put back on leaving the block, because a
                // callback run inside may present another notification and come through here
                // again.
                const Notification*& slot;
                const Notification* before;
                Entering(const Notification*& s, const Notification* n) : slot(s), before(s) { slot = n; }
                ~Entering() { slot = before; }
            } entering(enteringFor, screen ? n.Get() : nullptr);
            bool pause = true;
            switch (kind)
            {
                case 0: EnterReview(n, onDone); break;
                case 1:
                case 6:
                    // These two kinds go to the side panel, which does not hold the player up, so
                    // the game is not paused for them.
                    ShowInDisplay(n, onDone);
                    pause = false;
                    break;
                case 2: EnterCreationPrompt(n, onDone); break;
                case 3: EnterChoices(n, onDone); break;
                case 5: WrapUpDevelopment(n, onDone); break;
                case 9:
                    // The list is shared, so entries from an earlier selection are cleared before
                    // the state opens.
                    SelectionList->Clear();
                    EnterNoticeState(kind, n, onDone);
                    break;
                case kChoiceKind:
                    EnterChoice(n, onDone);
                    break;
                case 13:
                    // The offer pauses before its dialog opens and the dialog's
                    // close resumes: pausing after it would stop for good a game
                    // whose dialog closed at once, or an offer that was dropped.
                    OpenPlatformOffer(n, onDone);
                    pause = false;
                    break;
                case 16:
                    // Nothing shows an event notification of its own; left at
                    // the front it would block every later one, so it goes.
                    if (Log)
                        Log->Error(mrt::Str(kKindSixteenError) + n->header);
                    RemoveFromQueue(n);
                    pause = false;
                    if (onDone)
                        onDone();
                    break;
                case 17:
                    pause = false;
                    ShowAnalysisResults(n, onDone);
                    break;
                default: EnterNoticeState(kind, n, onDone); break;
            }
            // A screen that dealt with its notification at once is closed.
            if (screen && !IsQueued(n.Get()))
                CloseFor(n.Get());
            // The wrap-up without a project resumes the game itself.
            if (pause && Director && !(kind == 5 && !(Director->Company && Director->Company->currentProject)))
                Director->PauseGame(true);
            return;
        }

        // A header still enclosed in the placeholder marks names a kind that is not in the table,
        // so there is no screen for it. It is logged and dropped, and onDone runs so that the
        // chain does not stop here.
        const mrt::Ref<mrt::String>& header = n->header;
        if (header && header->StartsWith(kPlaceholderOpen) && header->EndsWith(kPlaceholderClose))
        {
            // Left in the queue it would be met first by every later
            // presentation and hold back all that follow it.
            if (Log)
                Log->Error(mrt::Str(kPlaceholderError) + header);
            RemoveFromQueue(n);
            if (onDone)
                onDone();
            return;
        }
        RemoveFromQueue(n);
        // A first page does not hold the chain: onDone runs before it is shown. The action text
        // then decides the form: with the dialog marker in front it pauses the game and opens a
        // dialog, without it the page goes to the side panel and the game runs on.
        if (n->isFirstPage)
        {
            if (onDone)
                onDone();
            if (n->actionText && n->actionText->StartsWith(kDialogMarker))
            {
                if (Director)
                    Director->PauseGame(true);
                // No callback is handed over, since onDone has already run above and must not run
                // a second time.
                OpenNotificationDialog(n, nullptr);
            }
            else if (Screens)
            {
                // The side panel takes a list, so the single notification is wrapped in one.
                auto one = mrt::New<mrt::List<mrt::Ref<Notification>>>();
                one->Add(n);
                Screens->GetPanel<ISideNotificationPanel>()->Show(one);
            }
            if (Director)
                Director->ShowDueNotificationsNow();
            return;
        }
        if (!chained)
            return;
        OpenNotificationDialog(n, std::move(onDone));
        if (Director)
            Director->PauseGame(true);
    }

    // Opens the dialog form of a notification. Kinds 1 and 6 have a state of their own that takes
    // the callback in its arguments; other headers use the shared dialog panel, whose answer
    // returns through AnswerNotification.
    void GameUiController::OpenNotificationDialog(mrt::Ref<Notification> n, Action onDone)
    {
        if (!n)
            return;
        const int kind = KindOf(n->header);
        if (kind == 1)
        {
            OpenKindOneNotice(n, std::move(onDone));
            return;
        }
        if (kind == 6)
        {
            EnterState(mrt::Str(MidYearEventState::kName), mrt::New<NoticeArgs>(n, std::move(onDone)));
            return;
        }
        if (!Screens)
            return;
        // The returned callback is left unused on purpose of the flow here: AnswerNotification
        // takes the waiting callbacks itself. The record alone is needed, so that NextToPresent
        // knows a dialog is open.
        OpenFor(n, true, nullptr);
        const mrt::WeakRef<GameUiController> self(mrt::Ref<GameUiController>(this));
        Screens->GetPanel<INotificationDialog>()->Show(
            n,
            [self](mrt::Ref<Notification> answered, mrt::Function<void()> done, int32_t index) {
                if (mrt::Ref<GameUiController> c = self.Lock())
                    c->AnswerNotification(answered, std::move(done), index);
            },
            std::move(onDone));
    }

    void GameUiController::OpenKindOneNotice(mrt::Ref<Notification> n, Action onDone)
    {
        EnterState(mrt::Str(NoticeState01::kName), mrt::New<NoticeArgs>(n, std::move(onDone)));
    }

    // Runs when the player answers a dialog: close the record, apply the answer, resume the game,
    // then go on with the following page or the rest of the queue. The answer is applied before
    // the queue is looked at, so notifications that it adds take part in the same chain.
    void GameUiController::AnswerNotification(mrt::Ref<Notification> n, Action onDone, int32_t answerIndex)
    {
        PlayClick();
        // The dialog is closed: what waited for it goes on after this chain.
        onDone = Then(std::move(onDone), TakeWaiting(n.Get()));
        RemoveFromQueue(n);
        if (Rules && n)
            Rules->ApplyNotificationAnswer(n, answerIndex, 0);
        if (!Director || !Director->Company)
            return;
        Director->ResumeGame(true);
        // The closing words of a career lead to the end of the game, where
        // the player continues from the checkpoint or leaves.
        if (n && mrt::String::Equals(n->eventId, mrt::Str(EndEventScheduler::kEventId)))
        {
            if (onDone)
                onDone();
            EnterState(mrt::Str(GameOverState::kName), nullptr);
            return;
        }
        const auto queue = Queue();
        // The following page inherits the dialog flag and goes in front of everything else, so
        // pages of one message stay together. With X and page two queued, the order becomes page
        // two, X.
        if (n && n->next)
        {
            n->next->dialogFlag = n->dialogFlag;
            // A page collected with its first page is queued already: it
            // moves to the front rather than coming twice.
            RemoveFromQueue(n->next);
            queue->Insert(0, n->next);
        }
        // An empty queue ends the chain here. Otherwise the callback travels on with PresentNext
        // and runs when the later notifications are done.
        if (queue->Count() == 0)
        {
            if (onDone)
                onDone();
            return;
        }
        PresentNext(std::move(onDone), true);
    }

    // Side entries do not block: the notification leaves the queue and onDone runs before the
    // panel shows it. Removal has to come first, as onDone may present the next one and would
    // otherwise meet this one again.
    void GameUiController::ShowInDisplay(mrt::Ref<Notification> n, Action onDone)
    {
        RemoveFromQueue(n);
        if (onDone)
            onDone();
        if (Screens && n)
        {
            auto one = mrt::New<mrt::List<mrt::Ref<Notification>>>();
            one->Add(n);
            Screens->GetPanel<ISideNotificationPanel>()->Show(one);
        }
    }

    // Stores one callback for later and refreshes HasQueuedNotifications. Called with null it does
    // just the refresh and leaves a stored callback in place; it does not clear it.
    // ConfirmWithdrawal uses it that way.
    void GameUiController::SetPendingCallback(Action callback)
    {
        const auto queue = Queue();
        HasQueuedNotifications = queue && queue->Count() > 0;
        if (!callback)
            return;
        // The first callback is kept. A second one is logged and dropped rather than overwriting
        // it, so the earlier caller does not lose its turn.
        if (PendingCallback)
        {
            if (Log)
                Log->Error(mrt::Str(kSecondCallbackError));
            return;
        }
        PendingCallback = std::move(callback);
    }

    // The project is abandoned even when there is no notification to discard; the missing one is
    // just logged.
    void GameUiController::DiscardAndCloseProject(mrt::Ref<Notification> n)
    {
        if (n)
            RemoveFromQueue(n);
        else if (Log)
            Log->Error(mrt::Str(kNullDiscardError));
        if (Director)
            Director->AbandonProject();
    }

    // ---- flow states of the special kinds ----

    std::vector<GameUiController::Action> GameUiController::TakeReplacedScreens()
    {
        // A new state takes the place of the open screen, so the records of screens are dropped
        // here, while dialogs and the screen now being entered stay. If A is open with w waiting
        // and B is being entered, A's record goes and w moves to B's list. With no screen being
        // entered, w is returned to the caller instead.
        std::vector<Action> carried;
        OpenPresentation* entered = nullptr;
        for (size_t i = 0; i < openPresentations.size();)
        {
            OpenPresentation& open = openPresentations[i];
            if (open.dialog || open.notification.Get() == enteringFor)
            {
                // The pointer stays valid through the loop: later erases happen behind this
                // element, and erasing from a vector moves only what follows the erased place.
                // Records hold no null notification, so an empty enteringFor matches none.
                if (open.notification.Get() == enteringFor)
                    entered = &open;
                ++i;
                continue;
            }
            for (Action& w : open.waiting)
                carried.push_back(std::move(w));
            openPresentations.erase(openPresentations.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (entered)
        {
            // Callbacks of the replaced screens wait for the new one to close, as the chain they
            // belong to is not over yet. The list is then emptied, so the caller does not run them
            // as well.
            for (Action& w : carried)
                entered->waiting.push_back(std::move(w));
            carried.clear();
        }
        return carried;
    }

    // The one way into a flow state from this controller's own openers. The state machine is used
    // when there is one, otherwise the screens service. Callbacks of replaced screens are
    // collected before the change, so they cannot be mistaken for the new screen's, and run after
    // it, so that what they open comes on top of the new state.
    void GameUiController::EnterState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument)
    {
        // Empty when nothing was replaced, which is why it is tested before both calls below.
        const Action replaced = Then(nullptr, TakeReplacedScreens());
        if (StateMachine)
        {
            // The change runs as a routine of the machine's behaviour.
            if (StateMachine->get_isActiveAndEnabled())
                StateMachine->ChangeState(stateName, argument);
            else if (Log)
                Log->Warning(mrt::Str(kNoStateMachineWarning) + stateName);
            if (replaced)
                replaced();
            return;
        }
        if (Screens)
            Screens->EnterState(stateName, argument);
        else if (Log)
            Log->Warning(mrt::Str(kNoStateMachineWarning) + stateName);
        if (replaced)
            replaced();
    }

    // Marks the reviews of the latest release as seen before the state opens. The latest is the
    // last entry of releasedGames; without a release, or without its details, the state is entered
    // all the same.
    void GameUiController::EnterReview(mrt::Ref<Notification> n, Action onDone)
    {
        if (Director && Director->Company && Director->Company->releasedGames && Director->Company->releasedGames->Count() > 0)
            if (const mrt::Ref<GameProject>& last = (*Director->Company->releasedGames)[Director->Company->releasedGames->Count() - 1];
                last && last->details)
                last->details->ReviewSeen = true;
        EnterState(mrt::Str(ReviewState::kName), mrt::New<NoticeArgs>(n, std::move(onDone)));
    }

    // Enters the prompt at page 0, the first. The notification stays queued while the state is
    // open.
    void GameUiController::EnterCreationPrompt(mrt::Ref<Notification> n, Action onDone)
    {
        auto args = mrt::New<CreationPromptArgs>();
        args->Notification = n;
        args->OnDone = std::move(onDone);
        args->Page = 0;
        EnterState(mrt::Str(NoticeState02::kName), args);
    }

    // The state receives the notification's payload as its choices. The notification itself is
    // kept by the completion callback, which is what takes it out of the queue in the end.
    void GameUiController::EnterChoices(mrt::Ref<Notification> n, Action onDone)
    {
        const mrt::WeakRef<GameUiController> self(mrt::Ref<GameUiController>(this));
        OpenChoicesState(n ? n->payload : nullptr, [self, n, onDone]() {
            if (mrt::Ref<GameUiController> c = self.Lock())
            {
                // Removal comes before onDone. onDone drops the open record and may go on with the
                // queue; if the notification were still in it, it would no longer count as open
                // and could be shown again.
                const auto queue = c->Queue();
                if (queue && queue->Count() > 0)
                    c->RemoveFromQueue(n);
            }
            if (onDone)
                onDone();
        });
    }

    void GameUiController::EnterChoice(mrt::Ref<Notification> n, Action onDone)
    {
        // The command's variant says what is chosen: a kind of preset start
        // opens the preset picker, any other the research choice.
        const mrt::Ref<mrt::String> variant = Director && Director->Pending ? Director->Pending->kind : nullptr;
        if (mrt::New<PresetCatalog>()->OffersKind(variant))
            EnterState(mrt::Str(ScreenState15::kName), mrt::New<NoticeArgs>(n, std::move(onDone)));
        else
            EnterNoticeState(kChoiceKind, n, std::move(onDone));
    }

    // A kind without a state name enters nothing, and its callback is then not handed to anyone.
    // Callers must pass kinds that NoticeStateOf knows.
    void GameUiController::EnterNoticeState(int kind, mrt::Ref<Notification> n, Action onDone)
    {
        if (const char16_t* name = NoticeStateOf(kind))
            EnterState(mrt::Str(name), mrt::New<NoticeArgs>(n, std::move(onDone)));
    }

    // Ends the development phase. The staff are released first; then either the release state
    // opens for the current project or, without a project, the creation step is advanced directly.
    // The company must have a staff list, since it is walked without a test.
    void GameUiController::WrapUpDevelopment(mrt::Ref<Notification> n, Action onDone)
    {
        if (!Director || !Director->Company)
            return;
        Company& company = *Director->Company;
        for (const mrt::Ref<Character>& member : *company.staff)
        {
            if (!member)
                continue;
            // Only members who are developing become idle and lose their item; those busy with
            // something else keep their state. Outstanding work is cleared for both.
            if (member->state == StaffState::Developing)
            {
                member->state = StaffState::Idle;
                member->assignedItem = nullptr;
            }
            member->ClearOutstanding();
        }
        Director->GetUiFacade()->ResetAfterResult();
        // With a project, the notification and the callback go along to the release state, and the
        // notification remains queued while that is open.
        if (company.currentProject)
        {
            auto args = mrt::New<ReleaseArgs>();
            args->Notification = n;
            args->OnDone = std::move(onDone);
            EnterState(mrt::Str(ReleaseState::kName), args);
            return;
        }
        Director->ResumeGame(true);
        if (DataRegistry)
            DataRegistry->UnlockNewResearchItems(&company);
        // Taken out before onDone runs, as the chain would otherwise find it again.
        // PresentNotification then sees that it has left the queue and calls CloseFor, which finds
        // no record if onDone has already dropped it.
        if (company.notificationQueue->Count() > 0)
            RemoveFromQueue(n);
        Director->AdvanceCreationStep();
        if (onDone)
            onDone();
    }

    void GameUiController::OpenPlatformOffer(mrt::Ref<Notification> n, Action)
    {
        mrt::Ref<Platform> platform;
        // The notification's text holds the id of the platform on offer, not words to display. The
        // list is held by a variable in the loop header, so that it lives as long as the walk over
        // it.
        if (Platforms)
            for (const mrt::Ref<PlatformCatalog::Platforms> platforms = Platforms->GetAllPlatforms(); const mrt::Ref<Platform>& p : *platforms)
                if (p && n->text && p->id == n->text)
                {
                    platform = p;
                    break;
                }
        if (!platform)
        {
            // Nothing to offer: the notice would otherwise stay at the front.
            if (Log)
                Log->Error(mrt::Str(kUnknownPlatformError) + n->text);
            RemoveFromQueue(n);
            return;
        }
        if (Director)
            Director->PauseGame(true);
        // The notification stays queued until the dialog closes; this record keeps it from being
        // presented a second time in the meantime. The returned callback is not used, because the
        // dialog's own handler ends with CloseFor.
        OpenFor(n, true, nullptr);
        // The icon name is looked up for the current week; without a company, week 0 is used.
        const double week = Director && Director->Company ? Director->Company->week : 0;
        const auto text = StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kOfferPatternKey)), {platform->name, platform->Maker});
        const mrt::WeakRef<GameUiController> self(mrt::Ref<GameUiController>(this));
        Screens->GetPanel<INotificationDialog>()->ShowPlatform(StaticHelpers::LocaGet(mrt::Str(kOfferHeaderKey)), text,
                                                               Platforms->GetIconName(platform.Get(), week), n->dialogFlag, 13, [self, n]() {
                                                                   mrt::Ref<GameUiController> c = self.Lock();
                                                                   if (!c)
                                                                       return;
                                                                   c->PlayClick();
                                                                   // Removal comes first and CloseFor last. CloseFor
                                                                   // runs the waiting callbacks, which may present the
                                                                   // next notification, and by then this one must be
                                                                   // out of the queue and the game resumed.
                                                                   c->RemoveFromQueue(n);
                                                                   if (c->Director)
                                                                       c->Director->ResumeGame(true);
                                                                   if (c->Reporter)
                                                                       c->Reporter->Report(c->Director, mrt::Str(kPlatformOfferClosedEvent));
                                                                   c->CloseFor(n.Get());
                                                               });
    }

    // ---- status, tick, views ----

    void GameUiController::Initialize()
    {
        // Log is not among the injected fields, so the director's is taken when none was set. This
        // comes before anything below can want to log.
        if (!Log && Director)
            Log = Director->Log;
        const mrt::WeakRef<GameUiController> self(mrt::Ref<GameUiController>(this));
        // The listener is stored in the controller itself, so a strong reference would form a
        // cycle and keep the controller alive for good. A second call of Initialize would add a
        // second listener.
        RefreshListeners.push_back([self]() {
            if (mrt::Ref<GameUiController> c = self.Lock())
                c->RefreshViewSymbols();
        });
        // The director then calls Tick on this controller, which drives the view updates.
        if (Director)
            Director->AddTicker(this);
        // The director offers the research items for the project in the making.
        if (!OfferedResearchItems)
            OfferedResearchItems = [self]() -> mrt::Ref<ResearchItems> {
                const mrt::Ref<GameUiController> c = self.Lock();
                if (!c || !c->Director)
                    return nullptr;
                const mrt::Ref<Company>& company = c->Director->Company;
                const mrt::Ref<GameProject> project = company ? company->currentProject : nullptr;
                return c->Director->GetOfferedResearchItems(project ? project->GetExtraIds() : nullptr);
            };
    }

    void GameUiController::Tick(double)
    {
        if (Views)
            Views->UpdateViews();
    }

    // Redraws both panels for the given company, which need not be the director's. Unlike
    // RefreshStatus it does not call the refresh listeners.
    void GameUiController::RefreshStatusFor(Company* company)
    {
        if (!company || !Screens)
            return;
        PanelOf(m_StatusDisplay)->ShowCompany(company);
        PanelOf(m_MainScreen)->Refresh(company);
    }

    // Redraws for the director's company and then tells the listeners. The listeners run even when
    // there are no screens.
    void GameUiController::RefreshStatus()
    {
        if (Screens)
        {
            PanelOf(m_StatusDisplay)->ShowCompany(Director ? Director->Company.Get() : nullptr);
            PanelOf(m_MainScreen)->Refresh(nullptr);
        }
        // Walks a copy, because a listener may add another one while running; growing the original
        // vector would make the loop's iterators invalid.
        const std::vector<Action> listeners = RefreshListeners;
        for (const Action& listener : listeners)
            if (listener)
                listener();
    }

    void GameUiController::RefreshViewSymbols()
    {
        if (Views)
            Views->UpdateViewSymbols();
    }

    // ---- overlay and flow-state openers ----

    void GameUiController::ShowOverlayThen(Action action)
    {
        // The action runs as soon as the overlay has been told to show, and also when there are no
        // screens, so callers can put the rest of their work into it.
        if (Screens)
            Screens->GetPanel<IOverlayPanel>()->SetShown(true, false);
        if (action)
            action();
    }

    // The controller's own flag is asked first; only when it is not set does the panel decide.
    // Without screens the answer is then no.
    bool GameUiController::IsOverlayShown()
    {
        if (overlayShown)
            return true;
        const mrt::Ref<IOverlayPanel> overlay = Screens ? Screens->GetPanel<IOverlayPanel>() : nullptr;
        return overlay && overlay->IsShown();
    }

    void GameUiController::HideOverlayThen(Action action)
    {
        if (Screens)
            Screens->GetPanel<IOverlayPanel>()->SetShown(false, false);
        if (action)
            action();
    }

    bool GameUiController::HasStaffSearch() const { return Director && Director->UiState && Director->UiState->StaffSearch; }

    void GameUiController::OpenProgressState()
    {
        // The office camera's stop, boxed as a nullable is: no stop gives null.
        const CompanyProgress* progress = Director && Director->Company ? Director->Company->progress.Get() : nullptr;
        mrt::Ref<mrt::Object> stop;
        if (progress && progress->CameraStop.hasValue)
            stop = mrt::BoxValue(progress->CameraStop.Value());
        EnterState(mrt::Str(ProgressState::kName), stop);
    }

    // A search in progress is not replaced: with one stored in the UI state the call does nothing,
    // and the option is dropped.
    void GameUiController::OpenStaffSearchState(int32_t option)
    {
        if (HasStaffSearch())
            return;
        EnterState(mrt::Str(StaffSearchState::kName), mrt::BoxValue(option));
    }

    // Passes the callback in the same arguments that notification screens use, with no
    // notification in them. The state must therefore accept a null Notification.
    void GameUiController::OpenCallbackState(Action onDone) { EnterState(mrt::Str(CallbackState::kName), mrt::New<NoticeArgs>(nullptr, std::move(onDone))); }

    void GameUiController::OpenObjectState(const mrt::Ref<mrt::Object>& argument) { EnterState(mrt::Str(ObjectState::kName), argument); }

    // Puts the choices and the completion into one object, since a state takes a single argument.
    // EnterChoices uses this for a notification's payload.
    void GameUiController::OpenChoicesState(const mrt::Ref<mrt::Object>& choices, Action completion)
    {
        auto args = mrt::New<ChoicesArgs>();
        args->Choices = choices;
        args->Completion = std::move(completion);
        EnterState(mrt::Str(ChoicesState::kName), args);
    }

    // ---- confirmation dialogs ----

    void GameUiController::ConfirmPlatformPurchase(const mrt::Ref<mrt::String>& platformName, mrt::Function<void(bool)> onAnswer)
    {
        // Nothing opens and onAnswer is not called when the company, the screens or, further down,
        // a platform of that name is missing. A caller that waits for the answer has to allow for
        // this.
        if (!Director || !Director->Company || !Screens)
            return;
        const Company& company = *Director->Company;
        mrt::Ref<Platform> platform;
        // The platforms on offer are searched before the company's own, so a name found in both
        // lists means the one on offer. The outer test stops the second search once there is a
        // match.
        for (const auto& list : {company.availablePlatforms, company.ownPlatforms})
        {
            if (!list)
                continue;
            for (const mrt::Ref<Platform>& p : *list)
                if (p && p->name == platformName)
                {
                    platform = p;
                    break;
                }
            if (platform)
                break;
        }
        if (!platform)
            return;
        mrt::Ref<mrt::String> text = StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kPurchasePatternKey)),
                                                               {TextFormat::TrimDecimal(static_cast<double>(platform->Price)), platform->name});
        // The markers are replaced after the price and the name have been put in, so a marker
        // inside the platform's name is turned as well.
        for (const auto& marker : kPurchaseMarkers)
            text = ReplaceAll(text, marker[0], marker[1]);
        const mrt::WeakRef<GameUiController> self(mrt::Ref<GameUiController>(this));
        Screens->GetPanel<IDialogPanel>()->ShowWithDefaultButtons(
            StaticHelpers::LocaGet(mrt::Str(kPurchaseTitleKey)), text, mrt::String::Empty(),
            [self, platform, onAnswer]() {
                // The purchase comes before onAnswer(true), so the caller sees the company as it
                // is after buying. The platform is held by the callback itself: the one named in
                // the question is bought, even if the lists change while the dialog is open.
                if (mrt::Ref<GameUiController> c = self.Lock())
                {
                    c->PlayClick();
                    c->Director->BuyPlatform(platform);
                }
                if (onAnswer)
                    onAnswer(true);
            },
            [self, onAnswer]() {
                if (mrt::Ref<GameUiController> c = self.Lock())
                    c->PlayClick();
                if (onAnswer)
                    onAnswer(false);
            },
            false);
    }

    // The id may belong to a released game or to one of the company's own platforms. Games are
    // tried first; the platforms are searched when no game qualifies. If neither matches, no
    // dialog opens.
    void GameUiController::ConfirmWithdrawal(const mrt::Ref<mrt::String>& id)
    {
        if (!Director || !Director->Company || !Screens)
            return;
        Company& company = *Director->Company;
        const mrt::WeakRef<GameUiController> self(mrt::Ref<GameUiController>(this));
        const auto question = StaticHelpers::LocaGet(mrt::Str(kWithdrawalQuestionKey));
        // Shared by both dialogs. The null leaves any stored callback alone and merely brings
        // HasQueuedNotifications up to date.
        const auto no = [self]() {
            if (mrt::Ref<GameUiController> c = self.Lock())
                c->SetPendingCallback(nullptr);
        };
        mrt::Ref<GameProject> game;
        if (company.releasedGames)
            for (const mrt::Ref<GameProject>& g : *company.releasedGames)
                if (g && g->id == id)
                {
                    game = g;
                    break;
                }
        const GameProject* current = company.currentProject.Get();
        // True while an extension of this very game is in the making. If the current project is an
        // extension whose predecessorId is "g7", asking to withdraw "g7" does not open the game's
        // dialog, because the extension would lose the game it builds on.
        const bool addOnOfThis = current && current->details && current->details->IsExtension && current->predecessorId == id;
        if (game && game->details && game->details->IsServiceGame && !addOnOfThis)
        {
            Screens->GetPanel<IDialogPanel>()->ShowWithDefaultButtons(
                game->name, question, mrt::String::Empty(),
                [self, game]() {
                    mrt::Ref<GameUiController> c = self.Lock();
                    if (!c)
                        return;
                    c->PlayClick();
                    // The game is marked before the notice is scheduled, so the notice builder
                    // sees it as withdrawn already. The flag is set on the object the dialog was
                    // opened for.
                    game->details->Withdrawn = true;
                    if (c->NoticeBuilder)
                        c->NoticeBuilder->ScheduleWithdrawalNotice(c->Director->Company.Get(), game.Get());
                    c->SetPendingCallback(nullptr);
                },
                no, false);
            return;
        }
        mrt::Ref<Platform> platform;
        if (company.ownPlatforms)
            for (const mrt::Ref<Platform>& p : *company.ownPlatforms)
                if (p && p->id == id)
                {
                    platform = p;
                    break;
                }
        // Also reached with the id of a game that may not be withdrawn, such as one that is no
        // service game; the call then ends without a question.
        if (!platform)
            return;
        Screens->GetPanel<IDialogPanel>()->ShowWithDefaultButtons(
            platform->name, question, mrt::String::Empty(),
            [self, platform]() {
                mrt::Ref<GameUiController> c = self.Lock();
                if (!c)
                    return;
                c->PlayClick();
                // A platform is not marked as withdrawn but has its size frozen, and a
                // discontinuation notice is scheduled for it.
                platform->FreezeSize = true;
                if (c->NoticeBuilder)
                    c->NoticeBuilder->ScheduleDiscontinuationNotice(c->Director->Company.Get(), platform.Get());
            },
            no, false);
    }

    // ---- factories, sprites, research items ----

    mrt::Ref<Notification> GameUiController::CreateNamedNotice(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& accountName)
    {
        // The name is picked in the order given name, account name, default name. With an empty
        // name and the account "Player1" the notice says "Player1"; with both empty the default is
        // picked, which the next step swaps for the fallback text.
        const auto defaultName = StaticHelpers::LocaGet(mrt::Str(kDefaultNameKey));
        mrt::Ref<mrt::String> used = name;
        if (mrt::String::IsNullOrEmpty(used))
            used = mrt::String::IsNullOrEmpty(accountName) ? defaultName : accountName;
        // The fallback is the game's own name for the player, which follows the language.
        const LocalText shownName =
            mrt::String::IsNullOrEmpty(used) || used == defaultName ? LocalText::Lookup(mrt::Str(kFallbackNameKey)) : LocalText(used);
        // Built from text keys rather than finished words, so that the pattern stays tied to its
        // key as the header below does.
        const LocalText text = LocalText::Format(LocalText::Lookup(mrt::Str(kNoticePatternKey)), {shownName}) + LocalText(mrt::Str(kNoticeSuffix));
        auto n = mrt::New<Notification>(LocalText::Lookup(mrt::Str(kNoticeHeaderKey)), text);
        n->icon = mrt::Str(kNoticeIcon);
        n->delay = 1;
        n->AddAudienceEffect(2);
        n->type = NotificationType::Outcome;
        return n;
    }

    mrt::Ref<UiState> GameUiController::NewUiState() { return mrt::New<UiState>(); }

    // The ending alone decides, whatever stands before it: "hat_default_a" gives the first default
    // sprite without a file search. Other names are searched by file name, and an empty or null
    // name gives null.
    mrt::Ref<mrt::Object> ISpriteLookup::FindDefaultOrByFileName(const mrt::Ref<mrt::String>& name)
    {
        if (mrt::String::IsNullOrEmpty(name))
            return nullptr;
        if (name->EndsWith(kFirstDefaultSuffix))
            return DefaultSpriteA();
        if (name->EndsWith(kSecondDefaultSuffix))
            return DefaultSpriteB();
        return FindByFileName(name);
    }

    // Tries the id first, then the default endings and the file name, so an asset whose id ends
    // like a default is still found as itself. An empty name or absent assets give null silently;
    // a name that matches nothing is logged too.
    mrt::Ref<mrt::Object> GameUiController::GetSprite(const mrt::Ref<mrt::String>& name)
    {
        if (mrt::String::IsNullOrEmpty(name) || !Assets)
            return nullptr;
        if (mrt::Ref<mrt::Object> found = Assets->FindById(name))
            return found;
        if (mrt::Ref<mrt::Object> found = Assets->FindDefaultOrByFileName(name))
            return found;
        if (Log)
            Log->Error(mrt::Str(kSpriteMissingError) + name);
        return nullptr;
    }

    mrt::Ref<GameUiController::ResearchItems> GameUiController::GetSelectableResearchItems(const ResearchItemQuery* options, bool sorted)
    {
        // Stands in for absent options. It has to live in the function's own scope, because query
        // refers to it until the end.
        const ResearchItemQuery none;
        const ResearchItemQuery& query = options ? *options : none;
        GameProject* project = Director && Director->Company ? Director->Company->currentProject.Get() : nullptr;
        const mrt::Ref<ResearchItems> offered = OfferedResearchItems ? OfferedResearchItems() : nullptr;
        // One item per category, in the order the categories first appear.
        std::vector<std::u16string> order;
        // The map finds a category quickly but sorts by text, so the order of first appearance is
        // kept in the separate vector.
        std::map<std::u16string, mrt::Ref<ResearchItem>> byCategory;
        if (offered)
            for (const mrt::Ref<ResearchItem>& item : *offered)
            {
                // The project is null when none is in the making, so a ProjectFilter must accept
                // null.
                if (!item || (item->ProjectFilter && !item->ProjectFilter(project)))
                    continue;
                // Items without a category share the empty key, and so at most one of them is
                // kept.
                const std::u16string key(item->Category ? item->Category->View() : std::u16string_view());
                // The first item that passes its project filter stands for its category. The query
                // is applied later, to that item alone: if A1 and A2 share a category and the
                // query's filter rejects A1, A2 is not tried and the category yields nothing.
                if (byCategory.emplace(key, item).second)
                    order.push_back(key);
            }
        auto result = mrt::New<ResearchItems>();
        for (const auto& key : order)
        {
            const mrt::Ref<ResearchItem>& item = byCategory[key];
            // An empty category list means no restriction, the same as a null one.
            if (query.Categories && query.Categories->Count() > 0)
            {
                bool listed = false;
                for (const mrt::Ref<mrt::String>& c : *query.Categories)
                    listed = listed || (c && c->View() == key);
                if (!listed)
                    continue;
            }
            if (query.Filter && !query.Filter(item.Get()))
                continue;
            result->Add(item);
        }
        if (!sorted)
            return result;
        std::vector<mrt::Ref<ResearchItem>> items;
        for (const auto& item : *result)
            items.push_back(item);
        // Sorts items without a generation first and the others upwards, to be reversed below. Two
        // items without a generation compare as equal, which the sort needs for a consistent
        // order.
        std::stable_sort(items.begin(), items.end(), [](const mrt::Ref<ResearchItem>& a, const mrt::Ref<ResearchItem>& b) {
            const bool av = a->Generation.HasValue(), bv = b->Generation.HasValue();
            if (!av || !bv)
                return !av && bv;
            return a->Generation.Value() < b->Generation.Value();
        });
        // Puts the highest generation first and items without one last; items of equal generation
        // come out in reverse order too. From a(2), b(none), c(1), d(2) the sort makes b, c, a, d
        // and the reversal d, a, c, b.
        std::reverse(items.begin(), items.end());
        auto out = mrt::New<ResearchItems>();
        for (const auto& item : items)
            out->Add(item);
        return out;
    }

    // The main screen's view is remembered once it has been found. The default panel is returned
    // but not stored, so a later call asks the main screen again and picks up the real view when
    // it is there.
    mrt::Ref<IStageView> GameUiController::GetStageView()
    {
        if (!StageView && Screens)
            StageView = Screens->GetPanel<IMainScreen>()->GetStageView();
        return StageView ? StageView : DefaultPanelOf<IStageView>();
    }

    // Works like GetStageView: the found layer is kept, the default is just a stopgap for this
    // call.
    mrt::Ref<IEffectLayer> GameUiController::GetEffectLayer()
    {
        if (!EffectLayer && Screens)
            EffectLayer = Screens->GetPanel<IMainScreen>()->GetEffectLayer();
        return EffectLayer ? EffectLayer : DefaultPanelOf<IEffectLayer>();
    }

    // ---- registration ----

    void NoticeArgs::Bind(mrt::ClassBuilder<NoticeArgs>& c) { c.Field("Notification", &NoticeArgs::Notification); }
    // The callback OnDone is left out, as in the other argument types here: reflection reaches the
    // data, while the callbacks are used from C++ alone.
    void CreationPromptArgs::Bind(mrt::ClassBuilder<CreationPromptArgs>& c)
    {
        c.Field("Notification", &CreationPromptArgs::Notification);
        c.Field("Page", &CreationPromptArgs::Page);
    }
    void ChoicesArgs::Bind(mrt::ClassBuilder<ChoicesArgs>& c) { c.Field("Choices", &ChoicesArgs::Choices); }
    void ReleaseArgs::Bind(mrt::ClassBuilder<ReleaseArgs>& c) { c.Field("Notification", &ReleaseArgs::Notification); }
    void ResultEntry::Bind(mrt::ClassBuilder<ResultEntry>& c)
    {
        c.Field("Group", &ResultEntry::Group);
        c.Field("Text", &ResultEntry::Text);
    }
    void SpecializationEntry::Bind(mrt::ClassBuilder<SpecializationEntry>& c)
    {
        c.Field("Key", &SpecializationEntry::Key);
        c.Field("ShareA", &SpecializationEntry::ShareA);
        c.Field("ShareB", &SpecializationEntry::ShareB);
    }
    void Candidate::Bind(mrt::ClassBuilder<Candidate>& c)
    {
        c.Field("Name", &Candidate::Name);
        c.Field("Level", &Candidate::Level);
        c.Field("SkillA", &Candidate::SkillA);
        c.Field("SkillB", &Candidate::SkillB);
        c.Field("TraitC", &Candidate::TraitC);
        c.Field("TraitD", &Candidate::TraitD);
        c.Field("Salary", &Candidate::Salary);
        c.Field("IsSpecial", &Candidate::IsSpecial);
        c.Field("AltNameSet", &Candidate::AltNameSet);
    }
    void CandidateBatch::Bind(mrt::ClassBuilder<CandidateBatch>& c)
    {
        c.Field("Candidates", &CandidateBatch::Candidates);
        c.Field("Search", &CandidateBatch::Search);
    }

    // Fields marked with the attribute are the ones to be injected. Log, Assets, NoticeBuilder and
    // SalaryTable are bound without it and must be set in another way, so code using them tests
    // for null. StateMachine, StaffActions and the cached views are not bound here at all.
    void GameUiController::Bind(mrt::ClassBuilder<GameUiController>& c)
    {
        using I = injection::InjectAttribute;
        c.Field("Log", &GameUiController::Log);
        c.Field("Director", &GameUiController::Director).Attr<I>();
        c.Field("Sound", &GameUiController::Sound).Attr<I>();
        c.Field("Assets", &GameUiController::Assets);
        c.Field("Knowledge", &GameUiController::Knowledge).Attr<I>();
        c.Field("Catalog", &GameUiController::Catalog).Attr<I>();
        c.Field("Genres", &GameUiController::Genres).Attr<I>();
        c.Field("Platforms", &GameUiController::Platforms).Attr<I>();
        c.Field("NoticeBuilder", &GameUiController::NoticeBuilder);
        c.Field("Rules", &GameUiController::Rules).Attr<I>();
        c.Field("Sales", &GameUiController::Sales).Attr<I>();
        c.Field("Settings", &GameUiController::Settings).Attr<I>();
        c.Field("Screens", &GameUiController::Screens).Attr<I>();
        c.Field("Reporter", &GameUiController::Reporter).Attr<I>();
        c.Field("Views", &GameUiController::Views).Attr<I>();
        c.Field("DataRegistry", &GameUiController::DataRegistry).Attr<I>();
        c.Field("CharacterFactory", &GameUiController::CharacterFactory).Attr<I>();
        c.Field("SalaryTable", &GameUiController::SalaryTable);
        c.Field("Tutorial", &GameUiController::Tutorial).Attr<I>();
        c.Field("Achievements", &GameUiController::Achievements).Attr<I>();
        c.Field("HasQueuedNotifications", &GameUiController::HasQueuedNotifications);
    }

    // One call registers the argument types, the records and the controller, then passes the
    // assembly on to the helper classes' own functions, so a caller needs no further calls for
    // those.
    void RegisterGameUiControllerClasses(mrt::Assembly& a)
    {
        a.Register<NoticeArgs>("Game", "NoticeArgs");
        a.Register<CreationPromptArgs>("Game", "CreationPromptArgs");
        a.Register<ChoicesArgs>("Game", "ChoicesArgs");
        a.Register<ReleaseArgs>("Game", "ReleaseArgs");
        a.Register<ResultEntry>("Game", "ResultEntry");
        a.Register<SpecializationEntry>("Game", "SpecializationEntry");
        a.Register<Candidate>("Game", "Candidate");
        a.Register<CandidateBatch>("Game", "CandidateBatch");
        // Registered as abstract, since it is a base for sprite sources and not created itself;
        // its lookups are left to the deriving class.
        a.Register<ISpriteLookup>("Game", "ISpriteLookup").Abstract();
        a.Register<GameUiController>("Game", "GameUiController");
        RegisterNoticeBuilderClasses(a);
        RegisterStepSequencerClasses(a);
        RegisterStaffSearchScreenClasses(a);
        RegisterStaffActionCallbackClasses(a);
        RegisterStaffActionCatalogClasses(a);
    }
}
