#pragma once

// The game's tunable settings, one behaviour in the first scene. Its values
// are edited in the scene; the defaults are those of a new component.

#include <climits>
#include <utility>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Scripting/TextAsset.h"

namespace Game
{
    // A language the player may choose, by its system language id, with its
    // name in that language.
    class LanguageEntry final : public mrt::Object
    {
        MRT_CLASS(LanguageEntry, mrt::Object)
    public:
        LanguageEntry() = default;
        LanguageEntry(int32_t id, mrt::Ref<mrt::String> name) : languageId(id), nativeName(std::move(name)) {}
        int32_t languageId = 0;
        mrt::Ref<mrt::String> nativeName;
        static void Bind(mrt::ClassBuilder<LanguageEntry>& c);
    };

    // The sprite of a research category (by its value).
    class CategoryIconEntry final : public mrt::Object
    {
        MRT_CLASS(CategoryIconEntry, mrt::Object)
    public:
        CategoryIconEntry() = default;
        CategoryIconEntry(int32_t id, mrt::Ref<VezozEngine::Sprite> sprite) : id(id), sprite(std::move(sprite)) {}
        int32_t id = 0;
        mrt::Ref<VezozEngine::Sprite> sprite;
        static void Bind(mrt::ClassBuilder<CategoryIconEntry>& c);
    };

    // The sprite of an icon kind by its value: a staff action group, or an
    // id of the third list.
    class KindIconEntry final : public mrt::Object
    {
        MRT_CLASS(KindIconEntry, mrt::Object)
    public:
        KindIconEntry() = default;
        KindIconEntry(int32_t id, mrt::Ref<VezozEngine::Sprite> sprite) : id(id), sprite(std::move(sprite)) {}
        int32_t id = 0;
        mrt::Ref<VezozEngine::Sprite> sprite;
        static void Bind(mrt::ClassBuilder<KindIconEntry>& c);
    };

    class GameConfig final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(GameConfig, TallowinCommonCore::CommonBehaviour)
    public:
        using Sprites = mrt::List<mrt::Ref<VezozEngine::Sprite>>;
        using CategoryIcons = mrt::List<mrt::Ref<CategoryIconEntry>>;
        using KindIcons = mrt::List<mrt::Ref<KindIconEntry>>;
        using SpriteIndex = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<VezozEngine::Sprite>>;

