#pragma once

// The small rows of the remaining lists: a staff member or an applicant on
// the staff card, a plain text, a record's text, and an item with its cash
// price (plain or localized) that refuses a pick the company cannot pay.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/SelectableListItem.h"

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class ApplicantRecord;
    class Character;
    class IGameDirector;
    class PriceTag;
    class StaffCard;

    // An item of a priced list: two plain texts and its cash price.
    class PricedItem final : public mrt::Object
    {
        MRT_CLASS(PricedItem, mrt::Object)
    public:
        mrt::Ref<mrt::String> first;
        mrt::Ref<mrt::String> second;
        double price = 0;
        static void Bind(mrt::ClassBuilder<PricedItem>& c);
    };

    // The same with its name and description as language keys.
    class LocalizedPricedItem final : public mrt::Object
    {
        MRT_CLASS(LocalizedPricedItem, mrt::Object)
    public:
        mrt::Ref<mrt::String> nameKey;
        mrt::Ref<mrt::String> descriptionKey;
        double price = 0;
        static void Bind(mrt::ClassBuilder<LocalizedPricedItem>& c);
    };

    class StaffEntryView final : public SelectableListItem<Character>
    {
        MRT_CLASS(StaffEntryView, SelectableListItem<Character>)
    public:
        mrt::Ref<StaffCard> card;
        mrt::Ref<IGameDirector> director;

        void Clear();
        // The context is the list's StaffRowContext; the company's first member is never fired.
        void SetModel(const mrt::Ref<Character>& character, const mrt::Ref<mrt::Object>& context);

        static void Bind(mrt::ClassBuilder<StaffEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<Character>& character, const mrt::Ref<mrt::Object>& context) override { SetModel(character, context); }
    };

    class ApplicantEntryView final : public SelectableListItem<ApplicantRecord>
    {
        MRT_CLASS(ApplicantEntryView, SelectableListItem<ApplicantRecord>)
    public:
        mrt::Ref<StaffCard> card;

        void Clear();
        void SetModel(const mrt::Ref<ApplicantRecord>& applicant);

        static void Bind(mrt::ClassBuilder<ApplicantEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<ApplicantRecord>& applicant, const mrt::Ref<mrt::Object>&) override { SetModel(applicant); }
    };

    // A text its owner sets; the model is anything.
    class TextEntryView final : public SelectableListItem<mrt::Object>
    {
        MRT_CLASS(TextEntryView, SelectableListItem<mrt::Object>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;

        void Clear();
        void SetText(const mrt::Ref<mrt::String>& value);

        static void Bind(mrt::ClassBuilder<TextEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<mrt::Object>&, const mrt::Ref<mrt::Object>&) override { Clear(); }
    };

    // A record's text form as it stands.
    class LabelEntryView final : public SelectableListItem<mrt::Object>
    {
        MRT_CLASS(LabelEntryView, SelectableListItem<mrt::Object>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;

        void SetModel(const mrt::Ref<mrt::Object>& record);

        static void Bind(mrt::ClassBuilder<LabelEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<mrt::Object>& record, const mrt::Ref<mrt::Object>&) override { SetModel(record); }
    };

    class PricedItemEntryView final : public SelectableListItem<PricedItem>
    {
        MRT_CLASS(PricedItemEntryView, SelectableListItem<PricedItem>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> firstText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> secondText;
        mrt::Ref<PriceTag> price;

        void SetModel(const mrt::Ref<PricedItem>& item);
        bool CanSelect() override;
        mrt::Ref<mrt::String> DebugName();

        static void Bind(mrt::ClassBuilder<PricedItemEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<PricedItem>& item, const mrt::Ref<mrt::Object>&) override { SetModel(item); }
    };

    class LocalizedPricedEntryView final : public SelectableListItem<LocalizedPricedItem>
    {
        MRT_CLASS(LocalizedPricedEntryView, SelectableListItem<LocalizedPricedItem>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> descriptionText;
        mrt::Ref<PriceTag> price;

        void SetModel(const mrt::Ref<LocalizedPricedItem>& item);
        bool CanSelect() override;
        mrt::Ref<mrt::String> DebugName();

        static void Bind(mrt::ClassBuilder<LocalizedPricedEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<LocalizedPricedItem>& item, const mrt::Ref<mrt::Object>&) override { SetModel(item); }
    };

    void RegisterSimpleRowClasses(mrt::Assembly& assembly);
}
