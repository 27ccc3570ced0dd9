#pragma once

// VezozEngine.WWWForm: form fields and binary parts, given out as an
// url-encoded body or, once a binary part was added, as a multipart
// form-data body under the form's random 40-character boundary, with the
// matching content type.

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/String.h"

namespace VezozEngine
{
    class WWWForm final : public mrt::Object
    {
        MRT_CLASS(WWWForm, mrt::Object)
    public:
        // The boundary comes from the engine's shared random generator.
        WWWForm();

        void AddField(const mrt::Ref<mrt::String>& fieldName, const mrt::Ref<mrt::String>& value);
        void AddField(const mrt::Ref<mrt::String>& fieldName, const mrt::Ref<mrt::String>& value, const mrt::Ref<mrt::Encoding>& encoding);
        // The form counts as holding files before null contents raise the
        // null-reference error. A null file name is the field's name with
        // ".png" or ".dat"; a null media type follows the PNG signature.
        void AddBinaryData(const mrt::Ref<mrt::String>& fieldName, const mrt::Ref<mrt::Array<uint8_t>>& contents,
                           const mrt::Ref<mrt::String>& fileName = nullptr, const mrt::Ref<mrt::String>& mimeType = nullptr);

        // Made again at every read from the fields as they stand.
        mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> get_headers() const;
        mrt::Ref<mrt::Array<uint8_t>> get_data() const;
        bool ContainsFiles() const { return containsFiles; }
        mrt::Ref<mrt::String> Boundary() const;

        static void Bind(mrt::ClassBuilder<WWWForm>& c);

    private:
        mrt::Ref<mrt::List<mrt::Ref<mrt::Array<uint8_t>>>> formData;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> fieldNames;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> fileNames;
        mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> types;
        uint8_t boundary[40] = {};
        bool containsFiles = false;
    };
} // namespace VezozEngine
