#pragma once

// The page on which the player orders a research of his own: one option of
// tier and variant from a list, an amount on a slider, a name, and the
// purchase. The price widget beside the page prices the slider's amount;
// continue asks it to confirm, buy charges the company and hands the new
// item to the director, which starts it.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ItemListBuilder.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/widgets/ViewSwitcher.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class GameObject;
    class Transform;
}
namespace VezozEngine::UI
{
    class Slider;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class ButtonWidget;
    class Company;
    class IGameSession;
    class ISoundService;
    class ResearchItem;
    class ResearchOrderPage;
    class TextInputWidget;

    // One line of the order list: a tier (1 to 4), a variant (1 to 3), its
    // place in the list (from 1) and what the row shows.
    class ResearchOption final : public mrt::Object
    {
        MRT_CLASS(ResearchOption, mrt::Object)
    public:
        int32_t tier = 0;
        int32_t variant = 0;
        int32_t position = 0;
        mrt::Ref<mrt::String> text;

        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<ResearchOption>& c);
    };

    // The price of an order from the page's slider: a base price and a price
    // per percent of the amount, rounded to whole thousands. Its confirm step
    // shows the purchase row (name and buy button); its completion step
    // hides it again and closes what it is told to close.
    class ResearchPriceWidget : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(ResearchPriceWidget, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr double kRounding = 1000.0;

        mrt::Ref<ResearchOrderPage> page;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> priceText;
        double basePrice = 50000.0;
        double pricePerPercent = 9500.0;
        // Shown by the confirm step, hidden by the completion step.
        mrt::Ref<VezozEngine::GameObject> confirmGroup;
        // Hidden by the completion step when set.
        mrt::Ref<VezozEngine::GameObject> closeTarget;

        double get_Price() const { return price; }
        bool get_IsConfirming() const;
        // The price of the page's slider, written to the price text.
        void Recompute();
        // A new order: the price recomputed, the purchase row hidden.
        void Reset();
        void Confirm();
        void Complete();
        // Base price plus the amount's share, to whole thousands.
        static double PriceOf(double basePrice, double pricePerPercent, double percent);

        static void Bind(mrt::ClassBuilder<ResearchPriceWidget>& c);

    private:
        double price = 0;
    };

    class ResearchOrderPage final : public SwitchableView
    {
        MRT_CLASS(ResearchOrderPage, SwitchableView)
    public:
        using Options = mrt::List<mrt::Ref<ResearchOption>>;
        using Filler = ItemListBuilder<LabelEntryView, mrt::Object>;

        static const char16_t* const kPageId;
        // The order list stops once it holds this many options.
        static constexpr int32_t kMaxOptions = 6;
        static constexpr int32_t kTierCount = 4;
        // An ordered item takes this many duration units per level.
        static constexpr double kDurationPerLevel = 500.0;

        mrt::Ref<IGameSession> director;
        mrt::Ref<ISoundService> sound;
        mrt::Ref<TextInputWidget> nameInput;
        mrt::Ref<VezozEngine::UI::Slider> amountSlider;
        mrt::Ref<ButtonWidget> buyButton;
        mrt::Ref<ButtonWidget> continueButton;
        mrt::Ref<LabelEntryView> listItemPrefab;
        mrt::Ref<VezozEngine::Transform> listItemParent;
        float fillInterval = 0.02f;
        // Found beside the page (under its parent) when the scene names none.
        mrt::Ref<ResearchPriceWidget> priceWidget;

        mrt::Ref<mrt::String> get_PageId() const;
        const mrt::Ref<ResearchOption>& get_SelectedOption() const { return selectedOption; }
        const mrt::Ref<Options>& get_ShownOptions() const { return shownOptions; }

        void OnInit() override;
        void OnSelected() override;
        void OnOptionChosen(const mrt::Ref<LabelEntryView>& item);
        void ChooseOption(const mrt::Ref<ResearchOption>& option);
        // The slider's value in percent (the price widget's input).
        float GetSliderPercent() const;
        void RefreshButtons();
        void OnContinue();
        void OnBuy();

        // The tiers not completed, three variants each (two for the last),
        // up to six options; with every tier completed the flags are reset
        // and the list built again.
        static mrt::Ref<Options> BuildOptions(const mrt::Ref<IGameSession>& director);
        static mrt::Ref<mrt::String> TierKey(int32_t tier);
        // The average level of the items that have one (0 without any).
        static double AverageLevel(const mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>>& items);

        static void Bind(mrt::ClassBuilder<ResearchOrderPage>& c);

    private:
        mrt::Ref<Company> GetCompany() const;
        mrt::Ref<ResearchPriceWidget> PriceWidget();
        double Price();
        mrt::Ref<ResearchItem> NewOrderItem(const mrt::Ref<Company>& company);

        mrt::Ref<ResearchOption> selectedOption;
        mrt::Ref<Options> shownOptions;
        mrt::Ref<Filler> m_Filler;
        bool bound = false;
    };

    void RegisterResearchOrderPageClasses(mrt::Assembly& assembly);
}
