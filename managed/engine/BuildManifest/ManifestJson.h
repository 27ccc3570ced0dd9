#pragma once

// The build manifest's own JSON text. The reader is lenient: an object or
// array cut short reads as null rather than failing, a bare word other than
// true, false and null reads as null, and what follows the first complete
// value is ignored. Objects read as dictionaries in insertion order, arrays
// as lists, numbers as 64-bit integers or (with a point) doubles.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::CloudBuild
{
    using ManifestObject = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>;
    using ManifestArray = mrt::List<mrt::Ref<mrt::Object>>;

    class ManifestJson final : public mrt::Object
    {
        MRT_CLASS(ManifestJson, mrt::Object)
    public:
        ManifestJson() = delete;

        // Null for a null text. A \u escape without four hexadecimal digits
        // raises FormatException.
        static mrt::Ref<mrt::Object> Deserialize(const mrt::Ref<mrt::String>& json);
        static mrt::Ref<mrt::String> Serialize(const mrt::Ref<mrt::Object>& obj);

        class Reader final : public mrt::Object
        {
            MRT_CLASS(Reader, mrt::Object)
        public:
            enum class Token : int32_t
            {
                None = 0,
                CurlyOpen = 1,
                CurlyClose = 2,
                SquaredOpen = 3,
                SquaredClose = 4,
                Colon = 5,
                Comma = 6,
                String = 7,
                Number = 8,
                True = 9,
                False = 10,
                Null = 11,
            };

            explicit Reader(std::u16string_view text) : m_Text(text) {}
            static mrt::Ref<mrt::Object> Parse(const mrt::Ref<mrt::String>& json);
            void Dispose() { m_Text = {}; m_Position = 0; }

            // Nesting deeper than this reads as null: the text comes from the
            // build's data, and recursion must not run out of stack.
            static constexpr int32_t kMaxDepth = 512;

        private:
            bool AtEnd() const { return m_Position >= m_Text.size(); }
            char16_t Peek() const { return m_Text[m_Position]; }
            char16_t Next() { return m_Text[m_Position++]; }
            void SkipWhiteSpace();
            std::u16string NextWord();
            Token NextToken();
            mrt::Ref<mrt::Object> ParseValue() { return ParseByToken(NextToken()); }
            mrt::Ref<mrt::Object> ParseByToken(Token token);
            mrt::Ref<mrt::Object> ParseObject();
            mrt::Ref<mrt::Object> ParseArray();
            mrt::Ref<mrt::String> ParseString();
            mrt::Ref<mrt::Object> ParseNumber();
            // Too deep: the rest of the text is skipped, so that every
            // enclosing object and array reads as cut short.
            mrt::Ref<mrt::Object> GiveUp()
            {
                m_Position = m_Text.size();
                return nullptr;
            }

            std::u16string_view m_Text;
            size_t m_Position = 0;
            int32_t m_Depth = 0;
        };

        class Writer final : public mrt::Object
        {
            MRT_CLASS(Writer, mrt::Object)
        public:
            static mrt::Ref<mrt::String> Serialize(const mrt::Ref<mrt::Object>& obj);

        private:
            void WriteValue(const mrt::Ref<mrt::Object>& value);
            void WriteObject(const ManifestObject& object);
            void WriteString(std::u16string_view text);
            void WriteOther(const mrt::Ref<mrt::Object>& value);
            std::u16string m_Builder;
        };
    };

    // Whether the character is white space by the runtime's classification.
    bool IsJsonWhiteSpace(char16_t c);
}
