#pragma once

// The small rows of the remaining lists: a staff member or an applicant on
// the staff card, a plain text, a record's text, and an item with its cash
// price (plain or localized) that refuses a pick the company cannot pay.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/AchievementIdTable.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "game/model/data/SmallModelRecords.h"

namespace VezozEngine
{
    class GameObject;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    class AchievementEntry;
    class AchievementView;
    class IAchievementService;
    class ISpriteLookup;
    class ApplicantRecord;
    class Character;
    class IGameSession;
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
        mrt::Ref<IGameSession> director;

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
        // The selected look: shown while the row is the chosen one (none: no look).
        mrt::Ref<VezozEngine::GameObject> selectedMarker;

        void SetModel(const mrt::Ref<mrt::Object>& record);

        static void Bind(mrt::ClassBuilder<LabelEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<mrt::Object>& record, const mrt::Ref<mrt::Object>&) override { SetModel(record); }
        void OnSelectionChanged(bool selected) override;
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

    // Two numbers that pick an icon, and a count.
    class IconCount final : public mrt::Object
    {
        MRT_CLASS(IconCount, mrt::Object)
    public:
        int32_t first = 0;
        int32_t second = 0;
        int32_t count = 0;
        mrt::Ref<mrt::String> ToString() const override;
        static void Bind(mrt::ClassBuilder<IconCount>& c);
    };

    // One option a project may take: what it stands for and the text a list shows.
    class ProjectOption final : public mrt::Object
    {
        MRT_CLASS(ProjectOption, mrt::Object)
    public:
        mrt::Ref<mrt::Object> definition;
        mrt::Ref<mrt::String> displayText;
        static void Bind(mrt::ClassBuilder<ProjectOption>& c);
    };

    // The company's option records and the one its current project refers to.
    class IProjectOptionSource : public mrt::Object
    {
        MRT_CLASS(IProjectOptionSource, mrt::Object)
    public:
        using Options = mrt::List<mrt::Ref<ProjectOption>>;
        virtual mrt::Ref<Options> GetCompanyOptions() = 0;
        virtual mrt::Ref<ProjectOption> GetProjectOption() = 0;
    };

    class AchievementEntryView final : public SelectableListItem<Achievement>
    {
        MRT_CLASS(AchievementEntryView, SelectableListItem<Achievement>)
    public:
        static constexpr const char* kIconPrefix = "achievement_icon_";
        static constexpr const char* kMissingIconError = "AchievementEntryView: there is no icon ";

        mrt::Ref<AchievementView> view;
        // Unset: the running root's.
        mrt::Ref<IAchievementService> achievements;

        void SetModel(const mrt::Ref<Achievement>& achievement);
        // What a view shows of an achievement: its texts and its medal's id
        // (the page's rows and the unlock toast alike).
        static mrt::Ref<AchievementEntry> EntryOf(const Achievement& shown);

        static void Bind(mrt::ClassBuilder<AchievementEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<Achievement>& achievement, const mrt::Ref<mrt::Object>&) override { SetModel(achievement); }
    };

    class IconCountEntryView final : public SelectableListItem<IconCount>
    {
        MRT_CLASS(IconCountEntryView, SelectableListItem<IconCount>)
    public:
        static constexpr const char* kCountKey = "icon_count_row";
        // Filled with the record's two numbers.
        static constexpr const char* kIconPattern = "count_icon_{0}_{1}";

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> countText;
        mrt::Ref<VezozEngine::UI::Image> icon;
        mrt::Ref<VezozEngine::GameObject> marker;
        mrt::Ref<ISpriteLookup> assets;

        void SetModel(const mrt::Ref<IconCount>& record);
        void SetMarker(bool shown);
        mrt::Ref<mrt::String> GetDisplayText();

        static void Bind(mrt::ClassBuilder<IconCountEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<IconCount>& record, const mrt::Ref<mrt::Object>&) override { SetModel(record); }
    };

    class ProjectOptionEntryView final : public SelectableListItem<ProjectOption>
    {
        MRT_CLASS(ProjectOptionEntryView, SelectableListItem<ProjectOption>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;
        mrt::Ref<IProjectOptionSource> options;

        void Clear();
        void SetModel(const mrt::Ref<ProjectOption>& option);
        mrt::Ref<mrt::String> GetDisplayText();

        static void Bind(mrt::ClassBuilder<ProjectOptionEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<ProjectOption>& option, const mrt::Ref<mrt::Object>&) override { SetModel(option); }
    };

    class EnumLabelEntryView final : public SelectableListItem<TaggedText>
    {
        MRT_CLASS(EnumLabelEntryView, SelectableListItem<TaggedText>)
    public:
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> text;

        void Clear();
        void SetModel(const mrt::Ref<TaggedText>& record);
        const mrt::Ref<TaggedText>& get_Record() const { return record; }
        void set_Record(const mrt::Ref<TaggedText>& value) { record = value; }
        mrt::Ref<mrt::String> GetDisplayText();

        static void Bind(mrt::ClassBuilder<EnumLabelEntryView>& c);

    protected:
        void OnBind(const mrt::Ref<TaggedText>& value, const mrt::Ref<mrt::Object>&) override { SetModel(value); }

    private:
        mrt::Ref<TaggedText> record;
    };

    void RegisterSimpleRowClasses(mrt::Assembly& assembly);
}
