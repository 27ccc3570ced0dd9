#include "managed/engine/BuildManifest/ManifestJson.h"

namespace VezozEngine::CloudBuild
{
    mrt::Ref<mrt::Object> ManifestJson::Deserialize(const mrt::Ref<mrt::String>& json)
    {
        if (!json)
            return nullptr;
        return Reader::Parse(json);
    }

    mrt::Ref<mrt::String> ManifestJson::Serialize(const mrt::Ref<mrt::Object>& obj) { return Writer::Serialize(obj); }

    mrt::Ref<mrt::Object> ManifestJson::Reader::Parse(const mrt::Ref<mrt::String>& json)
    {
        mrt::Ref<Reader> reader = mrt::New<Reader>(json->View());
        try
        {
            mrt::Ref<mrt::Object> value = LenientJson::Read(reader->m_Text, LenientJson::ShortEscape::Fails);
            reader->Dispose();
            return value;
        }
        catch (...)
        {
            reader->Dispose();
            throw;
        }
    }

    mrt::Ref<mrt::String> ManifestJson::Writer::Serialize(const mrt::Ref<mrt::Object>& obj)
    {
        mrt::Ref<Writer> writer = mrt::New<Writer>();
        writer->m_Builder = LenientJson::Write(obj);
        return mrt::String::New(writer->m_Builder);
    }
}
