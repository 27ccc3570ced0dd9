#pragma once

// Sets the serialized fields of the scene's script instances by name, as the
// scene's author would: object and component references, texts, numbers,
// switches, enumerations, colours, vectors and lists of references. Each
// value is then written by the managed-field transfer. A host without
// instance (its class not in this build) is passed over; a field missing
// from its class is noted and passed over (classes grow with the game); a
// value of another type than the field's is an error, the first one kept.
// A field is named as declared ("m_Color") or by a dotted path into a
// field's object or value ("m_FontData.m_FontSize", "m_Colors.m_NormalColor").

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"

class Object;
class MonoBehaviour;
class TextAsset;

namespace PlayerDataBuild
{
    class SceneFields
    {
    public:
        explicit SceneFields(std::string& error) : m_Error(error) {}

        // A reference to a game object, a component (native or script) or an asset.
        void SetObject(MonoBehaviour* host, const char* field, Object* value);
        void SetObject(MonoBehaviour* host, const char* field, const std::map<std::string, TextAsset*>& texts,
                       const char* key);
        void SetText(MonoBehaviour* host, const char* field, const char* text);
        // Any integer or floating-point field (a whole value for an integer
        // field, within its range).
        void SetNumber(MonoBehaviour* host, const char* field, double value);
        void SetBool(MonoBehaviour* host, const char* field, bool value);
        // An enumeration field, by its underlying value.
        void SetEnum(MonoBehaviour* host, const char* field, int64_t value);
        // A Color or a Color32 field (each channel rounded to 8 bits for the latter).
        void SetColor(MonoBehaviour* host, const char* field, VezozEngine::Color value);
        void SetVector(MonoBehaviour* host, const char* field, VezozEngine::Vector2 value);
        void SetVector(MonoBehaviour* host, const char* field, VezozEngine::Vector3 value);
        void SetVector(MonoBehaviour* host, const char* field, VezozEngine::Vector4 value);
        // A new list or array of the field's type holding the values in
        // order (the hosts without instance left out).
        void SetList(MonoBehaviour* host, const char* field, std::initializer_list<MonoBehaviour*> values);
        // A list of any scene objects or assets (transforms, sprites, components).
        void SetObjects(MonoBehaviour* host, const char* field, const std::vector<Object*>& values);
        // A list of vectors or of colours (the runtime's generic list of the value type).
        void SetVectors(MonoBehaviour* host, const char* field, const std::vector<VezozEngine::Vector2>& values);
        void SetColors(MonoBehaviour* host, const char* field, const std::vector<VezozEngine::Color>& values);
        // A list or array of texts.
        void SetTexts(MonoBehaviour* host, const char* field, const std::vector<std::string>& values);
        // A list or array of managed values made by the caller (records of
        // the field's element class, which reach scene objects through Managed).
        void SetManagedList(MonoBehaviour* host, const char* field, const std::vector<mrt::Ref<mrt::Object>>& values);
        // A managed object made by the caller (a curve) into a field of its class.
        void SetManaged(MonoBehaviour* host, const char* field, const mrt::Ref<mrt::Object>& value);

        // The managed side of a scene object: a script host's instance, any
        // other object's wrapper; null for null.
        static mrt::Ref<mrt::Object> Managed(Object* object);

        bool ok() const { return m_Error.empty(); }

        // A field found by name (or dotted path) and where its value lives.
        struct Slot
        {
            mrt::FieldInfo* info = nullptr;
            void* address = nullptr;
        };

    private:
        Slot Field(MonoBehaviour* host, const char* field);
        template <class T> void SetValue(MonoBehaviour* host, const char* field, const T& value);
        void SetValueList(MonoBehaviour* host, const char* field, mrt::ClassInfo* valueClass, const void* values, size_t count, size_t size,
                          const char* expected);
        void SetArray(MonoBehaviour* host, const char* field, const Slot& slot,
                      const std::vector<mrt::Ref<mrt::Object>>& items);
        void Fail(MonoBehaviour* host, const char* field, const char* why);

        std::string& m_Error;
    };
}
