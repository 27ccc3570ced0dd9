#pragma once

// VezozEngine.CloudBuild.BuildManifest: key/value pairs describing the build,
// kept as JSON text (the stored state) and as a dictionary rebuilt from it
// when the object wakes. After that the dictionary leads and the text follows
// every change. Its own small assembly, "VezozEngine.CloudBuild.dll".

#include "managed/engine/BuildManifest/ManifestJson.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace VezozEngine::CloudBuild
{
    class BuildManifest final : public ScriptableObject
    {
        MRT_CLASS(BuildManifest, ScriptableObject)
    public:
        static constexpr char16_t kInitialText[] = u"{}";
        static constexpr char16_t kDefaultPath[] = u"BuildManifest";

        mrt::Ref<mrt::String> manifestText = mrt::String::New(kInitialText);
        mrt::Ref<ManifestObject> entries = mrt::New<ManifestObject>();

        // The awake message; a text whose top value is no object leaves the
        // entries as they are.
        void RestoreEntries();
        // Never null: without a manifest at the path a new, empty one.
        static mrt::Ref<BuildManifest> LoadManifest();
        static mrt::Ref<BuildManifest> LoadManifest(const mrt::Ref<mrt::String>& path);

        void SetEntry(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value);
        void SetEntries(const mrt::Ref<ManifestObject>& source);
        // The stored value's text, else the fallback; a stored null raises
        // NullReferenceException.
        mrt::Ref<mrt::String> GetValue(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& fallback);
        // KeyNotFoundException naming the key when it is missing.
        mrt::Ref<mrt::String> GetValue(const mrt::Ref<mrt::String>& key);
        template<class T>
        bool TryGetValue(const mrt::Ref<mrt::String>& key, T& value)
        {
            // A value that is missing or does not convert comes back as the
            // type's null.
            value = T{};
            mrt::Ref<mrt::Object> stored;
            if (!entries->TryGetValue(key, stored))
                return false;
            if constexpr (mrt::detail::IsRef<T>::value)
            {
                using Target = typename T::element_type;
                if (stored && !mrt::TypeOf<Target>::Get()->IsInstance(stored.Get()))
                    return false;
                value = mrt::Cast<Target>(stored);
            }
            else
            {
                if (!stored || stored->GetClass() != mrt::TypeOf<T>::Get())
                    return false;
                value = mrt::Unbox<T>(stored);
            }
            return true;
        }
        // KeyNotFoundException naming the key when it is missing or of
        // another type.
        template<class T>
        T GetValue(const mrt::Ref<mrt::String>& key)
        {
            T value{};
            if (!TryGetValue(key, value))
                ThrowMissingKey(key);
            return value;
        }
        void ClearEntries();
        mrt::Ref<ManifestObject> GetEntries() { return entries; }
        mrt::Ref<mrt::String> ToJsonText() { return ManifestJson::Serialize(entries); }
        mrt::Ref<mrt::String> ToString() const override;

        static void Bind(mrt::ClassBuilder<BuildManifest>& c);

    private:
        [[noreturn]] static void ThrowMissingKey(const mrt::Ref<mrt::String>& key);
    };

    void RegisterCloudBuildClasses(mrt::Assembly& assembly);
}
