#include "managed/engine/VezozWebRequest/WWWForm.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/VezozWebRequest/WWWTranscoder.h"

namespace VezozEngine
{
    namespace
    {
        constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
        constexpr std::string_view kCrlf = "\r\n";

        void Append(std::vector<uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
        void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
        void Append(std::vector<uint8_t>& out, const mrt::Ref<mrt::Array<uint8_t>>& bytes)
        {
            const auto* data = static_cast<const uint8_t*>(bytes->Data());
            out.insert(out.end(), data, data + bytes->LongLength());
        }

        // A header value's name as it may stand between quotes: an RFC 2047
        // encoded word when it is not plain seven-bit text or holds "=?".
        void AppendHeaderName(std::vector<uint8_t>& out, const mrt::Ref<mrt::String>& name)
        {
            const std::string utf8 = name->ToUtf8();
            bool plain = utf8.find("=?") == std::string::npos;
            for (unsigned char c : utf8)
                plain = plain && c >= 32 && c <= 126;
            if (plain)
                Append(out, utf8);
            else
            {
                Append(out, "=?utf-8?Q?");
                Append(out, WWWTranscoder::QPEncode(name, mrt::Encoding::UTF8())->ToUtf8());
                Append(out, "?=");
            }
        }

        std::vector<uint8_t> UrlEncoded(const uint8_t* bytes, size_t length)
        {
            return WWWTranscoder::EncodeBytes(bytes, length, WWWTranscoder::kUrlEscape, WWWTranscoder::kUrlSpace,
                                              WWWTranscoder::kUrlForbidden, false);
        }
    }

    WWWForm::WWWForm()
        : formData(mrt::New<mrt::List<mrt::Ref<mrt::Array<uint8_t>>>>()), fieldNames(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()),
          fileNames(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), types(mrt::New<mrt::List<mrt::Ref<mrt::String>>>())
    {
        for (uint8_t& c : boundary)
        {
            int32_t draw = Random::Range(48, 110);
            if (draw >= 58)
                draw += draw + 7 <= 90 ? 7 : 13;
            c = (uint8_t)draw;
        }
    }

    mrt::Ref<mrt::String> WWWForm::Boundary() const
    {
        return mrt::String::FromUtf8(std::string_view(reinterpret_cast<const char*>(boundary), sizeof boundary));
    }

    void WWWForm::AddField(const mrt::Ref<mrt::String>& fieldName, const mrt::Ref<mrt::String>& value)
    {
        AddField(fieldName, value, mrt::Encoding::UTF8());
    }

    void WWWForm::AddField(const mrt::Ref<mrt::String>& fieldName, const mrt::Ref<mrt::String>& value, const mrt::Ref<mrt::Encoding>& encoding)
    {
        if (!encoding)
            mrt::ThrowNullReference();
        fieldNames->Add(fieldName);
        fileNames->Add(nullptr);
        formData->Add(encoding->GetBytes(value));
        types->Add(mrt::Str("text/plain; charset=\"" + encoding->get_WebName()->ToUtf8() + "\""));
    }

    void WWWForm::AddBinaryData(const mrt::Ref<mrt::String>& fieldName, const mrt::Ref<mrt::Array<uint8_t>>& contents,
                                const mrt::Ref<mrt::String>& fileName, const mrt::Ref<mrt::String>& mimeType)
    {
        containsFiles = true;
        if (!contents)
            mrt::ThrowNullReference();
        const bool png = contents->LongLength() > 8 && std::memcmp(contents->Data(), kPngSignature, sizeof kPngSignature) == 0;
        mrt::Ref<mrt::String> file = fileName;
        if (!file)
            file = mrt::Str(mrt::ToUtf8(fieldName) + (png ? ".png" : ".dat"));
        mrt::Ref<mrt::String> type = mimeType;
        if (!type)
            type = mrt::Str(png ? "image/png" : "application/octet-stream");
        fieldNames->Add(fieldName);
        fileNames->Add(file);
        formData->Add(contents);
        types->Add(type);
    }

    mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> WWWForm::get_headers() const
    {
        auto headers = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>();
        if (containsFiles)
            headers->Add(mrt::Str("Content-Type"), mrt::Str("multipart/form-data; boundary=\"" + Boundary()->ToUtf8() + "\""));
        else
            headers->Add(mrt::Str("Content-Type"), mrt::Str("application/x-www-form-urlencoded"));
        return headers;
    }

    mrt::Ref<mrt::Array<uint8_t>> WWWForm::get_data() const
    {
        std::vector<uint8_t> out;
        out.reserve(1024);
        const std::string_view bound(reinterpret_cast<const char*>(boundary), sizeof boundary);
        if (containsFiles)
        {
            for (int32_t i = 0; i < fieldNames->Count(); ++i)
            {
                Append(out, kCrlf);
                Append(out, "--");
                Append(out, bound);
                Append(out, kCrlf);
                Append(out, "Content-Type: ");
                Append(out, mrt::ToUtf8((*types)[i]));
                Append(out, kCrlf);
                Append(out, "Content-disposition: form-data; name=\"");
                AppendHeaderName(out, (*fieldNames)[i]);
                Append(out, "\"");
                if ((*fileNames)[i])
                {
                    Append(out, "; filename=\"");
                    AppendHeaderName(out, (*fileNames)[i]);
                    Append(out, "\"");
                }
                Append(out, kCrlf);
                Append(out, kCrlf);
                Append(out, (*formData)[i]);
            }
            Append(out, kCrlf);
            Append(out, "--");
            Append(out, bound);
            Append(out, "--");
            Append(out, kCrlf);
        }
        else
        {
            for (int32_t i = 0; i < fieldNames->Count(); ++i)
            {
                if (i > 0)
                    out.push_back('&');
                const std::string name = mrt::ToUtf8((*fieldNames)[i]);
                Append(out, UrlEncoded(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
                out.push_back('=');
                const mrt::Ref<mrt::Array<uint8_t>>& value = (*formData)[i];
                Append(out, UrlEncoded(static_cast<const uint8_t*>(value->Data()), (size_t)value->LongLength()));
            }
        }
        mrt::Ref<mrt::Array<uint8_t>> array = mrt::Array<uint8_t>::New((int32_t)out.size());
        if (!out.empty())
            std::memcpy(array->Data(), out.data(), out.size());
        return array;
    }

    void WWWForm::Bind(mrt::ClassBuilder<WWWForm>& c)
    {
        c.Method("AddField", static_cast<void (WWWForm::*)(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&)>(&WWWForm::AddField));
        c.Method("AddBinaryData", &WWWForm::AddBinaryData);
        c.Method("get_headers", &WWWForm::get_headers);
        c.Method("get_data", &WWWForm::get_data);
    }
} // namespace VezozEngine
