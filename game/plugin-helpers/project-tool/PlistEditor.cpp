/*
 * Reads the property list at m_Path, applies a table of entries to it in memory and writes it back
 * if something changed. Apply drives the work: it hands each entry to ApplyEntry, which either
 * replaces a top-level value or passes the URL types on to MergeUrlTypes. The steps share
 * m_Modified, which tells Apply at the end whether to write. An entry that raises stops the run
 * before that write, so entries applied ahead of it do not reach the file either.
 */
#include "game/plugin-helpers/project-tool/PlistEditor.h"

#include "Platform/ManagedRuntime/Exception.h"
#include "game/plugin-helpers/project-tool/ProjectText.h"
#include "managed/engine/Debug.h"

namespace Game::ProjectTool
{
    void PlistEditor::Apply(const mrt::Ref<JsonTable>& entries)
    {
        const mrt::Ref<PlistDictionary> plist = mrt::Cast<PlistDictionary>(PlistCodec::Read(m_Path));
        if (!plist)
            mrt::Throw<mrt::InvalidCastException>("The property list holds no dictionary.");
        entries->ForEach([&](const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value) { ApplyEntry(key, value, *plist); });
        if (m_Modified)
            PlistCodec::WriteXml(plist, m_Path);
    }

    void PlistEditor::ApplyEntry(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value, PlistDictionary& plist)
    {
        VezozEngine::Debug::Log(mrt::Str("Property list: applying " + key->ToUtf8()));
        // The URL types are the one entry that comes as an array; every other key must carry an
        // object, as the cast below demands.
        if (mrt::String::Equals(key, ProjectText(kUrlTypesSection)))
        {
            MergeUrlTypes(mrt::Cast<JsonList>(value), plist);
            return;
        }
        const mrt::Ref<JsonTable> object = mrt::Cast<JsonTable>(value);
        if (!object)
            mrt::Throw<mrt::InvalidCastException>("A property-list entry of a mod is no object.");
        plist.Set(key, JsonObjectToDictionary(*object));
        m_Modified = true;
    }

    void PlistEditor::MergeUrlTypes(const mrt::Ref<JsonList>& records, PlistDictionary& plist)
    {
        if (!records)
            mrt::Throw<mrt::InvalidCastException>("The URL types of a mod are no array.");
        // An array already in the list is edited in place through this reference; without one, the
        // merge starts from an empty array.
        mrt::Ref<PlistArray> list;
        if (mrt::Ref<mrt::Object> stored; plist.TryGetValue(ProjectText(kUrlTypesKey), stored))
            list = mrt::Cast<PlistArray>(stored);
        if (!list)
            list = mrt::New<PlistArray>();
        for (int32_t i = 0; i < records->Count(); ++i)
        {
            const mrt::Ref<JsonTable> record = mrt::Cast<JsonTable>((*records)[i]);
            if (!record)
                mrt::Throw<mrt::InvalidCastException>("A URL type of a mod is no object.");
            mrt::Ref<mrt::Object> v;
            record->TryGetValue(ProjectText(kModRole), v);
            mrt::Ref<mrt::String> role = mrt::Cast<mrt::String>(v);
            if (mrt::String::IsNullOrEmpty(role))
                role = ProjectText(kDefaultRole);
            // Cleared so that a record without a name cannot pick up the role left in v by the
            // lookup above.
            v = nullptr;
            record->TryGetValue(ProjectText(kModName), v);
            const mrt::Ref<mrt::String> name = mrt::Cast<mrt::String>(v);
            const mrt::Ref<JsonList> modSchemes = mrt::Cast<JsonList>(record->Get(ProjectText(kModSchemes)));
            if (!modSchemes)
                mrt::ThrowNullReference();
            // Built anew for each record, so a matching URL type has its schemes replaced, not
            // extended: stored schemes a and b with a mod's c end up as c alone.
            mrt::Ref<PlistArray> schemes = mrt::New<PlistArray>();
            for (int32_t s = 0; s < modSchemes->Count(); ++s)
                schemes->Add(mrt::Cast<mrt::String>((*modSchemes)[s]));
            // The search also sees records added earlier in this loop, so a second mod record with
            // the same name overwrites the first instead of adding a twin.
            if (mrt::Ref<PlistDictionary> found = FindUrlType(list, name))
            {
                found->Set(ProjectText(kRoleKey), role);
                found->Set(ProjectText(kSchemesKey), schemes);
            }
            else
            {
                mrt::Ref<PlistDictionary> added = mrt::New<PlistDictionary>();
                added->Add(ProjectText(kRoleKey), role);
                added->Add(ProjectText(kNameKey), name);
                added->Add(ProjectText(kSchemesKey), schemes);
                list->Add(added);
            }
            m_Modified = true;
        }
        // Puts a newly made array into the dictionary. With no records m_Modified is left as it
        // was, so this step alone does not cause a write.
        plist.Set(ProjectText(kUrlTypesKey), list);
    }

    // Returns the first record whose name matches, as a reference to the stored dictionary, so the
    // caller's Set calls change the array's own entry.
    mrt::Ref<PlistDictionary> PlistEditor::FindUrlType(const mrt::Ref<PlistArray>& records, const mrt::Ref<mrt::String>& name)
    {
        if (!records)
            return nullptr;
        for (int32_t i = 0; i < records->Count(); ++i)
        {
            const mrt::Ref<PlistDictionary> record = mrt::Cast<PlistDictionary>((*records)[i]);
            if (!record)
                mrt::Throw<mrt::InvalidCastException>("A URL type of the property list is no dictionary.");
            if (mrt::String::Equals(mrt::Cast<mrt::String>(record->Get(ProjectText(kNameKey))), name))
                return record;
        }
        return nullptr;
    }

    // Rebuilds the top level only: nested values are handed over as the same references.
    mrt::Ref<PlistDictionary> PlistEditor::JsonObjectToDictionary(const JsonTable& object)
    {
        mrt::Ref<PlistDictionary> out = mrt::New<PlistDictionary>();
        object.ForEach([&out](const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value) { out->Add(key, value); });
        return out;
    }
}
