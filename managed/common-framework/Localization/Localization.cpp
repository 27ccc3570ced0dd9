/*
 * Answers requests for texts by key from one shared State that all the static methods work on. The
 * first request makes the instance, which runs Reload; that picks a source, and Load fills a fresh
 * table from it, through Parse for files and resources. A table with at least one entry then
 * replaces the current one, or is merged into it inside the editor. Lookup reads the current table
 * and notes unknown keys in the missing table. Changing the supported languages, the serializer or
 * the preloaded table loads nothing by itself; it takes effect at the next Reload.
 */
#include "managed/common-framework/Localization/Localization.h"

#include "Platform/ManagedRuntime/IO.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/JSONSerialize/JsonUtility.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/TextAsset.h"

namespace TallowinCommonCore
{
    namespace
    {
        // Fill gives each of these fields its starting value, both at first use and in
        // ResetForTests, so a new field needs a line there too or it will survive a reset.
        struct State
        {
            mrt::Ref<LanguageList> supportedLanguages;
            mrt::Ref<TextDictionary> preloadedTable;
            mrt::Ref<Localization> instance;
            mrt::Ref<Logger> logger;
            mrt::Ref<LocaData> currentTable;
            // Gathers keys over the whole run: neither Reload nor a change of language empties it.
            mrt::Ref<LocaData> missingTable;
            SystemLanguage currentLanguage = SystemLanguage::English;
            mrt::Ref<ILocaSerializer> serializer;
            bool initialized = false;
            // The last text read and what the serializer made of it: start-up
            // loads the same table more than once, and reading it is the
            // costly part.
            mrt::Ref<mrt::String> readText;
            // Part of the cache's key: the same text given to another serializer must be read
            // again.
            mrt::Ref<ILocaSerializer> readBy;
            mrt::Ref<LocaData> readTable;
            // Why the last load read no texts; null when it read some.
            mrt::Ref<mrt::String> loadFault;
        };

        void Fill(State& s)
        {
            s.supportedLanguages = mrt::New<LanguageList>();
            s.preloadedTable = nullptr;
            s.instance = nullptr;
            s.logger = Logger::For<Localization>();
            s.currentTable = mrt::New<LocaData>();
            s.missingTable = mrt::New<LocaData>();
            // The number is carried over as it is, so both enumerations have to number their
            // languages alike.
            s.currentLanguage = static_cast<SystemLanguage>(VezozEngine::Application::get_systemLanguage());
            s.serializer = mrt::Ref<ILocaSerializer>(mrt::New<DefaultTextSerializer>());
            s.initialized = false;
            s.readText = nullptr;
            s.readBy = nullptr;
            s.readTable = nullptr;
            s.loadFault = nullptr;
        }

        // Built on the first call and not deleted, so code that runs during the shutdown of static
        // objects can still reach it.
        State& S()
        {
            static State* s_State = [] {
                State* s = new State();
                Fill(*s);
                return s;
            }();
            return *s_State;
        }

        mrt::Ref<mrt::String> Text(std::u16string_view a, const mrt::Ref<mrt::String>& b = nullptr)
        {
            // The second part may be null: Load reports a null path when the source is the
            // preloaded table.
            return mrt::String::New(a) + b;
        }

        // Boxing the value lets the runtime's ToString supply the enumeration name, which both the
        // lookup by name and the file names rest on.
        mrt::Ref<mrt::String> LanguageName(SystemLanguage language) { return mrt::BoxValue(language)->ToString(); }
    }

    Localization::Localization() {}

    mrt::Ref<Localization> Localization::get_Instance()
    {
        State& s = S();
        if (!s.instance)
        {
            // Stored before Reload, so a serializer that asks for a text while the table is
            // loading finds the instance and does not start a second load. The instance also stays
            // when the load reads nothing, so later calls to Get do not try again; that takes
            // Reload or SetLanguage.
            s.instance = mrt::New<Localization>();
            Reload();
            s.initialized = true;
        }
        return s.instance;
    }