        // The file sprites go by their art's own names (which carry their
        // kinds' prefixes): a normalised file name is the sprite's name.
        static constexpr const char16_t* kFileSpritePrefix = u"";
        // The catalogue's names: a genre's glyph (as sprite and as icon) and
        // a topic's glyph under the record's lower-cased id; a report
        // counter's glyph under its text; platform glyphs by platform name;
        // the staff's faces by look, at rest and busy.
        static constexpr const char16_t* kRecordSpritePrefix = u"genre_icon_";
        static constexpr const char16_t* kAltSpritePrefix = u"topic_icon_";
        static constexpr const char16_t* kTextIconPrefix = u"stat_icon_";
        // The counters' texts name technology "tech" in their glyphs.
        static constexpr const char16_t* kTextIconRenamed = u"technology";
        static constexpr const char16_t* kTextIconRenamedTo = u"tech";
        static constexpr const char16_t* kPrefixedSpritePrefix = u"platform_";
        static constexpr const char16_t* kNumberedStem = u"face";
        static constexpr const char16_t* kNumberedAltStem = u"face_busy";
        static constexpr const char16_t* kNumberedMiddle = u"_";
        // Removed from a clean name: the art folder, then the file ending.
        static constexpr const char16_t* kCleanNameFolder = u"Sprites/";
        static constexpr const char16_t* kCleanNameEnding = u".png";
        // The four kinds that have a glyph of their own, and their icons.
        static constexpr int kKindCount = 4;
        static constexpr const char16_t* kKinds[kKindCount] = {u"game", u"engine", u"contract", u"cash"};
        static constexpr const char16_t* kKindIcons[kKindCount] = {u"kind_icon_game", u"kind_icon_engine", u"kind_icon_contract", u"icon_cash"};
        // The three target groups, in the order of their colours (the
        // texts a project's target group takes).
        static constexpr int kTargetGroupCount = 3;
        static constexpr const char16_t* kTargetGroups[kTargetGroupCount] = {u"young", u"everyone", u"mature"};
        // The catalogues' names in the reports of a missing entry.
        static constexpr const char16_t* kNamedSpritesALabel = u"NamedSpritesA";
        static constexpr const char16_t* kNamedSpritesBLabel = u"NamedSpritesB";
        static constexpr const char* kNoIdEntryError = "GameConfig: no entry for the id ";
        static constexpr const char* kNoIdEntryErrorEnd = " in IdSpritesC";
        static constexpr const char* kIdSpriteMissingError = "GameConfig: IdSpritesC has no sprite for the id ";
        static constexpr const char* kIconMissingError = "GameConfig: no icon named ";
        static constexpr const char* kIconMissingErrorEnd = " in the icon catalogue";
        static constexpr const char* kNoRecordError = "GameConfig: no record to find an icon for";
        static constexpr const char* kFileSpriteMissingError = "GameConfig: no file sprite ";
        static constexpr const char* kPrefixedSpriteMissingError = "GameConfig: no prefixed sprite ";
        static constexpr const char* kUnknownKindError = "GameConfig: the kind ";
        static constexpr const char* kUnknownKindErrorEnd = " has no icon";
        static constexpr const char* kUnknownTargetGroupError = "GameConfig: no colour for the target group ";
        // The timing defaults, also what the buttons use without settings.
        static constexpr float kDefaultButtonLockSeconds = 0.5f;
        static constexpr float kDefaultShakeSeconds = 0.2f;
        static constexpr float kDefaultPulseSeconds = 0.2f;
        static constexpr float kDefaultHighlightSeconds = 1.0f;

        GameConfig();

        // Balancing assets: the three game-data texts.
        mrt::Ref<VezozEngine::TextAsset> DataRegistryJson;
        mrt::Ref<VezozEngine::TextAsset> SecondaryDataJson;
        mrt::Ref<VezozEngine::TextAsset> InjectedDataJson;
        // The dated industry news of the message catalogue.
        mrt::Ref<VezozEngine::TextAsset> MessageCatalogJson;

        // Misc.
        bool SuppressOverlayRescue = false;
        // No tutorial hint is shown or marked while set.
        bool SkipHints = false;
        // Merges speech bubbles of one staff member that follow closely.
        bool MergeBubbles = true;
        // Vacations are shorter.
        bool ShorterVacations = true;
        // The news ticker runs at a reduced rate.
        bool ReducedTickerRate = false;
        // Scales the length of a career.
        float GameLengthFactor = 1.16667f;
        // Seconds before the extra key takes effect.
        float ExtraKeyDelay = 0;
        // The welcome message is not shown.
        bool SuppressWelcome = false;
        // Id of the research item that opens the game analysis.
        mrt::Ref<mrt::String> AnalysisResearchItem;
        // Assets that are still loaded when their scene unloads are reported.
        bool ReportMissingOnUnload = false;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> PreloadListA;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> PreloadListB;

        // Maximum characters per input kind 0, 2, 3, 4, 5, 6.
        mrt::Ref<mrt::List<int32_t>> TextInputLimits;

