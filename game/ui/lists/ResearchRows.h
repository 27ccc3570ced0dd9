#pragma once

// The rows of the research, feature and staff action lists: a research item
// with its name, icon and price, refused while the company cannot pay it;
// some pick themselves when filled (an id the creation preselected, or the
// first of a category nothing is chosen of yet). The staff action row also
// checks the selected member's skills against the action's requirements.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/SelectableListItem.h"
#include "managed/common-framework/Core/CommonBehaviour.h"

namespace VezozEngine
{
    class GameObject;
    class Sprite;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace Game
{
    class Character;
    class GameDataRegistry;
    class IGameSession;
    class PriceTag;
    class ResearchItem;
    class StaffActionCatalog;
    class StaffCard;
    class VectorImage;

    // One requirement of a staff action: its key, label and grade text.
    class RequirementGrade final : public mrt::Object
    {
        MRT_CLASS(RequirementGrade, mrt::Object)
    public:
        mrt::Ref<mrt::String> key;
        mrt::Ref<mrt::String> label;
        // None while the item does not ask for the key.
        mrt::Ref<mrt::String> grade;
        static void Bind(mrt::ClassBuilder<RequirementGrade>& c);
    };

    // The four requirements of an item by its group weights: 1 and up the
    // first grade, 0.5 and up the second, anything above 0 the third.
    struct RequirementGrades
    {
        using Grades = mrt::List<mrt::Ref<RequirementGrade>>;
        static constexpr const char* kGradeKeys[3] = {"requirement_grade_high", "requirement_grade_medium", "requirement_grade_low"};
        static constexpr const char* kLabelKeys[4] = {"requirement_design", "requirement_tech", "requirement_research", "requirement_speed"};
        // None for an item that asks for none of the four.
        static mrt::Ref<Grades> Build(const mrt::Ref<ResearchItem>& item);
    };

    // A requirement line under a staff action row, found by its key.
    class RequirementRow final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(RequirementRow, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<mrt::String> key;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> labelText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> gradeText;

        void Show(const mrt::Ref<RequirementGrade>& grade);

        static void Bind(mrt::ClassBuilder<RequirementRow>& c);
    };

    // What the list's owner hands every research row: the ids the game's
    // creation preselected (three lists, any may be none), the member the
    // staff actions are for, the items already chosen, and the selection.
    class ResearchRowContext final : public mrt::Object
    {
        MRT_CLASS(ResearchRowContext, mrt::Object)
    public:
        using Ids = mrt::List<mrt::Ref<mrt::String>>;
        mrt::Ref<Ids> preselectedA;
        mrt::Ref<Ids> preselectedB;
        mrt::Ref<Ids> preselectedC;
        mrt::Ref<mrt::String> staffKey;
        mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> chosen;
        mrt::Ref<mrt::Object> selection;
        static void Bind(mrt::ClassBuilder<ResearchRowContext>& c);
    };

    // The parts and services every research row has.
    class ResearchRowBase : public SelectableListItem<ResearchItem>
    {
        MRT_CLASS(ResearchRowBase, SelectableListItem<ResearchItem>)
    public:
        // The category that is shown in its own style and of which one item is always chosen.
        static constexpr const char16_t* kLeadCategory = u"graphics";

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VectorImage> icon;
        mrt::Ref<PriceTag> price;
        mrt::Ref<VezozEngine::GameObject> marker;
        // Services.
        mrt::Ref<GameDataRegistry> registry;
        mrt::Ref<IGameSession> director;

        int32_t get_StyleIndex() const { return styleIndex; }
        const mrt::Ref<mrt::String>& get_IconKey() const { return iconKey; }
        virtual void Clear();
        virtual void SetMarker(bool shown);

        static void Bind(mrt::ClassBuilder<ResearchRowBase>& c);

    protected:
        void OnBind(const mrt::Ref<ResearchItem>& item, const mrt::Ref<mrt::Object>& context) override;
        // The marker is the row's selected look.
        void OnSelectionChanged(bool selected) override;
        virtual void Fill(ResearchItem& item, const ResearchRowContext* context) = 0;
        void ShowName(const ResearchItem& item);
        void ShowCategoryIcon(const ResearchItem& item);
        static mrt::Ref<VezozEngine::Sprite> SettingsSprite(const mrt::Ref<mrt::String>& key);
        // Whether the chosen items hold none of the lead category.
        static bool NoneChosenOfLead(const ResearchRowContext* context);
        static bool Holds(const mrt::Ref<ResearchRowContext::Ids>& ids, const mrt::Ref<mrt::String>& id);

        int32_t styleIndex = 0;
        mrt::Ref<mrt::String> iconKey;
    };

