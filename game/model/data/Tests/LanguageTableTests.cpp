/*
 * Follows a text from "key;text" lines through LanguageFragments and the resources to what
 * Localization::Get returns, first with small made-up fragments, then with the folders under
 * data/game/lang. A test has to load a table before it asks for a text, because the lookups go
 * through the static Localization. The shipped-language tests run once for each folder and hold
 * its texts against the keys named by code and data, the placeholders those keys allow, and the
 * english files. The files are read from the source tree through VZ_SOURCE_DIR, so that tree has
 * to be present when the tests run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/GameAssembly.h"
#include "game/foundation/core/TextKeys.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/LanguageFragments.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "managed/common-framework/Localization/Localization.h"

// This file's own names: its test program compiles as one unit.
namespace LanguageTableTestsFile
{

using Game::LanguageFragments;
using TallowinCommonCore::Localization;

namespace
{
    namespace fs = std::filesystem;

    // Binary mode keeps carriage returns and byte order marks as they are on disk. A file that
    // can't be opened gives an empty string, not an error.
    std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The keys the game data names: the texts of records the code reads by
    // key. The content lists them between two markers of data/game/README.md;
    // the key members of the data files are read as well, so a key stays
    // covered when the list lags behind the data.
    void AddContentKeys(Game::TextKeyList& list)
    {
        const fs::path data = fs::path(VZ_SOURCE_DIR) / "data" / "game";
        if (fs::exists(data / "README.md"))
        {
            std::istringstream readme(ReadFile(data / "README.md"));
            bool inList = false;
            for (std::string line; std::getline(readme, line);)
            {
                // Marker lines only switch the state and are never keys themselves. Between them a
                // key needs at least four leading spaces, so "    menu.play" adds "menu.play"
                // while prose at the margin is passed over. The last condition also keeps a line
                // of spaces alone away from substr, which would throw on npos. Only leading spaces
                // are cut; whatever trails the key stays part of it.
                if (line.find("<!-- text keys") != std::string::npos)
                    inList = true;
                else if (line.find("<!-- end of text keys") != std::string::npos)
                    inList = false;
                else if (inList && line.rfind("    ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos)
                    list.Add(mrt::Utf8ToUtf16(line.substr(line.find_first_not_of(' '))), 1, false);
            }
        }
        // Calls itself through the captured reference, once for each nested value; numbers,
        // strings and other plain values end the descent. A key member counts only when it holds a
        // non-empty string; otherwise its value is walked like any other. So {"Name": "", "items":
        // [{"labelKey": "x"}]} adds just "x".
        mrt::Function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& value) {
            if (value.is_object())
                for (auto it = value.begin(); it != value.end(); ++it)
                {
                    const bool isKey = it.key() == "Name" || it.key() == "nameKey" || it.key() == "labelKey" || it.key() == "textKey";
                    if (isKey && it.value().is_string() && !it.value().get<std::string>().empty())
                        list.Add(mrt::Utf8ToUtf16(it.value().get<std::string>()), 1, false);
                    else
                        walk(it.value());
                }
            else if (value.is_array())
                for (const nlohmann::json& item : value)
                    walk(item);
        };
        // The developers' test saves are save records, not content: their
        // names are the players' and the game's own, never keys.
        if (fs::exists(data))
            for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator(); ++it)
            {
                if (it->is_directory() && it->path().filename() == "test-saves")
                {
                    // The continue alone would still let the iterator step down into the folder on
                    // its next increment.
                    it.disable_recursion_pending();
                    continue;
                }
                // With exceptions turned off, text that does not parse gives a discarded value,
                // which is neither object nor array, so such a file adds no keys and does not stop
                // the walk.
                if (it->is_regular_file() && it->path().extension() == ".json")
                    walk(nlohmann::json::parse(ReadFile(it->path()), nullptr, false));
            }
    }

    // The localisation manager with the game's serializer, reading the
    // language's text asset from the resources as the player does.
    class LanguageTableTest : public EngineTest::EngineFixture
    {
    protected:
        void LoadEnglish(const LanguageFragments& fragments) { resources.LoadEnglish(fragments); }

        // Part of the fixture object, which gtest builds anew for each test, so an asset added in
        // one test is not carried to the next through this member.
        LanguageTest::LanguageResources resources;
    };

    // A key without a text comes back as the key itself, so this can't tell a missing text from
    // one that equals its key; use Localization::Contains for that.
    std::string Text(const char16_t* key) { return Localization::Get(mrt::String::New(key))->ToUtf8(); }
}

TEST(LanguageFragmentsTest, ReadsLinesAndNamesEveryFaultWithItsPlace)
{
    // One fragment with the entries and the complete error messages expected from it. An empty
    // error list also means that Add has to return true.
    struct Case
    {
        const char* text;
        std::map<std::string, std::string> texts;
        std::vector<std::string> errors;
    };
    // Lines count from 1, and a faulty line is dropped while the lines after it are still read.
    // Only the first ';' separates, so later ones belong to the text, and the two characters
    // backslash and n become a real line break. In the last case 0xC3 opens a two-byte sequence
    // that 0x28 can't continue, and ED A0 80 would encode the surrogate U+D800, which UTF-8
    // forbids.
    const std::vector<Case> cases = {
        {"a;One\nb;Two", {{"a", "One"}, {"b", "Two"}}, {}},
        {"\xEF\xBB\xBF# comment\r\n\r\na;One\r\n", {{"a", "One"}}, {}},
        {"a;Line one\\nline two; still text", {{"a", "Line one\nline two; still text"}}, {}},
        {"a;", {{"a", ""}}, {}},
        {"no separator\nb;Two", {{"b", "Two"}}, {"f.txt:1: no ';' between key and text"}},
        {";text", {}, {"f.txt:1: the key \"\" is empty or holds other characters than letters, digits, '_', '.' and '-'"}},
        {"a key;text", {}, {"f.txt:1: the key \"a key\" is empty or holds other characters than letters, digits, '_', '.' and '-'"}},
        {"a;One\na;Again", {{"a", "One"}}, {"f.txt:2: the key \"a\" is already given in f.txt:1"}},
        {"a;bad \xC3\x28 byte\nb;\xED\xA0\x80", {}, {"f.txt:1: the line is not UTF-8 text", "f.txt:2: the line is not UTF-8 text"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LanguageFragments fragments;
        EXPECT_EQ(fragments.Add("f.txt", c.text), c.errors.empty());
        EXPECT_EQ(fragments.Errors(), c.errors);
        std::map<std::string, std::string> read;
        // The init statement holds the table for the whole loop. With the call inside the range
        // expression, the temporary reference could be gone before the first pass.
        for (const auto table = fragments.Table(); const auto& pair : *table->entries)
            read[pair.Key->ToUtf8()] = pair.Value->Text->ToUtf8();
        // Whole maps are compared, so an entry too many fails as well as one that is missing or
        // differs.
        EXPECT_EQ(read, c.texts);
    }
}

TEST(LanguageFragmentsTest, AKeyOfAnEarlierFragmentIsNotTakenAgain)
{
    LanguageFragments fragments;
    EXPECT_TRUE(fragments.Add("a.txt", "shared;First\nown;Own"));
    // Add is not all or nothing: it returns false for the repeated key, yet "other" from the same
    // fragment is kept, as the lookups below show.
    EXPECT_FALSE(fragments.Add("b.txt", "other;Other\nshared;Second"));
    EXPECT_EQ(fragments.Errors(), std::vector<std::string>{"b.txt:2: the key \"shared\" is already given in a.txt:1"});
    EXPECT_EQ(fragments.FragmentOf(u"shared"), "a.txt");
    EXPECT_EQ(fragments.FragmentOf(u"other"), "b.txt");
    EXPECT_EQ(fragments.FragmentOf(u"missing"), "");
    mrt::Ref<mrt::String> text;
    ASSERT_TRUE(fragments.Table()->TryGetText(mrt::Str("shared"), text));
    EXPECT_EQ(text->ToUtf8(), "First");
}

TEST(TextKeysTest, PlaceholdersAreReadOnlyFromWellFormedBraces)
{
    struct Case
    {
        std::u16string text;
        bool ok;
        // The numbers in order of appearance with repeats kept, so "{0} and {1}, {0} again" gives
        // 0, 1, 0. "{12}" is the one number 12, not 1 and 2.
        std::vector<int32_t> indices;
    };
    const std::vector<Case> cases = {
        {u"plain", true, {}},
        {u"{0} and {1}, {0} again", true, {0, 1, 0}},
        {u"{12}", true, {12}},
        {u"open { brace", false, {}},
        {u"{x}", false, {}},
        {u"{}", false, {}},
        {u"close } brace", false, {}},
        {u"{1", false, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> indices;
        EXPECT_EQ(Game::ReadPlaceholders(c.text, indices), c.ok) << mrt::Utf16ToUtf8(c.text);
        // After a failed read the contents of the list are left open, so callers should not rely
        // on them.
        if (c.ok)
        {
            EXPECT_EQ(indices, c.indices) << mrt::Utf16ToUtf8(c.text);
        }
    }
}

TEST_F(LanguageTableTest, TheGameSerializerCarriesTheTableToTheLocalisationManager)
{
    LanguageFragments fragments;
    // The escaped line break, the quotes and the braces are the characters most easily changed on
    // the way through the serializer, and each has to arrive as the fragment reader understood it.
    ASSERT_TRUE(fragments.Add("a.txt", "greeting;Hello, {0}!\nlines;One\\nTwo \"quoted\""));
    LoadEnglish(fragments);
    EXPECT_EQ(Text(u"greeting"), "Hello, {0}!");
    EXPECT_EQ(Text(u"lines"), "One\nTwo \"quoted\"");
    EXPECT_EQ(Text(u"absent"), "absent");
    // Comes after the lookup of "absent", which returned the key and is expected to have left it
    // in the missing table.
    EXPECT_TRUE(Localization::get_MissingTable()->ContainsKey(mrt::Str("absent")));
}

// The language tables the game ships: one folder each under data/game/lang.
std::vector<std::string> ShippedLanguages()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(VZ_SOURCE_DIR) / "data" / "game" / "lang"))
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order. Sorting keeps the order of the test parameters
    // stable and lets the last comparison with the offered languages work on equal terms.
    std::sort(names.begin(), names.end());
    return names;
}

// The parameter is a folder name such as "english". The interface is mixed in because the engine
// fixture is already the base class.
class ShippedLanguageTest : public LanguageTableTest, public ::testing::WithParamInterface<std::string>
{
};

// Each shipped table: read without a fault, and a text for every key the
// game's code asks for, holding exactly the placeholders the code fills.
TEST_P(ShippedLanguageTest, HasATextForEveryKeyOfTheGame)
{
    const LanguageFragments fragments = LanguageTest::ReadShippedLanguage(GetParam());
    EXPECT_EQ(fragments.Errors(), std::vector<std::string>{});
    // The same LoadEnglish call serves each language, so the lookups below read the table of
    // GetParam() without a change of the current language.
    LoadEnglish(fragments);
    Game::TextKeyList keys = Game::AllTextKeys();
    AddContentKeys(keys);
    std::set<std::u16string> seen;
    for (const Game::TextKey& key : keys.Keys())
    {
        const std::string name = mrt::Utf16ToUtf8(key.key);
        // A key may be listed more than once. Just the first entry in the order of Keys() is
        // checked, so its placeholder count and its allRequired flag are the ones that apply.
        if (!seen.insert(key.key).second)
            continue;
        const mrt::Ref<mrt::String> k = mrt::String::New(key.key);
        // Asked before Get, because Get would hand back the key itself, and a plain key would pass
        // the brace check as if it were a text.
        if (!Localization::Contains(k))
        {
            ADD_FAILURE() << "no " << GetParam() << " text for the key " << name;
            continue;
        }
        const mrt::Ref<mrt::String> text = Localization::Get(k);
        std::vector<int32_t> indices;
        if (!Game::ReadPlaceholders(text->View(), indices))
        {
            ADD_FAILURE() << "the text of " << name << " holds a brace outside a placeholder: " << text->ToUtf8();
            continue;
        }
        // The set folds repeats, so a text that uses {0} twice counts it once.
        std::set<int32_t> used(indices.begin(), indices.end());
        // Indices start at 0: with a count of 2 a text may use {0} and {1}, and {2} fails.
        for (int32_t i : used)
            EXPECT_LT(i, key.placeholders) << "the text of " << name << " names {" << i << "}, which the game never fills";
        // With each index below the count, equal sizes mean that none is left out. For a count of
        // 3, a text with {0} and {2} gives a size of 2 and fails. Without the flag a text may use
        // fewer.
        if (key.allRequired)
        {
            EXPECT_EQ(static_cast<int32_t>(used.size()), key.placeholders) << "the text of " << name << " leaves out a placeholder: "
                                                                          << text->ToUtf8();
        }
    }
}

// A number's short form in German ends in the unit's own full stop ("4 Mio."):
// a text that ended a sentence with it would show the stop twice ("kostete
// 4 Mio.."). Each table whose short forms end so has no text that puts a
// full stop right after a placeholder the game fills with a short form.
TEST_P(ShippedLanguageTest, NoSentenceEndsWithAShortNumberThatCarriesItsOwnFullStop)
{
    LoadEnglish(LanguageTest::ReadShippedLanguage(GetParam()));
    const Game::TextKeyList keys = Game::AllTextKeys();
    std::map<std::u16string, int32_t> placeholders;
    for (const Game::TextKey& key : keys.Keys())
        placeholders[key.key] = key.placeholders;
    bool stopped = false;
    for (const char* unit : {Game::TextFormat::kMillionsKey, Game::TextFormat::kThousandsKey})
    {
        const std::string form = Text(mrt::Utf8ToUtf16(unit).c_str());
        // One unit that ends in a full stop is enough to have the marked placeholders of the whole
        // table checked, even if the other unit does not end so.
        stopped = stopped || (!form.empty() && form.back() == '.');
    }
    for (const auto& [key, marked] : keys.ShortNumbers())
    {
        const std::string name = mrt::Utf16ToUtf8(key);
        // Looked up with count first, since operator[] would quietly insert a count of 0 for an
        // unknown key.
        if (!placeholders.count(key))
        {
            ADD_FAILURE() << name << " is marked, but no area lists it";
            continue;
        }
        // This check of the marks stands before the skip below, so a wrong mark fails in each
        // language, not just in those whose short forms end in a full stop.
        for (int32_t i : marked)
            EXPECT_LT(i, placeholders[key]) << name << " has no placeholder {" << i << "}";
        if (!stopped)
            continue;
        const std::string text = Text(key.c_str());
        for (int32_t i : marked)
        {
            const std::string placeholder = "{" + std::to_string(i) + "}";
            // When the placeholder ends the text, substr starts exactly at the end and gives an
            // empty string instead of throwing. So "{0}." fails, while "{0}, then" and a closing
            // "{0}" pass.
            for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + 1))
                EXPECT_NE(text.substr(at + placeholder.size(), 1), ".") << "the " << GetParam() << " text of " << name
                                                                         << " ends a sentence with the short form " << placeholder << ": " << text;
        }
    }
}

// A translation holds the keys of the english table, no more and no fewer,
// each with the same placeholders and the same page and line marks, in the
// fragment of the same name.
TEST_P(ShippedLanguageTest, HoldsTheKeysAndMarksOfEnglish)
{
    // Reads the raw lines without LanguageFragments, because the comparison needs the file name
    // beside each text and the escapes still unread. The result maps a key to its file name and
    // text: "a;One;two" in x.txt gives "a" with "x.txt" and "One;two".
    const auto read = [](const std::string& language) {
        std::map<std::string, std::pair<std::string, std::string>> texts;
        const fs::path folder = fs::path(VZ_SOURCE_DIR) / "data" / "game" / "lang" / language;
        for (const auto& entry : fs::directory_iterator(folder))
        {
            std::istringstream lines(ReadFile(entry.path()));
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && line[0] != '#' && line.find(';') != std::string::npos)
                    texts[line.substr(0, line.find(';'))] = {entry.path().filename().string(), line.substr(line.find(';') + 1)};
        }
        return texts;
    };
    // Page and line marks are counted by occurrence, placeholders by presence, and order plays no
    // part. "[br]{0}[br]{0}" gives "[br]" twice and "{0}" once, so a translation may reorder or
    // repeat a placeholder but must keep the number of line marks.
    const auto marks = [](const std::string& text) {
        std::multiset<std::string> found;
        for (const char* mark : {"[page]", "[br]", "\\n"})
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
                found.insert(mark);
        std::vector<int32_t> indices;
        Game::ReadPlaceholders(mrt::Utf8ToUtf16(text), indices);
        for (int32_t i : std::set<int32_t>(indices.begin(), indices.end()))
            found.insert("{" + std::to_string(i) + "}");
        return found;
    };
    const auto english = read("english");
    // When the parameter is english, both maps come from the same folder, so the comparison
    // matters for the other languages.
    const auto translated = read(GetParam());
    for (const auto& [key, text] : english)
    {
        const auto found = translated.find(key);
        if (found == translated.end())
        {
            ADD_FAILURE() << GetParam() << " has no text for " << key;
            continue;
        }
        // A key moved to another fragment has to move in each language at once, or the file names
        // differ here.
        EXPECT_EQ(found->second.first, text.first) << key;
        EXPECT_EQ(marks(found->second.second), marks(text.second)) << key << ": " << found->second.second;
    }
    // The reverse direction: the loop above starts from the english keys and can't see a key that
    // only the translation has.
    for (const auto& [key, text] : translated)
        EXPECT_TRUE(english.count(key)) << GetParam() << " has a text for " << key << ", which english has not";
}

// The languages the settings offer are the tables the game ships: each
// entry's table is found under its own name, and every table is offered.
TEST_F(LanguageTableTest, TheOfferedLanguagesAreTheShippedTables)
{
    const mrt::Ref<Game::GameConfig> config = mrt::New<Game::GameConfig>();
    const mrt::Ref<TallowinCommonCore::LanguageList> supported = mrt::New<TallowinCommonCore::LanguageList>();
    for (const mrt::Ref<Game::LanguageEntry>& entry : *config->Languages)
        supported->Add(static_cast<VezozEngine::SystemLanguage>(entry->languageId));
    Localization::set_SupportedLanguages(supported);
    std::vector<std::string> offered;
    for (const mrt::Ref<Game::LanguageEntry>& entry : *config->Languages)
    {
        Localization::set_CurrentLanguage(static_cast<VezozEngine::SystemLanguage>(entry->languageId));
        // The name is read back from Localization after each choice, so the list holds what the
        // manager resolves for the id and not a name taken from the config.
        offered.push_back(Localization::get_GUILanguage()->ToUtf8());
        EXPECT_FALSE(mrt::String::IsNullOrEmpty(entry->nativeName)) << offered.back();
    }
    std::sort(offered.begin(), offered.end());
    // Order is ignored, but repeats are not: two entries that resolve to the same table put its
    // name in the list twice and fail, even though each name exists.
    EXPECT_EQ(offered, ShippedLanguages());
}

// The folder name becomes the end of the test's name. gtest accepts only letters, digits and
// underscores there and wants each name once, so a folder called "pt-br" would not be accepted.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguageTest, ::testing::ValuesIn(ShippedLanguages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A damaged table in the player data is refused with the reason in the log:
// the texts loaded before stay, and nothing the table holds can make a text
// null.
TEST_F(LanguageTableTest, ADamagedTableIsRefusedAndTheEarlierTextsStay)
{
    LanguageFragments fragments;
    ASSERT_TRUE(fragments.Add("a.txt", "kept;Kept text\nother;Other text"));
    LoadEnglish(fragments);
    // The cases go from no content and the wrong outer type, through null at each level and a
    // version of the wrong type, to text cut short and bytes that are not UTF-8.
    const char* const damaged[] = {
        "",
        "null",
        "[1, 2]",
        "{\"version\": 1, \"entries\": null}",
        "{\"version\": 1, \"entries\": {\"kept\": null}}",
        "{\"version\": 1, \"entries\": {\"kept\": {\"Text\": null}}}",
        "{\"version\": \"x\", \"entries\": {}}",
        "{\"version\": 1, \"entries\": {\"kept\": {\"Text\": \"cut",
        "\xFF\xFE{}",
    };
    // Nothing is loaded afresh between the rounds, so each damaged table meets the texts that
    // survived the ones before it.
    for (const char* text : damaged)
    {
        SCOPED_TRACE(text);
        resources.Add("Localization/english", mrt::Str(text));
        Localization::Reload();
        EXPECT_EQ(Text(u"kept"), "Kept text");
        EXPECT_EQ(Text(u"other"), "Other text");
    }
    // A readable table replaces the earlier one; its entries without a text are left out.
    resources.Add("Localization/english", mrt::Str("{\"version\": 1, \"entries\": {\"kept\": {\"Text\": 5}, \"other\": {\"Note\": \"n\"}}}"));
    Localization::Reload();
    // A number in place of a string is taken as its written form. "other" falls back to its key
    // and not to "Other text", which shows that the new table replaces the old one whole and is
    // not merged into it.
    EXPECT_EQ(Text(u"kept"), "5");
    EXPECT_EQ(Text(u"other"), "other");
}

}  // namespace LanguageTableTestsFile
