/*
 * Helpers for panels that show a price: an easing curve, a coloured price text and the docking of
 * the status display. They keep no state and work on the root, text and company passed in, doing
 * without the text, the settings colour or the panel service where one is missing.
 */
#include "game/ui/panels/PriceLine.h"

#include "game/flow/PanelServices.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/flow/AppRoot.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    // Halfway, at s = 0.5, the curve has covered 0.234375 of c, so it starts slowly and catches up
    // later. The duration d must not be 0.
    double PriceLine::EaseBudget(double t, double b, double c, double d)
    {
        const double s = t / d;
        const double s2 = s * s;
        return b + c * (2 * s2 - 3.5 * s2 * s + 3 * s2 * s2 - 0.5 * s2 * s2 * s);
    }

    bool PriceLine::Show(const mrt::Ref<AppRoot>& root, const mrt::Ref<VE::TextMesh::MTX_TextBase>& text, const mrt::Ref<mrt::String>& patternKey,
                         const VE::Color& normalColour, double price, const Company* company)
    {
        // A price equal to the cash is affordable; without a company none is.
        const bool affordable = company && price <= company->cash;
        if (VE::Object::op_Implicit(text))
        {
            VE::TextMesh::RtlTextSetter::SetCanvasText(
                text, StaticHelpers::FormatArgs(StaticHelpers::LocaGet(patternKey), {mrt::FormatArg(TextFormat::ShortNumber(price))}));
            // Without the settings, plain red.
            const VE::Color warning = root && root->Config ? root->Config->InsufficientFundsColour : VE::Color(1, 0, 0, 1);
            text->set_Color(affordable ? normalColour : warning);
        }
        // Independent of the text, so a panel without a price label still signals the lack of
        // cash.
        if (!affordable && root && root->Panels)
            root->Panels->GetPanel<ICompanyStatusDisplay>()->SignalCash();
        return affordable;
    }

    void PriceLine::DockStatusBar(const mrt::Ref<AppRoot>& root, bool docked)
    {
        if (root && root->Panels)
            if (const mrt::Ref<ICompanyStatusDisplay> status = root->Panels->GetPanel<ICompanyStatusDisplay>())
                status->SetDocked(docked);
    }
}
