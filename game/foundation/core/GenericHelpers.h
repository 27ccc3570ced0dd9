#pragma once

// Generic helper operations written once over a type parameter: two list
// edits, an asset indexing step and a few component utilities of the panels.
// (The null-safe invocations with arguments are the framework's, on
// CommonUtils.)

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/List.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/Scripting/Resources.h"

namespace Game
{
    class GenericHelpers final
    {
    public:
        using Log = mrt::Ref<TallowinCommonCore::Logger>;

        static constexpr const char16_t* kMissingAsset = u"Asset missing in list ";
        static constexpr const char16_t* kCountPrefix = u"Expected ";
        static constexpr const char16_t* kCountMiddle = u" entries in ";
        static constexpr const char16_t* kNullRecord = u"A record of the list is null";
        static constexpr const char16_t* kNoItemPrefix = u"No item for record ";
        static constexpr const char16_t* kNoItemMiddle = u" at index ";
        static constexpr const char16_t* kDeadItem = u"The item of record is missing: ";
        static constexpr const char16_t* kNoKeySelector = u"GroupBy needs a key selector";

        // The new item takes the old one's place; an absent item changes nothing.
        template<class T>
        static void ReplaceItem(const mrt::Ref<mrt::List<T>>& list, const T& oldItem, const T& newItem)
        {
            if (!list->Contains(oldItem))
                return;
            int32_t index = list->IndexOf(oldItem);
            list->RemoveAt(index);
            list->Insert(index, newItem);
        }
        template<class T>
        static void MoveItemToEnd(const mrt::Ref<mrt::List<T>>& list, const T& item)
        {
            if (!list->Contains(item))
                return;
            list->Remove(item);
            list->Add(item);
        }

        // Each live asset under its object name (a later one of the same name
        // replaces an earlier one); a missing one is logged with the list's label.
        template<class T>
        static void IndexAssetsByName(const mrt::Ref<mrt::List<mrt::Ref<T>>>& assets,
                                      const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<T>>>& index,
                                      const mrt::Ref<mrt::String>& label, const Log& log)
        {
            for (int32_t i = 0; i < assets->Count(); ++i)
            {
                const mrt::Ref<T>& asset = (*assets)[i];
                if (VezozEngine::Object::op_Implicit(asset))
                    index->Set(asset->get_name(), asset);
                else
                    log->Error(mrt::String::Concat(mrt::Str(kMissingAsset), label));
            }
        }

        // Items up to lastIndex active, the rest inactive.
        template<class T>
        static void SetActiveUpTo(const mrt::Ref<mrt::List<mrt::Ref<T>>>& items, int32_t lastIndex)
        {
            for (int32_t i = 0; i < items->Count(); ++i)
                (*items)[i]->get_gameObject()->SetActive(i <= lastIndex);
        }
        template<class T>
        static void ExpectCount(const mrt::Ref<mrt::List<T>>& list, int32_t expected, const mrt::Ref<mrt::String>& label, const Log& log)
        {
            if (list->Count() == expected)
                return;
            log->Error(mrt::Format(u"{0}{1}{2}{3}", kCountPrefix, expected, kCountMiddle, label));
        }
        // Record i to item i; null records, records without an item and items
        // that no longer exist are logged and left out.
        template<class R, class I>
        static mrt::Ref<mrt::Dictionary<mrt::Ref<R>, mrt::Ref<I>>> MapRecordsToItems(const mrt::Ref<mrt::List<mrt::Ref<R>>>& records,
                                                                                   const mrt::Ref<mrt::List<mrt::Ref<I>>>& items, const Log& log)
        {
            auto map = mrt::New<mrt::Dictionary<mrt::Ref<R>, mrt::Ref<I>>>();
            for (int32_t i = 0; i < records->Count(); ++i)
            {
                const mrt::Ref<R>& record = (*records)[i];
                if (!record)
                    log->Error(mrt::Str(kNullRecord));
                else if (i >= items->Count())
                    log->Error(mrt::Format(u"{0}{1}{2}{3}", kNoItemPrefix, record->ToString(), kNoItemMiddle, i));
                else if (!VezozEngine::Object::op_Implicit((*items)[i]))
                    log->Error(mrt::String::Concat(mrt::Str(kDeadItem), record->ToString()));
                else
                    map->Set(record, (*items)[i]);
            }
            return map;
        }
        // Adds a T to the component's game object when it has none.
        template<class T>
        static void AddComponentIfMissing(const mrt::Ref<VezozEngine::Component>& component)
        {
            if (!VezozEngine::Object::op_Implicit(component))
                return;
            mrt::Ref<VezozEngine::GameObject> go = component->get_gameObject();
            if (!VezozEngine::Object::op_Implicit(go) || VezozEngine::Object::op_Implicit(go->GetComponent<T>()))
                return;
            go->AddComponent<T>();
        }
        // The elements under their keys, each key's list in the source order
        // and the keys in the order first met. A null selector is logged on
        // the helpers' channel (which must be set) and gives null.
        template<class T, class K>
        static mrt::Ref<mrt::Dictionary<K, mrt::Ref<mrt::List<T>>>> GroupBy(const mrt::Ref<mrt::List<T>>& list,
                                                                           const mrt::Ref<mrt::Delegate<K(T)>>& keySelector)
        {
            if (!keySelector)
            {
                s_Log->Error(mrt::Str(kNoKeySelector));
                return nullptr;
            }
            auto groups = mrt::New<mrt::Dictionary<K, mrt::Ref<mrt::List<T>>>>();
            for (int32_t i = 0; i < list->Count(); ++i)
            {
                const T item = (*list)[i];
                const K key = keySelector->Invoke(item);
                mrt::Ref<mrt::List<T>> group;
                if (!groups->TryGetValue(key, group))
                {
                    group = mrt::New<mrt::List<T>>();
                    groups->Add(key, group);
                }
                group->Add(item);
            }
            return groups;
        }
        // Every readable public instance property of the object's class, by
        // name, with its value's text (null for a null value); empty for null.
        static mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>> PropertiesToDictionary(const mrt::Ref<mrt::Object>& obj);

        // The debug overlay's picker: one button per value of the enumeration,
        // in the class library's order, six in the first row and seven in
        // each later one, the selected value between markers. A pressed
        // button's value is stored.
        static constexpr const char16_t* kPickerMarker = u"*";
        template<class E>
        static void DrawEnumPicker(E& value)
        {
            int64_t raw = static_cast<int64_t>(value);
            DrawEnumPicker(*mrt::TypeOf<E>::Get(), raw);
            value = static_cast<E>(raw);
        }
        static void DrawEnumPicker(const mrt::ClassInfo& enumClass, int64_t& value);

        // The channel the helpers log on.
        static inline Log s_Log;

        template<class T>
        static void UnloadAssets(const mrt::Ref<mrt::List<mrt::Ref<T>>>& assets)
        {
            for (const mrt::Ref<T>& asset : *assets)
                if (VezozEngine::Object::op_Implicit(asset))
                    VezozEngine::Resources::UnloadAsset(asset);
        }
    };
}
