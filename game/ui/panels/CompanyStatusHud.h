#pragma once

// The heads-up display over the office while the game runs: every tenth of
// a week the cash log since the last summary becomes an income bar, an
// expense bar and a net figure, and the log is emptied; the save system's
// messages collect in an on-screen log that keeps its newest lines. (The
// animated cash rows, the headline strip, the value counter, the hire
// marker and the marker pool come with their views.)

#include <cstdint>
#include <deque>
#include <string>

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/ui/panels/PanelBase.h"

namespace VezozEngine::TextMesh
{
    class MTX_CanvasText;
}

namespace Game
{
    class Company;

    // One summary of a cash log, as the bars show it.
    struct CashSummary
    {
        double income = 0;
        double expenses = 0;
        // 0 .. 1; both 0 when every entry is 0.
        double incomeFill = 0;
        double expenseFill = 0;
        double net = 0;
        double total = 0;
        int32_t rows = 0;
        static CashSummary Of(const Company& company);
    };

    class CompanyStatusHud final : public PanelBase
    {
        MRT_CLASS(CompanyStatusHud, PanelBase)
    public:
        static constexpr double kMoneySoundThreshold = 5000;
        static constexpr double kMoneySoundVolume = 0.2;
        static constexpr const char16_t* kMoneySound = u"cash";
        // The message log keeps this many of its newest lines.
        static constexpr size_t kMaxLogLines = 200;

        mrt::Ref<FillBar> incomeBar;
        mrt::Ref<FillBar> expenseBar;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> netText;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> logText;

        // Nothing for no company.
        void Refresh(Company* company);
        void UpdateCashSummary(Company& company);
        void ClearCashSummary();
        void AppendLog(const mrt::Ref<mrt::String>& text);
        void SetLogVisible(bool visible);
        bool get_LogVisible();
        // The log's text: its lines, each ended by a line break.
        mrt::Ref<mrt::String> get_LogText() const;
        const CashSummary& get_LastSummary() const { return lastSummary; }

        void OnElementAwake() override;

        static void Bind(mrt::ClassBuilder<CompanyStatusHud>& c);

    private:
        std::deque<std::u16string> logLines;
        CashSummary lastSummary;
    };
}