        // Timing.
        float ButtonLockSeconds = kDefaultButtonLockSeconds;
        float InterviewSpawnEarliest = 0.02f;
        float InterviewSpawnLatest = 0.3f;
        float InterviewDisappearBy = 0.75f;
        float SideNotificationDelay = 0.33f;
        // The side bar: seconds an entry stays, seconds before a mandatory
        // entry opens itself, and the development progress below which a
        // development decision stays (and, below the second, does not blink).
        float SideNotificationLifetime = 30.0f;
        float MandatoryAutoShowDelay = 3.0f;
        double DecisionDismissProgress = 0.95;
        double DecisionBlinkProgress = 0.8;
        // The command menu: shipping builds hide the debug features; with
        // them shown, every main command can be made available for testing.
        bool HideDebugFeatures = true;
        bool AllMenuButtonsAvailable = false;
        // The developers' test saves by file name ("level<n> <caption>.json"),
        // packed as text assets under this resource folder.
        static constexpr const char* kTestSaveFolder = "TestSaves/";
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> DebugSaveNames;
        // The command buttons' animator controllers: the company's commands
        // (and the work-mode ones), and a chosen member's.
        mrt::Ref<VezozEngine::RuntimeAnimatorController> MainCommandsAnimator;
        mrt::Ref<VezozEngine::RuntimeAnimatorController> CharacterCommandsAnimator;
        // Seconds before paged notifications open.
        float PagesOpenDelay = 0.5f;
        float InterviewBlinkAt = 0.5f;
        float SpeechBubbleSeconds = 2.0f;
        float ShakeSeconds = kDefaultShakeSeconds;
        // Costs and skills the player lacks are drawn in it: a light red
        // that still reads on the dark cards' rows.
        VezozEngine::Color InsufficientFundsColour{1.0f, 0.42f, 0.4f, 1.0f};
        float PulseSeconds = kDefaultPulseSeconds;
        // A badge's highlight: its number turns this colour for that long.
        float HighlightSeconds = kDefaultHighlightSeconds;
        // The status HUD shows its alternative panel in place of the cash rows.
        bool ShowAlternativePanel = false;
        VezozEngine::Color HighlightColour{1.0f, 0.84f, 0.25f, 1.0f};
        bool HideKeyboardInput = true;
        int32_t HighFrameRate = 60;
        int32_t NormalFrameRate = 30;
        bool SocialServicesSwitch = false;
        // The social services' settings: achievements are neither checked,
        // unlocked nor reported while this is set.
        bool AchievementsDisabled = false;
        // Events: the variant offer and its follow-ups come without their waits;
        // the first office move is announced by a notice instead of offered.
        // The sound's settings: the staff's work sounds when a point rises
        // and when it is credited, at most one of them every 30 ms, and the
        // smaller limits of sounds that play at once.
        bool KindSoundsEnabled = true;
        bool KindResultSoundsEnabled = true;
        bool ThrottleKindSounds = true;
        bool LowSoundInstanceLimits = false;
        bool QuickVariantOffer = false;
        bool OfficeOfferInfoOnly = false;
        // The two tints of staff figures' clothing.
        VezozEngine::Color TintColorA{1.0f, 1.0f, 1.0f, 1.0f};
        VezozEngine::Color TintColorB{1.0f, 1.0f, 1.0f, 1.0f};

        // Sprites and icons. The two named catalogues are indexed by name
        // when the component wakes; the other lists are searched.
        mrt::Ref<Sprites> NamedSpritesA;
        mrt::Ref<Sprites> NamedSpritesB;
        // By id: a research category's glyph, a staff action group's glyph,
        // and the third list's.
        mrt::Ref<CategoryIcons> IdSpritesA;
        mrt::Ref<KindIcons> IdSpritesB;
        mrt::Ref<KindIcons> IdSpritesC;
        mrt::Ref<Sprites> FileSprites;
        mrt::Ref<Sprites> PrefixedSprites;
        mrt::Ref<Sprites> CleanNameSprites;
        mrt::Ref<Sprites> NumberedSprites;

        // Items selected anywhere are drawn in it.
        VezozEngine::Color SelectedColour{0.0f, 1.0f, 0.0f, 1.0f};
        // One per target group, in the order of kTargetGroups.
        mrt::Ref<mrt::List<VezozEngine::Color>> TargetGroupColours;

        // Indexes the two named catalogues (a later sprite of a name
        // replaces an earlier one; a missing entry is reported), and becomes
        // the settings of the running screens.
        void Awake();
        // The settings that woke last and still live, or null.
        static mrt::Ref<GameConfig> Current();

