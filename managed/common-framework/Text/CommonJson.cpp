#include "managed/common-framework/Text/CommonJson.h"

#include "managed/engine/BuildManifest/LenientJson.h"

namespace TallowinCommonCore
{
    // The reader and writer are the engine's lenient JSON; the framework's
    // texts end a string at a \u escape cut short by the end of the text.
    class CommonJson::Parser
    {
    public:
        explicit Parser(std::u16string_view text) : m_Text(text) {}
        mrt::Ref<mrt::Object> ParseValue() { return VezozEngine::LenientJson::Read(m_Text, VezozEngine::LenientJson::ShortEscape::EndsString); }

    private:
        std::u16string_view m_Text;
    };

    class CommonJson::Serializer
    {
    public:
        void WriteValue(const mrt::Ref<mrt::Object>& value) { m_Text = VezozEngine::LenientJson::Write(value); }
        std::u16string m_Text;
    };

    mrt::Ref<mrt::Object> CommonJson::Deserialize(const mrt::Ref<mrt::String>& json)
    {
        if (!json)
            return nullptr;
        Parser parser(json->View());
        return parser.ParseValue();
    }

    mrt::Ref<mrt::String> CommonJson::Serialize(const mrt::Ref<mrt::Object>& value)
    {
        Serializer serializer;
        serializer.WriteValue(value);
        return mrt::String::New(serializer.m_Text);
    }
}