    class ResearchEntryView final : public ResearchRowBase
    {
        MRT_CLASS(ResearchEntryView, ResearchRowBase)
    public:
        bool CanSelect() override;
        // The row of the research choice's topic entry: a text in place of
        // the entry's name, marked while it names a chosen topic.
        void ShowPreview(const mrt::Ref<mrt::String>& text, bool highlighted);
        static void Bind(mrt::ClassBuilder<ResearchEntryView>&) {}

    protected:
        void Fill(ResearchItem& item, const ResearchRowContext* context) override;
    };

    class ResearchLevelEntryView final : public ResearchRowBase
    {
        MRT_CLASS(ResearchLevelEntryView, ResearchRowBase)
    public:
        bool CanSelect() override;
        static void Bind(mrt::ClassBuilder<ResearchLevelEntryView>&) {}

    protected:
        void Fill(ResearchItem& item, const ResearchRowContext* context) override;
    };

    class ProjectFeatureEntryView final : public ResearchRowBase
    {
        MRT_CLASS(ProjectFeatureEntryView, ResearchRowBase)
    public:
        mrt::Ref<VezozEngine::GameObject> priceObject;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> priceText;

        // A lead-category row asked to show its marker shakes once and keeps it shown.
        void SetMarker(bool shown) override;
        static void Bind(mrt::ClassBuilder<ProjectFeatureEntryView>& c);

    protected:
        void Fill(ResearchItem& item, const ResearchRowContext* context) override;

    private:
        bool markerShaken = false;
    };

    class FeatureTypeEntryView final : public ResearchRowBase
    {
        MRT_CLASS(FeatureTypeEntryView, ResearchRowBase)
    public:
        static constexpr const char16_t* kLeadType = u"engine";
        // The icon by the lower-cased id: the first key for the first text, the second for the second, else the third.
        static constexpr const char16_t* kIconTexts[2] = {u"graphic", u"sound"};
        static constexpr const char* kIconKeys[3] = {"feature_icon_graphics", "feature_icon_sound", "feature_icon_other"};

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> priceText;

        mrt::Ref<mrt::String> DebugName();
        static void Bind(mrt::ClassBuilder<FeatureTypeEntryView>& c);

    protected:
        void Fill(ResearchItem& item, const ResearchRowContext* context) override;
    };

    // Holds the row the tutorial points at.
    class RowAnchor final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(RowAnchor, TallowinCommonCore::CommonBehaviour)
    public:
        mrt::Ref<mrt::Object> target;
        void SetTarget(const mrt::Ref<mrt::Object>& row) { target = row; }
        static void Bind(mrt::ClassBuilder<RowAnchor>& c);
    };

    class ResearchCostEntryView final : public ResearchRowBase
    {
        MRT_CLASS(ResearchCostEntryView, ResearchRowBase)
    public:
        // The item the tutorial points at.
        static constexpr const char16_t* kAnchoredId = u"topic_research";
        static constexpr const char* kDetailsCaptionKey = "research_row_duration";

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> descriptionText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> detailsText;
        mrt::Ref<VectorImage> picture;
        // Unset: the first under the running root.
        mrt::Ref<RowAnchor> anchor;

        bool CanSelect() override;
        void ShowDetails();
        static void Bind(mrt::ClassBuilder<ResearchCostEntryView>& c);

    protected:
        void Fill(ResearchItem& item, const ResearchRowContext* context) override;
    };

    class StaffActionEntryView final : public ResearchRowBase
    {
        MRT_CLASS(StaffActionEntryView, ResearchRowBase)
    public:
        static constexpr const char* kNoGradesError = "StaffActionEntryView: the action has no requirement grades.";
        static constexpr const char* kNullGradeError = "StaffActionEntryView: a requirement grade is null.";
        static constexpr const char* kNoRowError = "StaffActionEntryView: there is no requirement row ";
        mrt::Ref<mrt::List<mrt::Ref<RequirementRow>>> requirementRows;
        mrt::Ref<StaffActionCatalog> catalog;
        // The staff panel's card, whose skills blink on a refused pick.
        mrt::Ref<StaffCard> staffCard;

        void FillRequirementRows(const mrt::Ref<RequirementGrades::Grades>& grades);
        bool CanSelect() override;
        // The member the actions are for, from the last fill's context.
        mrt::Ref<Character> FindStaff() const;
        static void Bind(mrt::ClassBuilder<StaffActionEntryView>& c);

    protected:
        void Fill(ResearchItem& item, const ResearchRowContext* context) override;

    private:
        mrt::Ref<mrt::String> staffKey;
    };

    void RegisterResearchRowClasses(mrt::Assembly& assembly);
}
