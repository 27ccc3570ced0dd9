#pragma once

// The company's save record: what Company::ToSaveData writes and
// Company::FromSaveData reads back. Member names are the field names and
// freeze the saved form.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/core/TypedJsonConverter.h"

namespace Game
{
    // The latest week a loaded record may hold: the game keeps week numbers
    // (release weeks, message dates) in 32-bit integers.
    inline constexpr double kMaxSavedWeek = 2147483646.0;
    // The cash a loaded record may hold. Fifty times the deepest debt the
    // game lets a studio run before it ends, and far more than any career
    // earns; beyond them the rules' sums overflow their integers.
    inline constexpr double kMinSavedCash = -100000000.0;
    inline constexpr double kMaxSavedCash = 1e15;
    // The most fans a loaded record may hold: sales multiply it, and a
    // count near the 64-bit limit overflows them.
    inline constexpr int64_t kMaxSavedAudience = 10000000000LL;

    class CashLogEntry;
    class CharacterSaveRecord;
    class CompanyProgress;
    class GameProjectSaveRecord;
    class KnowledgeStore;
    class KnownItem;
    class Notification;
    class Platform;
    class ResearchBundleSaveRecord;
    class SavedResearchValue;
    class SideNotificationState;
    class StartChoices;

    class CompanySaveRecord final : public mrt::Object
    {
        MRT_CLASS(CompanySaveRecord, mrt::Object)
    public:
        using Texts = mrt::List<mrt::Ref<mrt::String>>;
        using Notifications = mrt::List<mrt::Ref<Notification>>;
        using Platforms = mrt::List<mrt::Ref<Platform>>;
        using Projects = mrt::List<mrt::Ref<GameProjectSaveRecord>>;
        using Values = mrt::List<mrt::Ref<SavedResearchValue>>;
        using Objects = mrt::List<mrt::Ref<mrt::Object>>;

        double cash = 0;
        mrt::Ref<mrt::List<mrt::Ref<CashLogEntry>>> cashLog;
        mrt::Ref<mrt::String> name;
        mrt::Ref<mrt::String> label;
        double playTime = 0;
        mrt::Ref<mrt::String> id;
        mrt::Nullable<double> officeOffer;
        int64_t audience = 0;
        double pendingAudienceChange = 0;
        mrt::Ref<CompanyProgress> progress;
        mrt::Ref<Notifications> scheduledNotifications;
        mrt::Ref<Notifications> notificationQueue;
        mrt::Ref<Platforms> ownPlatforms;
        mrt::Ref<Platforms> availablePlatforms;
        mrt::Ref<mrt::List<mrt::Ref<CharacterSaveRecord>>> staff;
        int32_t stageCounter = 0;
        mrt::Ref<GameProjectSaveRecord> currentProject;
        double week = 0;
        mrt::Ref<Projects> releasedGames;
        mrt::Ref<Projects> otherGames;
        mrt::Ref<mrt::List<mrt::Ref<KnownItem>>> knownItems;
        mrt::Ref<Texts> seenHints;
        mrt::Ref<Texts> firedTimelineIds;
        mrt::Ref<Texts> firedTriggerIds;
        int32_t researchPoints = 0;
        bool firstReleaseDone = false;
        bool flagB = false;
        mrt::Ref<Texts> availableResearch;
        mrt::Ref<Texts> researched;
        mrt::Ref<mrt::List<mrt::Ref<ResearchBundleSaveRecord>>> researchBundles;
        mrt::Ref<Texts> extraResearch;
        mrt::Ref<Values> valuedResearchA;
        mrt::Ref<Values> valuedResearchB;
        int32_t reviewCounter = 0;
        double reviewValueA = 0;
        mrt::Nullable<double> reviewValueD;
        mrt::Nullable<double> reviewValueC;
        mrt::Ref<mrt::String> reviewLabel;
        double reviewValueB = 0;
        int32_t officeLevel = 0;
        mrt::Nullable<double> carriedBonus;
        mrt::Nullable<int32_t> randomSeed;
        mrt::Nullable<int32_t> randomDraws;
        mrt::Ref<KnowledgeStore> knowledge;
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>> lookup;
        mrt::Ref<Objects> activityListA;
        mrt::Ref<Objects> activityListB;
        mrt::Ref<mrt::Object> experienceMarker;
        // What the side-notification bar showed and held back; none in a
        // save made without the screen.
        mrt::Ref<SideNotificationState> uiState;

        static void Bind(mrt::ClassBuilder<CompanySaveRecord>& c);
    };

    // Reads a company record as the serializer does, and takes the name's
    // text key that records of an earlier version carried beside the name
    // into the keyed look-up, where the record keeps it now. Writing is the
    // serializer's own.
    class CompanyRecordReader final : public TypedJsonConverter<CompanySaveRecord>
    {
        MRT_CLASS(CompanyRecordReader, TypedJsonConverter<CompanySaveRecord>)
    public:
        static constexpr const char16_t* kNameKey = u"nameKey";
        bool CanWrite() override { return false; }
        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType, const mrt::Ref<mrt::Object>& existingValue,
                                       jsonser::JsonSerializer& serializer) override;
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;
        static void Bind(mrt::ClassBuilder<CompanyRecordReader>&) {}
    };

    void RegisterCompanySaveClasses(mrt::Assembly& assembly);
}
