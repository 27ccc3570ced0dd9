/*
 * Gives the settings component its default lists, its reflection bindings and its look-ups of
 * sprites, colours and input limits. Most text look-ups first build a key by adding a prefix,
 * lower-casing or stripping a path, then either probe one of two name dictionaries or scan a list
 * from the front. The dictionaries are built by Awake, or else by the first look-up that needs
 * them, and do not follow later changes to their lists; the scanned lists are read afresh on each
 * call. A miss gives null or a fallback value, and some look-ups also log it. Awake publishes the
 * component through a shared weak reference that Current reads.
 */
#include "game/foundation/core/GameConfig.h"

#include <string>

#include "game/foundation/core/GenericHelpers.h"
#include "game/foundation/core/SpriteIds.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    // Each list gets an object of its own, but the look-ups still test for null because the fields
    // are public and can be reassigned. The two name dictionaries are left null on purpose of
    // EnsureIndexed, which takes null to mean not yet indexed.
    GameConfig::GameConfig()
        : PreloadListA(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), PreloadListB(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()),
          TextInputLimits(mrt::New<mrt::List<int32_t>>()), DebugSaveNames(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), NamedSpritesA(mrt::New<Sprites>()), NamedSpritesB(mrt::New<Sprites>()),
          IdSpritesA(mrt::New<CategoryIcons>()), IdSpritesB(mrt::New<KindIcons>()), IdSpritesC(mrt::New<KindIcons>()),
          FileSprites(mrt::New<Sprites>()), PrefixedSprites(mrt::New<Sprites>()), CleanNameSprites(mrt::New<Sprites>()),
          NumberedSprites(mrt::New<Sprites>()), TargetGroupColours(mrt::New<mrt::List<VezozEngine::Color>>()),
          Languages(mrt::New<mrt::List<mrt::Ref<LanguageEntry>>>())
    {
        // Colours go in by group index, because GetAudienceColour uses a group's position in
        // kTargetGroups as the position here: "everyone" is at 1 and gets the second colour.
        for (int32_t i = 0; i < kTargetGroupCount; ++i)
            TargetGroupColours->Add(DefaultTargetGroupColour(i));
        // The tables the game ships, each under its name in that language:
        // English (system language 10) and German (15).
        Languages->Add(mrt::New<LanguageEntry>(10, mrt::Str("English")));
        Languages->Add(mrt::New<LanguageEntry>(15, mrt::Str("Deutsch")));
        // The positions follow the kind table in GetTextInputLimit, not the kind numbers
        // themselves: 64 belongs to kind 0, the first 20 to kind 2 and 35 to kind 4.
        for (int32_t limit : {64, 20, 20, 35, 20, 20})
            TextInputLimits->Add(limit);
    }

    // The reflected names are plain text, so renaming a C++ member does not change the name
    // reflection knows it by.
    void CategoryIconEntry::Bind(mrt::ClassBuilder<CategoryIconEntry>& c)
    {
        c.Serializable();
        c.Field("id", &CategoryIconEntry::id);
        c.Field("sprite", &CategoryIconEntry::sprite);
    }

    // The members match those of CategoryIconEntry, which lets FirstOfId, SpriteOf and
    // FillWhenEmpty serve both types.
    void KindIconEntry::Bind(mrt::ClassBuilder<KindIconEntry>& c)
    {
        c.Serializable();
        c.Field("id", &KindIconEntry::id);
        c.Field("sprite", &KindIconEntry::sprite);
    }

    void LanguageEntry::Bind(mrt::ClassBuilder<LanguageEntry>& c)
    {
        c.Field("languageId", &LanguageEntry::languageId);
        c.Field("nativeName", &LanguageEntry::nativeName);
    }

    // Finds the kind's position in the table and reads the limit at that same position, so kind 4,
    // at position 3, gets 35 from the default list. Kind 1, an unknown kind, a null list and a
    // list too short for the position all end in INT32_MAX, which in effect means no limit.
    int32_t GameConfig::GetTextInputLimit(int32_t kind) const
    {
        static constexpr int32_t kKinds[6] = {0, 2, 3, 4, 5, 6};
        for (int32_t i = 0; i < 6; ++i)
            if (kKinds[i] == kind && TextInputLimits && i < TextInputLimits->Count())
                return (*TextInputLimits)[i];
        return INT32_MAX;
    }

    namespace
    {
        // The search resumes at the cut, so text that forms across it from an earlier start stays:
        // removing ".png" from ".p.pngng" leaves ".png". The searched text must not be empty, or
        // the loop would not end.
        void RemoveAll(std::u16string& s, std::u16string_view what)
        {
            for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at))
                s.erase(at, what.size());
        }
        // The search resumes behind the inserted text, so a replacement is not itself searched
        // again: with ".." turned into ".", three dots become two, not one. The searched text must
        // not be empty here either.
        void ReplaceAll(std::u16string& s, std::u16string_view what, std::u16string_view with)
        {
            for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at + with.size()))
                s.replace(at, what.size(), with);
        }
    }

    mrt::Ref<mrt::String> GameConfig::FileSpriteKey(const mrt::Ref<mrt::String>& path)
    {
        if (!path || path->Length() == 0)
            return nullptr;
        std::u16string name(path->View());
        const size_t slash = name.rfind(u'/');
        if (slash != std::u16string::npos)
            name = name.substr(slash + 1);
        // These are removed wherever they occur, not just at the end. The match is case-sensitive
        // because lower-casing comes afterwards.
        for (std::u16string_view removed : {u".png", u"@2x", u"_hd"})
            RemoveAll(name, removed);
        name = std::u16string(mrt::String::New(name)->ToLowerInvariant()->View());
        // The pairs are applied in turn, each to the result of the one before: "a (1)" becomes
        // "a_(1)", then "a_1)", then "a_1". The double dot comes last, so it also catches dots
        // that met when brackets between them went: "a.().b" ends as "a.b".
        static constexpr std::u16string_view kReplaced[5][2] = {{u" ", u"_"}, {u"-", u"_"}, {u"(", u""}, {u")", u""}, {u"..", u"."}};
        for (const auto& r : kReplaced)
            ReplaceAll(name, r[0], r[1]);
        return mrt::String::New(std::u16string(kFileSpritePrefix) + name);
    }

    namespace
    {
        // A null middle text adds nothing, so keys and log messages can be built from a missing id
        // or name.
        mrt::Ref<mrt::String> Join(std::u16string_view a, const mrt::Ref<mrt::String>& b, std::u16string_view c = {})
        {
            std::u16string text(a);
            if (b)
                text += b->View();
            text += c;
            return mrt::String::New(text);
        }

        // Lower-cased in the invariant culture, the class library's default here.
        mrt::Ref<mrt::String> Lower(const mrt::Ref<mrt::String>& text) { return text ? text->ToLowerInvariant() : mrt::String::Empty(); }

        // The first live sprite of a list whose name (lower-cased when asked) equals the key.
        mrt::Ref<VezozEngine::Sprite> FirstNamed(const mrt::Ref<GameConfig::Sprites>& list, const mrt::Ref<mrt::String>& key, bool lowerCase)
        {
            if (list && key)
                for (const mrt::Ref<VezozEngine::Sprite>& sprite : *list)
                    if (VezozEngine::Object::op_Implicit(sprite))
                    {
                        // Just the sprite's name is lower-cased, so a caller that asks for this
                        // must pass a key that is already in lower case, as FindPrefixed does.
                        const mrt::Ref<mrt::String> name = lowerCase ? Lower(sprite->get_name()) : sprite->get_name();
                        if (mrt::String::Equals(name, key))
                            return sprite;
                    }
            return nullptr;
        }

        // A null name is turned away before it reaches the dictionary, and a sprite that was
        // indexed but is no longer live counts as missing.
        mrt::Ref<VezozEngine::Sprite> FindIn(const mrt::Ref<GameConfig::SpriteIndex>& index, const mrt::Ref<mrt::String>& name)
        {
            mrt::Ref<VezozEngine::Sprite> sprite;
            if (index && name && index->TryGetValue(name, sprite) && VezozEngine::Object::op_Implicit(sprite))
                return sprite;
            return nullptr;
        }

        mrt::Ref<TallowinCommonCore::Logger> Log() { return TallowinCommonCore::Logger::For<GameConfig>(); }

        // The reference is weak, so publishing a component does not keep it alive. It is made on
        // first use, and Awake replaces whatever it held.
        mrt::WeakRef<GameConfig>& CurrentConfig()
        {
            static mrt::WeakRef<GameConfig> s_Current;
            return s_Current;
        }
    }

    // Two tests are needed: Lock fails once the object itself is gone, and op_Implicit rejects one
    // that still exists in memory but that the engine no longer counts as live. There is no return
    // to a component that woke earlier.
    mrt::Ref<GameConfig> GameConfig::Current()
    {
        const mrt::Ref<GameConfig> config = CurrentConfig().Lock();
        return config && VezozEngine::Object::op_Implicit(config) ? config : nullptr;
    }

    void GameConfig::Awake()
    {
        // Indexing comes before publishing, so whoever gets this component through Current finds
        // both dictionaries filled.
        Index();
        CurrentConfig() = mrt::WeakRef<GameConfig>(mrt::RefTo(this));
    }

    // Both dictionaries are made anew, so a repeated call drops names whose sprites have left the
    // lists. They are made even when a list is null; the empty dictionary then stops EnsureIndexed
    // from trying again on each look-up.
    void GameConfig::Index()
    {
        spritesByName = mrt::New<SpriteIndex>();
        iconsByName = mrt::New<SpriteIndex>();
        if (NamedSpritesA)
            GenericHelpers::IndexAssetsByName(NamedSpritesA, spritesByName, mrt::Str(kNamedSpritesALabel), Log());
        if (NamedSpritesB)
            GenericHelpers::IndexAssetsByName(NamedSpritesB, iconsByName, mrt::Str(kNamedSpritesBLabel), Log());
    }

    // A component made in code (and not woken) is indexed on its first look-up.
    void GameConfig::EnsureIndexed()
    {
        // One missing dictionary rebuilds both. Sprites added to a list after indexing are not
        // noticed here, since just a null dictionary counts as not indexed.
        if (!spritesByName || !iconsByName)
            Index();
    }

    namespace
    {
        // The first entry of the id, or null.
        template <class Entry> mrt::Ref<Entry> FirstOfId(const mrt::Ref<mrt::List<mrt::Ref<Entry>>>& list, int32_t id)
        {
            // Null entries are passed over, so a list with unfilled places can still be searched.
            if (list)
                for (const mrt::Ref<Entry>& entry : *list)
                    if (entry && entry->id == id)
                        return entry;
            return nullptr;
        }

        template <class Entry> mrt::Ref<VezozEngine::Sprite> SpriteOf(const mrt::Ref<Entry>& entry)
        {
            // A missing entry, an entry without a sprite and a sprite no longer live all come out
            // as null, so a caller that must tell them apart has to look at the entry first.
            return entry && VezozEngine::Object::op_Implicit(entry->sprite) ? entry->sprite : nullptr;
        }

        template <class Entry, class Value, size_t N>
        void FillWhenEmpty(const mrt::Ref<mrt::List<mrt::Ref<Entry>>>& list, const Value (&values)[N])
        {
            // A list with even one entry is left as it is, so missing values are not added to a
            // partly filled list. The new entries hold a null sprite, and look-ups by their ids
            // give null until one is assigned.
            if (list && list->Count() == 0)
                for (Value value : values)
                    list->Add(mrt::New<Entry>(static_cast<int32_t>(value), nullptr));
        }

        mrt::Ref<mrt::String> Decimal(int32_t number) { return mrt::Str(std::to_string(number)); }
    }

    // A miss is silent here and in FindByIdB; of the three look-ups by id, FindByIdC alone logs
    // it.
    mrt::Ref<VezozEngine::Sprite> GameConfig::FindById(int32_t id) { return SpriteOf(FirstOfId(IdSpritesA, id)); }

    mrt::Ref<VezozEngine::Sprite> GameConfig::FindByIdB(int32_t id) { return SpriteOf(FirstOfId(IdSpritesB, id)); }

    mrt::Ref<VezozEngine::Sprite> GameConfig::FindByIdC(int32_t id)
    {
        // The entry is fetched apart from its sprite so that the log can tell an id that is not
        // listed from one listed without a live sprite. Just the first entry of the id counts: if
        // it has no sprite, a later duplicate is not tried.
        const mrt::Ref<KindIconEntry> entry = FirstOfId(IdSpritesC, id);
        if (!entry)
        {
            Log()->Error(mrt::Str(kNoIdEntryError) + Decimal(id) + mrt::Str(kNoIdEntryErrorEnd));
            return nullptr;
        }
        if (mrt::Ref<VezozEngine::Sprite> sprite = SpriteOf(entry))
            return sprite;
        Log()->Error(mrt::Str(kIdSpriteMissingError) + Decimal(id));
        return nullptr;
    }

    // IdSpritesC is not filled here, so its entries have to come from elsewhere.
    void GameConfig::FillIdLists()
    {
        FillWhenEmpty(IdSpritesA, kResearchCategories);
        FillWhenEmpty(IdSpritesB, kStaffActionGroups);
    }

    mrt::Ref<VezozEngine::Sprite> GameConfig::FindSprite(const mrt::Ref<mrt::String>& name)
    {
        // This test comes before EnsureIndexed, so an empty name does not set off the indexing.
        if (mrt::String::IsNullOrEmpty(name))
            return nullptr;
        EnsureIndexed();
        return FindIn(spritesByName, name);
    }

    // Unlike FindSprite, this has no early return for a null name: FindIn refuses it, and the miss
    // is logged like any other.
    mrt::Ref<VezozEngine::Sprite> GameConfig::FindIcon(const mrt::Ref<mrt::String>& name)
    {
        EnsureIndexed();
        if (mrt::Ref<VezozEngine::Sprite> icon = FindIn(iconsByName, name))
            return icon;
        Log()->Error(Join(u"", mrt::Str(kIconMissingError)) + Join(u"", name) + mrt::Str(kIconMissingErrorEnd));
        return nullptr;
    }

    // The id "Action" is looked up as "genre_icon_action". A null id leaves the prefix alone as
    // the key, which is not empty and so is still searched for.
    mrt::Ref<VezozEngine::Sprite> GameConfig::FindSpriteFor(const mrt::Ref<mrt::String>& id) { return FindSprite(Join(kRecordSpritePrefix, Lower(id))); }

    // The id "Sports" gives "topic_icon_sports". FindSpriteAlt builds its key through this method,
    // so a changed prefix reaches both.
    mrt::Ref<mrt::String> GameConfig::TopicIconName(const mrt::Ref<mrt::String>& topicId) { return Join(kAltSpritePrefix, Lower(topicId)); }

    mrt::Ref<VezozEngine::Sprite> GameConfig::FindSpriteAlt(const mrt::Ref<mrt::String>& id) { return FindSprite(TopicIconName(id)); }

    // Uses the same key as FindSpriteFor but searches the icon catalogue, where a miss is logged.
    mrt::Ref<VezozEngine::Sprite> GameConfig::FindIconFor(const mrt::Ref<mrt::String>& id) { return FindIcon(Join(kRecordSpritePrefix, Lower(id))); }

    mrt::Ref<VezozEngine::Sprite> GameConfig::FindIconForText(const mrt::Ref<mrt::String>& text)
    {
        // The comparison comes before lower-casing, so it takes the exact text: "technology" leads
        // to "stat_icon_tech", but "Technology" to "stat_icon_technology".
        const mrt::Ref<mrt::String> renamed = text && text->View() == kTextIconRenamed ? mrt::Str(kTextIconRenamedTo) : text;
        return FindIcon(Join(kTextIconPrefix, Lower(renamed)));
    }

    // The template FindIconForTextRecord in the header calls this for a null record, because the
    // logger helper is local to this source file.
    void GameConfig::ReportNoRecord() { Log()->Error(mrt::Str(kNoRecordError)); }

    // Sprite names are compared as they stand, so those in FileSprites must already have the form
    // that FileSpriteKey produces, in lower case and with underscores for spaces and hyphens. A
    // path that gives no key returns null without a log entry; a key without a sprite is logged.
    mrt::Ref<VezozEngine::Sprite> GameConfig::FindByFileName(const mrt::Ref<mrt::String>& path)
    {
        const mrt::Ref<mrt::String> key = FileSpriteKey(path);
        if (!key)
            return nullptr;
        if (mrt::Ref<VezozEngine::Sprite> sprite = FirstNamed(FileSprites, key, false))
            return sprite;
        Log()->Error(mrt::Str(kFileSpriteMissingError) + key);
        return nullptr;
    }

    // Case is ignored on both sides: the name "PC" gives the key "platform_pc", which also matches
    // a sprite called "Platform_PC". The log shows the finished key, not the name passed in.
    mrt::Ref<VezozEngine::Sprite> GameConfig::FindPrefixed(const mrt::Ref<mrt::String>& name)
    {
        const mrt::Ref<mrt::String> key = Join(kPrefixedSpritePrefix, Lower(name));
        if (mrt::Ref<VezozEngine::Sprite> sprite = FirstNamed(PrefixedSprites, key, true))
            return sprite;
        Log()->ErrorMessage(TallowinCommonCore::LogCategory::Tables, mrt::Str(kPrefixedSpriteMissingError) + key);
        return nullptr;
    }

    // Case and inner folders are kept, so "Sprites/UI/Desk.png" is looked up as "UI/Desk". A miss
    // gives null without a log entry.
    mrt::Ref<VezozEngine::Sprite> GameConfig::FindByCleanName(const mrt::Ref<mrt::String>& name)
    {
        if (!name)
            return nullptr;
        std::u16string clean(name->View());
        RemoveAll(clean, kCleanNameFolder);
        RemoveAll(clean, kCleanNameEnding);
        return FirstNamed(CleanNameSprites, mrt::String::New(clean), false);
    }

    // The number is written without padding: 7 gives "face_7", or "face_busy_7" for the variant. A
    // miss is not logged.
    mrt::Ref<VezozEngine::Sprite> GameConfig::FindNumbered(bool variant, int32_t number)
    {
        std::u16string key(variant ? kNumberedAltStem : kNumberedStem);
        key += kNumberedMiddle;
        // std::to_string yields plain ASCII, digits and perhaps a minus sign, so each char can be
        // widened to UTF-16 by itself.
        for (char digit : std::to_string(number))
            key += static_cast<char16_t>(digit);
        return FirstNamed(NumberedSprites, mrt::String::New(key), false);
    }

    mrt::Ref<VezozEngine::Sprite> GameConfig::FindKindIcon(const mrt::Ref<mrt::String>& kind)
    {
        // The kinds and their icon names are parallel tables, so both must change together. The
        // icon names are listed in full because they share no prefix: "cash" leads to "icon_cash",
        // "game" to "kind_icon_game". A known kind whose icon is missing is logged by FindIcon, an
        // unknown or null kind below.
        for (int32_t i = 0; i < kKindCount; ++i)
            if (kind && kind->View() == kKinds[i])
                return FindIcon(mrt::Str(kKindIcons[i]));
        Log()->Error(mrt::Str(kUnknownKindError) + Join(u"", kind) + mrt::Str(kUnknownKindErrorEnd));
        return nullptr;
    }

    VezozEngine::Color GameConfig::DefaultTargetGroupColour(int32_t index)
    {
        // The young white, everyone yellow, the mature red.
        static const VezozEngine::Color kColours[kTargetGroupCount] = {
            VezozEngine::Color(1, 1, 1, 1), VezozEngine::Color(1, 0.92f, 0.016f, 1), VezozEngine::Color(1, 0, 0, 1)};
        // An index outside the table gives white, the same colour as index 0, so a caller cannot
        // tell the two apart by the result.
        return index >= 0 && index < kTargetGroupCount ? kColours[index] : VezozEngine::Color(1, 1, 1, 1);
    }

    VezozEngine::Color GameConfig::GetAudienceColour(const mrt::Ref<mrt::String>& targetGroup)
    {
        // The text must match a group exactly. When the configured list is too short, the group
        // keeps its own default: with two colours listed, "mature" at position 2 still gets red. A
        // null text matches nothing and falls through to the error and white.
        for (int32_t i = 0; i < kTargetGroupCount; ++i)
            if (targetGroup && targetGroup->View() == kTargetGroups[i])
                return TargetGroupColours && i < TargetGroupColours->Count() ? (*TargetGroupColours)[i] : DefaultTargetGroupColour(i);
        Log()->ErrorMessage(TallowinCommonCore::LogCategory::Tables, mrt::Str(kUnknownTargetGroupError) + Join(u"", targetGroup));
        return VezozEngine::Color(1, 1, 1, 1);
    }

    // A member added to the class is not reflected until it gets a line here. The names are text
    // of their own, so renaming a member in C++ leaves its reflected name unchanged unless the
    // string is edited too.
    void GameConfig::Bind(mrt::ClassBuilder<GameConfig>& c)
    {
        c.Field("NamedSpritesA", &GameConfig::NamedSpritesA);
        c.Field("NamedSpritesB", &GameConfig::NamedSpritesB);
        c.Field("IdSpritesA", &GameConfig::IdSpritesA);
        c.Field("IdSpritesB", &GameConfig::IdSpritesB);
        c.Field("IdSpritesC", &GameConfig::IdSpritesC);
        c.Field("FileSprites", &GameConfig::FileSprites);
        c.Field("PrefixedSprites", &GameConfig::PrefixedSprites);
        c.Field("CleanNameSprites", &GameConfig::CleanNameSprites);
        c.Field("NumberedSprites", &GameConfig::NumberedSprites);
        c.Field("SelectedColour", &GameConfig::SelectedColour);
        c.Field("TargetGroupColours", &GameConfig::TargetGroupColours);
        // Awake and FillIdLists are bound as methods, which makes them reachable by name through
        // reflection as well as by direct call.
        c.Method("Awake", &GameConfig::Awake);
        c.Method("FillIdLists", &GameConfig::FillIdLists);
        c.Field("DataRegistryJson", &GameConfig::DataRegistryJson);
        c.Field("SecondaryDataJson", &GameConfig::SecondaryDataJson);
        c.Field("InjectedDataJson", &GameConfig::InjectedDataJson);
        c.Field("MessageCatalogJson", &GameConfig::MessageCatalogJson);
        c.Field("SuppressOverlayRescue", &GameConfig::SuppressOverlayRescue);
        c.Field("SkipHints", &GameConfig::SkipHints);
        c.Field("MergeBubbles", &GameConfig::MergeBubbles);
        c.Field("ShorterVacations", &GameConfig::ShorterVacations);
        c.Field("ReducedTickerRate", &GameConfig::ReducedTickerRate);
        c.Field("GameLengthFactor", &GameConfig::GameLengthFactor);
        c.Field("ExtraKeyDelay", &GameConfig::ExtraKeyDelay);
        c.Field("SuppressWelcome", &GameConfig::SuppressWelcome);
        c.Field("AnalysisResearchItem", &GameConfig::AnalysisResearchItem);
        c.Field("ReportMissingOnUnload", &GameConfig::ReportMissingOnUnload);
        c.Field("PreloadListA", &GameConfig::PreloadListA);
        c.Field("PreloadListB", &GameConfig::PreloadListB);
        c.Field("TextInputLimits", &GameConfig::TextInputLimits);
        c.Field("ButtonLockSeconds", &GameConfig::ButtonLockSeconds);
        c.Field("InterviewSpawnEarliest", &GameConfig::InterviewSpawnEarliest);
        c.Field("InterviewSpawnLatest", &GameConfig::InterviewSpawnLatest);
        c.Field("InterviewDisappearBy", &GameConfig::InterviewDisappearBy);
        c.Field("SideNotificationDelay", &GameConfig::SideNotificationDelay);
        c.Field("SideNotificationLifetime", &GameConfig::SideNotificationLifetime);
        c.Field("MandatoryAutoShowDelay", &GameConfig::MandatoryAutoShowDelay);
        c.Field("DecisionDismissProgress", &GameConfig::DecisionDismissProgress);
        c.Field("DecisionBlinkProgress", &GameConfig::DecisionBlinkProgress);
        c.Field("HideDebugFeatures", &GameConfig::HideDebugFeatures);
        c.Field("AllMenuButtonsAvailable", &GameConfig::AllMenuButtonsAvailable);
        c.Field("DebugSaveNames", &GameConfig::DebugSaveNames);
        c.Field("MainCommandsAnimator", &GameConfig::MainCommandsAnimator);
        c.Field("CharacterCommandsAnimator", &GameConfig::CharacterCommandsAnimator);
        c.Field("PagesOpenDelay", &GameConfig::PagesOpenDelay);
        c.Field("InterviewBlinkAt", &GameConfig::InterviewBlinkAt);
        c.Field("SpeechBubbleSeconds", &GameConfig::SpeechBubbleSeconds);
        c.Field("ShakeSeconds", &GameConfig::ShakeSeconds);
        c.Field("PulseSeconds", &GameConfig::PulseSeconds);
        c.Field("HideKeyboardInput", &GameConfig::HideKeyboardInput);
        c.Field("HighFrameRate", &GameConfig::HighFrameRate);
        c.Field("NormalFrameRate", &GameConfig::NormalFrameRate);
        c.Field("SocialServicesSwitch", &GameConfig::SocialServicesSwitch);
        c.Field("QuickVariantOffer", &GameConfig::QuickVariantOffer);
        c.Field("OfficeOfferInfoOnly", &GameConfig::OfficeOfferInfoOnly);
    }
}
