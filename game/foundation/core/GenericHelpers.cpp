/*
 * Turns runtime reflection data into something a person can read: an object's public getters
 * become a dictionary of property name to text, and an enumeration's values become rows of picker
 * buttons.
 */
#include "game/foundation/core/GenericHelpers.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "managed/engine/IMGUI/GUILayout.h"

namespace Game
{
    mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> GenericHelpers::PropertiesToDictionary(const mrt::Ref<mrt::Object>& obj)
    {
        auto values = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>();
        if (!obj)
            return values;
        // A property is its getter: a public instance method "get_<Name>"
        // without parameters. The class's own come first; an override is
        // listed once.
        std::set<std::string> seen;
        for (const mrt::ClassInfo* klass = obj->GetClass(); klass != nullptr; klass = klass->Parent())
            for (const mrt::MethodInfo* method : klass->Methods())
            {
                const std::string& name = method->Name();
                // The name must be longer than the prefix, since a bare "get_" would leave an
                // empty key.
                if (name.size() <= 4 || name.compare(0, 4, "get_") != 0 || method->IsStatic() || method->ParameterCount() != 0 ||
                    (method->Flags() & mrt::MethodAttributes::AccessMask) != mrt::MethodAttributes::Public || method->ReturnType() == nullptr)
                    continue;
                // Names are recorded only after the filter above, so a static or non-public method
                // in a derived class does not hide a base getter of the same name.
                if (!seen.insert(name).second)
                    continue;
                mrt::Ref<mrt::Exception> exception;
                // A getter takes no parameters; the single null slot is there because a C++ array
                // cannot be empty.
                void* arguments[] = {nullptr};
                const mrt::Ref<mrt::Object> value = method->Invoke(obj.Get(), arguments, &exception);
                // One failing getter ends the whole conversion: the caller gets the exception and
                // none of the values read so far.
                if (exception)
                    mrt::Throw(exception);
                values->Set(mrt::Str(std::string_view(name).substr(4)), value ? value->ToString() : nullptr);
            }
        return values;
    }

    void GenericHelpers::DrawEnumPicker(const mrt::ClassInfo& enumClass, int64_t& value)
    {
        namespace VE = VezozEngine;
        // The class library lists an enumeration's values by unsigned magnitude.
        std::vector<std::pair<std::string, int64_t>> values = enumClass.EnumValues();
        // Compared as unsigned, -1 comes after every non-negative value. The stable sort keeps
        // names that share a value in their listed order.
        std::stable_sort(values.begin(), values.end(),
                         [](const auto& a, const auto& b) { return (uint64_t)a.second < (uint64_t)b.second; });
        const mrt::Ref<mrt::String> marker = mrt::Str(kPickerMarker);
        VE::GUILayout::BeginHorizontal();
        for (size_t i = 0; i < values.size(); ++i)
        {
            // A new row starts before i = 6, 13, 20 and so on, so 16 values give rows of 6, 7 and
            // 3.
            if ((i + 1) % 7 == 0)
            {
                VE::GUILayout::EndHorizontal();
                VE::GUILayout::BeginHorizontal();
            }
            // A press below changes value at once, so the buttons after it in the same pass are
            // already compared with the new value.
            const mrt::Ref<mrt::String> mark = values[i].second == value ? marker : mrt::String::Empty();
            const mrt::Ref<mrt::String> label = mark + mrt::Str(values[i].first) + mark;
            if (VE::GUILayout::Button(label, VE::GUILayout::Options({VE::GUILayout::Height(40.0f)})))
                value = values[i].second;
        }
        VE::GUILayout::EndHorizontal();
    }
}
