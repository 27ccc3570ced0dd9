#pragma once

// Reads text whose lines hold semicolon-separated fields into rows of
// fields. Double-quoted fields may hold semicolons, quotes (doubled) and line
// breaks. Per character, one of five shared, stateless state objects decides
// what happens to the field being read, the row and the finished rows.

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace TallowinCommonCore
{
    typedef mrt::Array<mrt::Ref<mrt::String>> TextRow;
    typedef mrt::Array<mrt::Ref<TextRow>> TextRows;

    // The working data of one read.
    class SeparatedTableContext final
    {
    public:
        static constexpr int32_t kDefaultFieldLimit = 1000;

        void AppendChar(char16_t c) { m_Field.push_back(c); }
        // A field past the limit is dropped; the buffer empties either way.
        void EndField();
        void EndRow();
        std::vector<mrt::Ref<TextRow>> Finish();

        int32_t fieldLimit = kDefaultFieldLimit;

    private:
        std::u16string m_Field;
        std::vector<mrt::Ref<mrt::String>> m_Row;
        std::vector<mrt::Ref<TextRow>> m_Rows;
    };

    // The base state is the state at the start of a line.
    class SeparatedTableState
    {
    public:
        virtual ~SeparatedTableState() = default;
        virtual const SeparatedTableState* Char(SeparatedTableContext& context, char16_t c) const;
        virtual const SeparatedTableState* Separator(SeparatedTableContext& context) const;
        virtual const SeparatedTableState* Quote(SeparatedTableContext& context) const;
        virtual const SeparatedTableState* EndOfLine(SeparatedTableContext& context) const;
    };

    class FieldStartState final : public SeparatedTableState
    {
    public:
        const SeparatedTableState* EndOfLine(SeparatedTableContext& context) const override;
    };

    class UnquotedFieldState final : public SeparatedTableState
    {
    public:
        const SeparatedTableState* Quote(SeparatedTableContext& context) const override;
        const SeparatedTableState* EndOfLine(SeparatedTableContext& context) const override;
    };

    class QuotedFieldState final : public SeparatedTableState
    {
    public:
        const SeparatedTableState* Char(SeparatedTableContext& context, char16_t c) const override;
        const SeparatedTableState* Separator(SeparatedTableContext& context) const override;
        const SeparatedTableState* Quote(SeparatedTableContext& context) const override;
        const SeparatedTableState* EndOfLine(SeparatedTableContext& context) const override;
    };

    class QuoteInQuotedFieldState final : public SeparatedTableState
    {
    public:
        const SeparatedTableState* Char(SeparatedTableContext& context, char16_t c) const override;
        const SeparatedTableState* Quote(SeparatedTableContext& context) const override;
        const SeparatedTableState* EndOfLine(SeparatedTableContext& context) const override;
    };

    struct SeparatedTableStates
    {
        static const SeparatedTableState& LineStart();
        static const FieldStartState& FieldStart();
        static const UnquotedFieldState& UnquotedField();
        static const QuotedFieldState& QuotedField();
        static const QuoteInQuotedFieldState& QuoteInQuotedField();
    };

    // Lines of a text, as a text reader's line reading gives them: a line
    // ends at "\n", "\r\n" or "\r", and a break at the very end opens no
    // further line.
    class TextLineReader final
    {
    public:
        explicit TextLineReader(const mrt::Ref<mrt::String>& text);
        // Null after the last line.
        mrt::Ref<mrt::String> ReadLine();

    private:
        mrt::Ref<mrt::String> m_Text;
        int32_t m_Position = 0;
    };

    class SeparatedTableReader final : public mrt::Object
    {
        MRT_CLASS(SeparatedTableReader, mrt::Object)
    public:
        bool get_TrimTrailingEmptyRows() const { return m_TrimTrailingEmptyRows; }
        void set_TrimTrailingEmptyRows(bool value) { m_TrimTrailingEmptyRows = value; }
        int32_t get_MaxFieldsPerRow() const { return m_MaxFieldsPerRow; }
        void set_MaxFieldsPerRow(int32_t value) { m_MaxFieldsPerRow = value; }

        // Any reader whose ReadLine gives each line without its break and
        // null at the end (TextLineReader, a file's stream reader). A null
        // reader raises NullReferenceException.
        template<class Reader>
        mrt::Ref<TextRows> Read(const mrt::Ref<Reader>& reader) const
        {
            if (!reader)
                mrt::Throw<mrt::NullReferenceException>("Object reference not set to an instance of an object.");
            return Read(*reader);
        }
        template<class Reader>
        mrt::Ref<TextRows> Read(Reader& reader) const
        {
            SeparatedTableContext context;
            if (m_MaxFieldsPerRow != 0)
                context.fieldLimit = m_MaxFieldsPerRow;
            const SeparatedTableState* state = &SeparatedTableStates::LineStart();
            for (mrt::Ref<mrt::String> line = reader.ReadLine(); line; line = reader.ReadLine())
                state = ReadLine(context, state, line->View());
            return Finish(context);
        }

    private:
        static const SeparatedTableState* ReadLine(SeparatedTableContext& context, const SeparatedTableState* state,
                                                   std::u16string_view line);
        mrt::Ref<TextRows> Finish(SeparatedTableContext& context) const;

        bool m_TrimTrailingEmptyRows = false;
        int32_t m_MaxFieldsPerRow = 0;
    };
}