        // The sprite of the first entry of the id; null when none (every
        // value of the list's enumeration is expected to have an entry).
        mrt::Ref<VezozEngine::Sprite> FindById(int32_t id);
        mrt::Ref<VezozEngine::Sprite> FindByIdB(int32_t id);
        // Null, with an error, for an id without an entry or without a sprite.
        mrt::Ref<VezozEngine::Sprite> FindByIdC(int32_t id);
        // Gives an empty first list one entry per research category and an
        // empty second list one per staff action group, in value order,
        // without sprites; lists that hold entries are kept.
        void FillIdLists();

        // Null for a null or empty name, or one the catalogue lacks.
        mrt::Ref<VezozEngine::Sprite> FindSprite(const mrt::Ref<mrt::String>& name);
        // Null, with an error, for a name the icon catalogue lacks.
        mrt::Ref<VezozEngine::Sprite> FindIcon(const mrt::Ref<mrt::String>& name);
        mrt::Ref<VezozEngine::Sprite> FindSpriteFor(const mrt::Ref<mrt::String>& id);
        mrt::Ref<VezozEngine::Sprite> FindSpriteAlt(const mrt::Ref<mrt::String>& id);
        mrt::Ref<VezozEngine::Sprite> FindIconFor(const mrt::Ref<mrt::String>& id);
        mrt::Ref<VezozEngine::Sprite> FindIconForText(const mrt::Ref<mrt::String>& text);
        // The record forms read the record's id; null for no record.
        template <class Record> mrt::Ref<VezozEngine::Sprite> FindSpriteForRecord(const mrt::Ref<Record>& record)
        {
            return record ? FindSpriteFor(record->id) : nullptr;
        }
        template <class Record> mrt::Ref<VezozEngine::Sprite> FindIconForRecord(const mrt::Ref<Record>& record)
        {
            return record ? FindIconFor(record->id) : nullptr;
        }
        template <class Record> mrt::Ref<VezozEngine::Sprite> FindIconForTextRecord(const mrt::Ref<Record>& record)
        {
            if (record)
                return FindIconForText(record->id);
            ReportNoRecord();
            return nullptr;
        }
        // The file sprite of a path's normalised name (FileSpriteKey).
        mrt::Ref<VezozEngine::Sprite> FindByFileName(const mrt::Ref<mrt::String>& path);
        mrt::Ref<VezozEngine::Sprite> FindPrefixed(const mrt::Ref<mrt::String>& name);
        mrt::Ref<VezozEngine::Sprite> FindByCleanName(const mrt::Ref<mrt::String>& name);
        // A member's face: the busy one for the variant, by look number.
        mrt::Ref<VezozEngine::Sprite> FindNumbered(bool variant, int32_t number);
        mrt::Ref<VezozEngine::Sprite> FindKindIcon(const mrt::Ref<mrt::String>& kind);
        // White, with an error, for a text that is no target group.
        VezozEngine::Color GetAudienceColour(const mrt::Ref<mrt::String>& targetGroup);
        // The colours a new component gives the target groups.
        static VezozEngine::Color DefaultTargetGroupColour(int32_t index);

        // The development window in which events ask their questions: the one
        // the game interview uses.
        float get_EventWindowLower() const { return InterviewSpawnEarliest; }
        float get_EventWindowUpper() const { return InterviewSpawnLatest; }
        float SpeechBubbleMilliseconds() const { return SpeechBubbleSeconds * 1000.0f; }
        int32_t GetTextInputLimit(int32_t kind) const;
        // The sprite name a file path is looked up under.
        static mrt::Ref<mrt::String> FileSpriteKey(const mrt::Ref<mrt::String>& path);
        // The name of a topic's picture, for the look-ups by name and by file name alike.
        static mrt::Ref<mrt::String> TopicIconName(const mrt::Ref<mrt::String>& topicId);

        // The languages the language page offers (the languages of the
        // shipped tables); its start-up removes those the root does not support.
        mrt::Ref<mrt::List<mrt::Ref<LanguageEntry>>> Languages;

        static void Bind(mrt::ClassBuilder<GameConfig>& c);

    private:
        void ReportNoRecord();
        void Index();
        void EnsureIndexed();
        mrt::Ref<SpriteIndex> spritesByName;
        mrt::Ref<SpriteIndex> iconsByName;
    };
}
