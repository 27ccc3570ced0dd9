#pragma once

// The build manifest's own JSON text, read and written by the lenient JSON
// (LenientJson.h): an object or array cut short reads as null rather than
// failing, a bare word other than true, false and null reads as null, and
// what follows the first complete value is ignored.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/BuildManifest/LenientJson.h"

namespace VezozEngine::CloudBuild
{
    using ManifestObject = LenientJsonObject;
    using ManifestArray = LenientJsonArray;

    class ManifestJson final : public mrt::Object
    {
        MRT_CLASS(ManifestJson, mrt::Object)
    public:
        ManifestJson() = delete;

        // Null for a null text. A \u escape without four hexadecimal digits,
        // also one cut short by the end of the text, raises FormatException.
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
            void Dispose() { m_Text = {}; }

            // Nesting deeper than this reads as null: the text comes from the
            // build's data, and recursion must not run out of stack.
            static constexpr int32_t kMaxDepth = LenientJson::kMaxDepth;

        private:
            std::u16string_view m_Text;
        };

        class Writer final : public mrt::Object
        {
            MRT_CLASS(Writer, mrt::Object)
        public:
            static mrt::Ref<mrt::String> Serialize(const mrt::Ref<mrt::Object>& obj);

        private:
            std::u16string m_Builder;
        };
    };
}