    mrt::Ref<mrt::String> Localization::Get(const mrt::Ref<mrt::String>& key)
    {
        // Called for its effect: it makes sure a first load has been tried before Lookup, which
        // does not load anything itself.
        get_Instance();
        return Lookup(key, nullptr, nullptr);
    }

    mrt::Ref<mrt::String> Localization::Get(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& note)
    {
        get_Instance();
        return Lookup(key, nullptr, note);
    }

    mrt::Ref<mrt::String> Localization::Get(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& defaultText,
                                            const mrt::Ref<mrt::String>& note)
    {
        get_Instance();
        return Lookup(key, defaultText, note);
    }

    mrt::Ref<mrt::String> Localization::Lookup(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& defaultText,
                                               const mrt::Ref<mrt::String>& note)
    {
        State& s = S();
        if (!key)
        {
            s.logger->WarningCategory8(mrt::Str("A text was asked for with a null key."));
            return mrt::String::Empty();
        }
        mrt::Ref<mrt::String> text;
        // The text can still be null here: Parse drops entries without a text, but MergeTexts
        // takes over a null value from a preloaded table.
        if (s.currentTable->TryGetText(key, text))
            return text;
        // The first request for a missing key decides the default text and note on record; later
        // requests with other values leave them as they are.
        if (s.missingTable->ContainsKey(key))
            return key;
        mrt::Ref<LocaEntry> entry = mrt::New<LocaEntry>();
        entry->Text = defaultText ? defaultText : key;
        entry->Note = note;
        s.missingTable->Set(key, entry);
        return key;
    }

    bool Localization::Contains(const mrt::Ref<mrt::String>& key)
    {
        get_Instance();
        // The null test comes first because ContainsKey raises on a null key. Unlike Get, this
        // does not note an absent key as missing.
        return key && S().currentTable->ContainsKey(key);
    }

    // Copies the text piece by piece and puts arguments in place of the placeholders. With the
    // arguments 5 and 3, "%1 of %0" becomes "3 of 5". Replaced text goes straight to the output
    // and is not searched again, so an argument that itself contains "%0" appears unchanged.
    mrt::Ref<mrt::String> Localization::GetFormatted(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Array<mrt::Ref<mrt::Object>>>& args)
    {
        mrt::Ref<mrt::String> text = Get(key);
        // Without arguments the text goes back untouched, placeholders included.
        if (!args || args->Length() == 0 || !text)
            return text;
        const std::u16string_view source = text->View();
        std::u16string out;
        out.reserve(std::max<size_t>(100, source.size()));
        size_t at = 0;
        while (at < source.size())
        {
            const size_t found = source.find(kPlaceholderPrefix, at);
            if (found == std::u16string_view::npos)
            {
                out += source.substr(at);
                break;
            }
            out += source.substr(at, found - at);
            size_t digits = found + kPlaceholderPrefix.size();
            size_t end = digits;
            // The whole index: "0" alone, or digits without a leading zero.
            if (end < source.size() && source[end] == u'0')
                ++end;
            else
                while (end < source.size() && source[end] >= u'0' && source[end] <= u'9' && end - digits < 10)
                    ++end;
            // Stays -1 when no digit follows the prefix. In "100% sure" the end then equals the
            // start of the digits, so the lone "%" is copied and the search goes on behind it.
            int64_t index = -1;
            if (end > digits)
            {
                index = 0;
                // At most ten digits were taken, so the largest value is 9999999999: too big for
                // 32 bits but well within 64. The range test below therefore has to come before
                // the cast to int32_t.
                for (size_t i = digits; i < end; ++i)
                    index = index * 10 + (source[i] - u'0');
            }
            if (index >= 0 && index < args->Length())
            {
                const mrt::Ref<mrt::Object>& arg = (*args)[static_cast<int32_t>(index)];
                // A null argument removes its placeholder and adds nothing, whereas an index
                // beyond the arguments leaves the placeholder in the text.
                if (arg)
                    out += mrt::ViewOf(arg->ToString());
            }
            else
                out += source.substr(found, end - found);
            // The end lies at least one prefix beyond the place found, so each round moves forward
            // and the loop finishes.
            at = end;
        }
        return mrt::String::New(out);
    }

