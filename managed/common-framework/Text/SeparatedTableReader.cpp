#include "managed/common-framework/Text/SeparatedTableReader.h"

namespace TallowinCommonCore
{
    void SeparatedTableContext::EndField()
    {
        if (static_cast<int32_t>(m_Row.size()) < fieldLimit)
            m_Row.push_back(mrt::String::New(m_Field));
        m_Field.clear();
    }

    void SeparatedTableContext::EndRow()
    {
        mrt::Ref<TextRow> row = TextRow::New(static_cast<int32_t>(m_Row.size()));
        for (size_t i = 0; i < m_Row.size(); ++i)
            (*row)[static_cast<int32_t>(i)] = m_Row[i];
        m_Rows.push_back(row);
        m_Row.clear();
    }

    std::vector<mrt::Ref<TextRow>> SeparatedTableContext::Finish()
    {
        if (!m_Field.empty())
            EndField();
        if (!m_Row.empty())
            EndRow();
        return std::move(m_Rows);
    }

    // Line start; the other states override what differs.
    const SeparatedTableState* SeparatedTableState::Char(SeparatedTableContext& context, char16_t c) const
    {
        context.AppendChar(c);
        return &SeparatedTableStates::UnquotedField();
    }
    const SeparatedTableState* SeparatedTableState::Separator(SeparatedTableContext& context) const
    {
        context.EndField();
        return &SeparatedTableStates::FieldStart();
    }
    const SeparatedTableState* SeparatedTableState::Quote(SeparatedTableContext&) const
    {
        return &SeparatedTableStates::QuotedField();
    }
    const SeparatedTableState* SeparatedTableState::EndOfLine(SeparatedTableContext& context) const
    {
        context.EndRow();
        return &SeparatedTableStates::LineStart();
    }

    const SeparatedTableState* FieldStartState::EndOfLine(SeparatedTableContext& context) const
    {
        context.EndField();
        context.EndRow();
        return &SeparatedTableStates::LineStart();
    }

    const SeparatedTableState* UnquotedFieldState::Quote(SeparatedTableContext& context) const
    {
        context.AppendChar(u'"');
        return this;
    }
    const SeparatedTableState* UnquotedFieldState::EndOfLine(SeparatedTableContext& context) const
    {
        context.EndField();
        context.EndRow();
        return &SeparatedTableStates::LineStart();
    }

    const SeparatedTableState* QuotedFieldState::Char(SeparatedTableContext& context, char16_t c) const
    {
        context.AppendChar(c);
        return this;
    }
    const SeparatedTableState* QuotedFieldState::Separator(SeparatedTableContext& context) const
    {
        context.AppendChar(u';');
        return this;
    }
    const SeparatedTableState* QuotedFieldState::Quote(SeparatedTableContext&) const
    {
        return &SeparatedTableStates::QuoteInQuotedField();
    }
    const SeparatedTableState* QuotedFieldState::EndOfLine(SeparatedTableContext& context) const
    {
        context.AppendChar(u'\r');
        context.AppendChar(u'\n');
        return this;
    }

    const SeparatedTableState* QuoteInQuotedFieldState::Char(SeparatedTableContext& context, char16_t c) const
    {
        context.AppendChar(c);
        return &SeparatedTableStates::QuotedField();
    }
    const SeparatedTableState* QuoteInQuotedFieldState::Quote(SeparatedTableContext& context) const
    {
        context.AppendChar(u'"');
        return &SeparatedTableStates::QuotedField();
    }
    const SeparatedTableState* QuoteInQuotedFieldState::EndOfLine(SeparatedTableContext& context) const
    {
        context.EndField();
        context.EndRow();
        return &SeparatedTableStates::LineStart();
    }

    const SeparatedTableState& SeparatedTableStates::LineStart()
    {
        static const SeparatedTableState s_State;
        return s_State;
    }
    const FieldStartState& SeparatedTableStates::FieldStart()
    {
        static const FieldStartState s_State;
        return s_State;
    }
    const UnquotedFieldState& SeparatedTableStates::UnquotedField()
    {
        static const UnquotedFieldState s_State;
        return s_State;
    }
    const QuotedFieldState& SeparatedTableStates::QuotedField()
    {
        static const QuotedFieldState s_State;
        return s_State;
    }
    const QuoteInQuotedFieldState& SeparatedTableStates::QuoteInQuotedField()
    {
        static const QuoteInQuotedFieldState s_State;
        return s_State;
    }

    TextLineReader::TextLineReader(const mrt::Ref<mrt::String>& text) : m_Text(text) {}

    mrt::Ref<mrt::String> TextLineReader::ReadLine()
    {
        if (!m_Text || m_Position >= m_Text->Length())
            return nullptr;
        std::u16string_view rest = m_Text->View().substr(static_cast<size_t>(m_Position));
        const size_t end = rest.find_first_of(u"\r\n");
        if (end == std::u16string_view::npos)
        {
            m_Position = m_Text->Length();
            return mrt::String::New(rest);
        }
        size_t next = end + 1;
        if (rest[end] == u'\r' && next < rest.size() && rest[next] == u'\n')
            ++next;
        m_Position += static_cast<int32_t>(next);
        return mrt::String::New(rest.substr(0, end));
    }

    const SeparatedTableState* SeparatedTableReader::ReadLine(SeparatedTableContext& context, const SeparatedTableState* state,
                                                              std::u16string_view line)
    {
        for (char16_t c : line)
        {
            if (c == u';')
                state = state->Separator(context);
            else if (c == u'"')
                state = state->Quote(context);
            else
                state = state->Char(context, c);
        }
        return state->EndOfLine(context);
    }

    mrt::Ref<TextRows> SeparatedTableReader::Finish(SeparatedTableContext& context) const
    {
        std::vector<mrt::Ref<TextRow>> rows = context.Finish();
        if (m_TrimTrailingEmptyRows)
        {
            size_t keep = rows.size();
            while (keep > 0)
            {
                bool hasText = false;
                for (const mrt::Ref<mrt::String>& field : *rows[keep - 1])
                    hasText = hasText || !mrt::String::IsNullOrEmpty(field);
                if (hasText)
                    break;
                --keep;
            }
            rows.resize(keep);
        }
        mrt::Ref<TextRows> result = TextRows::New(static_cast<int32_t>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            (*result)[static_cast<int32_t>(i)] = rows[i];
        return result;
    }
}
