/*
 * Draws a company's cash, date, fans and week marks and keeps them current. Figures arrive through
 * RefreshFrom, which is called by Refresh, by Update when the running company is a different one,
 * and by StatusBarAnswer, which passes the game flow's calls on to the bar. The cash, fans and
 * date setters store their value first and write the label after, through a one-slot text memory
 * per figure. Docking, layout and fan text form one chain: SetDocked calls SetCompact, which calls
 * SetFans. OnElementAwake puts placeholder figures in place and reads the canvas order that Update
 * later returns to.
 */
#include "game/ui/panels/CompanyStatusBar.h"

#include <bit>
#include <cmath>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/model/RunningGame.h"
#include "game/model/company/Company.h"
#include "game/flow/AppRoot.h"
#include "game/ui/panels/DevelopmentProgressHud.h"
#include "game/ui/panels/NotificationDialog.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Layout/GridLayoutGroup.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
        // Asks the object's own conversion to bool, which is a separate test from whether the Ref
        // is set: FlashCash makes both on the bar it has locked.
        bool IsLive(const mrt::Ref<VE::Object>& object) { return VE::Object::op_Implicit(object); }

        // The text table the patterns come from: a language change brings a new one.
        mrt::Ref<mrt::Object> StatusTextTable() { return TallowinCommonCore::Localization::get_CurrentTable(); }

        // The remembered text when it was formatted from the same values and
        // table; null when it must be formatted again.
        template <class Shown> const mrt::Ref<mrt::String>* RememberedText(const Shown& shown, int64_t first, int64_t second)
        {
            // The text is tested first because an unused slot holds 0 and 0, which would otherwise
            // match a real pair of zeros and hand back a null text. The pointer returned leads
            // into the slot, so it is good until the slot is written or forgotten.
            if (shown.text && shown.first == first && shown.second == second && shown.table.Get() == TallowinCommonCore::Localization::get_CurrentTable().Get())
                return &shown.text;
            return nullptr;
        }

        // Overwrites the figure's one slot, so going back to an earlier value formats it again.
        // The reference returned is to the slot's own text, not to the argument, which has been
        // moved from.
        template <class Shown> const mrt::Ref<mrt::String>& RememberText(Shown& shown, int64_t first, int64_t second, mrt::Ref<mrt::String> text)
        {
            shown.first = first;
            shown.second = second;
            shown.table = StatusTextTable();
            shown.text = std::move(text);
            return shown.text;
        }
    }

    CompanyStatusBar::CompanyStatusBar() : weekMarks(mrt::New<mrt::List<mrt::Ref<VE::GameObject>>>()) {}

    mrt::Ref<Company> CompanyStatusBar::RunningCompany()
    {
        // The source is looked up once and kept, but the company is asked of it at each call, so a
        // newly started or loaded game in the same source is noticed without resetting anything
        // here.
        if (!companySource)
            companySource = RootRunningGame();
        return companySource ? companySource->GetCompany() : nullptr;
    }

    void CompanyStatusBar::Refresh()
    {
        RefreshFrom(RunningCompany().Get());
    }

    // Null leaves the bar as it stands, with the last company's figures still on it.
    void CompanyStatusBar::RefreshFrom(Company* company)
    {
        if (!company)
            return;
        // Held weakly, so the bar does not keep a finished game's company alive. Update compares
        // against this, and setting it here is what stops Update from refreshing again on the next
        // frame.
        shownCompany = mrt::RefTo(company);
        // Counterpart of OnElementStart, which hides a bar without a state machine; where there is
        // one, visibility is left to it.
        if (!get_StateMachine() && !get_IsVisible())
            SetVisible(true);
        SetCash(company->cash);
        SetDateAndMarks(company->get_CurrentDate());
        SetFans(company->audience);
    }

    void CompanyStatusBar::ShowCashColour(bool flashing)
    {
        if (IsLive(cashText))
            // The text's own colour: the one its glyphs are drawn in.
            cashText->set_Color(flashing || cash < 0.0 ? negativeCashColor : cashColor);
    }

    void CompanyStatusBar::SetCash(double value)
    {
        // Stored before the checks, so get_Cash and the debug display are right even while nothing
        // can be written. Without a resultController neither the text nor its colour is touched.
        cash = value;
        if (!resultController || !IsLive(cashText))
            return;
        // The short number shows the value rounded to a tenth of its unit
        // (millions, thousands or ones), so the cash, which changes every
        // tick, is remembered by that rounded figure and its unit: the text
        // is made again only when what it shows changes. By bits: -0 and 0
        // may read differently.
        const double magnitude = std::fabs(value);
        const int64_t unit = magnitude >= 1000000.0 ? 2 : magnitude >= 1000.0 ? 1 : 0;
        // 1234567 and 1240000 both give 1.2 with unit 2, so the second reuses the first's text;
        // 1260000 gives 1.3 and is formatted. The unit has to be part of the key, because 1200
        // also gives 1.2, with unit 1.
        const double shown = StaticHelpers::RoundToDecimals(unit == 2 ? value / 1000000.0 : unit == 1 ? value / 1000.0 : value, 1);
        const int64_t bits = std::bit_cast<int64_t>(shown);
        if (const mrt::Ref<mrt::String>* text = RememberedText(shownCash, bits, unit))
            RtlTextSetter::SetCanvasText(cashText, *text);
        else
        {
            // Formatted from the full value, not from the rounded figure, which serves as the key
            // alone.
            mrt::Ref<mrt::String> made = TextFormat::ShortNumber(value);
            // A language without the unit's pattern shows the whole number
            // instead, which the rounded figure does not fix: such a text is
            // remembered by the value's own rounding, never matched by a unit.
            if (unit != 0 && mrt::String::Equals(made, StaticHelpers::NumberText(StaticHelpers::RoundToDecimals(value, 1))))
                RtlTextSetter::SetCanvasText(cashText, RememberText(shownCash, std::bit_cast<int64_t>(StaticHelpers::RoundToDecimals(value, 1)), -1, made));
            else
                RtlTextSetter::SetCanvasText(cashText, RememberText(shownCash, bits, unit, made));
        }
        // A refresh during a flash keeps it: the bar is refreshed every frame.
        ShowCashColour(cashFlashing);
    }

    void CompanyStatusBar::SetFans(int64_t value)
    {
        fans = value;
        if (!resultController)
            return;
        // The layout is part of the key because the same count reads differently in each: the bare
        // short number when compact, the number set into the language's pattern otherwise.
        if (const mrt::Ref<mrt::String>* shown = RememberedText(shownFans, value, compact ? 1 : 0))
        {
            if (IsLive(fansText))
                RtlTextSetter::SetCanvasText(fansText, *shown);
            return;
        }
        mrt::Ref<mrt::String> text = TextFormat::ShortNumber(static_cast<double>(value));
        if (!compact)
            text = StaticHelpers::FormatArgs(Loc(kFansPatternKey), {text});
        // Remembered even when there is no live label, so a label that turns up later gets the
        // text without another formatting.
        RememberText(shownFans, value, compact ? 1 : 0, text);
        if (IsLive(fansText))
            RtlTextSetter::SetCanvasText(fansText, text);
    }

    void CompanyStatusBar::SetDate(const mrt::Ref<GameDate>& value)
    {
        date = value;
        // Unlike cash and fans, the date does not wait for resultController. A null date is stored
        // but leaves the old text on the label.
        if (!value || !IsLive(dateText))
            return;
        // Packs two numbers into one key: year 1, month 4 becomes 4294967296 + 4 = 4294967300. The
        // unsigned cast keeps a negative month from spreading its sign bits over the year's half.
        // The week goes in the second key.
        const int64_t yearAndMonth = (int64_t(value->year) << 32) | uint32_t(value->month);
        if (const mrt::Ref<mrt::String>* shown = RememberedText(shownDate, yearAndMonth, value->week))
        {
            RtlTextSetter::SetCanvasText(dateText, *shown);
            return;
        }
        const mrt::Ref<mrt::String> pattern = StaticHelpers::LocaGetWithNote(mrt::Str(kDatePatternKey), mrt::Str(kDateNote));
        RtlTextSetter::SetCanvasText(dateText, RememberText(shownDate, yearAndMonth, value->week,
                                                        StaticHelpers::FormatArgs(pattern, {value->year, value->month, value->week})));
    }

    // Uses the fraction of the week alone: 6.6 weeks gives 2.6 after the remainder by 4, then 3.6,
    // and the fraction 0.6 falls in the third quarter, index 2. A boundary belongs to the quarter
    // it ends, so exactly 0.25 is still 0. The whole part is dropped.
    int32_t CompanyStatusBar::WeekMarksFor(double weeks)
    {
        double whole = 0.0;
        const double f = std::modf(std::fmod(weeks, 4.0) + 1.0, &whole);
        if (f <= 0.25)
            return 0;
        if (f <= 0.5)
            return 1;
        if (f <= 0.75)
            return 2;
        return 3;
    }

    void CompanyStatusBar::SetDateAndMarks(const mrt::Ref<GameDate>& value)
    {
        SetDate(value);
        // The date comes from the argument but the marks come from the running company's own week
        // count, since the marks need the fraction of the week. With no company the count is 0 and
        // the first mark alone is lit.
        const mrt::Ref<Company> company = RunningCompany();
        const double weeks = company ? company->week : 0.0;
        SetWeekMarks(WeekMarksFor(weeks));
    }

    void CompanyStatusBar::SetWeekMarks(int32_t marks)
    {
        weekMarkCount = marks;
        // The argument is an index, not a count: 2 lights marks 0, 1 and 2, and 0 still lights the
        // first. A negative value would switch them all off.
        for (int32_t i = 0; weekMarks && i < weekMarks->Count(); ++i)
            if (const mrt::Ref<VE::GameObject>& mark = (*weekMarks)[i]; IsLive(mark))
                mark->SetActive(marks >= i);
    }

    void CompanyStatusBar::SetExtraVisible(bool visible)
    {
        extraVisible = visible;
        if (IsLive(extraObject))
            extraObject->SetActive(visible);
    }

    void CompanyStatusBar::SetDocked(bool dock)
    {
        docked = dock;
        const mrt::Ref<VE::Transform>& parent = dock ? dockedParent : undockedParent;
        if (IsLive(content) && IsLive(parent))
        {
            // Reparenting can leave the strip at another scale, so the scale is set back to one
            // afterwards. If either transform is missing the strip stays where it is, yet the
            // layout and the development display below still change.
            content->SetParent(parent, false);
            content->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
        }
        SetCompact(dock);
        // The development display makes room for the docked bar (its second
        // place) and stands in the corner otherwise; a display registered
        // after the bar woke is found now.
        if (!progressHud)
            progressHud = mrt::As<DevelopmentProgressHud>(FindPanel(mrt::TypeOf<DevelopmentProgressHud>::Get()));
        if (progressHud)
            progressHud->MoveTo(!dock);
    }

    void CompanyStatusBar::SetCompact(bool on)
    {
        compact = on;
        if (IsLive(fullLayoutObject))
            fullLayoutObject->SetActive(!on);
        if (IsLive(compactFansMark))
        {
            // The inset is applied only along with a live mark, because it exists to make room for
            // it; the full layout puts the left edge back at 0.
            compactFansMark->SetActive(on);
            if (IsLive(fansText))
                if (const mrt::Ref<VE::RectTransform> box = mrt::As<VE::RectTransform>(fansText->get_transform()))
                {
                    // The bottom edge stays where it is.
                    const float bottom = box->get_anchoredPosition().y - box->get_sizeDelta().y * box->get_pivot().y;
                    // The second coordinate repeats the box's present lower edge: at y 10 with
                    // height 40 and pivot 0.5 that is 10 - 20 = -10. Just the left edge is meant
                    // to move.
                    box->set_offsetMin(VE::Vector2(on ? compactFansInset : 0.0f, bottom));
                }
        }
        if (IsLive(cellGrid))
        {
            const VE::Vector2 size = cellGrid->get_cellSize();
            cellGrid->set_cellSize(VE::Vector2(on ? kCompactCellWidth : kCellWidth, size.y));
        }
        // Writes the stored count again, since its text depends on the layout that has just
        // changed.
        SetFans(fans);
    }

    void CompanyStatusBar::FlashCash()
    {
        const float seconds = settings ? settings->ShakeSeconds : GameConfig::kDefaultShakeSeconds;
        // Set before the colour is shown, because SetCash reads this flag and would otherwise put
        // the normal colour back at the next refresh.
        cashFlashing = true;
        ShowCashColour(true);
        // The delayed action may run after the bar is gone, so it holds the bar weakly and checks
        // it again before touching it. Ending the flash does not force the normal colour:
        // ShowCashColour keeps the negative one while cash is below zero.
        const mrt::WeakRef<CompanyStatusBar> self(mrt::RefTo(this));
        TimedRoutines::RunWithDelay(nullptr, DoneAction::FromCallable([self] {
                                        if (const mrt::Ref<CompanyStatusBar> bar = self.Lock(); bar && IsLive(mrt::Ref<VE::Object>(bar)))
                                        {
                                            bar->cashFlashing = false;
                                            bar->ShowCashColour(false);
                                        }
                                    }),
                                    seconds);
        if (IsLive(cashShakeTarget))
            TimedRoutines::Shake(mrt::RefTo(this), cashShakeTarget, seconds);
    }

    void CompanyStatusBar::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // A settings object already assigned wins over the root's.
        if (!settings && appRoot)
            settings = appRoot->Config;
        notificationDialog = mrt::As<NotificationDialog>(FindPanel(mrt::TypeOf<NotificationDialog>::Get()));
        progressHud = mrt::As<DevelopmentProgressHud>(FindPanel(mrt::TypeOf<DevelopmentProgressHud>::Get()));
        // What the bar shows until the first refresh.
        SetFans(123);
        SetDate(mrt::New<GameDate>(1, 4, 2));
        SetCash(11000);
        SetWeekMarks(2);
        SetExtraVisible(true);
        // Must come after SetFans, since it ends by writing the stored fan count again through
        // SetCompact.
        SetDocked(false);
        // Without a live canvas the default order from the class stays in use.
        if (const mrt::Ref<VE::Canvas> canvas = get_Canvas(); IsLive(canvas))
            normalSortingOrder = canvas->get_sortingOrder();
    }

    void CompanyStatusBar::OnElementStart()
    {
        PanelBase::OnElementStart();
        if (!get_StateMachine())
            SetVisible(false);
    }

    void CompanyStatusBar::Update()
    {
        PanelBase::Update();
        // The pointers are compared, so this acts once per new company. If the shown company has
        // been freed the lock gives null, which also counts as different.
        if (const mrt::Ref<Company> company = RunningCompany(); company && company.Get() != shownCompany.Lock().Get())
            RefreshFrom(company.Get());
        // Worked out afresh each frame from the dialog's state, so no event is needed when the
        // dialog closes; the canvas is written to only when its order differs.
        const int32_t wanted = IsLive(notificationDialog) && notificationDialog->get_IsShown() ? dialogSortingOrder : normalSortingOrder;
        if (const mrt::Ref<VE::Canvas> canvas = get_Canvas(); IsLive(canvas) && canvas->get_sortingOrder() != wanted)
            canvas->set_sortingOrder(wanted);
    }

    void CompanyStatusBar::ForgetShownTexts()
    {
        shownCash = {};
        shownFans = {};
        shownDate = {};
    }

    void CompanyStatusBar::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        // A table changed in place formats differently too.
        ForgetShownTexts();
        // The fans are rewritten at once from the stored count. Cash and date follow at their next
        // SetCash and SetDate, which find their slots empty and format again.
        SetFans(fans);
    }

    void CompanyStatusBar::OnGUI()
    {
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        // A column 200 wide at the right edge: a screen 1280 wide puts it at x 1080. The early
        // return stands before BeginArea so that it stays paired with EndArea.
        VE::GUILayout::BeginArea(VE::Rect(static_cast<float>(VE::Screen::get_width()) - 200.0f, 0.0f, 200.0f, 500.0f));
        VE::GUILayout::Label((IsLive(fansText) ? fansText->get_Text() : mrt::String::Empty()) + mrt::Str(" ") +
                             (IsLive(dateText) ? dateText->get_Text() : mrt::String::Empty()));
        VE::GUILayout::Label(Loc(kCashCaptionKey) + mrt::Str(" ") + mrt::Format(u"{0}", cash));
        if (VE::GUILayout::Button(mrt::Str("Extra")))
            SetExtraVisible(!extraVisible);
        if (VE::GUILayout::Button(mrt::Str("Dock")))
            SetDocked(!docked);
        VE::GUILayout::EndArea();
    }

    // The quoted names are plain strings that the compiler does not check against the members, so
    // a renamed member needs its string looked at by hand.
    void CompanyStatusBar::Bind(mrt::ClassBuilder<CompanyStatusBar>& c)
    {
        c.Field("settings", &CompanyStatusBar::settings);
        c.Field("negativeCashColor", &CompanyStatusBar::negativeCashColor);
        c.Field("cashColor", &CompanyStatusBar::cashColor);
        c.Field("dateText", &CompanyStatusBar::dateText);
        c.Field("fansText", &CompanyStatusBar::fansText);
        c.Field("cashText", &CompanyStatusBar::cashText);
        c.Field("extraObject", &CompanyStatusBar::extraObject);
        c.Field("weekMarks", &CompanyStatusBar::weekMarks);
        c.Field("cellGrid", &CompanyStatusBar::cellGrid);
        c.Field("fullLayoutObject", &CompanyStatusBar::fullLayoutObject);
        c.Field("compactFansMark", &CompanyStatusBar::compactFansMark);
        c.Field("compactFansInset", &CompanyStatusBar::compactFansInset);
        c.Field("content", &CompanyStatusBar::content);
        c.Field("dockedParent", &CompanyStatusBar::dockedParent);
        c.Field("undockedParent", &CompanyStatusBar::undockedParent);
        c.Field("cashShakeTarget", &CompanyStatusBar::cashShakeTarget);
        c.Field("dialogSortingOrder", &CompanyStatusBar::dialogSortingOrder);
        c.Method("Update", &CompanyStatusBar::Update);
        c.Method("OnGUI", &CompanyStatusBar::OnGUI);
        c.Method("Refresh", &CompanyStatusBar::Refresh);
        c.Method("FlashCash", &CompanyStatusBar::FlashCash);
    }

    void StatusBarAnswer::ShowCompany(Company* company)
    {
        if (!company)
            return;
        // Runs before the bar is refreshed so that the fans shown include the change, and outside
        // the panel check so that the company gets it with or without a bar.
        company->ApplyPendingAudienceChange();
        // Every tenth of a week: with no screen, the bar's figures would be
        // made for nobody (the audience change above is the company's).
        if (panel && !AppRoot::ScreensUnseen)
            panel->RefreshFrom(company);
    }

    void StatusBarAnswer::SignalCash()
    {
        if (panel)
            panel->FlashCash();
    }

    void StatusBarAnswer::SetDocked(bool docked)
    {
        if (panel)
            panel->SetDocked(docked);
    }
}
