/*
 * Writes a cash entry into the row's texts and turns animation shares into position, opacity and
 * layout height. Fill sets the content, while SetSlide and SetGrowth can be driven separately and
 * keep no progress of their own, so each call depends only on its share and the row's current
 * settings.
 */
#include "game/ui/widgets/CashLogRow.h"

#include <algorithm>
#include <cmath>

#include "game/foundation/ui/WidgetParts.h"
#include "game/model/company/Company.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Layout/LayoutElement.h"

namespace Game
{
    namespace VE = VezozEngine;

    using WidgetParts::Required;

    void CashLogRow::Fill(const mrt::Ref<CashLogEntry>& entry)
    {
        const CashLogEntry& e = Required(entry);
        // Zero counts as positive. The colour follows the exact amount, while the text is rounded
        // down: -0.4 is passed on as -1 in the negative colour, 0.4 as 0 in the positive one.
        Required(amountText).set_Color(e.amount >= 0 ? positiveColour : negativeColour);
        VE::TextMesh::RtlTextSetter::SetCanvasText(amountText, TextFormat::ShortNumber(std::floor(e.amount)));
        VE::TextMesh::RtlTextSetter::SetCanvasText(labelText, e.label);
    }

    // The width is read on each call, so a resized row slides correctly. At width 200, factor 1
    // and x = 0.25, the offset is 150 and the alpha 0.25.
    void CashLogRow::SetSlide(float x)
    {
        VE::RectTransform& rect = Required(slideRect);
        rect.set_anchoredPosition(VE::Vector2((1.0f - x) * rect.get_rect().get_width() * slideFactor, 0.0f));
        Required(canvasGroup).set_alpha(x);
    }

    // Clamping keeps an overshooting animation from stretching the row: with a full height of 40,
    // x = 1.2 still gives 40.
    void CashLogRow::SetGrowth(float x) { Required(layoutSize).set_preferredHeight(fullHeight * std::clamp(x, 0.0f, 1.0f)); }

    void CashLogRow::Bind(mrt::ClassBuilder<CashLogRow>& c)
    {
        c.Field("formatter", &CashLogRow::formatter);
        c.Field("layoutSize", &CashLogRow::layoutSize);
        c.Field("amountText", &CashLogRow::amountText);
        c.Field("labelText", &CashLogRow::labelText);
        c.Field("canvasGroup", &CashLogRow::canvasGroup);
        c.Field("slideRect", &CashLogRow::slideRect);
        c.Field("fullHeight", &CashLogRow::fullHeight);
        c.Field("slideFactor", &CashLogRow::slideFactor);
        c.Field("positiveColour", &CashLogRow::positiveColour);
        c.Field("negativeColour", &CashLogRow::negativeColour);
        c.Method("Fill", &CashLogRow::Fill);
        c.Method("SetSlide", &CashLogRow::SetSlide);
        c.Method("SetGrowth", &CashLogRow::SetGrowth);
    }

    void RegisterCashLogRowClasses(mrt::Assembly& a) { a.Register<CashLogRow>("Game", "CashLogRow"); }
}
