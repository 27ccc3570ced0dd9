#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/common-framework/Text/SeparatedTableReader.h"

// This file's own names: its test program compiles as one unit.
namespace SeparatedTableReaderTestsFile
{

using namespace TallowinCommonCore;

namespace
{
    // A managed text reader, as a file's stream reader is.
    class Lines : public mrt::Object
    {
    public:
        mrt::Ref<mrt::String> ReadLine() { return nullptr; }
    };

    typedef std::vector<std::vector<std::string>> Rows;

    Rows Read(const std::string& text, int32_t maxFields = 0, bool trim = false)
    {
        mrt::Ref<SeparatedTableReader> reader = mrt::New<SeparatedTableReader>();
        reader->set_MaxFieldsPerRow(maxFields);
        reader->set_TrimTrailingEmptyRows(trim);
        TextLineReader lines(mrt::Str(text));
        Rows out;
        const mrt::Ref<TextRows> rows = reader->Read(lines);
        for (const mrt::Ref<TextRow>& row : *rows)
        {
            out.emplace_back();
            for (const mrt::Ref<mrt::String>& field : *row)
                out.back().push_back(mrt::ToUtf8(field));
        }
        return out;
    }
}

TEST(SeparatedTableReader, FieldsQuotesAndLineBreaks)
{
    struct Case
    {
        const char* text;
        Rows rows;
    };
    const Case cases[] = {
        {"a;b;c", {{"a", "b", "c"}}},
        {"a;", {{"a", ""}}},
        {";", {{"", ""}}},
        {"\"x;y\"\"z\";w", {{"x;y\"z", "w"}}},
        {"ab\"c;d", {{"ab\"c", "d"}}},
        {"\"ab\"cd;e", {{"abcd;e\r\n"}}},
        {"\"two\nlines\";x", {{"two\r\nlines", "x"}}},
        {"\"two\r\nlines\"", {{"two\r\nlines"}}},
        {"\"open\nto the end", {{"open\r\nto the end\r\n"}}},
        {"a\n\nb\n", {{"a"}, {}, {"b"}}},
        {"a\r\nb\rc", {{"a"}, {"b"}, {"c"}}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text), c.rows) << c.text;
}

TEST(SeparatedTableReader, FieldLimitAndTrailingEmptyRows)
{
    EXPECT_EQ(Read("a;b;c", 2), (Rows{{"a", "b"}}));
    std::string wide;
    for (int i = 0; i < 1002; ++i)
        wide += std::to_string(i) + ";";
    const Rows rows = Read(wide);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 1000u) << "the default limit drops the fields past the 1000th";
    EXPECT_EQ(rows[0].back(), "999");

    EXPECT_EQ(Read("a\n;\n\n", 0, true), (Rows{{"a"}})) << "rows of empty fields after the last text go";
    EXPECT_EQ(Read("a\n;\n\n", 0, false), (Rows{{"a"}, {"", ""}, {}}));
    EXPECT_EQ(Read("\n;;\n", 0, true), Rows{}) << "no row with text: no rows";
    EXPECT_EQ(Read("\nx", 0, true), (Rows{{}, {"x"}})) << "an empty row before text stays";
}

TEST(SeparatedTableReader, ANullReaderIsANullReference)
{
    mrt::Ref<SeparatedTableReader> reader = mrt::New<SeparatedTableReader>();
    EXPECT_THROW(reader->Read(mrt::Ref<Lines>()), mrt::NullReferenceException::Throwable);
}

}  // namespace SeparatedTableReaderTestsFile