    void Localization::SetLanguage(SystemLanguage language)
    {
        // The language is stored before the instance is asked for, so that a first use already
        // loads the new language. The Reload below then loads it a second time, and Parse can
        // answer that from its cache.
        S().currentLanguage = language;
        get_Instance();
        Reload();
    }

    void Localization::SetLanguage(const mrt::Ref<mrt::String>& name)
    {
        State& s = S();
        // Names match by exact case. While the list is empty, as Fill leaves it, no name matches
        // and the current language stays.
        for (int32_t i = 0; i < s.supportedLanguages->Count(); ++i)
        {
            const SystemLanguage language = (*s.supportedLanguages)[i];
            if (mrt::String::Equals(LanguageName(language), name))
            {
                // Loading may run code that changes the list, so the loop must not go on after
                // this call; it returns straight away.
                SetLanguage(language);
                s.logger->Warning(Text(u"The language was set by its name: ", name));
                return;
            }
        }
        s.logger->Warning(Text(u"No supported language has the name: ", name));
    }

    SystemLanguage Localization::get_CurrentLanguage() { return S().currentLanguage; }
    void Localization::set_CurrentLanguage(SystemLanguage language) { S().currentLanguage = language; }

    mrt::Ref<mrt::String> Localization::get_GUILanguage()
    {
        State& s = S();
        // The stored language is not changed when it is unsupported; only the name used for paths
        // falls back. With an empty list this gives "english" whatever the current language is.
        if (s.supportedLanguages->Contains(s.currentLanguage))
            return LanguageName(s.currentLanguage)->ToLowerInvariant();
        return mrt::String::New(kFallbackLanguageName);
    }

    mrt::Ref<mrt::String> Localization::get_ResourcePath() { return Text(kPathPrefix, get_GUILanguage()); }

    mrt::Ref<mrt::String> Localization::get_EditorFilePath()
    {
        // For the fallback language this ends in "/Localization/english.json". The resource path
        // is the same without the data path and the suffix.
        return VezozEngine::Application::get_dataPath() + mrt::Str("/") + get_ResourcePath() + mrt::String::New(kFileSuffix);
    }

    mrt::Ref<LanguageList> Localization::get_SupportedLanguages() { return S().supportedLanguages; }
    void Localization::set_SupportedLanguages(const mrt::Ref<LanguageList>& languages)
    {
        // The list is used without a null check in get_GUILanguage and in SetLanguage by name, so
        // it must not become null.
        S().supportedLanguages = languages ? languages : mrt::New<LanguageList>();
    }
    // Hands out the field itself, so that the header's getter and setter work on one place.
    mrt::Ref<TextDictionary>& Localization::PreloadedTable() { return S().preloadedTable; }
    void Localization::set_Serializer(const mrt::Ref<ILocaSerializer>& serializer) { S().serializer = serializer; }
    mrt::Ref<ILocaSerializer> Localization::get_Serializer() { return S().serializer; }
    bool Localization::get_Initialized() { return S().initialized; }
    void Localization::set_Initialized(bool value) { S().initialized = value; }
    mrt::Ref<LocaData> Localization::get_CurrentTable() { return S().currentTable; }
    mrt::Ref<LocaData> Localization::get_MissingTable() { return S().missingTable; }

    mrt::Ref<mrt::String> Localization::get_LoadFault() { return S().loadFault; }

    void Localization::Reload()
    {
        State& s = S();
        s.logger->Log(Text(u"Loading the texts of the language ", get_GUILanguage()));
        // A filled preloaded table wins over the other sources, even in the editor. It does not
        // depend on the language, so while it is set a change of language brings the same texts
        // again.
        if (s.preloadedTable && s.preloadedTable->Count() > 0)
            Load(SourceKind::PreloadedTable, nullptr);
        else if (VezozEngine::Application::get_isEditor())
            Load(SourceKind::File, get_EditorFilePath());
        else
            Load(SourceKind::Resource, get_ResourcePath());
    }

