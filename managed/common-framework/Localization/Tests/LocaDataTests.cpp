#include <gtest/gtest.h>

#include "managed/common-framework/Localization/LocaData.h"

// This file's own names: its test program compiles as one unit.
namespace LocaDataTestsFile
{

using namespace TallowinCommonCore;

namespace
{
    mrt::Ref<LocaEntry> Entry(const char* text, const char* note = nullptr)
    {
        mrt::Ref<LocaEntry> e = mrt::New<LocaEntry>();
        e->Text = text ? mrt::Str(text) : nullptr;
        e->Note = note ? mrt::Str(note) : nullptr;
        return e;
    }
}

TEST(LocaData, MergeKeepsOrSharesTheOtherTablesEntries)
{
    mrt::Ref<LocaData> mine = mrt::New<LocaData>();
    mrt::Ref<LocaEntry> kept = Entry("mine");
    mine->Set(mrt::Str("a"), kept);
    mrt::Ref<LocaData> other = mrt::New<LocaData>();
    mrt::Ref<LocaEntry> theirs = Entry("theirs");
    mrt::Ref<LocaEntry> extra = Entry("extra");
    other->Set(mrt::Str("a"), theirs);
    other->Set(mrt::Str("b"), extra);

    mine->Merge(other, false);
    EXPECT_EQ(mine->entries->Get(mrt::Str("a")).Get(), kept.Get()) << "without overwrite an existing entry stays";
    EXPECT_EQ(mine->entries->Get(mrt::Str("b")).Get(), extra.Get()) << "the absent key takes the other's entry object";
    mine->Merge(other, true);
    EXPECT_EQ(mine->entries->Get(mrt::Str("a")).Get(), theirs.Get()) << "with overwrite both tables share one entry";
    mine->Merge(mine, true);
    EXPECT_EQ(mine->get_Count(), 2);
    EXPECT_THROW(mine->Merge(nullptr, false), mrt::NullReferenceException::Throwable);

    mrt::Ref<TextDictionary> texts = mrt::New<TextDictionary>();
    texts->Set(mrt::Str("a"), mrt::Str("plain"));
    texts->Set(mrt::Str("c"), mrt::Str("new"));
    mine->MergeTexts(texts, false);
    EXPECT_EQ(mrt::ToUtf8(mine->entries->Get(mrt::Str("a"))->Text), "theirs");
    EXPECT_EQ(mrt::ToUtf8(mine->entries->Get(mrt::Str("c"))->Text), "new");
    EXPECT_EQ(mine->entries->Get(mrt::Str("c"))->Note, nullptr);
    mine->MergeTexts(texts, true);
    EXPECT_EQ(mrt::ToUtf8(mine->entries->Get(mrt::Str("a"))->Text), "plain");
    EXPECT_EQ(mrt::ToUtf8(theirs->Text), "theirs") << "an entry is replaced, never written into";
}

TEST(LocaData, TryGetTextTellsANullTextFromAMissingKey)
{
    mrt::Ref<LocaData> table = mrt::New<LocaData>();
    table->Set(mrt::Str("empty"), Entry(nullptr));
    mrt::Ref<mrt::String> text = mrt::Str("stale");
    EXPECT_TRUE(table->TryGetText(mrt::Str("empty"), text));
    EXPECT_EQ(text, nullptr);
    text = mrt::Str("stale");
    EXPECT_FALSE(table->TryGetText(mrt::Str("missing"), text));
    EXPECT_EQ(text, nullptr);
    EXPECT_THROW(table->TryGetText(nullptr, text), mrt::ArgumentNullException::Throwable);
    EXPECT_THROW(table->ContainsKey(nullptr), mrt::ArgumentNullException::Throwable);
    EXPECT_EQ(table->version, 1);
}

TEST(LocaData, ExportsSortByKeyAndEscapeTexts)
{
    mrt::Ref<LocaData> table = mrt::New<LocaData>();
    EXPECT_EQ(mrt::ToUtf8(table->ToObjectText()), "{\n}") << "only the opening and closing literals";
    EXPECT_EQ(mrt::ToUtf8(table->ToLines()), "");

    table->Set(mrt::Str("beta"), Entry("two\nlines"));
    table->Set(mrt::Str("Alpha"), Entry("say \"hi\""));
    table->Set(mrt::Str("alpha"), Entry(nullptr));
    EXPECT_EQ(mrt::ToUtf8(table->ToLines()), "alpha;\nAlpha;say \\\"hi\\\"\nbeta;two\\nlines\n");
    EXPECT_EQ(mrt::ToUtf8(table->ToObjectText()), "{\n\t\"alpha\": \"\",\n\t\"Alpha\": \"say \\\"hi\\\"\",\n\t\"beta\": \"two\\nlines\"\n}");

    // The line export reads back through the pair table, line breaks included.
    mrt::Ref<LocaData> plain = mrt::New<LocaData>();
    plain->Set(mrt::Str("k"), Entry("a\nb"));
    EXPECT_EQ(mrt::ToUtf8(CryptoHelpers::ReadPairTable(plain->ToLines(), true)->Get(mrt::Str("k"))), "a\nb");
}

}  // namespace LocaDataTestsFile
