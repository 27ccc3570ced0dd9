#include <gtest/gtest.h>

#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/engine/Application/Application.h"

// This file's own names: its test program compiles as one unit.
namespace LocalizationTestsFile
{

using namespace TallowinCommonCore;

namespace
{
    class LocalizationTest : public LocaTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            mrt::Ref<LanguageList> languages = mrt::New<LanguageList>();
            languages->Add(SystemLanguage::English);
            languages->Add(SystemLanguage::German);
            languages->Add(SystemLanguage::French);
            Localization::set_SupportedLanguages(languages);
        }

        static std::string Get(const char* key) { return mrt::ToUtf8(Localization::Get(mrt::Str(key))); }
        static mrt::Ref<mrt::Array<mrt::Ref<mrt::Object>>> Args(const std::vector<std::string>& texts)
        {
            auto args = mrt::Array<mrt::Ref<mrt::Object>>::New(static_cast<int32_t>(texts.size()));
            for (size_t i = 0; i < texts.size(); ++i)
                (*args)[static_cast<int32_t>(i)] = mrt::Str(texts[i]);
            return args;
        }
        size_t Count(LogLevel level, LogCategory category) const
        {
            size_t n = 0;
            for (const LocaTest::Message& m : messages)
                n += m.level == level && m.category == category;
            return n;
        }
    };
}

TEST_F(LocalizationTest, ATableKeyGivesItsTextAndAnotherLanguagesMissShowsTheKey)
{
    AddTable("Localization/english", "hello;Hello\nbye;Goodbye\n");
    AddTable("Localization/german", "hello;Hallo\n");
    Localization::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(Get("hello"), "Hello");
    EXPECT_TRUE(Localization::Contains(mrt::Str("bye")));
    EXPECT_FALSE(Localization::Contains(nullptr));
    Localization::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(mrt::ToUtf8(Localization::get_ResourcePath()), "Localization/german");
    EXPECT_EQ(Get("hello"), "Hallo");
    EXPECT_EQ(Get("bye"), "bye") << "the German table lacks it";
    EXPECT_GT(serializer->reads, 0) << "the serializer set from outside read the tables";
    EXPECT_TRUE(Localization::get_Initialized());
}

TEST_F(LocalizationTest, TheMissingTableKeepsTheFirstRequestOfEachKey)
{
    Localization::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(mrt::ToUtf8(Localization::Get(mrt::Str("menu.start"), mrt::Str("Start"), mrt::Str("title button"))), "menu.start")
        << "the default text is never shown";
    EXPECT_EQ(mrt::ToUtf8(Localization::Get(mrt::Str("menu.start"), mrt::Str("Begin"), mrt::Str("other note"))), "menu.start");
    Localization::Get(mrt::Str("menu.quit"));
    mrt::Ref<LocaEntry> noted = Localization::get_MissingTable()->entries->Get(mrt::Str("menu.start"));
    EXPECT_EQ(mrt::ToUtf8(noted->Text), "Start");
    EXPECT_EQ(mrt::ToUtf8(noted->Note), "title button");
    EXPECT_EQ(mrt::ToUtf8(Localization::get_MissingTable()->entries->Get(mrt::Str("menu.quit"))->Text), "menu.quit")
        << "without a default text the key is noted";
}

TEST_F(LocalizationTest, ANullKeyGivesTheEmptyTextAndOneNoticeWarning)
{
    Localization::get_Instance();
    TakeMessages();
    mrt::Ref<mrt::String> text = Localization::Get(nullptr);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Length(), 0);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Count(LogLevel::Warning, LogCategory::Notice), 1u);
}

TEST_F(LocalizationTest, AnUnsupportedLanguageLoadsTheFallbackTable)
{
    AddTable("Localization/english", "hello;Hello (fallback)\n");
    AddTable("Localization/japanese", "hello;not this one\n");
    Localization::SetLanguage(SystemLanguage::Japanese);
    EXPECT_EQ(mrt::ToUtf8(Localization::get_GUILanguage()), "english");
    EXPECT_EQ(Get("hello"), "Hello (fallback)");
    EXPECT_EQ(Localization::get_CurrentLanguage(), SystemLanguage::Japanese);
}

TEST_F(LocalizationTest, ATableWithoutEntriesOrUnreadableKeepsThePreviousTexts)
{
    AddTable("Localization/english", "hello;Hello\n");
    AddTable("Localization/german", "\n\n");
    AddTable("Localization/french", "!broken");
    Localization::SetLanguage(SystemLanguage::English);
    TakeMessages();
    Localization::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(Get("hello"), "Hello") << "an empty parse keeps the English table";
    EXPECT_EQ(Count(LogLevel::Warning, LogCategory::General), 1u);
    TakeMessages();
    Localization::SetLanguage(SystemLanguage::French);
    EXPECT_EQ(Get("hello"), "Hello") << "a parse error keeps it too";
    EXPECT_EQ(Count(LogLevel::Error, LogCategory::Notice), 1u) << "the serializer's error is reported, not thrown";
    // Why the last load read nothing, for a game that cannot run on old texts.
    ASSERT_TRUE(Localization::get_LoadFault());
    EXPECT_GT(Localization::get_LoadFault()->Length(), 0);
    Localization::SetLanguage(SystemLanguage::German);
    ASSERT_TRUE(Localization::get_LoadFault());
    EXPECT_EQ(mrt::ToUtf8(Localization::get_LoadFault()), "it holds no texts");
    Localization::SetLanguage(SystemLanguage::English);
    EXPECT_FALSE(Localization::get_LoadFault()) << "a table that reads clears it";
}

