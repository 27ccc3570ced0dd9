#pragma once

// One row of the company's cash log: the amount in the short number form,
// coloured by its sign, and the entry's label. The list animates a new row
// in by sliding it from the right while it fades in and by growing its
// layout height from nothing.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/TextFormat.h"
#include "game/ui/panels/CashRow.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace VezozEngine
{
    class CanvasGroup;
    class RectTransform;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class LayoutElement;
}

namespace Game
{
    class CashLogRow : public TallowinCommonCore::CommonBehaviour, public ICashRow
    {
        MRT_CLASS(CashLogRow, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<TextFormat> formatter;
        mrt::Ref<VezozEngine::UI::LayoutElement> layoutSize;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> amountText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> labelText;
        mrt::Ref<VezozEngine::CanvasGroup> canvasGroup;
        mrt::Ref<VezozEngine::RectTransform> slideRect;
        float fullHeight = 0;
        // The share of the row's width it slides over.
        float slideFactor = 1;
        VezozEngine::Color positiveColour{0, 0, 0, 1};
        VezozEngine::Color negativeColour{1, 0, 0, 1};

        void Fill(const mrt::Ref<CashLogEntry>& entry);
        // 0 hidden one slide distance to the right, 1 in place and opaque.
        void SetSlide(float x);
        // The layout height, fullHeight x clamp01(x).
        void SetGrowth(float x);

        // The status HUD drives the row through these.
        void SetEntry(const mrt::Ref<CashLogEntry>& entry) override { Fill(entry); }
        void SetHeightFactor(float factor) override { SetGrowth(factor); }
        void SetReveal(float share) override { SetSlide(share); }

        static void Bind(mrt::ClassBuilder<CashLogRow>& c);
    };

    void RegisterCashLogRowClasses(mrt::Assembly& assembly);
}
