/*
 * Shows one ProgressRecord in a list row: a title, a fill bar, a value text and an object that
 * appears at full progress. Both row kinds have a Show that sets the title in its own way and then
 * hands the shared part to ShowProgress, which drives the setters of the common base. The item row
 * also looks up an icon by the id of the record's item, while the staff row leaves its face to a
 * separate ShowCharacter call. The Bind methods and the registration function make the classes
 * known to reflection.
 */
#include "game/ui/lists/ProgressEntries.h"

#include <algorithm>
#include <cmath>

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/ui/GameUiController.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::RtlTextSetter;
    using WidgetParts::Required;

    void ProgressRecord::Bind(mrt::ClassBuilder<ProgressRecord>& c)
    {
        c.Field("item", &ProgressRecord::item);
        c.Field("title", &ProgressRecord::title);
        c.Field("value", &ProgressRecord::value);
        c.Field("percent", &ProgressRecord::percent);
        c.Field("doneValue", &ProgressRecord::doneValue);
    }

    void ProgressItemBase::SetProgress(double progress)
    {
        // std::clamp would let a NaN through unchanged, so that case becomes an empty bar first.
        // 0.45 fills 45 percent, 1.3 the whole bar and -0.2 nothing.
        const double shown = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
        Required(fill).set_fillAmount(static_cast<float>(shown));
        const bool done = progress >= 1.0;
        // Set in both directions, so a row reused for an unfinished record hides the object again.
        if (doneObject)
            doneObject->SetActive(done);
        if (done)
            SetValueText(doneValue);
    }

    void ProgressItemBase::SetTitle(const mrt::Ref<mrt::String>& title) { RtlTextSetter::SetCanvasText(titleText, title); }

    void ProgressItemBase::SetValueText(double value)
    {
        // Floored, not rounded: 12.9 shows as 12 after the caption.
        RtlTextSetter::SetCanvasText(valueText, StaticHelpers::LocaGet(mrt::Str(kValueCaptionKey)) +
                                                    mrt::Str(std::to_string(StaticHelpers::FloorToInt(value))));
    }

    // The reflected names are plain strings, so renaming a C++ member does not rename its entry
    // here.
    void ProgressItemBase::Bind(mrt::ClassBuilder<ProgressItemBase>& c)
    {
        c.Field("fadeDuration", &ProgressItemBase::fadeDuration);
        c.Field("fill", &ProgressItemBase::fill);
        c.Field("titleText", &ProgressItemBase::titleText);
        c.Field("doneObject", &ProgressItemBase::doneObject);
        c.Field("valueText", &ProgressItemBase::valueText);
        c.Field("secondDuration", &ProgressItemBase::secondDuration);
        c.Field("doneValue", &ProgressItemBase::doneValue);
        c.Method("SetProgress", &ProgressItemBase::SetProgress, {"progress"});
        c.Method("SetTitle", &ProgressItemBase::SetTitle, {"title"});
        c.Method("SetValueText", &ProgressItemBase::SetValueText, {"value"});
    }

    namespace
    {
        void ShowProgress(ProgressItemBase& row, const ProgressRecord& record)
        {
            // Dividing by 100.0 keeps the fraction; an integer division would turn 45 percent into
            // 0 instead of 0.45.
            row.SetProgress(record.percent / 100.0);
            row.SetValueText(record.value);
            row.doneValue = record.doneValue;
        }
    }

    void ItemProgressEntry::Show(const mrt::Ref<ProgressRecord>& record)
    {
        const ProgressRecord& shown = Required(record);
        // The data records are known by their ids, a research item by its own.
        mrt::Ref<mrt::String> iconId;
        if (const mrt::Ref<ResearchItem> item = mrt::As<ResearchItem>(shown.item))
            iconId = item->Id;
        else if (const mrt::Ref<ConfigurationItem> area = mrt::As<ConfigurationItem>(shown.item))
            iconId = area->id;
        // An id without a matching sprite, or a row without assets, clears the icon; only a
        // missing id skips this step.
        if (iconId)
            SetIcon(assets ? mrt::As<VE::Sprite>(assets->FindById(iconId)) : nullptr);
        SetTitle(StaticHelpers::LocaGet(shown.title));
        ShowProgress(*this, shown);
    }

    void ItemProgressEntry::SetIcon(const mrt::Ref<VE::Sprite>& sprite) { Required(icon).set_sprite(sprite); }

    void ItemProgressEntry::Bind(mrt::ClassBuilder<ItemProgressEntry>& c)
    {
        // The assets lookup is not registered here, and Show copes with it being null.
        c.Field("icon", &ItemProgressEntry::icon);
        c.Method("SetIcon", &ItemProgressEntry::SetIcon, {"sprite"});
    }

    void StaffProgressEntry::Show(const mrt::Ref<ProgressRecord>& record)
    {
        const ProgressRecord& shown = Required(record);
        SetTitle(shown.title);
        ShowProgress(*this, shown);
    }

    // Show does not touch the face, so whoever fills the row has to call this as well.
    void StaffProgressEntry::ShowCharacter(const mrt::Ref<Character>& character) { Required(face).ShowCharacter(character); }

    void StaffProgressEntry::Bind(mrt::ClassBuilder<StaffProgressEntry>& c)
    {
        c.Field("face", &StaffProgressEntry::face);
        c.Method("ShowCharacter", &StaffProgressEntry::ShowCharacter, {"character"});
    }

    void RegisterProgressEntryClasses(mrt::Assembly& a)
    {
        a.Register<ProgressRecord>("Game", "ProgressRecord");
        a.Register<ProgressItemBase>("Game", "ProgressItemBase");
        a.Register<ItemProgressEntry>("Game", "ItemProgressEntry");
        a.Register<StaffProgressEntry>("Game", "StaffProgressEntry");
    }
}
