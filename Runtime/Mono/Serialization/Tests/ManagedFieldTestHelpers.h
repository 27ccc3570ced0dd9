/*
 * Fixture and helpers that run one managed instance through the field transfer and hand back
 * something a test can compare: bytes, a type tree, a success flag or the names in a command list.
 * WriteFields makes the stream, ReadFields reads it back directly, and ReadWithTree reads it by a
 * TypeTree that BuildTree made from an instance of the stored layout. The fixture makes the
 * MonoManager before the test body and destroys it after the test's objects. Filled gives an
 * instance with known values for these round trips.
 */
#pragma once

// Streams, trees and lists of one managed instance, for the transfer tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Mono/Serialization/Tests/ManagedFieldTestSupport.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace MFTest
{
    class ManagedFieldTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            manager = CreateTestMonoManager();
            // The log is static and would otherwise carry entries over from the test before.
            // Item::s_Constructed is not reset, so compare it by difference.
            Item::s_Calls.clear();
        }
        // Destroys the objects in the order they were made and the manager last, so the manager
        // outlives them.
        void TearDown() override
        {
            for (Object* o : objects)
                DestroySingleObject(o);
            DestroySingleObject(manager);
        }
        // The fixture owns the result and destroys it in TearDown; a test that destroys it itself
        // would have it destroyed twice.
        template<class T>
        T* MakeObject()
        {
            T* o = CreateObjectOfType<T>();
            objects.push_back(o);
            return o;
        }
        MonoManager* manager = nullptr;
        std::vector<Object*> objects;
    };

    template<class T>
    mrt::Ref<T> NewScript()
    {
        return mrt::New<T>();
    }

    inline dynamic_array<uint8_t> WriteFields(mrt::Object* instance, uint32_t flags = 0)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(flags);
        writer.GetCachedWriter().Begin(&sink);
        TransferManagedFields(writer, instance, instance->GetClass(), nullptr);
        // End comes before data is returned, so the cached writer has finished with the sink by
        // then.
        writer.GetCachedWriter().End();
        return data;
    }

    // True when the whole stream was read without error.
    inline bool ReadFields(mrt::Object* instance, const dynamic_array<uint8_t>& data, uint32_t flags = 0)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader(flags);
        reader.Begin(&source, 0, data.size());
        TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
        // Errors and position are both checked: End gives the position reached, so a stream of 20
        // bytes of which 16 were read fails even when no error was flagged.
        const bool ok = !reader.HasError();
        return reader.End() == data.size() && ok;
    }

    // The class's tree, its root "Base" of the class's name.
    inline void BuildTree(mrt::Object* instance, TypeTree& tree)
    {
        // Drops what an earlier call left, so one tree can be reused.
        tree.Reset();
        TypeTreeBuildVisitor visitor(tree);
        visitor.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, 0);
        TransferManagedFields(visitor, instance, instance->GetClass(), nullptr);
        visitor.EndTransfer();
    }

    inline bool ReadWithTree(mrt::Object* instance, const TypeTree& tree, const dynamic_array<uint8_t>& data, uint32_t flags = 0)
    {
        MemoryCacheReader source(data);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, data.size(), flags);
        // The stored root bears the name of the class that wrote it, such as Older, while the
        // instance may be of another class. kAcceptAnyType lets the two roots meet in spite of
        // that.
        reader.BeginTransfer("Base", instance->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
        TransferManagedFields(reader, instance, instance->GetClass(), nullptr);
        reader.EndTransfer();
        // The end position is not compared with the data size here, unlike in ReadFields.
        reader.End();
        return !reader.HasError();
    }

    inline std::vector<std::string> CommandNames(const ManagedFieldCommandList& list)
    {
        std::vector<std::string> names;
        // Callback commands are told apart first and get a marker instead of a name. A null
        // fieldName is replaced, because std::string must not be built from a null pointer.
        for (const ManagedFieldCommand& c : list.commands)
            names.push_back(c.data.callbackMethod ? (c.data.beforeSerialize ? "<before>" : "<after>")
                                                  : std::string(c.data.fieldName ? c.data.fieldName : ""));
        return names;
    }

    // Returns the first match, or null. Names can repeat in a flattened list: "level" in
    // Everything's list gives the one under "stats", not the one under "statsArray". The pointer
    // goes into list.commands and lasts as long as that vector is unchanged.
    inline const ManagedFieldCommand* FindCommand(const ManagedFieldCommandList& list, const char* name)
    {
        for (const ManagedFieldCommand& c : list.commands)
            if (c.data.fieldName && std::string(c.data.fieldName) == name)
                return &c;
        return nullptr;
    }

    inline TypeTreeIterator Child(const TypeTreeIterator& node, const char* name)
    {
        // Looks at direct children and goes no deeper; a name that is not found gives a default
        // iterator.
        for (TypeTreeIterator c = node.FirstChild(); !c.IsNull(); c = c.NextSibling())
            if (std::string(c.Name()) == name)
                return c;
        return TypeTreeIterator();
    }

    // An instance with a value in every serialized field.
    inline mrt::Ref<Everything> Filled(Object* texture)
    {
        mrt::Ref<Everything> e = mrt::New<Everything>();
        e->baseValue = -3;
        e->flag = true;
        e->number = 42;
        // Needs more than 32 bits: cut down to an int32_t it would read as 0.
        e->wide = 1ll << 40;
        e->octet = 200;
        e->letter = u'Z';
        e->precise = 2.5;
        e->ratio = 0.25f;
        e->mode = Mode::On;
        // The accented letter takes two bytes in UTF-8, so five characters become six bytes.
        e->title = mrt::String::FromUtf8("héllo");
        e->position = {1, 2, 3};
        e->tint = {0.5f, 0.25f, 1, 1};
        for (int i = 0; i < 16; ++i)
            e->matrix.m[i] = (float)i;
        e->packed = {1, 2, 3, 4};
        // The top bit is set, so a mask read as a signed or narrower number would show.
        e->layers = {0x80000001u};
        e->property = {99};
        e->cell = {-1, 7};
        // Element 1 is left as New made it, between two set ones.
        e->numbers = mrt::Array<int32_t>::New(3);
        (*e->numbers)[0] = 10;
        (*e->numbers)[2] = 30;
        e->ratios = mrt::List<float>::From({1.5f, 2.5f});
        // Five bytes are no multiple of four, so padding after them shows up in a stream.
        e->bytes = mrt::Array<uint8_t>::New(5);
        e->words = mrt::Array<mrt::Ref<mrt::String>>::New(2);
        (*e->words)[0] = mrt::String::FromUtf8("ab");
        e->stats = {4, 1.5f};
        e->statsArray = mrt::Array<Stats>::New(2);
        (*e->statsArray)[1] = {8, 2.5f};
        e->buffers.ints[3] = 77;
        e->buffers.shorts[1] = -5;
        e->item = mrt::New<Item>();
        e->item->count = 6;
        e->item->label = mrt::String::FromUtf8("bag");
        // Together with item above this constructs two Items, which raises Item::s_Constructed by
        // two.
        e->items = mrt::New<mrt::List<mrt::Ref<Item>>>();
        e->items->Add(mrt::New<Item>());
        e->texture = mrt::As<Texture>(ScriptingWrapperForObject(texture));
        e->textures = mrt::New<mrt::List<mrt::Ref<Texture>>>();
        e->textures->Add(e->texture);
        // A live reference followed by a null one covers both cases within one list.
        e->textures->Add(nullptr);
        // MFTest::AnimationCurve is the managed wrapper and ::AnimationCurve the native value it
        // owns; the key goes into the native one through m_Ptr.
        e->curve = mrt::New<MFTest::AnimationCurve>();
        ::AnimationCurve::Keyframe key;
        key.time = 1;
        key.value = 3;
        e->curve->m_Ptr->AddKey(key);
        e->padding = mrt::New<MFTest::RectOffset>();
        *e->padding->m_Ptr = ::RectOffset(1, 2, 3, 4);
        e->secret = 13;
        // Not serialized, so this 5 should stay out of a stream, while the 13 in secret goes in.
        e->hidden = 5;
        return e;
    }

    template<class T>
    T Read(const dynamic_array<uint8_t>& data, size_t offset)
    {
        // memcpy works at an offset that is not aligned for T. The caller must keep offset plus
        // sizeof(T) within data, and T must be trivially copyable.
        T value{};
        std::memcpy(&value, data.data() + offset, sizeof(T));
        return value;
    }
}
