/*
 * Implements the behaviour of small shared records and lists their fields for reflection. Two
 * classes do more than hold data: BestRecord decides whether an offered value replaces its own,
 * and LocalizationJsonSerializer passes text and objects to the JSON library. The registration
 * function at the end makes the record classes known to the assembly, along with the dictionary
 * type that the serializer needs.
 */
#include "game/model/data/ModelUtilityRecords.h"

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/JsonSerializer/JsonDictionaries.h"
#include "managed/engine/Input/Input.h"

namespace Game
{
    bool BestRecord::Offer(const mrt::Ref<mrt::Object>& newValue, double newScore)
    {
        // The score counts only once a value is held, so the first offer is taken even when its
        // score is below the initial 0. With 7.5 stored, 7.0 is refused, while an equal 7.5
        // replaces the value.
        if (value && newScore < score)
            return false;
        // Value and score change together, so the score belongs to the value held. Storing null
        // makes the next offer succeed whatever its score.
        value = newValue;
        score = newScore;
        return true;
    }

    void BestRecord::Bind(mrt::ClassBuilder<BestRecord>& c)
    {
        c.Field("value", &BestRecord::value);
        c.Field("score", &BestRecord::score);
    }

    void WeightedChoiceOption::Bind(mrt::ClassBuilder<WeightedChoiceOption>& c)
    {
        c.Field("id", &WeightedChoiceOption::id);
        c.Field("label", &WeightedChoiceOption::label);
        c.Field("firstWeight", &WeightedChoiceOption::firstWeight);
        c.Field("secondWeight", &WeightedChoiceOption::secondWeight);
        c.Field("widget", &WeightedChoiceOption::widget);
    }

    // Accepts a row that is not filled in: a null item prints as null and a null text as nothing,
    // giving ExperienceGainRow(item null, text "").
    mrt::Ref<mrt::String> ExperienceGainRow::ToString() const
    {
        const mrt::Ref<mrt::String> itemForm = item ? item->ToString() : mrt::Str("null");
        return mrt::Str("ExperienceGainRow(item ") + itemForm + mrt::Str(", text \"") + (itemText ? itemText : mrt::Str("")) +
               mrt::Str("\")");
    }

    void ExperienceGainRow::Bind(mrt::ClassBuilder<ExperienceGainRow>& c)
    {
        c.Field("item", &ExperienceGainRow::item);
        c.Field("itemText", &ExperienceGainRow::itemText);
        c.Field("levelBefore", &ExperienceGainRow::levelBefore);
        c.Field("progressBefore", &ExperienceGainRow::progressBefore);
        c.Field("gain", &ExperienceGainRow::gain);
        c.Field("levelAfter", &ExperienceGainRow::levelAfter);
        c.Field("percentGained", &ExperienceGainRow::percentGained);
        c.Field("sourceValue", &ExperienceGainRow::sourceValue);
    }

    void ProjectMarkers::Bind(mrt::ClassBuilder<ProjectMarkers>& c)
    {
        c.Field("marker1", &ProjectMarkers::marker1);
        c.Field("marker2", &ProjectMarkers::marker2);
        c.Field("marker3", &ProjectMarkers::marker3);
        c.Field("marker4", &ProjectMarkers::marker4);
        c.Field("marker5", &ProjectMarkers::marker5);
        c.Field("marker6", &ProjectMarkers::marker6);
    }

    void FlagPairRecord::Bind(mrt::ClassBuilder<FlagPairRecord>& c)
    {
        c.Field("flag", &FlagPairRecord::flag);
        c.Field("secondFlag", &FlagPairRecord::secondFlag);
        c.Field("choice", &FlagPairRecord::choice);
    }

    bool InputHelpers::IsBackPressed()
    {
        // Tests the key going down, not being held, so one long press counts once.
        return VezozEngine::Input::GetKeyDown(VezozEngine::KeyCode::Escape);
    }

    mrt::Ref<mrt::String> LocalizationJsonSerializer::Serialize(const mrt::Ref<mrt::Object>& value)
    {
        return jsonser::JsonConvert::SerializeObject(value);
    }

    mrt::Ref<mrt::Object> LocalizationJsonSerializer::Deserialize(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Type>& type)
    {
        // The serializer wants class information rather than a type object, hence the conversion.
        // The result comes back as a plain Object that the caller casts.
        return jsonser::JsonConvert::DeserializeObject(text, mrt::ClassInfo::FromTypeObject(type));
    }

    void RegisterModelUtilityRecordClasses(mrt::Assembly& a)
    {
        a.Register<BestRecord>("Game", "BestRecord");
        a.Register<WeightedChoiceOption>("Game", "WeightedChoiceOption");
        a.Register<ExperienceGainRow>("Game", "ExperienceGainRow");
        a.Register<ProjectMarkers>("Game", "ProjectMarkers");
        a.Register<FlagPairRecord>("Game", "FlagPairRecord");
        a.Register<LocalizationJsonSerializer>("Game", "LocalizationJsonSerializer");
        // The language table is a dictionary of entries: without this the
        // serializer could neither write nor read it.
        jsonser::RegisterDictionary<mrt::Ref<mrt::String>, mrt::Ref<TallowinCommonCore::LocaEntry>>();
        // The type that PendingExperienceRecord::ToSaveData creates; both classes bind no fields.
        a.Register<ExperienceSaveRecord>("Game", "ExperienceSaveRecord");
        a.Register<PendingExperienceRecord>("Game", "PendingExperienceRecord");
    }
}
