#include "Platform/JsonSerializer/JsonTokens.h"
#include "Platform/JsonSerializer/JsonSerializer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace jsonser
{
    void Fail(const std::string& message)
    {
        // The exception class must be registered before one is made.
        RegisterJsonSerializerClasses();
        mrt::Throw<JsonException>(message);
    }

    JsonToken ParseToken(std::string_view text)
    {
        bool tooDeep = false;
        JsonToken::parser_callback_t limit = [&](int depth, JsonToken::parse_event_t, JsonToken&) {
            if (depth > kMaxDepth)
                tooDeep = true;
            return !tooDeep;
        };
        JsonToken result;
        try
        {
            result = JsonToken::parse(text.begin(), text.end(), limit);
        }
        catch (const JsonToken::exception& e)
        {
            Fail(std::string("Invalid JSON: ") + e.what());
        }
        if (tooDeep)
            Fail("Invalid JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return result;
    }

    std::string WriteToken(const JsonToken& token)
    {
        // Strings are UTF-8 from our own conversions; replace rather than
        // throw should one not be.
        return token.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
    }

    // ---- numbers ----

    JsonToken DoubleToken(double value)
    {
        if (std::isnan(value))
            return "NaN";
        if (std::isinf(value))
            return value > 0 ? "Infinity" : "-Infinity";
        return value;
    }

    JsonToken FloatToken(float value)
    {
        if (!std::isfinite(value))
            return DoubleToken(value);
        // The shortest digits of the float, held as the double nearest to
        // them, which the writer then prints with those same digits.
        char buffer[32];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        *r.ptr = 0;
        return std::strtod(buffer, nullptr);
    }

    bool TokenToDouble(const JsonToken& token, double& value)
    {
        if (token.is_number())
        {
            value = token.get<double>();
            return true;
        }
        if (token.is_string())
        {
            const std::string& s = token.get_ref<const std::string&>();
            if (s == "NaN")
                value = std::numeric_limits<double>::quiet_NaN();
            else if (s == "Infinity")
                value = std::numeric_limits<double>::infinity();
            else if (s == "-Infinity")
                value = -std::numeric_limits<double>::infinity();
            else
                return false;
            return true;
        }
        return false;
    }

    // ---- reader ----

    namespace
    {
        const JsonToken& NullToken()
        {
            static const JsonToken null;
            return null;
        }

        JsonTokenType ScalarType(const JsonToken& v)
        {
            switch (v.type())
            {
            case JsonToken::value_t::string: return JsonTokenType::String;
            case JsonToken::value_t::number_integer:
            case JsonToken::value_t::number_unsigned: return JsonTokenType::Integer;
            case JsonToken::value_t::number_float: return JsonTokenType::Float;
            case JsonToken::value_t::boolean: return JsonTokenType::Boolean;
            default: return JsonTokenType::Null;
            }
        }
    }

    JsonReader::JsonReader(const JsonToken& value) { Flatten(value, 0, std::string()); }

    void JsonReader::Flatten(const JsonToken& value, int depth, const std::string& path)
    {
        if (depth > kMaxDepth)
            Fail("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels at " + path);
        const size_t start = m_Tokens.size();
        if (value.is_object())
        {
            m_Tokens.push_back({JsonTokenType::StartObject, nullptr, {}, 0, depth, path});
            for (auto it = value.begin(); it != value.end(); ++it)
            {
                std::string member = path.empty() ? it.key() : path + "." + it.key();
                size_t name = m_Tokens.size();
                m_Tokens.push_back({JsonTokenType::PropertyName, nullptr, it.key(), 0, depth + 1, member});
                Flatten(it.value(), depth + 1, member);
                m_Tokens[name].end = m_Tokens.size() - 1;
            }
            m_Tokens.push_back({JsonTokenType::EndObject, nullptr, {}, 0, depth, path});
        }
        else if (value.is_array())
        {
            m_Tokens.push_back({JsonTokenType::StartArray, nullptr, {}, 0, depth, path});
            size_t i = 0;
            for (const JsonToken& item : value)
                Flatten(item, depth + 1, path + "[" + std::to_string(i++) + "]");
            m_Tokens.push_back({JsonTokenType::EndArray, nullptr, {}, 0, depth, path});
        }
        else
            m_Tokens.push_back({ScalarType(value), &value, {}, 0, depth, path});
        m_Tokens[start].end = m_Tokens.size() - 1;
        // The start token of a structure also needs its tree for LoadToken.
        m_Tokens[start].value = &value;
    }

    JsonTokenType JsonReader::TokenType() const
    {
        return m_Index < m_Tokens.size() ? m_Tokens[m_Index].type : JsonTokenType::None;
    }

    const JsonToken& JsonReader::Value() const
    {
        if (m_Index >= m_Tokens.size())
            return NullToken();
        const Token& t = m_Tokens[m_Index];
        if (t.type == JsonTokenType::PropertyName)
            return t.name;
        if (t.type == JsonTokenType::StartObject || t.type == JsonTokenType::StartArray || t.type == JsonTokenType::EndObject ||
            t.type == JsonTokenType::EndArray)
            return NullToken();
        return *t.value;
    }

    bool JsonReader::Read()
    {
        if (m_Index < m_Tokens.size())
            ++m_Index;
        return m_Index < m_Tokens.size();
    }

    JsonToken JsonReader::LoadToken()
    {
        if (m_Index >= m_Tokens.size())
            Fail("Unexpected end of JSON while loading a token");
        if (m_Tokens[m_Index].type == JsonTokenType::PropertyName)
            ++m_Index;
        const Token& t = m_Tokens[m_Index];
        if (t.type == JsonTokenType::EndObject || t.type == JsonTokenType::EndArray)
            Fail("No value to load at " + t.path);
        JsonToken copy = *t.value;
        m_Index = t.end;
        return copy;
    }

    int JsonReader::Depth() const { return m_Index < m_Tokens.size() ? m_Tokens[m_Index].depth : 0; }

    std::string JsonReader::Path() const { return m_Index < m_Tokens.size() ? m_Tokens[m_Index].path : std::string(); }

    // ---- writer ----

    JsonToken& JsonWriter::Add(JsonToken value)
    {
        if (m_Stack.empty())
        {
            if (m_HasRoot)
                Fail("JsonWriter: a second value after the first was complete");
            m_Root = std::move(value);
            m_HasRoot = true;
            return m_Root;
        }
        JsonToken& top = *m_Stack.back();
        if (top.is_object())
        {
            if (!m_HasName)
                Fail("JsonWriter: a value inside an object needs a property name first");
            m_HasName = false;
            JsonToken& slot = top[m_Name];
            slot = std::move(value);
            return slot;
        }
        top.push_back(std::move(value));
        return top.back();
    }

    void JsonWriter::WriteStartObject() { m_Stack.push_back(&Add(JsonToken::object())); }

    void JsonWriter::WriteStartArray() { m_Stack.push_back(&Add(JsonToken::array())); }

    void JsonWriter::WriteEndObject()
    {
        if (m_Stack.empty() || !m_Stack.back()->is_object() || m_HasName)
            Fail("JsonWriter: an object end without a matching start");
        m_Stack.pop_back();
    }

    void JsonWriter::WriteEndArray()
    {
        if (m_Stack.empty() || !m_Stack.back()->is_array())
            Fail("JsonWriter: an array end without a matching start");
        m_Stack.pop_back();
    }

    void JsonWriter::WritePropertyName(std::string_view name)
    {
        if (m_Stack.empty() || !m_Stack.back()->is_object() || m_HasName)
            Fail("JsonWriter: a property name outside an object");
        m_Name = std::string(name);
        m_HasName = true;
    }

    void JsonWriter::WriteNull() { Add(nullptr); }
    void JsonWriter::WriteValue(bool value) { Add(value); }
    void JsonWriter::WriteValue(int64_t value) { Add(value); }
    void JsonWriter::WriteValue(uint64_t value) { Add(value); }
    void JsonWriter::WriteValue(double value) { Add(DoubleToken(value)); }
    void JsonWriter::WriteValue(std::string_view value) { Add(std::string(value)); }
    void JsonWriter::WriteToken(const JsonToken& token) { Add(token); }
}