    // Collects the texts in a new table and touches the current one only at the end, so a failed
    // load leaves the shown texts alone. The loaders report failure by leaving the table empty,
    // not by a return value.
    void Localization::Load(SourceKind kind, const mrt::Ref<mrt::String>& path)
    {
        State& s = S();
        s.loadFault = nullptr;
        mrt::Ref<LocaData> table = mrt::New<LocaData>();
        switch (kind)
        {
        case SourceKind::PreloadedTable:
            table->MergeTexts(s.preloadedTable, true);
            break;
        case SourceKind::Resource:
            LoadTextAsset(table, path);
            break;
        case SourceKind::File:
            LoadFile(table, path);
            break;
        default:
            s.logger->Error(mrt::Format(u"Unknown kind of text source: {0}", static_cast<int32_t>(kind)));
            break;
        }
        if (table->get_Count() == 0)
        {
            // A more exact reason from a loader is kept; this one covers the rest, such as a table
            // whose entries were all left out.
            if (!s.loadFault)
                s.loadFault = mrt::Str("it holds no texts");
            s.logger->Warning(Text(u"No texts were loaded; the previous texts stay. Source: ", path));
            return;
        }
        // One text is enough for success. Parse may have noted a fault after some entries were
        // already stored, and that reason must not outlast a load that counts as good.
        s.loadFault = nullptr;
        // In the editor the table object stays the same, so whoever holds it sees the new texts,
        // and keys absent from the new table keep their old ones. Elsewhere the object is
        // exchanged: a table fetched earlier keeps the old texts and has to be fetched again.
        if (VezozEngine::Application::get_isEditor() && s.currentTable)
            s.currentTable->Merge(table, true);
        else
            s.currentTable = table;
    }

    void Localization::LoadTextAsset(const mrt::Ref<LocaData>& table, const mrt::Ref<mrt::String>& path)
    {
        State& s = S();
        // An asset of another type turns into null in the cast and is then treated like an absent
        // one.
        mrt::Ref<VezozEngine::TextAsset> asset =
            mrt::As<VezozEngine::TextAsset>(VezozEngine::Resources::Load(path, mrt::TypeOf<VezozEngine::TextAsset>::Get()->GetTypeObject()));
        if (!VezozEngine::Object::op_Implicit(asset))
        {
            s.logger->Warning(Text(u"No text table resource at ", path));
            s.loadFault = Text(u"no text table resource at ", path);
            return;
        }
        mrt::Ref<mrt::String> text = asset->get_text();
        if (mrt::String::IsNullOrEmpty(text))
        {
            s.logger->Error(Text(u"The text table resource is empty: ", path));
            s.loadFault = mrt::Str("it is empty");
            return;
        }
        Parse(text, table);
    }

    void Localization::LoadFile(const mrt::Ref<LocaData>& table, const mrt::Ref<mrt::String>& path)
    {
        State& s = S();
        if (!mrt::IO::File::Exists(path))
        {
            s.logger->Warning(Text(u"No text table file at ", path));
            return;
        }
        mrt::Ref<mrt::String> text;
        // A failed read ends here as a log line. The table stays empty, and Load takes that as the
        // sign to keep the previous texts.
        try
        {
            mrt::Ref<mrt::IO::StreamReader> reader = mrt::New<mrt::IO::StreamReader>(path);
            text = reader->ReadToEnd();
            reader->Close();
        }
        catch (const mrt::Exception::Throwable& e)
        {
            s.logger->Error(Text(u"The text table file could not be read: ", path + mrt::Str(": ") + e.Get()->GetMessage()));
            return;
        }
        if (!text)
        {
            s.logger->Error(Text(u"The text table file gave no text: ", path));
            return;
        }
        Parse(text, table);
    }

