#include "game/foundation/ui/LiveObjects.h"
#include "game/ui/panels/CompanyStatusHud.h"

#include <algorithm>
#include <cmath>

#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/model/company/Company.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
    }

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
        if (company.pendingAudienceChange != 0 && s.rows > 0)
            ++s.rows;
        const double scale = std::max(s.income, s.expenses);
        // An all-zero summary fills neither bar rather than dividing by nothing.
        s.incomeFill = scale > 0 ? s.income / scale : 0.0;
        s.expenseFill = scale > 0 ? s.expenses / scale : 0.0;
        s.net = s.income - s.expenses;
        return s;
    }

    void CompanyStatusHud::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        SetLogVisible(false);
        // Blank until the first summary.
        ClearCashSummary();
    }

    void CompanyStatusHud::Refresh(Company* company)
    {
        if (company)
            UpdateCashSummary(*company);
    }

    void CompanyStatusHud::UpdateCashSummary(Company& company)
    {
        // An empty log leaves the pending audience change for the next summary.
        if (!company.cashLog || company.cashLog->Count() == 0)
            return;
        lastSummary = CashSummary::Of(company);
        if (IsLive(incomeBar))
        {
            incomeBar->SetText(TextFormat::ShortNumber(lastSummary.income));
            incomeBar->SetValue(lastSummary.incomeFill);
        }
        if (IsLive(expenseBar))
        {
            expenseBar->SetText(TextFormat::ShortNumber(-lastSummary.expenses));
            expenseBar->SetValue(lastSummary.expenseFill);
        }
        if (IsLive(netText))
            RtlTextSetter::SetCanvasText(netText, TextFormat::ShortNumber(lastSummary.net));
        if (std::fabs(lastSummary.total) > kMoneySoundThreshold && sound)
            sound->Play(mrt::Str(kMoneySound), kMoneySoundVolume, 0.0);
        company.cashLog->Clear();
        company.ApplyPendingAudienceChange();
    }

    void CompanyStatusHud::ClearCashSummary()
    {
        for (const mrt::Ref<FillBar>& bar : {incomeBar, expenseBar})
            if (IsLive(bar))
            {
                bar->SetText(mrt::String::Empty());
                bar->SetValue(0.0);
            }
        if (IsLive(netText))
            RtlTextSetter::SetCanvasText(netText, mrt::String::Empty());
    }

    mrt::Ref<mrt::String> CompanyStatusHud::get_LogText() const
    {
        std::u16string text;
        for (const std::u16string& line : logLines)
            text += line + u"\n";
        return mrt::String::New(text);
    }

    void CompanyStatusHud::AppendLog(const mrt::Ref<mrt::String>& text)
    {
        logLines.emplace_back(text ? std::u16string(text->View()) : std::u16string());
        // The log would otherwise grow for as long as the game runs.
        while (logLines.size() > kMaxLogLines)
            logLines.pop_front();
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

    void MessageLogAnswer::Append(const mrt::Ref<mrt::String>& line)
    {
        if (panel)
            panel->AppendLog(line);
    }

    void MessageLogAnswer::Show()
    {
        if (panel)
            panel->SetLogVisible(true);
    }

    void CompanyStatusHud::Bind(mrt::ClassBuilder<CompanyStatusHud>& c)
    {
        c.Field("incomeBar", &CompanyStatusHud::incomeBar);
        c.Field("expenseBar", &CompanyStatusHud::expenseBar);
        c.Field("netText", &CompanyStatusHud::netText);
        c.Field("logText", &CompanyStatusHud::logText);
        c.Method("Refresh", &CompanyStatusHud::Refresh);
        c.Method("AppendLog", &CompanyStatusHud::AppendLog);
        c.Method("SetLogVisible", &CompanyStatusHud::SetLogVisible);
    }
}
