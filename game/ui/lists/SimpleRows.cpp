/*
 * Fills the rows of several small lists from the records bound to them. A bind reaches a row
 * through OnBind, which in most rows calls SetModel: that stores the record with set_Data first,
 * then writes texts, prices, icons or the selection into the row's widgets. CanSelect, DebugName
 * and GetDisplayText read the stored record back later, so their answers follow the last bind.
 * Staff and achievement rows use their own director or service when set and otherwise ask
 * RunningGame. The Bind functions and the registration at the end make the records and rows known
 * to the managed runtime by name.
 */
#include "game/ui/lists/SimpleRows.h"

#include "game/foundation/core/AchievementIdTable.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/data/SmallModelRecords.h"
#include "game/model/root/AchievementService.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/AchievementViews.h"
#include "game/ui/lists/ListTexts.h"
#include "game/ui/widgets/PriceTag.h"
#include "game/ui/widgets/StaffCard.h"
#include "game/ui/widgets/WidgetRecords.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"
#include "game/ui/lists/RunningGame.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::RtlTextSetter;
    using WidgetParts::Required;

    namespace
    {
        // A null field counts as an empty text, so a row without a record still gets a name: the
        // prefix followed directly by the suffix.
        mrt::Ref<mrt::String> DebugNameOf(const char* prefix, const mrt::Ref<mrt::String>& field)
        {
            return mrt::Str(prefix) + (field ? field : mrt::String::Empty()) + mrt::Str(ListTexts::kDebugSuffix);
        }
    }

    void PricedItem::Bind(mrt::ClassBuilder<PricedItem>& c)
    {
        // The string is the name the runtime knows the field by. It is separate from the C++
        // member, so renaming one does not rename the other.
        c.Field("first", &PricedItem::first);
        c.Field("second", &PricedItem::second);
        c.Field("price", &PricedItem::price);
    }

    void LocalizedPricedItem::Bind(mrt::ClassBuilder<LocalizedPricedItem>& c)
    {
        c.Field("nameKey", &LocalizedPricedItem::nameKey);
        c.Field("descriptionKey", &LocalizedPricedItem::descriptionKey);
        c.Field("price", &LocalizedPricedItem::price);
    }

    // StaffEntryView

    void StaffEntryView::Clear()
    {
        // Only the look is reset here; there is no set_Data call, so clearing a row is not the
        // same as binding it to null.
        SetSelected(false);
        Required(card).SetVisible(false);
    }

    void StaffEntryView::SetModel(const mrt::Ref<Character>& character, const mrt::Ref<mrt::Object>& context)
    {
        set_Data(character);
        // A row copied from a prefab has no director of its own: the root's.
        const mrt::Ref<IGameSession> owner = director ? director : RunningGame::Director();
        // Without a director there is no company, and without a company nobody counts as the first
        // member.
        const mrt::Ref<Company> company = owner ? owner->GetCompany() : nullptr;
        // Compares object identity, not contents: another Character object with the same values
        // would not count as the first member.
        const bool first = company && company->GetFirstStaff().Get() == character.Get();
        const mrt::Ref<StaffRowContext> row = mrt::As<StaffRowContext>(context);
        StaffCard& shown = Required(card);
        // The card gets a null fire handler in two cases: for the company's first member, even
        // when the context carries onFire, and when the context is missing or is not a
        // StaffRowContext.
        shown.ShowCharacter(character, first || !row ? nullptr : row->onFire);
        shown.SetVisible(true);
        shown.ShowSalary(character);
        // Set on every bind, so a reused row does not keep an earlier button state. Firing goes
        // through the handler given to the card instead.
        SetButtonInteractable(false);
    }

    void StaffEntryView::Bind(mrt::ClassBuilder<StaffEntryView>& c)
    {
        c.Field("card", &StaffEntryView::card);
        c.Method("Clear", &StaffEntryView::Clear);
    }

    // ApplicantEntryView

    void ApplicantEntryView::Clear()
    {
        Required(card).SetVisible(false);
        SetSelected(false);
    }

    // Unlike the staff row, this one takes no context and leaves the row's button and selection as
    // they are. The salary comes from the applicant record itself, so a record is needed here.
    void ApplicantEntryView::SetModel(const mrt::Ref<ApplicantRecord>& applicant)
    {
        set_Data(applicant);
        StaffCard& shown = Required(card);
        shown.ShowApplicant(applicant);
        shown.SetVisible(true);
        shown.SetSalary(Required(applicant).salary);
    }

    void ApplicantEntryView::Bind(mrt::ClassBuilder<ApplicantEntryView>& c)
    {
        c.Field("card", &ApplicantEntryView::card);
        c.Method("Clear", &ApplicantEntryView::Clear);
    }

    // TextEntryView, LabelEntryView

    void TextEntryView::Clear() { Required(text).set_Text(mrt::String::Empty()); }

    // The bind only clears this row and ignores its model, so the owner has to call this after the
    // bind; a text set before it is wiped.
    void TextEntryView::SetText(const mrt::Ref<mrt::String>& value) { RtlTextSetter::SetCanvasText(text, value); }

    void TextEntryView::Bind(mrt::ClassBuilder<TextEntryView>& c)
    {
        c.Field("text", &TextEntryView::text);
        c.Method("Clear", &TextEntryView::Clear);
        c.Method("SetText", &TextEntryView::SetText, {"value"});
    }

    // A null record is allowed here and shows an empty text, whereas the typed rows below pass
    // theirs through Required. What appears is whatever the record's ToString gives, with no
    // language lookup.
    void LabelEntryView::SetModel(const mrt::Ref<mrt::Object>& record)
    {
        set_Data(record);
        RtlTextSetter::SetCanvasText(text, record ? record->ToString() : mrt::String::Empty());
    }

    void LabelEntryView::OnSelectionChanged(bool selected)
    {
        // The marker is optional; a row without one still changes its selection, just with nothing
        // to switch here.
        if (VezozEngine::Object::op_Implicit(selectedMarker))
            selectedMarker->SetActive(selected);
    }

    void LabelEntryView::Bind(mrt::ClassBuilder<LabelEntryView>& c)
    {
        c.Field("text", &LabelEntryView::text);
        c.Field("selectedMarker", &LabelEntryView::selectedMarker);
    }

    // The priced rows

    void PricedItemEntryView::SetModel(const mrt::Ref<PricedItem>& item)
    {
        // Stored before anything is drawn, because CanSelect and DebugName work from the stored
        // item and not from the widgets.
        set_Data(item);
        const PricedItem& shown = Required(item);
        RtlTextSetter::SetCanvasText(firstText, shown.first);
        RtlTextSetter::SetCanvasText(secondText, shown.second);
        // The second amount is fixed at 0, and CanSelect passes the same pair, so the price shown
        // and the price checked agree. Change both together.
        Required(price).SetCosts(shown.price, 0);
    }

    // Asks the price tag anew on each call and keeps no answer from the bind. It needs a bound
    // item, unlike DebugName, which copes without one.
    bool PricedItemEntryView::CanSelect() { return Required(price).CheckAffordable(Required(get_Data()).price, 0); }

    mrt::Ref<mrt::String> PricedItemEntryView::DebugName()
    {
        return DebugNameOf(ListTexts::kPricedDebugPrefix, get_Data() ? get_Data()->first : nullptr);
    }

    void PricedItemEntryView::Bind(mrt::ClassBuilder<PricedItemEntryView>& c)
    {
        c.Field("firstText", &PricedItemEntryView::firstText);
        c.Field("secondText", &PricedItemEntryView::secondText);
        c.Field("price", &PricedItemEntryView::price);
        c.Method("DebugName", &PricedItemEntryView::DebugName);
    }

    void LocalizedPricedEntryView::SetModel(const mrt::Ref<LocalizedPricedItem>& item)
    {
        set_Data(item);
        const LocalizedPricedItem& shown = Required(item);
        // The keys are looked up once, at bind time. The row keeps these words until the next
        // SetModel, even if the language changes in between.
        RtlTextSetter::SetCanvasText(nameText, StaticHelpers::LocaGet(shown.nameKey));
        RtlTextSetter::SetCanvasText(descriptionText, StaticHelpers::LocaGet(shown.descriptionKey));
        Required(price).SetCosts(shown.price, 0);
    }

    // Must pass the same amounts as SetCosts above, for the same reason as in the plain priced
    // row.
    bool LocalizedPricedEntryView::CanSelect() { return Required(price).CheckAffordable(Required(get_Data()).price, 0); }

    mrt::Ref<mrt::String> LocalizedPricedEntryView::DebugName()
    {
        // Uses the language key and not the translated name, so the debug name is the same in
        // every language.
        return DebugNameOf(ListTexts::kLocalizedPricedDebugPrefix, get_Data() ? get_Data()->nameKey : nullptr);
    }

    void LocalizedPricedEntryView::Bind(mrt::ClassBuilder<LocalizedPricedEntryView>& c)
    {
        c.Field("nameText", &LocalizedPricedEntryView::nameText);
        c.Field("descriptionText", &LocalizedPricedEntryView::descriptionText);
        c.Field("price", &LocalizedPricedEntryView::price);
        c.Method("DebugName", &LocalizedPricedEntryView::DebugName);
    }

    // AchievementEntryView

    mrt::Ref<AchievementEntry> AchievementEntryView::EntryOf(const Achievement& shown)
    {
        auto entry = mrt::New<AchievementEntry>();
        // The id is lower-cased before it joins the prefix: an id "FirstHit" gives
        // "achievement_icon_firsthit". A null id leaves the bare prefix.
        entry->iconId = mrt::Str(kIconPrefix) + (shown.id ? shown.id->ToLowerInvariant() : mrt::String::Empty());
        entry->nameKey = shown.titleKey;
        entry->descriptionKey = shown.descriptionKey;
        return entry;
    }

    void AchievementEntryView::SetModel(const mrt::Ref<Achievement>& achievement)
    {
        set_Data(achievement);
        const Achievement& shown = Required(achievement);
        AchievementView& target = Required(view);
        const mrt::Ref<AchievementEntry> entry = EntryOf(shown);
        target.Show(entry);
        // A missing medal is only logged. The texts have already been shown, and the unlocked
        // state is still set below.
        if (!target.FindMedal(entry->iconId))
            TallowinCommonCore::Logger::For<AchievementEntryView>()->Error(mrt::Str(kMissingIconError) + entry->iconId);
        // A service set on the row wins over the running root's. With neither, the achievement is
        // shown as locked.
        const mrt::Ref<IAchievementService> service = achievements ? achievements : RunningGame::Achievements();
        target.SetUnlocked(service && service->IsUnlocked(shown.id));
    }

    void AchievementEntryView::Bind(mrt::ClassBuilder<AchievementEntryView>& c) { c.Field("view", &AchievementEntryView::view); }

    // IconCountEntryView

    mrt::Ref<mrt::String> IconCount::ToString() const
    {
        // For example, first 2, second 5 and count 3 give "2/5 x3".
        return mrt::Str(std::to_string(first) + "/" + std::to_string(second) + " x" + std::to_string(count));
    }

    void IconCount::Bind(mrt::ClassBuilder<IconCount>& c)
    {
        c.Field("first", &IconCount::first);
        c.Field("second", &IconCount::second);
        c.Field("count", &IconCount::count);
    }

    void IconCountEntryView::SetModel(const mrt::Ref<IconCount>& record)
    {
        set_Data(record);
        // A reused row drops its earlier selection here. The marker is separate from the
        // selection; this class switches it only in SetMarker.
        SetSelected(false);
        const IconCount& shown = Required(record);
        RtlTextSetter::SetCanvasText(countText, StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kCountKey)), {shown.count}));
        // The two numbers fill the pattern in order: first 2 and second 5 ask for the file name
        // "count_icon_2_5".
        const mrt::Ref<mrt::String> name = StaticHelpers::FormatArgs(mrt::Str(kIconPattern), {shown.first, shown.second});
        // With no lookup, or when the asset found is not a sprite, the image gets a null sprite,
        // so a reused row does not go on showing the previous record's icon.
        Required(icon).set_sprite(assets ? mrt::As<VE::Sprite>(assets->FindByFileName(name)) : nullptr);
    }

    void IconCountEntryView::SetMarker(bool shown) { Required(marker).SetActive(shown); }

    // Returns the record's own form, such as "2/5 x3", and not the localized count shown in the
    // row.
    mrt::Ref<mrt::String> IconCountEntryView::GetDisplayText() { return get_Data() ? get_Data()->ToString() : mrt::String::Empty(); }

    void IconCountEntryView::Bind(mrt::ClassBuilder<IconCountEntryView>& c)
    {
        c.Field("countText", &IconCountEntryView::countText);
        c.Field("icon", &IconCountEntryView::icon);
        c.Field("marker", &IconCountEntryView::marker);
        c.Method("SetMarker", &IconCountEntryView::SetMarker, {"shown"});
        c.Method("GetDisplayText", &IconCountEntryView::GetDisplayText);
    }

    // ProjectOptionEntryView

    void ProjectOption::Bind(mrt::ClassBuilder<ProjectOption>& c)
    {
        c.Field("definition", &ProjectOption::definition);
        c.Field("displayText", &ProjectOption::displayText);
    }

    void ProjectOptionEntryView::Clear() { Required(text).set_Text(mrt::String::Empty()); }

    void ProjectOptionEntryView::SetModel(const mrt::Ref<ProjectOption>& option)
    {
        set_Data(option);
        const ProjectOption& shown = Required(option);
        RtlTextSetter::SetCanvasText(text, shown.displayText);
        // The company's first record of the definition, against the project's;
        // with neither both are none, and the row is selected.
        mrt::Ref<ProjectOption> companyRecord;
        // The source is needed on every bind, while the list it returns may be null; then no
        // company record is found.
        IProjectOptionSource& source = Required(options);
        if (const mrt::Ref<IProjectOptionSource::Options> held = source.GetCompanyOptions())
            for (const mrt::Ref<ProjectOption>& o : *held)
                if (o && o->definition.Get() == shown.definition.Get())
                {
                    // Definitions are matched by identity and null entries are skipped. The first
                    // match ends the search, so a later record of the same definition is never
                    // considered.
                    companyRecord = o;
                    break;
                }
        // Compares the records themselves, not their definitions. If the company holds A1 and then
        // A2 for one definition and the project refers to A2, the search stops at A1 and the row
        // is not selected.
        SetSelected(companyRecord.Get() == source.GetProjectOption().Get());
    }

    // Without a bound option this is the empty string; otherwise it is the option's text exactly
    // as stored, which is null if the option has none.
    mrt::Ref<mrt::String> ProjectOptionEntryView::GetDisplayText() { return get_Data() ? get_Data()->displayText : mrt::String::Empty(); }

    void ProjectOptionEntryView::Bind(mrt::ClassBuilder<ProjectOptionEntryView>& c)
    {
        c.Field("text", &ProjectOptionEntryView::text);
        c.Method("Clear", &ProjectOptionEntryView::Clear);
        c.Method("GetDisplayText", &ProjectOptionEntryView::GetDisplayText);
    }

    // EnumLabelEntryView

    void EnumLabelEntryView::Clear() { Required(text).set_Text(mrt::String::Empty()); }

    void EnumLabelEntryView::SetModel(const mrt::Ref<TaggedText>& value)
    {
        set_Data(value);
        // A second reference beside the stored data. set_Record replaces this one alone, while
        // GetDisplayText keeps reading the data of the last bind.
        record = value;
        RtlTextSetter::SetCanvasText(text, Required(value).GetText());
    }

    mrt::Ref<mrt::String> EnumLabelEntryView::GetDisplayText() { return get_Data() ? get_Data()->GetText() : mrt::String::Empty(); }

    void EnumLabelEntryView::Bind(mrt::ClassBuilder<EnumLabelEntryView>& c)
    {
        c.Field("text", &EnumLabelEntryView::text);
        c.Method("Clear", &EnumLabelEntryView::Clear);
        c.Method("GetDisplayText", &EnumLabelEntryView::GetDisplayText);
    }

    void RegisterSimpleRowClasses(mrt::Assembly& a)
    {
        a.Register<IconCount>("Game", "IconCount");
        a.Register<ProjectOption>("Game", "ProjectOption");
        // Registered as abstract because its methods are pure virtual: the runtime can know the
        // type but cannot create one. The row classes go through RegisterListItemClass, and the
        // plain records through Register.
        a.Register<IProjectOptionSource>("Game", "IProjectOptionSource").Abstract();
        RegisterListItemClass<AchievementEntryView>(a, "Game", "AchievementEntryView");
        RegisterListItemClass<IconCountEntryView>(a, "Game", "IconCountEntryView");
        RegisterListItemClass<ProjectOptionEntryView>(a, "Game", "ProjectOptionEntryView");
        RegisterListItemClass<EnumLabelEntryView>(a, "Game", "EnumLabelEntryView");
        a.Register<PricedItem>("Game", "PricedItem");
        a.Register<LocalizedPricedItem>("Game", "LocalizedPricedItem");
        RegisterListItemClass<StaffEntryView>(a, "Game", "StaffEntryView");
        RegisterListItemClass<ApplicantEntryView>(a, "Game", "ApplicantEntryView");
        RegisterListItemClass<TextEntryView>(a, "Game", "TextEntryView");
        RegisterListItemClass<LabelEntryView>(a, "Game", "LabelEntryView");
        RegisterListItemClass<PricedItemEntryView>(a, "Game", "PricedItemEntryView");
        RegisterListItemClass<LocalizedPricedEntryView>(a, "Game", "LocalizedPricedEntryView");
    }
}