TEST_F(LocalizationTest, WithoutAnyTableEveryLookupShowsItsKey)
{
    EXPECT_FALSE(Localization::get_Initialized());
    EXPECT_EQ(Get("a.key"), "a.key");
    EXPECT_EQ(Get("b.key"), "b.key");
    EXPECT_TRUE(Localization::get_Initialized());
    EXPECT_EQ(Localization::get_CurrentTable()->get_Count(), 0);
    EXPECT_EQ(Localization::get_MissingTable()->get_Count(), 2);
    EXPECT_GE(Count(LogLevel::Warning, LogCategory::General), 1u) << "the missing resource is reported";
}

TEST_F(LocalizationTest, GetFormattedReplacesEachPlaceholderByItsWholeIndex)
{
    AddTable("Localization/english", "plain;No placeholders\nmany;%0 %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11!\nodd;%1%0 %7 %x %%0 100%\n");
    Localization::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(mrt::ToUtf8(Localization::GetFormatted(mrt::Str("plain"), nullptr)), Get("plain"));
    EXPECT_EQ(mrt::ToUtf8(Localization::GetFormatted(mrt::Str("plain"), Args({}))), Get("plain"));
    EXPECT_EQ(mrt::ToUtf8(Localization::GetFormatted(mrt::Str("many"), Args({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}))),
              "a b c d e f g h i j k l!")
        << "the tenth and eleventh arguments, not the second followed by a digit";
    EXPECT_EQ(mrt::ToUtf8(Localization::GetFormatted(mrt::Str("odd"), Args({"%1", "B"}))), "B%1 %7 %x %%1 100%")
        << "an argument's text is not read again, and placeholders without an argument stay";
    EXPECT_EQ(mrt::ToUtf8(Localization::GetFormatted(mrt::Str("absent.key"), Args({"x"}))), "absent.key");
}

TEST_F(LocalizationTest, LanguageByNameAndTheFileNames)
{
    AddTable("Localization/french", "hello;Bonjour\n");
    Localization::SetLanguage(mrt::Str("French"));
    EXPECT_EQ(Localization::get_CurrentLanguage(), SystemLanguage::French);
    EXPECT_EQ(Get("hello"), "Bonjour");
    Localization::SetLanguage(mrt::Str("french"));
    EXPECT_EQ(Localization::get_CurrentLanguage(), SystemLanguage::French) << "names compare with their case";
    Localization::SetLanguage(mrt::Str("Japanese"));
    EXPECT_EQ(Localization::get_CurrentLanguage(), SystemLanguage::French) << "only supported languages are chosen";

    Localization::set_CurrentLanguage(SystemLanguage::German);
    EXPECT_EQ(Get("hello"), "Bonjour") << "setting the language alone does not reload";
    EXPECT_EQ(mrt::ToUtf8(Localization::get_EditorFilePath()).substr(mrt::ToUtf8(VezozEngine::Application::get_dataPath()).size()),
              "/Localization/german.json");
    Localization::set_SupportedLanguages(nullptr);
    ASSERT_TRUE(Localization::get_SupportedLanguages());
    EXPECT_EQ(Localization::get_SupportedLanguages()->Count(), 0);

    Localization::ExportTable(Localization::get_CurrentTable());
    EXPECT_EQ(serializer->writes, 0) << "exports are for the editor; the player writes nothing";
}

TEST_F(LocalizationTest, APreloadedTableTakesThePlaceOfTheResources)
{
    AddTable("Localization/english", "hello;From the resource\n");
    mrt::Ref<TextDictionary> preloaded = mrt::New<TextDictionary>();
    preloaded->Set(mrt::Str("hello"), mrt::Str("Preloaded"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Localization::set_PreloadedTable(preloaded);
    Localization::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(Get("hello"), "Preloaded");
    Localization::set_PreloadedTable(mrt::New<TextDictionary>());
#pragma GCC diagnostic pop
    Localization::Reload();
    EXPECT_EQ(Get("hello"), "From the resource") << "an empty preloaded table counts as none";
}

TEST_F(LocalizationTest, TheSameTableIsReadOnceAndAChangedTextOrSerializerIsReadAgain)
{
    AddTable("Localization/english", "hello;Hello\nbye;Goodbye\n");
    AddTable("Localization/german", "hello;Hallo\n");
    Localization::SetLanguage(SystemLanguage::English);
    const int first = serializer->reads;
    Localization::SetLanguage(SystemLanguage::English);
    Localization::Reload();
    EXPECT_EQ(serializer->reads, first) << "the same text again";
    EXPECT_EQ(Get("hello"), "Hello");
    EXPECT_EQ(Get("bye"), "Goodbye");

    Localization::SetLanguage(SystemLanguage::German);
    EXPECT_EQ(serializer->reads, first + 1);
    EXPECT_EQ(Get("bye"), "bye");
    Localization::SetLanguage(SystemLanguage::English);
    EXPECT_EQ(serializer->reads, first + 2) << "only the last text read is kept";
    EXPECT_EQ(Get("bye"), "Goodbye");

    auto other = mrt::New<LocaTest::LinesSerializer>();
    Localization::set_Serializer(mrt::Ref<ILocaSerializer>(other));
    Localization::Reload();
    EXPECT_EQ(other->reads, 1) << "another serializer reads the text itself";
    EXPECT_EQ(Get("hello"), "Hello");
}

}  // namespace LocalizationTestsFile
