/*
 * Runs a bar of notification entries in a fixed number of slots. Enqueue collects notifications,
 * and Update hands them one at a time to Show, which places an entry from the pool or the prefab.
 * Update then ages the entries until they are dismissed with a default answer, or Expand grows one
 * into the notification dialog. Both ways end in RemoveEntry, which plays the exit and closes the
 * gap; Recycle later returns the entry to the pool. The order of visible decides the slots, while
 * removed holds entries that have gone but are not yet erased from it.
 */
#include "game/ui/panels/SideNotificationBar.h"

#include <algorithm>

#include "game/foundation/core/GameConfig.h"
#include "game/flow/NotificationAutoShow.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/UiStateSwitch.h"
#include "game/ui/widgets/DisplayTexts.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // Without a curve the progress passes through unchanged, so the growth is linear.
        float ExpandEase(const mrt::Ref<VE::AnimationCurve>& curve, float t) { return curve ? curve->Evaluate(t) : t; }
        // From 40 to 200 at 0.25 gives 80. The progress is not clamped, so a curve that rises
        // above 1 carries the view past its target for a moment.
        float ExpandLerp(float a, float b, float t) { return a + (b - a) * t; }
    }

    SideNotificationBar::SideNotificationBar() = default;
    SideNotificationBar::~SideNotificationBar() = default;

    // Runs lazily from Enqueue and Update; a game that is already set is kept.
    void SideNotificationBar::ResolveServices()
    {
        // The UI controller and the weekly processor come from the screen's installer.
        if (!runningGame)
            runningGame = mrt::As<IGameSession>(RootRunningGame());
    }

    // Game clock in milliseconds. With no running game it stays at 0, so entries do not age.
    double SideNotificationBar::GameTimeMs() const { return runningGame ? runningGame->GetGameTimeMs() : 0.0; }

    const GameConfig& SideNotificationBar::Settings()
    {
        // The bar's own settings win, then the ones the buttons share, then plain defaults.
        if (settings)
            return *settings;
        if (const mrt::Ref<GameConfig> shared = ButtonWidget::CurrentSettings())
            return *shared;
        // Kept in a field because the caller gets a reference, which must outlive this call.
        if (!defaults)
            defaults = mrt::New<GameConfig>();
        return *defaults;
    }

    // In seconds, like the other delays here; StepEntry multiplies by 1000 to compare with the
    // game clock.
    double SideNotificationBar::Lifetime() { return Settings().SideNotificationLifetime; }

    bool SideNotificationBar::IsDevelopmentDecision(const Notification& notification) const { return notification.developmentOnly; }

    // Also false when there is no company or no director. For a development decision, StepEntry
    // takes false as a reason to blink at once or to dismiss it.
    bool SideNotificationBar::ProgressBetween(double upper) const
    {
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        return company && company->director && company->IsProjectInRange(0.0, upper);
    }

    void SideNotificationBar::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // Counting down keeps the remaining indexes valid even if a child leaves the container as
        // it is destroyed.
        if (anchorContainer)
            for (int32_t i = anchorContainer->get_childCount(); i-- > 0;)
                VE::Object::Destroy(anchorContainer->GetChild(i)->get_gameObject());
        Clear();
        anchors.clear();
        // One anchor per slot: the entry at index i of visible belongs at anchors[i].
        for (int32_t i = 0; i < kSlots; ++i)
        {
            auto anchor = VE::GameObject::New(mrt::Str(kAnchorName) + mrt::Str(std::to_string(i).c_str()));
            auto rect = anchor->AddComponent<VE::RectTransform>();
            if (anchorContainer)
                rect->SetParent(anchorContainer, false);
            anchors.push_back(rect);
        }
        if (expandView)
            expandView->SetActive(false);
        // The size set in the scene is the end size of the growth. It is read here, before
        // StepExpansion first overwrites it.
        if (expandRect)
            expandFullSize = expandRect->get_sizeDelta();
        coroutineHost = VE::GameObject::New(mrt::Str(kCoroutineHostName));
    }

    // Empties the bar without answering any notification. The expansion is cancelled first so that
    // it neither finishes on a destroyed entry nor leaves the game paused.
    void SideNotificationBar::Clear()
    {
        CancelExpansion();
        if (entryContainer)
            for (int32_t i = entryContainer->get_childCount(); i-- > 0;)
                VE::Object::Destroy(entryContainer->GetChild(i)->get_gameObject());
        // Pooled entries still sit under the container destroyed above, so the pool must be
        // emptied with it.
        pool.clear();
        visible.clear();
        removed.clear();
        leaving.clear();
        queue.clear();
        reflowPending = false;
        reflowHeld = 0;
        vacatedSlot = reflowFrom = -1;
    }

    void SideNotificationBar::Enqueue(const mrt::Ref<Notification>& notification)
    {
        if (!notification)
            return;
        ResolveServices();
        notification->rightToLeft = false;
        queue.push_back(notification);
    }

    void SideNotificationBar::Update()
    {
        PanelBase::Update();
        ResolveServices();
        const double now = GameTimeMs();
        const float dt = VE::Time::get_unscaledDeltaTime();
        if (reflowPending)
        {
            // Real seconds, unlike the entries' ages. The gap closes when the pointer leaves the
            // entries, or after the hold time even if it still rests there.
            reflowHeld += dt;
            if (reflowHeld >= reflowHoldSeconds || !PointerOnEntries())
                Reflow();
        }
        // A new entry takes the slot after the others once they have moved up.
        if (!reflowPending && !queue.empty() && (now < lastDequeueTime || now > lastDequeueTime + dequeueInterval * 1000.0))
        {
            // The interval is in seconds: at 2, an entry shown at 10000 ms lets the next one in
            // after 12000 ms. A clock that is behind the last time, as after loading an earlier
            // game, lets it in at once.
            const mrt::Ref<Notification> next = queue.front();
            Show(next, false);
            queue.erase(queue.begin());
            lastDequeueTime = now;
        }
        // A copy: a dismissal moves the others up.
        for (const auto entries = visible; const mrt::Ref<SideNotificationEntry>& entry : entries)
        {
            entry->Step(dt, now);
            StepEntry(entry, now);
        }
        // Recycle erases from leaving when an entry reports that its removal is done, so the loop
        // walks a copy.
        for (const auto entries = leaving; const mrt::Ref<SideNotificationEntry>& entry : entries)
            entry->Step(dt, now);
        // Erased only after the stepping, so the indexes RemoveEntry takes from visible do not
        // shift during the loop.
        for (const mrt::Ref<SideNotificationEntry>& entry : removed)
            std::erase(visible, entry);
        removed.clear();
        // Runs last: an entry that finishes growing here joins removed after the clearing above
        // and stays in visible until the next Update. Code that walks visible has to check removed
        // for that reason.
        StepExpansion(dt);
    }

    void SideNotificationBar::StepEntry(const mrt::Ref<SideNotificationEntry>& entry, double now)
    {
        // An entry already on its way out must not be dismissed again, which would apply its
        // answer twice.
        if (!entry->isLive || std::find(removed.begin(), removed.end(), entry) != removed.end())
            return;
        const mrt::Ref<Notification> n = entry->notification;
        const double elapsed = now - entry->shownAt;
        const double life = Lifetime();
        if (elapsed > attentionDelay * 1000.0 && !entry->attentionStarted)
        {
            // The entry keeps this callback, so it holds the entry weakly; a strong reference
            // would make the entry own itself.
            const mrt::WeakRef<SideNotificationEntry> weak(entry);
            const bool highlighted = n && (n->highlight || IsDevelopmentDecision(*n));
            entry->StartAttention([weak, highlighted] {
                if (const auto e = weak.Lock(); e && e->highlight)
                    e->highlight->SetActive(highlighted);
            });
        }
        if (!entry->isBlinking && n)
        {
            // Ordinary notifications blink near their end: with a life of 60 and a lead of 5, once
            // more than 55000 ms have passed. A development decision does the same while the
            // project is within the blink limit, and blinks at once when it is beyond it.
            if (!IsDevelopmentDecision(*n) || ProgressBetween(Settings().DecisionBlinkProgress))
            {
                if (elapsed > (life - entry->blinkLead) * 1000.0)
                    entry->StartBlink();
            }
            else
            {
                entry->StartBlink();
            }
        }
        if (entry->isMandatory && elapsed > Settings().MandatoryAutoShowDelay * 1000.0)
        {
            // Until it opens it is tried every frame and does not expire.
            if (!entry->wasAutoShown && Expand(entry))
                entry->wasAutoShown = true;
            return;
        }
        // A development decision goes once the project leaves its range, however recently it was
        // shown.
        if (n && IsDevelopmentDecision(*n) && !ProgressBetween(Settings().DecisionDismissProgress))
        {
            Dismiss(entry, false);
            return;
        }
        if (elapsed / (life * 1000.0) >= 1.0)
            Dismiss(entry, false);
    }

    mrt::Ref<SideNotificationEntry> SideNotificationBar::Show(const mrt::Ref<Notification>& n, bool immediate)
    {
        // The waiting gap is closed first, because the new entry's slot is the count of visible
        // entries and must not land on one still standing lower down.
        if (reflowPending)
            Reflow();
        // A full bar gives up its oldest entry, answered by default. It is removed at once rather
        // than through removed, so its place is free for the count below.
        if (visible.size() > kSlots - 1)
            Dismiss(visible.front(), true);
        if (visible.size() >= static_cast<size_t>(kSlots) || !n)
        {
            get_logger()->Error(mrt::Str(kNoEntryError) + (n && n->header ? n->header : mrt::Str("(none)")));
            return nullptr;
        }
        mrt::Ref<SideNotificationEntry> entry;
        if (!pool.empty())
        {
            // A pooled entry still has its Removed callback from when it was created; its state,
            // header and tap handler are renewed below.
            entry = pool.front();
            pool.erase(pool.begin());
        }
        else if (entryPrefab)
        {
            entry = mrt::As<SideNotificationEntry>(VE::Object::Instantiate(entryPrefab));
            // Weak, because the entry may outlive the bar and the bar's lists already hold the
            // entry.
            const mrt::WeakRef<SideNotificationBar> self(mrt::RefTo(this));
            entry->Removed = [self](const mrt::Ref<SideNotificationEntry>& done) {
                if (const auto bar = self.Lock())
                    bar->Recycle(done);
            };
        }
        if (!entry)
        {
            get_logger()->Error(mrt::Str(kNoEntryError) + (n->header ? n->header : mrt::Str("(none)")));
            return nullptr;
        }
        entry->get_gameObject()->SetActive(true);
        entry->ResetEntry();
        ShowHeader(*entry, *n);
        ArmTap(*entry);
        if (entryContainer)
            entry->get_transform()->SetParent(entryContainer, false);
        entry->get_transform()->set_localScale(VE::Vector3(1, 1, 1));
        entry->get_transform()->SetAsFirstSibling();
        const size_t slot = visible.size();
        // The list has not grown yet, so its size is the index of the first free place: with two
        // entries showing, the third goes to anchors[2].
        entry->PlaceAt(spawnPoint, slot < anchors.size() ? mrt::Ref<VE::Transform>(anchors[slot]) : nullptr, immediate, GameTimeMs());
        visible.push_back(entry);
        entry->notification = n;
        const bool severalAnswers = n->choices && n->choices->Count() > 1;
        if (entry->decisionMarker)
            entry->decisionMarker->SetActive(severalAnswers || n->type == 1);
        // The player's switch of the notification's category (the settings
        // page's) makes it open by itself.
        entry->isMandatory = autoShow && autoShow->AutoShows(*n);
        if (entry->tutorialMarker)
            entry->tutorialMarker->SetActive(n->type == 9);
        // The type code's icon, unless the notification names its own.
        const mrt::Ref<ISpriteLookup> lookup = IconRegistry::GameAssets();
        if (entry->typeIcon && lookup)
            if (const mrt::Ref<VE::Sprite> typeSprite =
                    mrt::As<VE::Sprite>(lookup->FindById(mrt::Str(std::u16string_view(DisplayTexts::kTypeIconPrefix)) + mrt::Str(std::to_string(n->type)))))
                entry->typeIcon->set_sprite(typeSprite);
        // An icon name that finds no sprite leaves this null, and the type's icon shows instead.
        const mrt::Ref<VE::Sprite> custom = lookup && !mrt::String::IsNullOrEmpty(n->icon) ? mrt::As<VE::Sprite>(lookup->FindByFileName(n->icon)) : nullptr;
        if (custom && entry->customIcon)
            entry->customIcon->set_sprite(custom);
        // Set both ways each time, since a reused entry may still show the picture state of its
        // previous notification.
        if (entry->customIcon)
            entry->customIcon->set_enabled(custom != nullptr);
        if (entry->hasIconMarker)
            entry->hasIconMarker->SetActive(custom != nullptr);
        if (entry->typeIcon)
            entry->typeIcon->set_enabled(custom == nullptr);
        entry->pictureKind = Notification::GetStyleIndex(n->type);
        return entry;
    }

    // Rebuilds the texts before showing them, so the same call serves a new entry and a change of
    // language.
    void SideNotificationBar::ShowHeader(SideNotificationEntry& entry, Notification& n)
    {
        n.RebuildTexts();
        if (entry.headerText)
            VE::TextMesh::RtlTextSetter::SetCanvasText(entry.headerText, n.ShownHeader());
    }

    // Only entries in the bar need this; queued notifications get their texts built when Show
    // takes them.
    void SideNotificationBar::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        for (const mrt::Ref<SideNotificationEntry>& entry : visible)
            if (entry && entry->notification)
                ShowHeader(*entry, *entry->notification);
    }

    // Ends an entry the player did not open: its last choice is applied as the answer, with a
    // warning if there were several. An entry that was expanded skips this and goes straight to
    // RemoveEntry, since the dialog takes over its notification.
    void SideNotificationBar::Dismiss(const mrt::Ref<SideNotificationEntry>& entry, bool removeNow)
    {
        const mrt::Ref<Notification> n = entry->notification;
        if (n)
        {
            if (n->choices && n->choices->Count() > 1)
                get_logger()->Warning(mrt::Str(kSeveralAnswersWarning) + (n->header ? n->header : mrt::Str("(none)")));
            if (effectsApplier)
                effectsApplier->ApplyNotificationAnswer(n, n->GetLastChoiceIndex(), 1);
        }
        else
        {
            get_logger()->Warning(mrt::Str(kNoNotificationWarning));
        }
        RemoveFromQueue(n);
        RemoveEntry(entry, removeNow);
    }

    void SideNotificationBar::RemoveFromQueue(const mrt::Ref<Notification>& n)
    {
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (!company || !company->notificationQueue)
            return;
        // A notification can head a chain of follow-ups, and the whole chain leaves the company's
        // queue. A null one ends the loop at once.
        for (mrt::Ref<Notification> link = n; link; link = link->next)
            company->notificationQueue->Remove(link);
    }

    // Starts the exit and either closes the gap now or leaves it open while the pointer rests on
    // the entries, so that a click does not hit an entry that has just slid under it.
    void SideNotificationBar::RemoveEntry(const mrt::Ref<SideNotificationEntry>& entry, bool removeNow)
    {
        // Where the pointer rests now decides whether the others wait (the
        // entry still stands in its place).
        const auto at = std::find(visible.begin(), visible.end(), entry);
        const int32_t slot = at != visible.end() ? static_cast<int32_t>(at - visible.begin()) : -1;
        const bool hold = !removeNow && slot >= 0 && PointerOnEntries();
        entry->tapHandler = {};
        entry->PlayRemoval(exitPoint);
        leaving.push_back(entry);
        if (hold || (reflowPending && slot >= 0))
        {
            // The entries wait; the first place left is the one the pointer may rest on.
            if (!reflowPending)
            {
                reflowHeld = 0;
                vacatedSlot = reflowFrom = slot;
            }
            // With several gaps the topmost counts: after slot 2 and then slot 0 are left, Reflow
            // starts at 0.
            reflowFrom = std::min(reflowFrom, slot);
            reflowPending = true;
        }
        else if (at != visible.end())
            for (auto after = at + 1; after != visible.end(); ++after)
            {
                // Each later entry moves up by one: when slot 1 leaves, the entry at 2 goes to 1
                // and the one at 3 to 2.
                const size_t to = static_cast<size_t>(after - visible.begin()) - 1;
                if (to < anchors.size())
                    (*after)->MoveTo(anchors[to]);
            }
        if (removeNow)
            std::erase(visible, entry);
        else
            removed.push_back(entry);
    }

    // Entries on their way out do not count, but the place first left empty does; otherwise the
    // hold would end as soon as the entry under the pointer was gone.
    bool SideNotificationBar::PointerOnEntries() const
    {
        // Nobody points at screens no one sees.
        if (AppRoot::ScreensUnseen)
            return false;
        const VE::Vector3 pointer = VE::Input::get_mousePosition();
        const VE::Vector2 point(pointer.x, pointer.y);
        const auto under = [&point](const mrt::Ref<VE::Component>& part) {
            const mrt::Ref<VE::RectTransform> rect = part ? mrt::As<VE::RectTransform>(part->get_transform()) : nullptr;
            return rect && VE::RectTransformUtility::RectangleContainsScreenPoint(rect, point, nullptr);
        };
        for (const mrt::Ref<SideNotificationEntry>& entry : visible)
            if (entry && std::find(removed.begin(), removed.end(), entry) == removed.end() && under(entry))
                return true;
        return reflowPending && vacatedSlot >= 0 && vacatedSlot < static_cast<int32_t>(anchors.size()) && under(anchors[static_cast<size_t>(vacatedSlot)]);
    }

    void SideNotificationBar::Reflow()
    {
        reflowPending = false;
        reflowHeld = 0;
        vacatedSlot = -1;
        // The entries from the first place left on move up; those above it stay.
        int32_t slot = 0;
        for (const mrt::Ref<SideNotificationEntry>& entry : visible)
        {
            if (std::find(removed.begin(), removed.end(), entry) != removed.end())
                continue;
            if (slot >= reflowFrom && slot < static_cast<int32_t>(anchors.size()))
                entry->MoveTo(anchors[static_cast<size_t>(slot)]);
            // Counts only the entries that stay, so those after a removed one get the lower slot.
            ++slot;
        }
        reflowFrom = -1;
    }

    // Called through the entry's Removed callback. The entry is hidden and kept for Show to reuse.
    void SideNotificationBar::Recycle(const mrt::Ref<SideNotificationEntry>& entry)
    {
        if (!entry)
            return;
        std::erase(leaving, entry);
        entry->get_gameObject()->SetActive(false);
        pool.push_back(entry);
    }

    void SideNotificationBar::ArmTap(SideNotificationEntry& entry)
    {
        const mrt::WeakRef<SideNotificationBar> self(mrt::RefTo(this));
        // The result tells the entry whether the tap opened it. Expand clears this handler, so a
        // second tap does nothing while the entry grows.
        entry.tapHandler = [self](const mrt::Ref<SideNotificationEntry>& tapped) {
            const auto bar = self.Lock();
            return bar && bar->Expand(tapped);
        };
    }

    // Starts growing the entry toward the dialog. False means nothing has changed, so a tap can be
    // repeated and StepEntry tries a mandatory entry again on the next frame.
    bool SideNotificationBar::Expand(const mrt::Ref<SideNotificationEntry>& entry)
    {
        if (!InUiState(appRoot, UiStateNames::InGame))
            return false;
        // The open command menu holds the game for its own choice.
        if (const mrt::Ref<MainScreenPanel> main = ViewLookup::Find<MainScreenPanel>(); main && main->get_IsCommandMenuOpen())
            return false;
        // The notification dialog and its pages (shown or about to open)
        // hold an expansion up; this bar counts only while it expands itself.
        if (!isBlocking && appRoot && appRoot->IsBlockingPanelShown())
            return false;
        if (isBlocking)
        {
            get_logger()->Warning(mrt::Str(kExpansionRunningWarning));
            return false;
        }
        isBlocking = true;
        entry->tapHandler = {};
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        // Nothing in EndExpansion undoes this pause; only CancelExpansion resumes the game.
        if (runningGame)
            runningGame->PauseGame(true);
        if (expandView)
            expandView->SetActive(true);
        const VE::Vector3 position = entry->get_transform()->get_position();
        expandStart = VE::Vector2(position.x, position.y);
        expanding = entry;
        expandElapsed = 0;
        return true;
    }

    void SideNotificationBar::StepExpansion(float deltaSeconds)
    {
        if (!expanding)
            return;
        expandElapsed += deltaSeconds;
        // A duration of zero or less finishes on the first step. Otherwise the cap at 1 makes a
        // long frame end exactly at the end of the curves.
        const float t = expandDuration > 0 ? std::min(expandElapsed / expandDuration, 1.0f) : 1.0f;
        if (expandRect)
        {
            const float ex = ExpandEase(expandCurveX, t);
            const float ey = ExpandEase(expandCurveY, t);
            expandRect->set_sizeDelta(VE::Vector2(ExpandLerp(expandStartSize.x, expandFullSize.x, ex), ExpandLerp(expandStartSize.y, expandFullSize.y, ey)));
            // Without a target the view grows where the entry stood. Its own z is kept in either
            // case.
            const VE::Vector3 target = expandTarget ? expandTarget->get_position() : VE::Vector3(expandStart.x, expandStart.y, 0);
            const VE::Vector3 own = expandRect->get_position();
            expandRect->set_position(VE::Vector3(ExpandLerp(expandStart.x, target.x, ex), ExpandLerp(expandStart.y, target.y, ey), own.z));
        }
        if (t >= 1.0f)
            EndExpansion();
    }

    void SideNotificationBar::EndExpansion()
    {
        // The state is cleared before the dialog opens, so the bar no longer counts as expanding
        // by then.
        const mrt::Ref<SideNotificationEntry> entry = std::move(expanding);
        expanding = nullptr;
        if (expandView)
            expandView->SetActive(false);
        isBlocking = false;
        // A screen of the game's own flow (a development stage, say) came in
        // while the entry grew: opening the entry now would put its screen in
        // that one's place, and the stage would never come back. The entry
        // waits in the bar for the main screen instead (a mandatory one tries
        // again); the screen that came holds the game's pause.
        if (!InUiState(appRoot, UiStateNames::InGame))
        {
            ArmTap(*entry);
            entry->wasAutoShown = false;
            return;
        }
        if (resultController && entry->notification)
            resultController->OpenNotificationDialog(entry->notification, nullptr);
        RemoveEntry(entry, false);
    }

    void SideNotificationBar::CancelExpansion()
    {
        // Safe to call with nothing expanding: the game resumes only if this bar had paused it, so
        // a pause held by another screen is left alone.
        expanding = nullptr;
        if (expandView)
            expandView->SetActive(false);
        if (!isBlocking)
            return;
        // A load or a clear ended the expansion: its pause goes with it.
        isBlocking = false;
        if (runningGame)
            runningGame->ResumeGame(true);
    }

    mrt::Ref<SideNotificationState> SideNotificationBar::CaptureState()
    {
        auto state = mrt::New<SideNotificationState>();
        const double now = GameTimeMs();
        for (const mrt::Ref<SideNotificationEntry>& entry : visible)
        {
            auto record = mrt::New<SideNotificationRecord>();
            record->notification = entry->notification;
            // An entry that is not live yet has no age to keep, so its time counts from the moment
            // of saving.
            record->shownAt = entry->isLive ? entry->shownAt : now;
            state->entries->Add(record);
        }
        for (const mrt::Ref<Notification>& n : queue)
            state->queue->Add(n);
        return state;
    }

    // Rebuilds the bar in the saved order, which gives the entries their slots again. Entries are
    // placed immediately, and the saved time then replaces the new one, so an entry with 20 of its
    // 60 seconds used has 40 left.
    void SideNotificationBar::RestoreState(const mrt::Ref<SideNotificationState>& state)
    {
        Clear();
        if (!state)
            return;
        if (state->entries)
            for (const mrt::Ref<SideNotificationRecord>& record : *state->entries)
                if (record)
                    if (const mrt::Ref<SideNotificationEntry> entry = Show(record->notification, true))
                        entry->shownAt = record->shownAt;
        if (state->queue)
            for (const mrt::Ref<Notification>& n : *state->queue)
                queue.push_back(n);
    }

    // These strings are the names reflection knows the members by, so renaming a member in C++
    // does not change them.
    void SideNotificationBar::Bind(mrt::ClassBuilder<SideNotificationBar>& c)
    {
        c.Field("entryPrefab", &SideNotificationBar::entryPrefab);
        c.Field("resultController", &SideNotificationBar::resultController);
        c.Field("runningGame", &SideNotificationBar::runningGame);
        c.Field("autoShow", &SideNotificationBar::autoShow);
        c.Field("effectsApplier", &SideNotificationBar::effectsApplier);
        c.Field("settings", &SideNotificationBar::settings);
        c.Field("anchorContainer", &SideNotificationBar::anchorContainer);
        c.Field("spawnPoint", &SideNotificationBar::spawnPoint);
        c.Field("exitPoint", &SideNotificationBar::exitPoint);
        c.Field("expandView", &SideNotificationBar::expandView);
        c.Field("expandCurveX", &SideNotificationBar::expandCurveX);
        c.Field("expandCurveY", &SideNotificationBar::expandCurveY);
        c.Field("expandRect", &SideNotificationBar::expandRect);
        c.Field("expandTarget", &SideNotificationBar::expandTarget);
        c.Field("entryContainer", &SideNotificationBar::entryContainer);
        c.Method("Enqueue", &SideNotificationBar::Enqueue, {"notification"});
        c.Method("CaptureState", &SideNotificationBar::CaptureState);
        c.Method("RestoreState", &SideNotificationBar::RestoreState, {"state"});
        c.Method("get_IsBlocking", &SideNotificationBar::get_IsBlocking);
    }
}
