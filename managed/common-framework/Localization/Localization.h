#pragma once

// Every text of the game by key, in the player's language. The current
// language's table is read by the serializer in use (the game injects its
// own) from a text asset under the resources; a key the table lacks shows as
// the key itself and is noted, with its default text and note, in the table
// of missing keys. Nothing here throws on a failed load: the previous table
// stays and the logger says why.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/common-framework/Localization/LanguageCodes.h"
#include "managed/common-framework/Localization/LocaData.h"

namespace TallowinCommonCore
{
    // Turns table text into a LocaData and back.
    class ILocaSerializer
    {
    public:
        virtual ~ILocaSerializer() = default;
        // A new value of the type read from the text.
        virtual mrt::Ref<mrt::Object> Deserialize(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Type>& type) = 0;
        virtual mrt::Ref<mrt::String> Serialize(const mrt::Ref<mrt::Object>& value) = 0;

        template<class T>
        mrt::Ref<T> Deserialize(const mrt::Ref<mrt::String>& text)
        {
            return mrt::Cast<T>(Deserialize(text, mrt::TypeOf<T>::Get()->GetTypeObject()));
        }
    };

    typedef mrt::List<SystemLanguage> LanguageList;

    class Localization final : public mrt::Object
    {
        MRT_CLASS(Localization, mrt::Object)
    public:
        // Where tables come from.
        enum class SourceKind : int32_t
        {
            File = 0,
            Resource = 1,
            PreloadedTable = 2,
        };

        // The placeholder of argument i in GetFormatted is this prefix and i in decimal.
        static constexpr std::u16string_view kPlaceholderPrefix = u"%";
        static constexpr std::u16string_view kPathPrefix = u"Localization/";
        static constexpr std::u16string_view kFileSuffix = u".json";
        // The file name of a language that is not supported.
        static constexpr std::u16string_view kFallbackLanguageName = u"english";

        // Made on first use; making it loads the current language.
        static mrt::Ref<Localization> get_Instance();

        // The text of the key, or the key itself when the table lacks it.
        // A null key gives the empty text and a warning.
        static mrt::Ref<mrt::String> Get(const mrt::Ref<mrt::String>& key);
        static mrt::Ref<mrt::String> Get(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& note);
        // The default text is only noted for a missing key; it is never shown.
        static mrt::Ref<mrt::String> Get(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& defaultText,
                                         const mrt::Ref<mrt::String>& note);
        static bool Contains(const mrt::Ref<mrt::String>& key);
        // Placeholders "%0", "%1"... replaced by the arguments' texts in one
        // pass, each placeholder read with its whole index ("%10" is
        // argument 10, never argument 1 followed by "0"). A placeholder
        // without an argument stays as it is.
        static mrt::Ref<mrt::String> GetFormatted(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Array<mrt::Ref<mrt::Object>>>& args);

        // Sets the language and reloads at once.
        static void SetLanguage(SystemLanguage language);
        // The first supported language of that enumeration name (ordinal).
        static void SetLanguage(const mrt::Ref<mrt::String>& name);
        static SystemLanguage get_CurrentLanguage();
        // Stores the language without reloading.
        static void set_CurrentLanguage(SystemLanguage language);

        // The language part of table names: the language's lower-case
        // enumeration name when it is supported, else the fallback name.
        static mrt::Ref<mrt::String> get_GUILanguage();
        [[deprecated("For better discimination between system and gui language, this property was renamed. Use GUILanguage instead in the future.")]]
        static mrt::Ref<mrt::String> get_Language() { return get_GUILanguage(); }
        static mrt::Ref<mrt::String> get_ResourcePath();
        static mrt::Ref<mrt::String> get_ResourceFilePath() { return get_ResourcePath(); }
        static mrt::Ref<mrt::String> get_EditorFilePath();

        static mrt::Ref<LanguageList> get_SupportedLanguages();
        // Null gives a new empty list.
        static void set_SupportedLanguages(const mrt::Ref<LanguageList>& languages);
        [[deprecated("Try switching to the LocaData structure instead.")]]
        static mrt::Ref<TextDictionary> get_PreloadedTable() { return PreloadedTable(); }
        [[deprecated("Try switching to the LocaData structure instead.")]]
        static void set_PreloadedTable(const mrt::Ref<TextDictionary>& table) { PreloadedTable() = table; }
        static void set_Serializer(const mrt::Ref<ILocaSerializer>& serializer);
        static mrt::Ref<ILocaSerializer> get_Serializer();
        static bool get_Initialized();
        static void set_Initialized(bool value);

        // The texts of the current language, and the keys asked for and missing.
        static mrt::Ref<LocaData> get_CurrentTable();
        static mrt::Ref<LocaData> get_MissingTable();

        static void Reload();
        // Why the last load of the texts read none (the previous texts
        // stayed); null when it read some.
        static mrt::Ref<mrt::String> get_LoadFault();
        // Inside the editor only: writes the table as the current language's file.
        static void ExportTable(const mrt::Ref<LocaData>& table);

        // Back to the state of a first use, for test programs.
        static void ResetForTests();

        Localization();
        static void Bind(mrt::ClassBuilder<Localization>& c);

    private:
        static mrt::Ref<TextDictionary>& PreloadedTable();
        static mrt::Ref<mrt::String> Lookup(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& defaultText,
                                            const mrt::Ref<mrt::String>& note);
        static void Load(SourceKind kind, const mrt::Ref<mrt::String>& path);
        static void LoadTextAsset(const mrt::Ref<LocaData>& table, const mrt::Ref<mrt::String>& path);
        static void LoadFile(const mrt::Ref<LocaData>& table, const mrt::Ref<mrt::String>& path);
        static void Parse(const mrt::Ref<mrt::String>& text, const mrt::Ref<LocaData>& table);
    };

    // The framework's default serializer: the engine's JSON utility.
    class DefaultTextSerializer final : public mrt::Object, public ILocaSerializer
    {
        MRT_CLASS(DefaultTextSerializer, mrt::Object)
    public:
        mrt::Ref<mrt::Object> Deserialize(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Type>& type) override;
        mrt::Ref<mrt::String> Serialize(const mrt::Ref<mrt::Object>& value) override;
        static void Bind(mrt::ClassBuilder<DefaultTextSerializer>& c);
    };
}
