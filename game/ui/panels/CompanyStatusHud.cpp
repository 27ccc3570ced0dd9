/*
 * Shows the company's cash summary and drives the smaller displays around it: headline, counter,
 * hire marker, recruiting bar and text log. Refresh turns the company's cash log into totals and
 * animated rows, then empties the log, so that each logged change is shown once. Update covers the
 * time before a first summary by showing figures for a company it has not yet drawn, and keeps the
 * recruiting bar moving. Rows and markers are pooled and hidden by scale between uses. Animations
 * run as coroutines that hold their targets weakly. MessageLogAnswer and CompanyHudAnswer pass the
 * flow's calls on to the panel.
 */
#include "game/foundation/ui/LiveObjects.h"
#include "game/ui/panels/CompanyStatusHud.h"

#include <algorithm>
#include <cmath>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "Platform/Injection/Container.h"
#include "game/flow/CameraHolder.h"
#include "game/flow/DirectorState.h"
#include "game/flow/InterfaceState.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/model/RunningGame.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/Notification.h"
#include "game/model/messages/NotificationType.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/TutorialHints.h"
#include "game/rules/TutorialController.h"
#include "game/ui/GameUiController.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/NotificationPagesPanel.h"
#include "game/ui/panels/SideNotificationBar.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::CommonBehaviour;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
        // Rows are held as plain behaviours; the cast finds the row interface at run time. It
        // gives null for a null row or one without the interface, so callers test the result.
        ICashRow* RowOf(const mrt::Ref<CommonBehaviour>& row) { return dynamic_cast<ICashRow*>(row.Get()); }

        // Moves nothing when the component's transform is not a RectTransform.
        void SetAnchored(const mrt::Ref<VE::Component>& component, VE::Vector2 point)
        {
            if (!IsLive(component))
                return;
            if (const auto rect = mrt::As<VE::RectTransform>(component->get_transform()))
                rect->set_anchoredPosition(point);
        }
    }

    // Totals the log without changing it. Entries of 300 and -100 give rows 2, income 300,
    // expenses 100 (kept positive), total 200, fills of 1 and a third, and net 200. An entry of 0
    // counts as a row on the income side. A missing log gives zeros.
    CashSummary CashSummary::Of(const Company& company)
    {
        CashSummary s;
        if (company.cashLog)
            for (const mrt::Ref<CashLogEntry>& entry : *company.cashLog)
            {
                if (!entry)
                    continue;
                ++s.rows;
                s.total += entry->amount;
                if (entry->amount >= 0)
                    s.income += entry->amount;
                else
                    s.expenses -= entry->amount;
            }
        // The audience change will get a row of its own, so it is counted, but its amount stays
        // out of the money totals. With an empty log it is not counted, because no summary is
        // shown then.
        if (company.pendingAudienceChange != 0 && s.rows > 0)
            ++s.rows;
        // The fills and net come from the same place as those of a summary restored from two saved
        // totals, so both kinds draw alike.
        const CashSummary totals = OfTotals(s.income, s.expenses);
        s.incomeFill = totals.incomeFill;
        s.expenseFill = totals.expenseFill;
        s.net = totals.net;
        return s;
    }

    // Scales both bars to the larger side, which therefore fills completely: income 200 and
    // expenses 50 give 1 and 0.25, with net 150. Expenses are passed as a positive number.
    CashSummary CashSummary::OfTotals(double income, double expenses)
    {
        CashSummary s;
        s.income = income;
        s.expenses = expenses;
        s.total = income - expenses;
        const double scale = std::max(income, expenses);
        // An all-zero summary fills neither bar rather than dividing by nothing.
        s.incomeFill = scale > 0 ? income / scale : 0.0;
        s.expenseFill = scale > 0 ? expenses / scale : 0.0;
        s.net = income - expenses;
        return s;
    }

    CompanyStatusHud::CompanyStatusHud() = default;
    CompanyStatusHud::~CompanyStatusHud() = default;

    // An assigned game takes precedence; otherwise the root is asked at each call and nothing is
    // cached.
    mrt::Ref<IRunningGame> CompanyStatusHud::RunningGame() const { return runningGame ? runningGame : RootRunningGame(); }

    mrt::Ref<UiState> CompanyStatusHud::ShownState() const { return interfaceState ? interfaceState->GetUiState() : nullptr; }

    void CompanyStatusHud::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        if (IsLive(effectsView))
            effectsView->SetActive(true);
        // Rows and items are copied from these templates, so the templates themselves must not
        // show.
        if (IsLive(rowPrefab))
            rowPrefab->get_gameObject()->SetActive(false);
        if (IsLive(itemPrefab))
            itemPrefab->SetActive(false);
        if (IsLive(headlineStrip))
            headlineStrip->get_gameObject()->SetActive(false);
        CommonBehaviour::SetActiveIfChanged(recruitingBar, false);
        // Uses the stored flag instead of plain false, so a marker asked for before the panel woke
        // is not lost.
        CommonBehaviour::SetActiveIfChanged(hireButton, hireMarkerShown);
        HideCounter();
        SetLogVisible(false);
        ApplyPanelSetting();
        // Blank until a company shows.
        ClearCashSummary();
    }

    mrt::Ref<CommonBehaviour> CompanyStatusHud::get_ExtensionView() const { return extensionView; }

    void CompanyStatusHud::Update()
    {
        PanelBase::Update();
        // The running company's figures stand from its first frame on: its
        // first summary comes only once the week's costs are logged.
        const mrt::Ref<IRunningGame> game = RunningGame();
        if (const mrt::Ref<Company> running = game ? game->GetCompany() : nullptr; running && figuresOf.Lock() != running)
        {
            // A loaded game's log is empty after its last summary: that
            // summary, kept with the save, stands until the next.
            const Company& company = *running;
            // The saved totals are used only when the log is empty and both of them are present.
            // Otherwise the log is summed, which for an empty log gives zeros. ShowFigures then
            // records the company, so this branch does not run again for it next frame. The log
            // itself is left for Refresh.
            const mrt::Ref<UiState> kept = ShownState();
            const bool logged = company.cashLog && company.cashLog->Count() > 0;
            ShowFigures(!logged && kept && kept->ShownIncome.HasValue() && kept->ShownExpenses.HasValue()
                            ? CashSummary::OfTotals(kept->ShownIncome.Value(), kept->ShownExpenses.Value())
                            : CashSummary::Of(company),
                        *running);
        }
        UpdateRecruitingBar();
        // Retries a binding that ShowHireMarker could not make because the button had not woken.
        if (hireMarkerShown && !hireClickBound)
            BindHireClick();
    }

    void CompanyStatusHud::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        // The figures' units ("8K", "8 Tsd.") are the language's: shown
        // again in the new one, as the status bar's are.
        if (const mrt::Ref<Company> company = figuresOf.Lock())
            ShowFigures(shownSummary, *company);
    }

    // The alternative panel and the row area exclude each other; with no settings the rows show.
    void CompanyStatusHud::ApplyPanelSetting()
    {
        const bool alternative = settings && settings->ShowAlternativePanel;
        if (IsLive(alternativePanel))
            alternativePanel->SetActive(alternative);
        if (IsLive(rowParent))
            rowParent->get_gameObject()->SetActive(!alternative);
    }

    void CompanyStatusHud::Refresh(Company* company)
    {
        if (!company)
            return;
        // Reads the log and then clears it, so a second call without new entries changes only the
        // headline.
        UpdateCashSummary(*company);
        UpdateHeadline(*company);
    }

    void CompanyStatusHud::UpdateHeadline(Company& company)
    {
        if (!IsLive(headlineStrip))
            return;
        const mrt::Ref<HeadlineHolder> holder = company.progress ? company.progress->Headline : nullptr;
        if (!holder)
        {
            headlineStrip->get_gameObject()->SetActive(false);
            return;
        }
        // Compared by identity, so an unchanged headline costs nothing per refresh. An entry
        // edited in place is not picked up here.
        if (holder->entry.Get() == headlineStrip->get_Entry().Get())
            return;
        headlineStrip->set_Entry(holder->entry);
        // Read back from the strip after setting it; a missing entry or an empty text hides the
        // strip.
        const mrt::Ref<HeadlineEntry>& shown = headlineStrip->get_Entry();
        headlineStrip->get_gameObject()->SetActive(shown && shown->text && shown->text->Length() > 0);
    }

    void CompanyStatusHud::UpdateCashSummary(Company& company)
    {
        // An empty log leaves the pending audience change for the next summary.
        if (!company.cashLog || company.cashLog->Count() == 0)
            return;
        // Has to come before the log is cleared and the audience change applied at the end, since
        // the summary is made from both.
        lastSummary = CashSummary::Of(company);
        ShowFigures(lastSummary, company);
        const mrt::Ref<IRunningGame> game = RunningGame();
        // Kept for the load case in Update. The check on the running company prevents another
        // company's totals from being stored in the state of the game being played.
        if (const mrt::Ref<UiState> kept = ShownState(); kept && game && game->GetCompany().Get() == &company)
        {
            kept->ShownIncome = lastSummary.income;
            kept->ShownExpenses = lastSummary.expenses;
        }
        // The pending audience change first, then the log in its order.
        std::vector<mrt::Ref<CashLogEntry>> shown;
        if (company.pendingAudienceChange != 0)
        {
            // A made-up entry that lives only in this list: it lets the audience change pass
            // through the same row code as the money, without entering the company's log.
            auto audience = mrt::New<CashLogEntry>();
            audience->amount = company.pendingAudienceChange;
            audience->label = StaticHelpers::LocaGet(mrt::Str(kAudienceLabelKey));
            shown.push_back(audience);
        }
        for (const mrt::Ref<CashLogEntry>& entry : *company.cashLog)
            if (entry)
            {
                // In the language of the moment, whenever the change was logged.
                entry->RebuildLabel();
                shown.push_back(entry);
            }
        // With no screen the rows would be made and slid in for nobody.
        if (IsLive(rowPrefab) && !AppRoot::ScreensUnseen)
            for (const mrt::Ref<CashLogEntry>& entry : shown)
            {
                // A row that cannot be made comes back null. RowOf and AnimateRow both accept
                // that, so the remaining entries still get theirs.
                const mrt::Ref<CommonBehaviour> row = TakeRow();
                if (ICashRow* view = RowOf(row))
                {
                    view->SetEntry(entry);
                    view->SetHeightFactor(1.0f);
                }
                AnimateRow(row);
            }
        // Judged by the size of the balance, not its sign: a large loss sounds too, while a large
        // income matched by equal expenses stays silent.
        if (std::fabs(lastSummary.total) > kMoneySoundThreshold && sound)
            sound->Play(mrt::Str(kMoneySound), kMoneySoundVolume, 0.0);
        // Cleared last, once the rows have their entries, or the next refresh would count the same
        // changes again. The audience change joins the company's fans at the same moment.
        company.cashLog->Clear();
        company.ApplyPendingAudienceChange();
    }

    void CompanyStatusHud::ShowFigures(const CashSummary& summary, Company& company)
    {
        // Recorded before the early return below, so that Update counts the company as handled
        // even when nothing is drawn, and a language change has a summary to format again.
        figuresOf = mrt::WeakRef<Company>(mrt::RefTo(&company));
        shownSummary = summary;
        // With no screen the bars' and the net's texts would be made for nobody.
        if (AppRoot::ScreensUnseen)
            return;
        if (IsLive(incomeBar))
        {
            incomeBar->SetText(TextFormat::ShortNumber(summary.income));
            incomeBar->SetValue(summary.incomeFill);
        }
        if (IsLive(expenseBar))
        {
            // The summary keeps expenses positive; the minus sign is added here for display. The
            // fill stays positive, as it is a share of the bar.
            expenseBar->SetText(TextFormat::ShortNumber(-summary.expenses));
            expenseBar->SetValue(summary.expenseFill);
        }
        if (IsLive(netText))
            RtlTextSetter::SetCanvasText(netText, TextFormat::ShortNumber(summary.net));
    }

    // Hands out an idle row, or copies the template when there is none, so the pool grows to the
    // largest number of rows shown at once. The caller owes a ReleaseRow, which AnimateRow
    // arranges at the end of its last step. Null means that the copy could not be made.
    mrt::Ref<CommonBehaviour> CompanyStatusHud::TakeRow()
    {
        mrt::Ref<CommonBehaviour> row;
        // A row is idle when it is in allRows but not in rowsInUse. The search runs from the
        // newest back and stops at the first match; destroyed rows stay in the list and are passed
        // over.
        for (auto it = allRows.rbegin(); it != allRows.rend() && !row; ++it)
            if (IsLive(*it) && std::find(rowsInUse.begin(), rowsInUse.end(), *it) == rowsInUse.end())
                row = *it;
        if (!row)
        {
            row = mrt::As<CommonBehaviour>(VE::Object::Instantiate(rowPrefab));
            // Done before AnimateRow switches the row on, so its components have their
            // dependencies by then.
            if (row && container)
                container->InjectGameObject(row->get_gameObject());
            if (!row)
                return nullptr;
            StaticHelpers::SetParentAndScale(row->get_transform(), rowParent, false, 1.0f, 1.0f, 1.0f);
            allRows.push_back(row);
        }
        // Drawn on top of the others.
        row->get_transform()->SetAsFirstSibling();
        rowsInUse.push_back(row);
        return row;
    }

    // Gives the row back by dropping it from rowsInUse. It stays in allRows and its object stays
    // active, hidden by scale, ready for TakeRow.
    void CompanyStatusHud::ReleaseRow(const mrt::Ref<CommonBehaviour>& row)
    {
        rowsInUse.erase(std::remove(rowsInUse.begin(), rowsInUse.end(), row), rowsInUse.end());
        StaticHelpers::SetScaleVisible(row, false);
    }

    void CompanyStatusHud::AnimateRow(const mrt::Ref<CommonBehaviour>& row)
    {
        if (!row)
            return;
        // A row may have been hidden in two ways: by ClearCashSummary, which switches the object
        // off, and by ReleaseRow, which shrinks its scale. Both have to be undone.
        if (!row->get_gameObject()->get_activeSelf())
            row->get_gameObject()->SetActive(true);
        StaticHelpers::SetScaleVisible(row, true);
        // Five steps, each started when the one before it ends: in, hold,
        // out, collapse, free.
        const mrt::WeakRef<CompanyStatusHud> self(mrt::RefTo(this));
        // The steps capture the row and the panel weakly, so a running animation keeps neither
        // alive and does nothing to a row that is gone.
        const mrt::WeakRef<CommonBehaviour> weakRow(row);
        auto reveal = FloatAction::FromCallable([weakRow](float t) {
            if (const mrt::Ref<CommonBehaviour> r = weakRow.Lock(); IsLive(r))
                if (ICashRow* view = RowOf(r))
                    view->SetReveal(t);
        });
        auto height = FloatAction::FromCallable([weakRow](float t) {
            if (const mrt::Ref<CommonBehaviour> r = weakRow.Lock(); IsLive(r))
                if (ICashRow* view = RowOf(r))
                    view->SetHeightFactor(t);
        });
        // Copied, so a row already under way keeps its timing if the fields change. With a fade of
        // 0.5, a hold of 2 and a shrink of 0.3 a row takes 0.5 + 2 + 0.5 + 0.3 = 3.3 seconds.
        const float fade = rowFadeSeconds;
        const float hold = rowHoldSeconds;
        const float shrink = rowShrinkSeconds;
        // The steps are built last to first, because each one captures the step that follows it.
        // Breaking the chain anywhere would leave the row in rowsInUse, where TakeRow cannot reuse
        // it.
        auto free = DoneAction::FromCallable([self, weakRow] {
            if (const mrt::Ref<CompanyStatusHud> hud = self.Lock())
                hud->ReleaseRow(weakRow.Lock());
        });
        auto collapse = DoneAction::FromCallable([height, free, shrink] { corokit::CoroutineScheduler::Run(StaticHelpers::Tween(height, free, 1.0f, 0.0f, shrink, 0.0f)); });
        auto out = DoneAction::FromCallable([reveal, collapse, fade] { corokit::CoroutineScheduler::Run(StaticHelpers::Tween(reveal, collapse, 1.0f, 0.0f, fade, 0.0f)); });
        // The hold is a tween that changes nothing; its duration is all that is wanted.
        auto still = FloatAction::FromCallable([](float) {});
        auto stay = DoneAction::FromCallable([still, out, hold] { corokit::CoroutineScheduler::Run(StaticHelpers::Tween(still, out, 0.0f, 1.0f, hold, 0.0f)); });
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(reveal, stay, 0.0f, 1.0f, fade, 0.0f));
    }

    void CompanyStatusHud::ClearCashSummary()
    {
        // Forgetting the company makes Update draw the running company's figures again on its next
        // frame, so a cleared display stays blank only while no company is running.
        figuresOf = mrt::WeakRef<Company>();
        // The rows are switched off but not taken out of rowsInUse; tweens still under way release
        // them in their own time.
        for (const mrt::Ref<CommonBehaviour>& row : allRows)
            if (IsLive(row))
                row->get_gameObject()->SetActive(false);
        for (const mrt::Ref<FillBar>& bar : {incomeBar, expenseBar})
            if (IsLive(bar))
            {
                bar->SetText(mrt::String::Empty());
                bar->SetValue(0.0);
            }
        if (IsLive(netText))
            RtlTextSetter::SetCanvasText(netText, mrt::String::Empty());
    }

    // Joins the whole log anew at each call, with a line break after the last line as well. The
    // cost is bounded by the line limit in AppendLog.
    mrt::Ref<mrt::String> CompanyStatusHud::get_LogText() const
    {
        std::u16string text;
        for (const std::u16string& line : logLines)
            text += line + u"\n";
        return mrt::String::New(text);
    }

    void CompanyStatusHud::AppendLog(const mrt::Ref<mrt::String>& text)
    {
        // Null is stored as an empty line. Lines are collected while the log is hidden too, so
        // SetLogVisible can show what came before.
        logLines.emplace_back(text ? std::u16string(text->View()) : std::u16string());
        // The log would otherwise grow for as long as the game runs.
        while (logLines.size() > kMaxLogLines)
            logLines.pop_front();
        // True only with a live label, so the write below needs no check of its own.
        if (get_LogVisible())
            RtlTextSetter::SetCanvasText(logText, get_LogText());
    }

    void CompanyStatusHud::SetLogVisible(bool visible)
    {
        if (!IsLive(logText))
            return;
        logText->set_enabled(visible);
        if (visible)
            RtlTextSetter::SetCanvasText(logText, get_LogText());
    }

    bool CompanyStatusHud::get_LogVisible() { return IsLive(logText) && logText->get_enabled(); }

    // ---- the value counter ----

    void CompanyStatusHud::SetCounter(int32_t total)
    {
        // The total already contains the gain, and the part not yet counted is held back. With
        // total 50 and a gain of 10, a remainder of 7 shows 43 and a remainder of 0 shows 50.
        // CountUpStep only lowers the remainder, so this must be called again during the animation
        // for the figure to move.
        const double shown = static_cast<double>(total) - gainRemaining;
        // Looking up and formatting the text is skipped while the figure stands still, which it
        // does on most calls outside a gain.
        if (shown != shownCount)
        {
            shownCount = shown;
            if (IsLive(counterText))
                RtlTextSetter::SetCanvasText(counterText, StaticHelpers::FormatArgs(StaticHelpers::LocaGetWithNote(mrt::Str(kCounterKey), mrt::Str(kCounterNote)),
                                                                                    {static_cast<int32_t>(shown)}));
        }
        if (IsLive(counterText) && !counterText->get_gameObject()->get_activeSelf())
            CommonBehaviour::SetActiveIfChanged(counterText, true);
        if (IsLive(counterPlate) && !counterPlate->get_activeSelf())
            counterPlate->SetActive(true);
    }

    void CompanyStatusHud::HideCounter()
    {
        CommonBehaviour::SetActiveIfChanged(counterText, false);
        if (IsLive(counterPlate))
            counterPlate->SetActive(false);
    }

    // Starts a count-up for a gain that the game works out from the amount; with no game the gain
    // is 0 and just the scale animates. The figure itself is written by SetCounter.
    void CompanyStatusHud::AnimateGain(double amount)
    {
        const mrt::Ref<IRunningGame> game = RunningGame();
        gainTarget = game ? game->GetValueGain(amount) : 0;
        // Nothing is held back until the first step sets the remainder, and what a former gain had
        // left over is dropped.
        gainRemaining = 0;
        const mrt::WeakRef<CompanyStatusHud> self(mrt::RefTo(this));
        auto step = FloatAction::FromCallable([self](float t) {
            if (const mrt::Ref<CompanyStatusHud> hud = self.Lock(); IsLive(hud))
                hud->CountUpStep(t);
        });
        auto done = DoneAction::FromCallable([self] {
            if (const mrt::Ref<CompanyStatusHud> hud = self.Lock(); IsLive(hud))
                hud->CountUpDone();
        });
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, done, 0.0f, 1.0f, countUpSeconds, 0.0f));
    }

    void CompanyStatusHud::CountUpStep(float t)
    {
        // Without a curve the text keeps its normal size while the figure counts.
        const float scale = counterCurve ? counterCurve->Evaluate(t) : 1.0f;
        if (IsLive(counterText))
            counterText->get_transform()->set_localScale(VE::Vector3(scale, scale, scale));
        // Runs from the full gain at 0 down to 0 at 1. Rounding down keeps the counter in whole
        // numbers: a gain of 10 at t 0.25 leaves 7.5, held back as 7.
        gainRemaining = StaticHelpers::FloorToInt(static_cast<double>(VE::Mathf::Lerp(static_cast<float>(gainTarget), 0.0f, t)));
    }

    void CompanyStatusHud::CountUpDone()
    {
        // The curve need not end at 1, so the size is put back explicitly.
        if (IsLive(counterText))
            counterText->get_transform()->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
        gainRemaining = 0;
        gainTarget = 0;
    }

    // ---- the hire marker ----

    void CompanyStatusHud::ShowHireMarker(int32_t officeLevel, int32_t desk)
    {
        hireMarkerShown = true;
        // The click handler reads this field when it is clicked, so one binding serves whichever
        // desk was set last.
        hireMarkerDesk = desk;
        CommonBehaviour::SetActiveIfChanged(hireButton, true);
        // The world position is stored, not the canvas point, so UpdateMarkerPosition can place
        // the marker again when the view moves. With no office scene the origin is used.
        markerWorldPosition = IsLive(officeScene) ? officeScene->GetDeskPosition(officeLevel, desk) : VE::Vector3(0.0f, 0.0f, 0.0f);
        UpdateMarkerPosition();
        BindHireClick();
    }

    void CompanyStatusHud::BindHireClick()
    {
        // A button widget that has not woken has no button to bind yet.
        if (hireClickBound || !IsLive(hireButton) || !hireButton->get_button())
            return;
        // Set once and not reset in these methods: a second binding would open the search twice
        // for one click.
        hireClickBound = true;
        const mrt::WeakRef<CompanyStatusHud> self(mrt::RefTo(this));
        hireButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
            if (const mrt::Ref<CompanyStatusHud> hud = self.Lock(); IsLive(hud))
                hud->OnHireMarkerClicked(hud->hireMarkerDesk);
        }));
    }

    // The recruiting bar is not touched; UpdateRecruitingBar decides about it by itself.
    void CompanyStatusHud::HideHireMarker()
    {
        hireMarkerShown = false;
        CommonBehaviour::SetActiveIfChanged(hireButton, false);
    }

    // Computes the point afresh from the stored world position, which also wipes out the sideways
    // shift made at the end, so repeated calls do not push the marker further and further. Without
    // a camera holder the world x and y are taken as the canvas point.
    void CompanyStatusHud::UpdateMarkerPosition()
    {
        mrt::Ref<VE::Canvas> canvas = get_gameObject()->GetComponentInParent<VE::Canvas>();
        const VE::Vector2 point = IsLive(cameraHolder) ? cameraHolder->WorldToCanvasPoint(canvas, markerWorldPosition)
                                                       : VE::Vector2(markerWorldPosition.x, markerWorldPosition.y);
        // Button and bar share one point, so the bar takes the button's place when a search
        // begins.
        SetAnchored(hireButton, point);
        SetAnchored(recruitingBar, point);
        KeepMarkerClearOfSideBar();
    }

    // Pushes the marker left when it would run under the side notification bar. It looks at the
    // button's right edge against the bar's left edge, so it relies on the bar standing to the
    // right. It must run after the marker has been anchored, since it measures where the button
    // now is.
    void CompanyStatusHud::KeepMarkerClearOfSideBar()
    {
        if (!hireMarkerShown || !IsLive(hireButton))
            return;
        // Searched for only while no live bar is known, then kept.
        if (!IsLive(sideBar))
            sideBar = VE::Object::FindObjectOfType<SideNotificationBar>();
        const auto bar = IsLive(sideBar) ? mrt::As<VE::RectTransform>(sideBar->get_transform()) : nullptr;
        const auto button = mrt::As<VE::RectTransform>(hireButton->get_transform());
        if (!bar || !button)
            return;
        // One array of four corners, made once and reused for both rectangles; the corners are
        // copied into the bounds before the next call overwrites them.
        if (!corners)
            corners = mrt::Array<VE::Vector3>::New(4);
        // Both canvases draw over the screen: their world is its pixels.
        const auto bounds = [this](const mrt::Ref<VE::RectTransform>& rect, VE::Vector3& lo, VE::Vector3& hi) {
            rect->GetWorldCorners(corners);
            // Starts from the first corner and widens over the other three, so the order in which
            // the corners come does not matter.
            lo = hi = (*corners)[0];
            for (int32_t i = 1; i < 4; ++i)
            {
                const VE::Vector3 p = (*corners)[i];
                lo = VE::Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), lo.z);
                hi = VE::Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), hi.z);
            }
        };
        VE::Vector3 barLo, barHi, buttonLo, buttonHi;
        bounds(bar, barLo, barHi);
        bounds(button, buttonLo, buttonHi);
        // Entirely below or entirely above the bar: the two cannot overlap, however far right the
        // button reaches. Touching edges count as clear.
        const bool beside = buttonHi.y <= barLo.y || buttonLo.y >= barHi.y;
        // A gap of a tenth of the button's height.
        const float gap = (buttonHi.y - buttonLo.y) * 0.1f;
        // With the bar's left edge at 1000, a button 100 high leaves a gap of 10, so its right
        // edge may reach 990. At 1020 it is 30 over and moves 30 left; at 980 the result is -10
        // and it stays.
        const float over = buttonHi.x - (barLo.x - gap);
        if (beside || over <= 0.0f)
            return;
        // Both move by the amount measured on the button, so they remain on the same spot.
        for (const mrt::Ref<VE::Component>& moved : {mrt::Ref<VE::Component>(hireButton), mrt::Ref<VE::Component>(recruitingBar)})
            if (IsLive(moved))
            {
                const VE::Vector3 at = moved->get_transform()->get_position();
                moved->get_transform()->set_position(VE::Vector3(at.x - over, at.y, at.z));
            }
    }

    // Runs the checks in order: an open command menu swallows the click without a sound, the
    // opening phase answers with a hint, and a search already under way ends it. After that a due
    // tutorial hint is shown and the search opens for the desk.
    void CompanyStatusHud::OnHireMarkerClicked(int32_t desk)
    {
        if (const mrt::Ref<MainScreenPanel> main = ViewLookup::Find<MainScreenPanel>(); main && main->get_IsCommandMenuOpen())
            return;
        if (sound)
            sound->PlayClick();
        const mrt::Ref<IRunningGame> game = RunningGame();
        const mrt::Ref<Company> company = game ? game->GetCompany() : nullptr;
        // The opening phase lasts until the first game is out: a studio that
        // has released games hires, whatever its stage counter says.
        if (company && company->stageCounter == 1 && !company->firstReleaseDone)
        {
            // Still in the opening phase: a hint instead of a search.
            auto hint = mrt::New<Notification>(LocalText::Lookup(mrt::Str(kHireHintHeaderKey)),
                                               LocalText::Format(LocalText::Lookup(mrt::Str(kHireHintTextKey)), {ITutorialHints::SharedTermText()}));
            hint->highlight = true;
            hint->dialogFlag = true;
            hint->type = NotificationType::Hint;
            auto pages = mrt::New<mrt::List<mrt::Ref<Notification>>>();
            pages->Add(hint);
            if (const mrt::Ref<NotificationPagesPanel> panel = ViewLookup::Find<NotificationPagesPanel>())
                panel->ShowPages(pages);
            return;
        }
        // A second search would replace or compete with the one running, so the click has its
        // sound and nothing more.
        if (resultController && resultController->HasStaffSearch())
            return;
        if (company && tutorial)
        {
            // Counted before the hint is requested; a larger count afterwards is the sign that the
            // request queued something. With 2 before and 3 after, the due notifications are
            // shown.
            const int32_t queued = company->get_NotificationQueue() ? company->get_NotificationQueue()->Count() : 0;
            // Staff of two or more gets the one hint, a single member or a missing list the other.
            const int32_t hintNumber = company->staff && company->staff->Count() > 1 ? kHireHintWithStaff : kHireHintAlone;
            // The concrete controller takes the number itself. Another implementation gets a text
            // key made from it, so a number 5 would become "hint5".
            if (const auto controller = mrt::As<TutorialController>(tutorial))
                controller->ShowHintNumber(hintNumber);
            else
                tutorial->ShowHint(mrt::Str(("hint" + std::to_string(hintNumber)).c_str()), 0);
            // A hint that was due is queued: show it before the search.
            if (interfaceState && company->get_NotificationQueue() && company->get_NotificationQueue()->Count() > queued)
                interfaceState->ShowDueNotifications();
        }
        if (resultController)
            resultController->OpenStaffSearchState(desk);
    }

    // Gives the share of the staff search that has passed, or an empty value when no search or no
    // company exists, which is different from 0 for a search that has just begun.
    mrt::Nullable<double> CompanyStatusHud::RecruitingProgress()
    {
        const mrt::Ref<UiState> kept = ShownState();
        const auto search = kept ? mrt::As<StaffSearch>(kept->StaffSearch) : nullptr;
        const mrt::Ref<IRunningGame> game = RunningGame();
        const mrt::Ref<Company> company = game ? game->GetCompany() : nullptr;
        if (!search || !company)
            return {};
        const double span = search->EndWeek - search->StartWeek;
        // A search from week 10 to week 14 stands at 0.25 in week 11. An empty or reversed span
        // counts as finished, which also avoids dividing by zero. The clamp covers weeks before
        // the start and after the end.
        const double share = span > 0 ? (company->week - search->StartWeek) / span : 1.0;
        return std::clamp(share, 0.0, 1.0);
    }

    void CompanyStatusHud::UpdateRecruitingBar()
    {
        const mrt::Nullable<double> progress = RecruitingProgress();
        if (!progress.HasValue())
        {
            CommonBehaviour::SetActiveIfChanged(recruitingBar, false);
            return;
        }
        const double p = progress.Value();
        // Both ends are excluded: the bar is hidden at exactly 0 and again at 1, though at 1 its
        // value is still set.
        const bool visible = p > 0 && p < 1;
        CommonBehaviour::SetActiveIfChanged(recruitingBar, visible);
        if (p > 0 && IsLive(recruitingBar))
            recruitingBar->SetValue(p);
        // The bar stands where the button was, so the two must not show together. This runs from
        // Update, so it also hides a button that ShowHireMarker switches on during a search.
        // hireMarkerShown is left as it was.
        if (visible)
            CommonBehaviour::SetActiveIfChanged(hireButton, false);
    }

    // ---- pools and factories ----

    mrt::Ref<CommonBehaviour> CompanyStatusHud::TakeMarker()
    {
        // Takes the marker that has waited longest in the pool, or copies the template when the
        // pool is empty. Null means there is no template or the copy failed. The marker belongs to
        // the caller until ReleaseMarker.
        mrt::Ref<CommonBehaviour> marker;
        if (markerPool.empty())
        {
            if (!IsLive(markerPrefab))
                return nullptr;
            marker = mrt::As<CommonBehaviour>(VE::Object::Instantiate(markerPrefab));
            if (!marker)
                return nullptr;
            marker->get_transform()->SetParent(markerParent, false);
            // The scene keeps its template hidden; the copies show (the pool hides them by scale).
            marker->get_gameObject()->SetActive(true);
        }
        else
        {
            marker = markerPool.front();
            markerPool.erase(markerPool.begin());
            StaticHelpers::SetScaleVisible(marker, true);
        }
        // Applies to both paths, so a reused marker and a fresh copy start at the same size.
        marker->get_transform()->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
        return marker;
    }

    // Puts the marker at the end of the pool and hides it by scale. The pool keeps no record of
    // markers that are out, so a marker is to be released once for each time it was taken.
    void CompanyStatusHud::ReleaseMarker(const mrt::Ref<CommonBehaviour>& marker)
    {
        if (!marker)
            return;
        markerPool.push_back(marker);
        StaticHelpers::SetScaleVisible(marker, false);
    }

    // Makes a new item at each call, with no pool behind it; the caller decides how long it lives.
    // Null means there is no live template or the copy failed.
    mrt::Ref<VE::GameObject> CompanyStatusHud::CreateItem()
    {
        if (!IsLive(itemPrefab))
            return nullptr;
        const mrt::Ref<VE::GameObject> item = mrt::As<VE::GameObject>(VE::Object::Instantiate(itemPrefab));
        if (!item)
            return nullptr;
        // Comes before the item is switched on, so its components find their dependencies in
        // place.
        if (container)
            container->InjectGameObject(item);
        item->SetActive(true);
        StaticHelpers::SetParentAndScale(item->get_transform(), itemParent, false, 1.0f, 1.0f, 1.0f);
        return item;
    }

    void CompanyStatusHud::OnGUI()
    {
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        // Starts 100 below the top, at the same right-hand column as the status bar's debug area.
        VE::GUILayout::BeginArea(VE::Rect(static_cast<float>(VE::Screen::get_width()) - 200.0f, 100.0f, 200.0f, 500.0f));
        // The first button's effect needs a particle system, which this player lacks.
        VE::GUILayout::Button(mrt::Str("Effect"));
        if (VE::GUILayout::Button(mrt::Str("Gain")))
        {
            // The counter may be hidden, and AnimateGain does not show it by itself.
            CommonBehaviour::SetActiveIfChanged(counterText, true);
            AnimateGain(kDebugGain);
        }
        VE::GUILayout::EndArea();
    }

    void MessageLogAnswer::SetCounter(int32_t value)
    {
        if (panel)
            panel->SetCounter(value);
    }

    void MessageLogAnswer::RefreshMarkerPosition()
    {
        if (panel)
            panel->UpdateMarkerPosition();
    }

    void CompanyHudAnswer::Refresh(Company* company)
    {
        // The panel may have been destroyed while this object still refers to it, hence the second
        // test.
        if (panel && IsLive(mrt::Ref<VE::Object>(panel)))
            panel->Refresh(company);
    }

    // These two views are found by their interface and do not depend on the panel field.
    mrt::Ref<IStageView> CompanyHudAnswer::GetStageView() { return DefaultPanelOf<IStageView>(); }
    mrt::Ref<IEffectLayer> CompanyHudAnswer::GetEffectLayer() { return DefaultPanelOf<IEffectLayer>(); }

    void MessageLogAnswer::Append(const mrt::Ref<mrt::String>& line)
    {
        if (panel)
            panel->AppendLog(line);
    }

    void MessageLogAnswer::Show()
    {
        // Also writes the lines that Append collected while the log was hidden.
        if (panel)
            panel->SetLogVisible(true);
    }

    // Registers the members under string names. Working state such as the row and marker pools,
    // the counter's remainder and the bound-click flag is left out, as the panel builds it up
    // while it runs.
    void CompanyStatusHud::Bind(mrt::ClassBuilder<CompanyStatusHud>& c)
    {
        c.Field("runningGame", &CompanyStatusHud::runningGame);
        c.Field("interfaceState", &CompanyStatusHud::interfaceState);
        c.Field("resultController", &CompanyStatusHud::resultController);
        c.Field("settings", &CompanyStatusHud::settings);
        c.Field("container", &CompanyStatusHud::container);
        c.Field("cameraHolder", &CompanyStatusHud::cameraHolder);
        c.Field("officeScene", &CompanyStatusHud::officeScene);
        c.Field("tutorial", &CompanyStatusHud::tutorial);
        c.Field("rowParent", &CompanyStatusHud::rowParent);
        c.Field("rowPrefab", &CompanyStatusHud::rowPrefab);
        c.Field("rowHoldSeconds", &CompanyStatusHud::rowHoldSeconds);
        c.Field("rowFadeSeconds", &CompanyStatusHud::rowFadeSeconds);
        c.Field("rowShrinkSeconds", &CompanyStatusHud::rowShrinkSeconds);
        c.Field("markerPrefab", &CompanyStatusHud::markerPrefab);
        c.Field("hireButton", &CompanyStatusHud::hireButton);
        c.Field("recruitingBar", &CompanyStatusHud::recruitingBar);
        c.Field("itemPrefab", &CompanyStatusHud::itemPrefab);
        c.Field("itemParent", &CompanyStatusHud::itemParent);
        c.Field("extensionView", &CompanyStatusHud::extensionView);
        c.Field("counterText", &CompanyStatusHud::counterText);
        c.Field("counterPlate", &CompanyStatusHud::counterPlate);
        c.Field("effectsView", &CompanyStatusHud::effectsView);
        c.Field("headlineStrip", &CompanyStatusHud::headlineStrip);
        c.Field("counterCurve", &CompanyStatusHud::counterCurve);
        c.Field("countUpSeconds", &CompanyStatusHud::countUpSeconds);
        c.Field("markerParent", &CompanyStatusHud::markerParent);
        c.Field("incomeBar", &CompanyStatusHud::incomeBar);
        c.Field("expenseBar", &CompanyStatusHud::expenseBar);
        c.Field("netText", &CompanyStatusHud::netText);
        c.Field("logText", &CompanyStatusHud::logText);
        c.Field("alternativePanel", &CompanyStatusHud::alternativePanel);
        c.Method("OnGUI", &CompanyStatusHud::OnGUI);
        c.Method("SetCounter", &CompanyStatusHud::SetCounter);
        c.Method("AnimateGain", &CompanyStatusHud::AnimateGain);
        c.Method("ShowHireMarker", &CompanyStatusHud::ShowHireMarker);
        c.Method("HideHireMarker", &CompanyStatusHud::HideHireMarker);
        c.Method("UpdateMarkerPosition", &CompanyStatusHud::UpdateMarkerPosition);
        c.Method("CreateItem", &CompanyStatusHud::CreateItem);
        c.Method("Refresh", &CompanyStatusHud::Refresh);
        c.Method("AppendLog", &CompanyStatusHud::AppendLog);
        c.Method("SetLogVisible", &CompanyStatusHud::SetLogVisible);
    }
}