    void Localization::Parse(const mrt::Ref<mrt::String>& text, const mrt::Ref<LocaData>& table)
    {
        State& s = S();
        try
        {
            mrt::Ref<LocaData> parsed;
            // Texts are compared by content because each load may bring a new string object. When
            // SetLanguage is the first call, the same table is loaded twice in a row and the
            // second pass skips Deserialize. The readTable test also keeps an empty cache from
            // matching.
            if (s.readTable && s.readBy.Get() == s.serializer.Get() && mrt::String::Equals(s.readText, text))
                parsed = s.readTable;
            else
            {
                parsed = s.serializer->Deserialize<LocaData>(text);
                // Reached only when Deserialize did not throw, so after an exception the cache
                // still describes the last text that was read.
                s.readText = text;
                s.readBy = s.serializer;
                // A result without a table is not kept, so the same text goes through the
                // serializer again next time.
                s.readTable = parsed && parsed->entries ? parsed : nullptr;
            }
            if (!parsed || !parsed->entries)
            {
                s.logger->ErrorCategory8(mrt::Str("The text table could not be read: it holds no table of texts"));
                s.loadFault = mrt::Str("it holds no table of texts");
                return;
            }
            // An entry without a text would make its key's text null: such
            // entries are left out, so the key shows as missing instead.
            int32_t withoutText = 0;
            for (const auto& pair : *parsed->entries)
            {
                // Only null is refused; an empty text is a valid entry. The entry objects are
                // shared, not copied: the cached table, the new table and later the current table
                // point to the same ones, so changing an entry's text in place also changes what a
                // cached read returns.
                if (pair.Key && pair.Value && pair.Value->Text)
                    table->Set(pair.Key, pair.Value);
                else
                    ++withoutText;
            }
            if (withoutText > 0)
                s.logger->Warning(mrt::Format(u"The text table holds {0} entries without a text; they are left out", withoutText));
        }
        catch (const mrt::Exception::Throwable& e)
        {
            s.logger->ErrorCategory8(Text(u"The text table could not be read: ", e.Get()->GetMessage()));
            // The exception stops here and lives on as the fault text, which Load keeps if no
            // entry had been stored.
            s.loadFault = e.Get()->GetMessage();
        }
    }

    void Localization::ExportTable(const mrt::Ref<LocaData>& table)
    {
        // Outside the editor the call does nothing and logs nothing, even for a null table.
        if (!VezozEngine::Application::get_isEditor())
            return;
        State& s = S();
        if (!table)
        {
            s.logger->Error(mrt::Str("No table to export."));
            return;
        }
        // The false asks for overwriting instead of appending. The path follows the current
        // language, so a table of another language must not be passed without switching first.
        mrt::Ref<mrt::IO::StreamWriter> writer = mrt::New<mrt::IO::StreamWriter>(get_EditorFilePath(), false);
        try
        {
            writer->Write(s.serializer->Serialize(table));
        }
        catch (...)
        {
            // Closes the file before passing the exception on. Unlike a failed load, a failed
            // export reaches the caller.
            writer->Close();
            throw;
        }
        writer->Close();
    }

    // Refills the same State object, so references obtained from S() stay valid. Supported
    // languages, serializer and preloaded table are lost too and must be set again before the next
    // request, which loads anew.
    void Localization::ResetForTests() { Fill(S()); }

    void Localization::Bind(mrt::ClassBuilder<Localization>& c)
    {
        c.Method("get_GUILanguage", &Localization::get_GUILanguage);
        c.Method("get_Initialized", &Localization::get_Initialized);
    }

    mrt::Ref<mrt::Object> DefaultTextSerializer::Deserialize(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Type>& type)
    {
        // The caller decides the type: Parse asks for LocaData through the interface's template,
        // which passes that type in and casts the result.
        return VezozEngine::JsonUtility::FromJson(text, type);
    }

    mrt::Ref<mrt::String> DefaultTextSerializer::Serialize(const mrt::Ref<mrt::Object>& value)
    {
        return VezozEngine::JsonUtility::ToJson(value);
    }

    void DefaultTextSerializer::Bind(mrt::ClassBuilder<DefaultTextSerializer>& c) { c.Implements<ILocaSerializer>(); }
}
