/*
 * Fills the cash and points lines of a price and decides whether the company can pay it. The
 * colouring and the check both ask IsAffordable with the same index, so they follow one rule.
 * Services are looked up at each use: a directly set field first where there is one, then the
 * handed root, then the running game. A label stores its designed colour before the first
 * overwrite, so a tag can be refilled with a payable price and return to it. The check signals
 * other displays and leaves the labels as they are.
 */
#include "game/ui/widgets/PriceTag.h"

#include <string>

#include "game/flow/PanelServices.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/flow/AppRoot.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/WidgetTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        // Takes the panel from the host if there is one and from the default lookup otherwise; the
        // template argument names the panel interface wanted.
        template<class T>
        mrt::Ref<T> PanelOf(const mrt::Ref<IPanelHost>& panels)
        {
            return panels ? panels->GetPanel<T>() : DefaultPanelOf<T>();
        }
    }

    // PriceLabel

    void PriceLabel::CacheColour()
    {
        if (!text)
            mrt::ThrowNullReference();
        baseColour = text->get_Color();
        // Set only after the colour has been read, so a call that throws leaves the label uncached
        // and the next one tries again.
        colourCached = true;
    }

    VE::Color PriceLabel::get_BaseColour()
    {
        if (!colourCached)
            CacheColour();
        return baseColour;
    }

    void PriceLabel::SetText(const mrt::Ref<mrt::String>& value)
    {
        // Only whether the switch is empty matters here; its content is not used. The value must
        // already be formatted, since the pattern merely wraps it as its single argument.
        const mrt::Ref<mrt::String> shown =
            mrt::String::IsNullOrEmpty(formatSwitch)
                ? value
                : StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(std::u16string_view(WidgetTexts::kPricePatternKey))), {value});
        VE::TextMesh::RtlTextSetter::SetCanvasText(text, shown);
    }

    void PriceLabel::SetColour(const VE::Color& colour)
    {
        if (!text)
            mrt::ThrowNullReference();
        // The designed colour is kept before the first warning colour hides it.
        if (!colourCached)
            CacheColour();
        // The text's own colour: the one its glyphs are drawn in.
        text->set_Color(colour);
    }

    void PriceLabel::Bind(mrt::ClassBuilder<PriceLabel>& c)
    {
        c.Field("text", &PriceLabel::text);
        c.Field("formatSwitch", &PriceLabel::formatSwitch);
        c.Method("Start", &PriceLabel::Start);
    }

    // PriceTag

    PriceTag::PriceTag() { logger = TallowinCommonCore::Logger::For<PriceTag>(); }

    mrt::Ref<IPanelHost> PriceTag::Panels() const { return appRoot ? appRoot->Panels : RunningGame::Panels(); }

    mrt::Ref<GameConfig> PriceTag::Assets() const
    {
        // The first source that is present decides. A handed root without a config therefore ends
        // in the exception below; the running game is not tried after it.
        mrt::Ref<GameConfig> config = assets ? assets : appRoot ? appRoot->Config : RunningGame::RootSettings();
        if (!config)
            mrt::ThrowNullReference();
        return config;
    }

    void PriceTag::SetCosts(double cash, double points)
    {
        SetCost(0, cash);
        SetCost(1, points);
    }

    void PriceTag::SetCost(int32_t index, double amount)
    {
        const mrt::Ref<PriceLabel> label = GetLabel(index);
        if (!label)
            return;
        // The comparison with zero is exact, so an amount of 0.4 still shows its line. At zero the
        // method leaves early, and the hidden label keeps its old text and colour until the next
        // non-zero amount replaces them.
        label->get_gameObject()->SetActive(amount != 0.0);
        if (amount == 0.0)
            return;
        label->SetText(TextFormat::ShortNumber(amount));
        // Starts from the designed colour, not the current one, so a label coloured by an earlier
        // price goes back once the new price can be paid.
        VE::Color colour = label->get_BaseColour();
        if (!IsAffordable(index, amount))
            colour = useConfigColour ? Assets()->InsufficientFundsColour : shortColour;
        label->SetColour(colour);
    }

    bool PriceTag::IsAffordable(int32_t index, double amount)
    {
        // Tested before the session lookup, so a wrong index gives false even when no session
        // exists. For the two valid indices a missing session or company throws.
        if (index != 0 && index != 1)
            return false;
        const mrt::Ref<IGameSession> d = director ? director : appRoot ? appRoot->Director : RunningGame::Director();
        if (!d)
            mrt::ThrowNullReference();
        const mrt::Ref<Company> company = d->GetCompany();
        if (!company)
            mrt::ThrowNullReference();
        // An exact match is enough: 500 cash pays a price of 500. Points are compared as double,
        // so a fractional price is not cut down and 10 points do not pay 10.5.
        return index == 0 ? company->cash >= amount : static_cast<double>(company->researchPoints) >= amount;
    }

    mrt::Ref<PriceLabel> PriceTag::GetLabel(int32_t index)
    {
        if (index == 0)
            return cashLabel;
        if (index == 1)
            return pointsLabel;
        if (!logger)
            mrt::ThrowNullReference();
        logger->ErrorCategory4096(mrt::Str(WidgetTexts::kPriceIndexError + std::to_string(index)));
        return nullptr;
    }

    bool PriceTag::CheckAffordable(double cash, double points)
    {
        bool ok = true;
        // Looked up once and captured by value in the delayed action below, so both signals use
        // the same host and the action does not need the tag.
        const mrt::Ref<IPanelHost> panels = Panels();
        // A zero amount skips the affordability test and so needs no session. A cash shortage does
        // not end the method, so missing points can be signalled as well.
        if (cash != 0.0 && !IsAffordable(0, cash))
        {
            PanelOf<ICompanyStatusDisplay>(panels)->SignalCash();
            ok = false;
        }
        if (points == 0.0 || AppRoot::IsPresentationSuppressed() || IsAffordable(1, points))
            return ok;
        // Still true means that no cash signal has just been sent, so the points signal can go out
        // at once; otherwise it waits for kPointsSignalDelay.
        if (ok)
        {
            PanelOf<IDevelopmentProgressHud>(panels)->SignalPoints();
        }
        else
        {
            // After the cash signal, so that the two follow each other. On the
            // coroutine kit, which runs whatever panel this tag sits on.
            TimedRoutines::RunWithDelay(nullptr, DoneAction::FromCallable([panels] { PanelOf<IDevelopmentProgressHud>(panels)->SignalPoints(); }),
                                        kPointsSignalDelay);
        }
        return false;
    }

    void PriceTag::Bind(mrt::ClassBuilder<PriceTag>& c)
    {
        // Only the labels and colour settings are bound by name. The service fields are left to
        // code, and the lookups fall back when they are unset.
        c.Field("cashLabel", &PriceTag::cashLabel);
        c.Field("pointsLabel", &PriceTag::pointsLabel);
        c.Field("useConfigColour", &PriceTag::useConfigColour);
        c.Field("shortColour", &PriceTag::shortColour);
    }

    void RegisterPriceTagClasses(mrt::Assembly& a)
    {
        a.Register<PriceLabel>("Game", "PriceLabel");
        a.Register<PriceTag>("Game", "PriceTag");
    }
}
