#pragma once

// The rest of the small records the model, the rules and the screens share:
// plain holders filled by their users, the level-gain row of the result
// screens, the back-key test, the localisation manager's JSON serializer and
// the record the experience service holds while a record is pending.

#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Localization/Localization.h"

namespace Game
{
    // The best value stored under a key of the persistent data, with its score.
    class BestRecord final : public mrt::Object
    {
        MRT_CLASS(BestRecord, mrt::Object)
    public:
        mrt::Ref<mrt::Object> value;
        double score = 0;
        // A new value replaces the stored one only when its score is not lower.
        bool Offer(const mrt::Ref<mrt::Object>& newValue, double newScore);
        static void Bind(mrt::ClassBuilder<BestRecord>& c);
    };

    // One of the three choices of a weighted-choice panel.
    class WeightedChoiceOption final : public mrt::Object
    {
        MRT_CLASS(WeightedChoiceOption, mrt::Object)
    public:
        mrt::Ref<mrt::String> id;
        mrt::Ref<mrt::String> label;
        double firstWeight = 0;
        double secondWeight = 0;
        mrt::Ref<mrt::Object> widget;
        static void Bind(mrt::ClassBuilder<WeightedChoiceOption>& c);
    };

    // One row of a level-gain list: where an item's experience stood, what it
    // gained and where it ends.
    class ExperienceGainRow final : public mrt::Object
    {
        MRT_CLASS(ExperienceGainRow, mrt::Object)
    public:
        mrt::Ref<mrt::Object> item;   // a ResearchItem or a ConfigurationItem
        mrt::Ref<mrt::String> itemText;
        double levelBefore = 0;
        double progressBefore = 0;    // percent
        double gain = 0;
        double levelAfter = 0;
        double percentGained = 0;
        double sourceValue = 0;

        mrt::Ref<mrt::String> ToString() const override;
        static void Bind(mrt::ClassBuilder<ExperienceGainRow>& c);
    };

    // Markers of a game project's extra record, set one at a time by a preset
    // or a panel.
    class ProjectMarkers final : public mrt::Object
    {
        MRT_CLASS(ProjectMarkers, mrt::Object)
    public:
        bool marker1 = false;
        bool marker2 = false;
        bool marker3 = false;
        bool marker4 = false;
        bool marker5 = false;
        bool marker6 = false;
        static void Bind(mrt::ClassBuilder<ProjectMarkers>& c);
    };

    // What a game event attaches to the current project: two flags and a choice.
    class FlagPairRecord final : public mrt::Object
    {
        MRT_CLASS(FlagPairRecord, mrt::Object)
    public:
        bool flag = false;
        bool secondFlag = false;
        mrt::Ref<mrt::Object> choice;
        static void Bind(mrt::ClassBuilder<FlagPairRecord>& c);
    };

    struct InputHelpers
    {
        // True in the frame the device back action (the escape key) went down.
        static bool IsBackPressed();
    };

    // The JSON serializer the application root hands to the localisation
    // manager: the save serializer with its default settings.
    class LocalizationJsonSerializer final : public mrt::Object, public TallowinCommonCore::ILocaSerializer
    {
        MRT_CLASS(LocalizationJsonSerializer, mrt::Object)
    public:
        mrt::Ref<mrt::String> Serialize(const mrt::Ref<mrt::Object>& value) override;
        mrt::Ref<mrt::Object> Deserialize(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Type>& type) override;
    };

    // The empty record of the save's experience marker.
    class ExperienceSaveRecord final : public mrt::Object
    {
        MRT_CLASS(ExperienceSaveRecord, mrt::Object)
    public:
        static void Bind(mrt::ClassBuilder<ExperienceSaveRecord>&) {}
    };

    // Held by the company's experience service while a record is pending.
    // Nothing reads its state; its save form is an empty record.
    class PendingExperienceRecord final : public mrt::Object
    {
        MRT_CLASS(PendingExperienceRecord, mrt::Object)
    public:
        mrt::Ref<ExperienceSaveRecord> ToSaveData() const { return mrt::New<ExperienceSaveRecord>(); }
        void Begin() {}
        void AddGain(double) {}
        void AddItem(const mrt::Ref<mrt::Object>&) {}
        void SetSource(const mrt::Ref<mrt::String>&) {}
        void Refresh() {}
        void Show() {}
        void Hide() {}
        void Confirm() {}
        void Cancel() {}
        void Clear() {}
        void End() {}
        static void Bind(mrt::ClassBuilder<PendingExperienceRecord>&) {}
    };

    void RegisterModelUtilityRecordClasses(mrt::Assembly& a);
}
