#pragma once

// Sets the serialized fields of the scene's script instances by name, as the
// scene's author would: object references, texts and lists of references.
// Each value is then written by the managed-field transfer. A host without
// instance (its class not in this build) is passed over; a field missing from
// its class, or of another type, is an error.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

class Object;
class MonoBehaviour;
class TextAsset;

namespace PlayerDataBuild
{
    class SceneFields
    {
    public:
        explicit SceneFields(std::string& error) : m_Error(error) {}

        void SetObject(MonoBehaviour* host, const char* field, Object* value);
        void SetObject(MonoBehaviour* host, const char* field, const std::map<std::string, TextAsset*>& texts,
                       const char* key);
        void SetText(MonoBehaviour* host, const char* field, const char* text);
        // A new list or array of the field's type holding the values in
        // order (the hosts without instance left out).
        void SetList(MonoBehaviour* host, const char* field, std::initializer_list<MonoBehaviour*> values);

        bool ok() const { return m_Error.empty(); }

    private:
        mrt::FieldInfo* Field(MonoBehaviour* host, const char* field);
        void SetArray(MonoBehaviour* host, const char* field, mrt::FieldInfo& info,
                      const std::vector<mrt::Ref<mrt::Object>>& items);
        void Fail(MonoBehaviour* host, const char* field, const char* why);

        std::string& m_Error;
    };
}
