/*
 * Keeps build values in a dictionary and mirrors them as JSON text, which is the part that is
 * serialized. RestoreEntries goes from the text to the dictionary when the object wakes, while
 * SetEntry and ClearEntries change the dictionary first and then replace the text. Lookups read
 * the dictionary alone. LoadManifest supplies the object, from the resources or newly created, and
 * Bind and RegisterCloudBuildClasses make it known to the scripting runtime.
 */
#include "managed/engine/BuildManifest/BuildManifest.h"

#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/Resources.h"

namespace VezozEngine::CloudBuild
{
    void BuildManifest::RestoreEntries()
    {
        if (!manifestText)
            return;
        mrt::Ref<mrt::Object> read = ManifestJson::Deserialize(manifestText);
        // The cast yields null for a null result as well as for another type. On success the
        // dictionary is replaced, not merged, so a reference taken earlier through GetEntries
        // stays with the old one.
        if (auto* table = dynamic_cast<ManifestObject*>(read.Get()))
            entries = mrt::Ref<ManifestObject>(table);
    }

    mrt::Ref<BuildManifest> BuildManifest::LoadManifest() { return LoadManifest(mrt::String::New(kDefaultPath)); }

    mrt::Ref<BuildManifest> BuildManifest::LoadManifest(const mrt::Ref<mrt::String>& path)
    {
        const mrt::Ref<BuildManifest> loaded = mrt::Cast<BuildManifest>(Resources::Load(path, mrt::TypeOf<BuildManifest>::Get()->GetTypeObject()));
        // Uses the engine's own equality operator rather than a plain test of the reference.
        if (VezozEngine::Object::op_Equality(loaded, nullptr))
        {
            Debug::Log(mrt::Format(u"No build manifest was found at: {0}", path));
            return ScriptableObject::CreateInstance<BuildManifest>();
        }
        return loaded;
    }

    void BuildManifest::SetEntry(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value)
    {
        entries->Set(key, value);
        // The whole dictionary is written out again for a single changed entry.
        manifestText = ManifestJson::Serialize(entries);
    }

    void BuildManifest::SetEntries(const mrt::Ref<ManifestObject>& source)
    {
        if (!source)
            return;
        // This merges: entries that the source does not name are kept. The text is rewritten after
        // each pair, so 100 pairs mean 100 serializations.
        for (const auto& pair : *source)
            SetEntry(pair.Key, pair.Value);
    }

    mrt::Ref<mrt::String> BuildManifest::GetValue(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& fallback)
    {
        mrt::Ref<mrt::Object> stored;
        if (!entries->TryGetValue(key, stored))
            return fallback;
        return stored->ToString();
    }

    mrt::Ref<mrt::String> BuildManifest::GetValue(const mrt::Ref<mrt::String>& key)
    {
        // Null can mark a missing key here, because a stored null raises in the other overload
        // instead of coming back.
        mrt::Ref<mrt::String> value = GetValue(key, nullptr);
        if (!value)
            mrt::Throw<mrt::SystemException>(mrt::Format(u"The build manifest has no entry for the key: {0}", key));
        return value;
    }

    // The typed GetValue in the header ends here both for a missing key and for a value of another
    // type, hence the wording of the message.
    void BuildManifest::ThrowMissingKey(const mrt::Ref<mrt::String>& key)
    {
        mrt::Throw<mrt::KeyNotFoundException>(mrt::Format(u"The build manifest has no entry of that type for the key: {0}", key));
    }

    void BuildManifest::ClearEntries()
    {
        // Emptied in place, so references handed out by GetEntries see the change as well.
        entries->Clear();
        manifestText = mrt::String::New(kInitialText);
    }

    mrt::Ref<mrt::String> BuildManifest::ToString() const
    {
        std::u16string text = u"Build manifest:";
        // An entry a with the value 1 adds a line reading a: 1 below the heading.
        for (const auto& pair : *entries)
            text += mrt::Format(u"\n{0}: {1}", pair.Key, pair.Value)->View();
        return mrt::String::New(text);
    }

    void BuildManifest::Bind(mrt::ClassBuilder<BuildManifest>& c)
    {
        c.Field("manifestText", &BuildManifest::manifestText).Private().Attr<SerializeField>();
        // Left out of serialization, so a loaded object has its entries only after RestoreEntries
        // has read the text.
        c.Field("entries", &BuildManifest::entries).Private().NonSerialized();
        // The same method is bound twice: as the awake message and under its own name.
        c.Method("Awake", &BuildManifest::RestoreEntries);
        c.Method("RestoreEntries", &BuildManifest::RestoreEntries);
        // GetValue is overloaded, so the cast is needed to pick the member function to bind.
        c.Method("GetValue",
                 static_cast<mrt::Ref<mrt::String> (BuildManifest::*)(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&)>(
                     &BuildManifest::GetValue))
            .Attr<mrt::ObsoleteAttribute>("Use GetValue<type>(string, object) instead.");
        c.Method("GetValue", static_cast<mrt::Ref<mrt::String> (BuildManifest::*)(const mrt::Ref<mrt::String>&)>(&BuildManifest::GetValue))
            .Attr<mrt::ObsoleteAttribute>("Use GetValue<type>(string) instead.");
    }

    void RegisterCloudBuildClasses(mrt::Assembly& assembly)
    {
        assembly.Register<ManifestJson>("VezozEngine.CloudBuild", "ManifestJson");
        assembly.Register<ManifestJson::Reader>("VezozEngine.CloudBuild", "ManifestJson/Reader");
        assembly.Register<ManifestJson::Writer>("VezozEngine.CloudBuild", "ManifestJson/Writer");
        assembly.Register<BuildManifest>("VezozEngine.CloudBuild", "BuildManifest");
    }
}
