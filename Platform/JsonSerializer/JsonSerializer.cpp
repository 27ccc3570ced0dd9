/*
 * Turns managed objects into JSON and back by walking their reflected fields. The code works on a
 * class and the address of a slot, so fields, array elements and the contents of boxes take the
 * same path. Writing has two routes meant to agree: WriteSlot builds a token tree, while
 * WriteSlotText appends text directly and falls back to the tree where names could repeat. Reading
 * goes from ReadSlot to FromToken or ReadObjectFields and back for nested values. m_Depth bounds
 * the nesting and marks the outermost call, which starts a new pass for the cached converter
 * choices. Layouts belong to one serializer, whereas dictionary registrations and field lists are
 * shared by the process under locks.
 */
#include "Platform/JsonSerializer/JsonSerializer.h"

#include "Platform/ManagedRuntime/Nullable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/String.h"

namespace jsonser
{
    void RegisterJsonSerializerClasses()
    {
        // call_once also makes a second thread wait until the first has finished, so no caller
        // goes on with half the classes registered.
        static std::once_flag once;
        std::call_once(once, [] {
            mrt::CoreLibrary();
            mrt::Assembly& a = mrt::Registry::Get().AddAssembly("JsonSerializer.dll");
            a.Register<JsonException>("JsonSerializer", "JsonException");
            // Has pure virtual methods, so no instance can be made; the mark lets FromToken refuse
            // the class with a message.
            a.Register<JsonConverter>("JsonSerializer", "JsonConverter").Abstract();
            a.Register<JsonConverterAttribute>("JsonSerializer", "JsonConverterAttribute");
            a.Register<JsonValue>("JsonSerializer", "JsonValue");
        });
    }

    // Both constructors allocate a tree of their own, so m_Tree is not null and Tree() can
    // dereference it without a test. The second copies the tree it is given, which the caller
    // keeps.
    JsonValue::JsonValue() : m_Tree(new JsonTree()) {}
    JsonValue::JsonValue(const JsonTree& tree) : m_Tree(new JsonTree(tree)) {}
    JsonValue::~JsonValue() { delete m_Tree; }

    // ---- dictionary access ----

    namespace
    {
        std::mutex s_DictionaryMutex;
        // A local static is made on first use, so a registration that runs during static
        // initialisation of another source file finds the map ready.
        std::unordered_map<mrt::ClassInfo*, DictionaryAccess>& Dictionaries()
        {
            static std::unordered_map<mrt::ClassInfo*, DictionaryAccess> map;
            return map;
        }
    }

    // A second registration of a type overwrites the entry in place. Users of a found entry read
    // it without the lock, so types have to be registered before serializing starts.
    void RegisterDictionaryAccess(mrt::ClassInfo* dictionaryType, DictionaryAccess access)
    {
        std::lock_guard<std::mutex> lock(s_DictionaryMutex);
        Dictionaries()[dictionaryType] = std::move(access);
    }

    const DictionaryAccess* FindDictionaryAccess(mrt::ClassInfo* dictionaryType)
    {
        // The lock covers the lookup alone. Elements of an unordered_map keep their address when
        // it grows, so registering other types later does not move an entry that was handed out.
        std::lock_guard<std::mutex> lock(s_DictionaryMutex);
        auto it = Dictionaries().find(dictionaryType);
        // Entries are never removed, so the pointer stays good.
        return it == Dictionaries().end() ? nullptr : &it->second;
    }

    // ---- slots ----

    namespace
    {
        // Reads a reference slot. A slot of an interface type holds the interface pointer, which
        // ReferenceToObject turns into the start of the object. The result is borrowed: no
        // reference is counted, so a caller that runs other code in between has to hold the object
        // itself.
        mrt::Object* LoadRef(mrt::ClassInfo* type, const void* address)
        {
            void* stored = *static_cast<void* const*>(address);
            return stored ? type->ReferenceToObject(stored) : nullptr;
        }

        // Replaces the reference in a slot and keeps the counts right. The slot must already hold
        // null or a valid reference, because its old content is released; fresh memory has to be
        // zeroed first.
        void StoreRef(mrt::ClassInfo* type, void* address, const mrt::Ref<mrt::Object>& value)
        {
            void* stored = nullptr;
            if (value)
            {
                stored = type->ObjectToReference(value.Get());
                // Checked before the slot is touched, so a value that does not fit leaves the old
                // one in place.
                if (!stored)
                    Fail("A " + value->GetClass()->FullName() + " cannot be stored as " + type->FullName());
                // Counted before the old reference is released. When the slot already holds this
                // same object, releasing first could free it while it is being stored.
                mrt::detail::Retain(value.Get());
            }
            void** slot = static_cast<void**>(address);
            void* old = *slot;
            *slot = stored;
            // Released last, because this can run a destructor, and by then the slot already holds
            // its new content.
            if (old)
                mrt::detail::Release(type->ReferenceToObject(old));
        }

        // The object start for fields of a value whose data lies at address.
        mrt::Object* ValueBase(const void* data)
        {
            // Field offsets count from the start of an object, header included, but the data of an
            // unboxed value has no header. Stepping back by the header's size makes the offsets
            // fit: with a header of 16 bytes and a field at offset 20, data at 1000 gives base 984
            // and the field at 1004. The result is good for AddressIn and must not be used as an
            // object.
            return reinterpret_cast<mrt::Object*>(const_cast<char*>(static_cast<const char*>(data)) - sizeof(mrt::Object));
        }

        // Lists the public instance fields that are not marked NotSerialized and whose type is
        // known. The chain is collected from the class up to its root and walked backwards, so a
        // parent's fields come before those of its subclass, which sets the order of the JSON
        // members.
        std::vector<mrt::FieldInfo*> SerializedFields(mrt::ClassInfo* type)
        {
            std::vector<mrt::ClassInfo*> chain;
            for (mrt::ClassInfo* c = type; c; c = c->Parent())
                chain.push_back(c);
            std::vector<mrt::FieldInfo*> out;
            for (auto c = chain.rbegin(); c != chain.rend(); ++c)
                for (mrt::FieldInfo* f : (*c)->Fields())
                    if (!f->IsStatic() && f->IsPublic() && !(f->Flags() & mrt::FieldAttributes::NotSerialized) && f->GetType())
                        out.push_back(f);
            return out;
        }

        // Tells whether a value of the type contains a counted reference, also inside nested value
        // types. CopyValue uses the answer to choose between copying bytes and copying field by
        // field.
        bool HasReferences(mrt::ClassInfo* type)
        {
            if (type->IsReferenceType())
                return true;
            if (type->IsEnum())
                return false;
            for (mrt::FieldInfo* f : type->Fields())
                if (!f->IsStatic() && f->GetType() && HasReferences(f->GetType()))
                    return true;
            return false;
        }

        // Copies a value between two data addresses. Where it contains references, a plain copy of
        // the bytes would duplicate pointers without counting them, and the objects would later be
        // released too often. Such a value is copied field by field through StoreRef, so dst has
        // to hold nulls or valid references beforehand.
        void CopyValue(mrt::ClassInfo* type, void* dst, const void* src)
        {
            if (!HasReferences(type))
            {
                std::memcpy(dst, src, static_cast<size_t>(type->ValueSize()));
                return;
            }
            for (mrt::FieldInfo* f : type->Fields())
            {
                if (f->IsStatic() || !f->GetType())
                    continue;
                mrt::ClassInfo* ft = f->GetType();
                void* d = f->AddressIn(ValueBase(dst));
                const void* s = f->AddressIn(ValueBase(src));
                if (ft->IsReferenceType())
                    StoreRef(ft, d, mrt::Ref<mrt::Object>(LoadRef(ft, s)));
                else
                    CopyValue(ft, d, s);
            }
        }

        // Looked up once for the process. IsList compares a type's generic definition with this
        // pointer, so a list is recognised whatever its element type.
        mrt::ClassInfo* ListDefinition()
        {
            static mrt::ClassInfo* def = mrt::Registry::Get().CoreLibrary().FindClass("System.Collections.Generic", "List`1");
            return def;
        }
        bool IsList(mrt::ClassInfo* type) { return type->IsGenericInstance() && type->GenericDefinition() == ListDefinition(); }

        // A list's item array at +16 and count at +24.
        constexpr size_t kListItems = 16;
        // The count is read separately because the item array can be longer than the number of
        // items in use. Both offsets have to match the runtime's list class, since the fields are
        // reached without its methods.
        constexpr size_t kListSize = 24;

        // An enum answers with the code of its underlying type, so it is handled as a number: a
        // value 2 of an enum over a 32-bit integer is written as 2, not by its name.
        int32_t CodeOf(mrt::ClassInfo* type)
        {
            return type->IsEnum() ? type->UnderlyingType()->TypeCode() : type->TypeCode();
        }

        // Copying bytes avoids reading or writing the slot through a pointer of a type the
        // compiler does not expect there, and needs no alignment.
        template <class T> void Put(void* address, T v) { std::memcpy(address, &v, sizeof v); }
        template <class T> T Get(const void* address)
        {
            T v;
            std::memcpy(&v, address, sizeof v);
            return v;
        }

        std::string Utf8(const mrt::String* s) { return s->ToUtf8(); }
    }

    JsonConverter* JsonSerializer::FieldConverter(const mrt::FieldInfo& field)
    {
        mrt::Ref<JsonConverterAttribute> a = field.GetAttribute<JsonConverterAttribute>();
        if (!a || !a->ConverterType)
            return nullptr;
        return FieldConverterOf(a->ConverterType, field);
    }

    // Keeps one converter object per converter class in this serializer, shared by the fields that
    // name the class, so a converter must not keep state that belongs to one field. The returned
    // pointer is borrowed from m_FieldConverters.
    JsonConverter* JsonSerializer::FieldConverterOf(mrt::ClassInfo* converterType, const mrt::FieldInfo& field)
    {
        for (const auto& c : m_FieldConverters)
            if (c->GetClass() == converterType)
                return c.Get();
        mrt::Ref<JsonConverter> made = mrt::As<JsonConverter>(converterType->CreateInstance());
        if (!made)
            Fail(converterType->FullName() + " on " + field.Name() + " is not a JSON converter");
        m_FieldConverters.push_back(made);
        return made.Get();
    }

    // Picks the converter for one direction. A field's own converter wins without being asked
    // CanConvert; when it does not serve this direction, the search goes on in the list. There the
    // first entry that serves the direction and accepts the type is taken, so the order of
    // Converters matters. Null means the built-in rules apply.
    JsonConverter* JsonSerializer::ConverterFor(mrt::ClassInfo* type, bool reading, JsonConverter* fieldConverter)
    {
        if (fieldConverter && (reading ? fieldConverter->CanRead() : fieldConverter->CanWrite()))
            return fieldConverter;
        for (const auto& c : Converters)
            if (c && (reading ? c->CanRead() : c->CanWrite()) && c->CanConvert(type))
                return c.Get();
        return nullptr;
    }

    // ---- writing ----

    namespace
    {
        // Counts one level of nesting for as long as it lives, on an exception too. Objects that
        // refer to each other in a loop end here with a message instead of exhausting the stack.
        struct Nest
        {
            int& depth;
            explicit Nest(int& d) : depth(d)
            {
                if (++depth > kMaxDepth)
                {
                    // The destructor does not run when a constructor throws, so the level is taken
                    // back here. Otherwise the depth would not return to 0, and the next call
                    // would no longer be seen as the outermost.
                    --depth;
                    Fail("Objects nested deeper than " + std::to_string(kMaxDepth) + " levels (a reference loop?)");
                }
            }
            ~Nest() { --depth; }
        };
    }

    // Presents the value as a slot. For a box that is the data inside it, under its own class; for
    // any other object it is the local pointer o, under the type Object. WriteSlot then finds the
    // real class from the object.
    JsonToken JsonSerializer::ToToken(const mrt::Ref<mrt::Object>& value)
    {
        if (!value)
            return nullptr;
        mrt::Object* o = value.Get();
        return WriteSlot(o->GetClass()->IsValueType() ? o->GetClass() : mrt::TypeOf<mrt::Object>::Get(),
                         o->GetClass()->IsValueType() ? mrt::UnboxAddress(o) : static_cast<const void*>(&o));
    }

    // Writes one slot as a token. For a reference the object's own class decides, not the declared
    // type of the field, so a subclass is written with its own fields. Null references become null
    // before converters are asked, so a converter does not see them from here.
    JsonToken JsonSerializer::WriteSlot(mrt::ClassInfo* type, const void* address, JsonConverter* fieldConverter)
    {
        Nest nest(m_Depth);
        if (type->IsReferenceType())
        {
            mrt::Object* o = LoadRef(type, address);
            if (!o)
                return nullptr;
            // Holds the object while it is written, since a converter runs other code that could
            // drop the last reference elsewhere.
            mrt::Ref<mrt::Object> value(o);
            // Set while the text of an object is gathered for keeping. Objects met on the way are
            // recorded, including those a converter reaches through this serializer.
            if (m_Holding)
                m_Holding->push_back(value);
            mrt::ClassInfo* cls = o->GetClass();
            if (JsonConverter* c = ConverterFor(cls, false, fieldConverter))
            {
                JsonWriter w;
                c->WriteJson(w, value, *this);
                if (!w.IsComplete())
                    Fail(c->GetClass()->FullName() + " wrote no complete value");
                // The converter's result stands for the whole value; none of the rules below are
                // applied to it.
                return w.Result();
            }
            if (cls == mrt::TypeOf<mrt::String>::Get())
                return Utf8(static_cast<mrt::String*>(o));
            if (auto* raw = dynamic_cast<JsonValue*>(o))
                return raw->Tree().token;
            if (cls->IsValueType())
                return WriteSlot(cls, mrt::UnboxAddress(o));
            if (cls->IsArray())
            {
                auto* a = static_cast<mrt::ArrayBase*>(o);
                JsonToken out = JsonToken::array();
                for (int64_t i = 0; i < a->LongLength(); ++i)
                    out.push_back(WriteSlot(cls->ElementClass(), a->ElementAddress(i)));
                return out;
            }
            if (IsList(cls))
            {
                mrt::ClassInfo* element = cls->GenericArguments().at(0);
                // A list that has no item array yet counts as empty, whatever its count field
                // says, and is written as an empty array.
                auto* items = static_cast<mrt::ArrayBase*>(LoadRef(mrt::TypeOf<mrt::ArrayBase>::Get(), reinterpret_cast<char*>(o) + kListItems));
                const int32_t size = items ? Get<int32_t>(reinterpret_cast<char*>(o) + kListSize) : 0;
                JsonToken out = JsonToken::array();
                for (int32_t i = 0; i < size; ++i)
                    out.push_back(WriteSlot(element, items->ElementAddress(i)));
                return out;
            }
            if (const DictionaryAccess* d = FindDictionaryAccess(cls))
                return DictionaryToken(*d, o);
            // Without this test the dictionary would be written as an object made of its internal
            // fields. Failing names the type that has to be registered.
            if (cls->IsGenericInstance() && cls->GenericDefinition()->Name() == "Dictionary`2")
                Fail(cls->FullName() + " is not registered for JSON (RegisterDictionary)");
            return WriteObjectFields(cls, o);
        }

        if (JsonConverter* c = ConverterFor(type, false, fieldConverter))
        {
            // Converters take objects, so the value is copied into a new box. Changes that a
            // converter makes to the box do not reach the original.
            mrt::Ref<mrt::Object> box = type->CreateInstance();
            CopyValue(type, mrt::UnboxAddress(box.Get()), address);
            JsonWriter w;
            c->WriteJson(w, box, *this);
            if (!w.IsComplete())
                Fail(c->GetClass()->FullName() + " wrote no complete value");
            return w.Result();
        }
        if (mrt::detail::IsNullableClass(type))
        {
            // No value is null; a value is written as the plain value.
            mrt::Object* base = ValueBase(address);
            // The first field of a nullable is the flag that says whether there is a value, the
            // second is the value itself. This depends on the order in which the class lists them.
            if (!*static_cast<const bool*>(type->Fields().at(0)->AddressIn(base)))
                return nullptr;
            return WriteSlot(type->GenericArguments().at(0), type->Fields().at(1)->AddressIn(base));
        }
        switch (CodeOf(type))
        {
        case mrt::TypeCode::Boolean: return Get<bool>(address);
        case mrt::TypeCode::Char:
        {
            char16_t ch = Get<char16_t>(address);
            return Utf8(mrt::String::New(std::u16string_view(&ch, 1)).Get());
        }
        // Small integers are widened to 64 bits with their signedness kept, so an unsigned byte of
        // 200 stays 200 and a signed byte of -1 stays -1.
        case mrt::TypeCode::I1: return static_cast<int64_t>(Get<int8_t>(address));
        case mrt::TypeCode::U1: return static_cast<uint64_t>(Get<uint8_t>(address));
        case mrt::TypeCode::I2: return static_cast<int64_t>(Get<int16_t>(address));
        case mrt::TypeCode::U2: return static_cast<uint64_t>(Get<uint16_t>(address));
        case mrt::TypeCode::I4: return static_cast<int64_t>(Get<int32_t>(address));
        case mrt::TypeCode::U4: return static_cast<uint64_t>(Get<uint32_t>(address));
        case mrt::TypeCode::I8: return Get<int64_t>(address);
        case mrt::TypeCode::U8: return Get<uint64_t>(address);
        case mrt::TypeCode::R4: return FloatToken(Get<float>(address));
        case mrt::TypeCode::R8: return DoubleToken(Get<double>(address));
        default: break;
        }
        // Reached by structs, whose data has no object header; ValueBase supplies the start that
        // field offsets count from.
        if (type->Kind() == mrt::ClassKind::ValueType)
            return WriteObjectFields(type, ValueBase(address));
        Fail("Values of type " + type->FullName() + " cannot be written");
    }

    // Writes a dictionary as an object whose member names are the keys. Integer keys are written
    // as a value first and that text becomes the name, so 5 gives "5"; enum keys follow their
    // number. If two keys come out as the same text, the later entry replaces the earlier value.
    JsonToken JsonSerializer::DictionaryToken(const DictionaryAccess& d, mrt::Object* o)
    {
        JsonToken out = JsonToken::object();
        d.forEach(o, [&](const void* k, const void* v) {
            std::string key;
            const int32_t code = CodeOf(d.keyType);
            if (d.keyType == mrt::TypeOf<mrt::String>::Get())
            {
                mrt::String* text = static_cast<mrt::String*>(LoadRef(d.keyType, k));
                if (m_Holding && text)
                    m_Holding->emplace_back(text);
                key = Utf8(text);
            }
            else if (code >= mrt::TypeCode::I1 && code <= mrt::TypeCode::U8)
                key = WriteToken(WriteSlot(d.keyType, k));
            else
                Fail("Dictionary keys of type " + d.keyType->FullName() + " cannot be written");
            out[key] = WriteSlot(d.valueType, v);
        });
        return out;
    }

    // base is the start of an object, or what ValueBase gives for a struct. A name that occurs
    // twice, as when a subclass repeats a parent's field, gives one member that holds the later
    // field's value.
    JsonToken JsonSerializer::WriteObjectFields(mrt::ClassInfo* type, const void* base)
    {
        JsonToken out = JsonToken::object();
        for (mrt::FieldInfo* f : SerializedFields(type))
            out[f->Name()] = WriteSlot(f->GetType(), f->AddressIn(const_cast<mrt::Object*>(static_cast<const mrt::Object*>(base))),
                                       FieldConverter(*f));
        return out;
    }

    // ---- writing text ----

    void KeptTexts::Sort()
    {
        // std::less orders unrelated pointers consistently, which the plain < operator does not
        // promise. Find searches with the same comparison.
        std::sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return std::less<const mrt::Object*>()(a.object, b.object); });
    }

    // A binary search, so Sort has to be called after texts is filled and before a write uses it.
    // The returned pointer leads into texts and is good until that list changes.
    const std::string_view* KeptTexts::Find(const mrt::Object* object) const
    {
        const auto at = std::lower_bound(texts.begin(), texts.end(), object,
                                         [](const Text& t, const mrt::Object* o) { return std::less<const mrt::Object*>()(t.object, o); });
        return at != texts.end() && at->object == object ? &at->text : nullptr;
    }

    // The text is the tree's as WriteToken writes it, byte for byte: the same
    // walk, the same converters asked in the same order, each value appended
    // where the tree would hold it. What the walk cannot tell without the
    // tree (an object whose fields repeat a name, keys that may collide) is
    // written through the tree.

    struct JsonSerializer::ClassLayout
    {
        // How objects of a class are written when no converter takes them. The kind is worked out
        // from the first object met and kept for the life of the serializer, so later objects skip
        // the chain of tests.
        enum class Kind
        {
            Unknown,
            Text,
            Tree,
            Boxed,
            Array,
            List,
            Dictionary,
            UnregisteredDictionary,
            Fields,
        };
        struct Field
        {
            mrt::FieldInfo* info;
            mrt::ClassInfo* type;
            // The converter class the field names, or null.
            mrt::ClassInfo* converterType;
            // A comma, the quoted name and the colon (the first field's
            // written without the comma).
            std::string key;
        };
        // A class's serialized fields are the same for every serializer:
        // listed once per process (reads and writes make a serializer each,
        // and listing the fields was much of a small read's time).
        struct FieldList
        {
            // fieldByName points into this vector, so it must not grow once the map has been
            // filled.
            std::vector<Field> fields;
            // A name given twice keeps its first place and takes the last value in the tree.
            bool repeatedNames = false;
            // Reading: the first field of each name.
            std::unordered_map<std::string_view, const Field*> fieldByName;
        };
        Kind kind = Kind::Unknown;
        // Set for a class that has a registered dictionary access; null for others.
        const DictionaryAccess* dictionary = nullptr;
        // The list's converter for writing the class, asked once in each
        // outermost write (pass) instead of at every value.
        JsonConverter* writer = nullptr;
        // The pass in which writer was asked for. Passes start at 1, so 0 means not asked yet. A
        // null writer with the current pass is a valid answer too: no converter takes the class.
        uint64_t writerPass = 0;
        bool fieldsKnown = false;
        // Whether a value type is a Nullable (asked once: the test compares names); -1 not asked yet.
        int8_t nullable = -1;
        // A value type written as a plain number or flag when no converter
        // takes it: its type code (of the underlying type for an enum); 0
        // for any other value type; -1 not asked yet.
        int8_t plainCode = -1;
        // Points either into the process-wide lists or at ownList.
        const FieldList* list = nullptr;
        // The list of a class not listed for the process.
        std::unique_ptr<FieldList> ownList;
        // Per field, the layout of a value type's field type (null for a
        // reference type, whose class is the value's).
        std::vector<ClassLayout*> typeLayouts;
        // Reading: the list's converter for reading the class, asked once in
        // each outermost read (pass).
        JsonConverter* reader = nullptr;
        uint64_t readerPass = 0;
    };

    struct JsonSerializer::Layouts
    {
        // Its elements stay where they are as it grows.
        std::unordered_map<mrt::ClassInfo*, ClassLayout> byClass;
        // The classes met last, by a few bits of their address: a value
        // tree is written from a handful of classes, met at every value.
        struct Recent
        {
            mrt::ClassInfo* type = nullptr;
            ClassLayout* layout = nullptr;
        };
        // A small table in front of byClass, indexed by six bits of the class's address above the
        // lowest four: address 0x1230 gives 0x123, whose lower six bits are 35. Two classes that
        // share a place push each other out, which costs a map lookup but does not change the
        // answer.
        std::array<Recent, 64> recent{};
        // Goes up with each outermost read or write. Converter choices stored under an older
        // number are asked again.
        uint64_t pass = 1;
    };

    // The usual way to a layout. The returned reference stays good while nested calls add more
    // classes, since the elements of byClass do not move.
    inline JsonSerializer::ClassLayout& JsonSerializer::LayoutOf(mrt::ClassInfo* type)
    {
        if (m_Layouts)
            if (const Layouts::Recent& recent = m_Layouts->recent[(reinterpret_cast<uintptr_t>(type) >> 4) & 63]; recent.type == type)
                return *recent.layout;
        return FindLayout(type);
    }

    JsonSerializer::ClassLayout& JsonSerializer::FindLayout(mrt::ClassInfo* type)
    {
        if (!m_Layouts)
            m_Layouts = std::make_shared<Layouts>();
        Layouts::Recent& recent = m_Layouts->recent[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
        // The subscript makes an empty layout for a class met for the first time, and the class
        // takes over this place in the table.
        recent = {type, &m_Layouts->byClass[type]};
        return *recent.layout;
    }

    // The reading counterpart of WriterFor. It uses m_Layouts without a test, so the layout passed
    // in has to come from this serializer's own table.
    JsonConverter* JsonSerializer::ReaderFor(ClassLayout& layout, mrt::ClassInfo* type, JsonConverter* fieldConverter)
    {
        if (fieldConverter && fieldConverter->CanRead())
            return fieldConverter;
        if (layout.readerPass != m_Layouts->pass)
        {
            // Asked without the field's converter, because the answer is stored for the class and
            // is used for fields that name another converter or none.
            layout.reader = ConverterFor(type, true, nullptr);
            layout.readerPass = m_Layouts->pass;
        }
        return layout.reader;
    }

    // A field's converter is tried first and is not stored, as it belongs to the field and not to
    // the class. The list is searched once per class and pass, so a converter's CanWrite and
    // CanConvert should give the same answer throughout one write.
    inline JsonConverter* JsonSerializer::WriterFor(ClassLayout& layout, mrt::ClassInfo* type, JsonConverter* fieldConverter)
    {
        if (fieldConverter && fieldConverter->CanWrite())
            return fieldConverter;
        if (layout.writerPass != m_Layouts->pass)
        {
            layout.writer = ConverterFor(type, false, nullptr);
            layout.writerPass = m_Layouts->pass;
        }
        return layout.writer;
    }

    std::string JsonSerializer::Serialize(const mrt::Ref<mrt::Object>& value)
    {
        std::string out;
        Serialize(value, out);
        return out;
    }

    void JsonSerializer::Serialize(const mrt::Ref<mrt::Object>& value, std::string& out)
    {
        // The text starts at 0 in out, and the offsets noted for kept texts count from there.
        out.clear();
        if (!value)
            out = "null";
        else
        {
            mrt::Object* o = value.Get();
            const bool boxed = o->GetClass()->IsValueType();
            WriteSlotText(out, boxed ? o->GetClass() : mrt::TypeOf<mrt::Object>::Get(),
                          boxed ? mrt::UnboxAddress(o) : static_cast<const void*>(&o));
        }
    }

    // An array's or a list's first count elements as a JSON array.
    void JsonSerializer::WriteElementsText(std::string& out, mrt::ClassInfo* element, mrt::ArrayBase* items, int64_t count)
    {
        out += '[';
        // items is not touched when count is 0, which lets an empty list pass a null array.
        for (int64_t i = 0; i < count; ++i)
        {
            if (i > 0)
                out += ',';
            WriteSlotText(out, element, items->ElementAddress(i));
        }
        out += ']';
    }

    // The entry for a slot whose layout the caller does not have. At depth 0 it begins a new pass,
    // so converters added or changed since the last write are seen. A converter that calls back
    // into the serializer arrives at a greater depth and stays in the running pass.
    void JsonSerializer::WriteSlotText(std::string& out, mrt::ClassInfo* type, const void* address, JsonConverter* fieldConverter)
    {
        if (m_Depth == 0)
        {
            if (!m_Layouts)
                m_Layouts = std::make_shared<Layouts>();
            ++m_Layouts->pass;
        }
        // A reference has no layout here: it depends on the class of the object, which is known
        // once the slot has been read.
        WriteSlotText(out, type, type->IsReferenceType() ? nullptr : &LayoutOf(type), address, fieldConverter);
    }

    // Writes one slot as text, asking the same questions in the same order as WriteSlot.
    // typeLayout has to be given for a value type and is not used for a reference. On an
    // exception, out keeps what was appended so far.
    void JsonSerializer::WriteSlotText(std::string& out, mrt::ClassInfo* type, ClassLayout* typeLayout, const void* address,
                                       JsonConverter* fieldConverter)
    {
        using Kind = ClassLayout::Kind;
        Nest nest(m_Depth);
        if (type->IsReferenceType())
        {
            mrt::Object* o = LoadRef(type, address);
            if (!o)
            {
                out.append("null", 4);
                return;
            }
            if (m_Holding)
                m_Holding->emplace_back(o);
            mrt::ClassInfo* cls = o->GetClass();
            ClassLayout& layout = LayoutOf(cls);
            if (JsonConverter* c = WriterFor(layout, cls, fieldConverter))
            {
                mrt::Ref<mrt::Object> value(o);
                JsonWriter w;
                c->WriteJson(w, value, *this);
                if (!w.IsComplete())
                    Fail(c->GetClass()->FullName() + " wrote no complete value");
                // A converter writes into a token of its own, which is turned into text after it
                // has proved complete.
                AppendTokenText(out, w.Result());
                return;
            }
            if (layout.kind == Kind::Unknown)
            {
                // In WriteSlot's order. An object's class is its C++ type
                // (made by New of that type), so one object tells for all.
                if (cls == mrt::TypeOf<mrt::String>::Get())
                    layout.kind = Kind::Text;
                else if (dynamic_cast<JsonValue*>(o))
                    layout.kind = Kind::Tree;
                else if (cls->IsValueType())
                    layout.kind = Kind::Boxed;
                else if (cls->IsArray())
                    layout.kind = Kind::Array;
                else if (IsList(cls))
                    layout.kind = Kind::List;
                else if ((layout.dictionary = FindDictionaryAccess(cls)) != nullptr)
                    layout.kind = Kind::Dictionary;
                else if (cls->IsGenericInstance() && cls->GenericDefinition()->Name() == "Dictionary`2")
                    layout.kind = Kind::UnregisteredDictionary;
                else
                    layout.kind = Kind::Fields;
            }
            switch (layout.kind)
            {
            case Kind::Text: AppendStringText(out, static_cast<mrt::String*>(o)->View()); return;
            case Kind::Tree: AppendTokenText(out, static_cast<JsonValue*>(o)->Tree().token); return;
            case Kind::Boxed: WriteSlotText(out, cls, mrt::UnboxAddress(o)); return;
            case Kind::Array:
            {
                auto* a = static_cast<mrt::ArrayBase*>(o);
                WriteElementsText(out, cls->ElementClass(), a, a->LongLength());
                return;
            }
            case Kind::List:
            {
                auto* items = static_cast<mrt::ArrayBase*>(LoadRef(mrt::TypeOf<mrt::ArrayBase>::Get(), reinterpret_cast<char*>(o) + kListItems));
                const int32_t size = items ? Get<int32_t>(reinterpret_cast<char*>(o) + kListSize) : 0;
                WriteElementsText(out, cls->GenericArguments().at(0), items, size);
                return;
            }
            case Kind::Dictionary:
            {
                const DictionaryAccess& d = *layout.dictionary;
                const bool textKeys = d.keyType == mrt::TypeOf<mrt::String>::Get();
                const int32_t code = CodeOf(d.keyType);
                const bool integerKeys = code >= mrt::TypeCode::I1 && code <= mrt::TypeCode::U8;
                // Distinct texts give distinct keys unless a lone surrogate
                // is replaced; integers unless a converter writes them.
                bool distinct = true;
                // Goes over the keys before anything is appended, since output already written
                // could not be taken back. Two different keys that each contain a lone surrogate
                // may become the same text once it is replaced. The test stops at any surrogate,
                // so a key with a proper pair takes the slower route as well, with the same
                // result.
                if (textKeys)
                    d.forEach(o, [&](const void* k, const void*) {
                        const mrt::String* key = static_cast<mrt::String*>(LoadRef(d.keyType, k));
                        if (!key)
                            distinct = false;
                        else if (distinct)
                            for (char16_t ch : key->View())
                                if (ch >= 0xD800 && ch <= 0xDFFF)
                                {
                                    distinct = false;
                                    break;
                                }
                    });
                else if (integerKeys)
                    distinct = ConverterFor(d.keyType, false, nullptr) == nullptr;
                // The tree merges entries whose names are equal, whereas writing them directly
                // would repeat a member.
                if (!distinct)
                {
                    AppendTokenText(out, DictionaryToken(d, o));
                    return;
                }
                out += '{';
                bool first = true;
                std::string key;
                d.forEach(o, [&](const void* k, const void* v) {
                    if (!first)
                        out += ',';
                    first = false;
                    if (textKeys)
                    {
                        mrt::String* text = static_cast<mrt::String*>(LoadRef(d.keyType, k));
                        if (m_Holding)
                            m_Holding->emplace_back(text);
                        AppendStringText(out, text->View());
                    }
                    else if (integerKeys)
                    {
                        // The integer is written into a buffer of its own and then appended as a
                        // string, so 5 becomes "5" with its quotes. The buffer is shared by the
                        // entries to save allocations.
                        key.clear();
                        WriteSlotText(key, d.keyType, k);
                        AppendStringText(out, key);
                    }
                    else
                        Fail("Dictionary keys of type " + d.keyType->FullName() + " cannot be written");
                    out += ':';
                    WriteSlotText(out, d.valueType, v);
                });
                out += '}';
                return;
            }
            case Kind::UnregisteredDictionary: Fail(cls->FullName() + " is not registered for JSON (RegisterDictionary)");
            case Kind::Fields:
            case Kind::Unknown: break;
            }
            // Reached by classes written field by field: a class that a converter takes has left
            // this method before, so its texts are not kept.
            if (Kept && cls == Kept->type)
            {
                if (const std::string_view* kept = Kept->Find(o))
                {
                    out += *kept;
                    return;
                }
                // Where the object's text begins. With 10 characters already in out and 25 written
                // for the object, offset 10 and length 25 are noted.
                const size_t at = out.size();
                std::vector<mrt::Ref<mrt::Object>> held;
                // Puts the previous list back when the block is left, also when a field fails.
                // Otherwise m_Holding would point at a local vector that no longer exists.
                struct Holding
                {
                    std::vector<mrt::Ref<mrt::Object>>*& slot;
                    std::vector<mrt::Ref<mrt::Object>>* outer;
                    ~Holding() { slot = outer; }
                } holding{m_Holding, m_Holding};
                m_Holding = &held;
                WriteObjectFieldsText(out, cls, o);
                // The text of an enclosing kept object contains this one's text, so that object
                // has to hold the same references.
                if (holding.outer)
                    holding.outer->insert(holding.outer->end(), held.begin(), held.end());
                // Noted after the fields are written, so a nested object of the same class comes
                // before the one around it. The offset can be used on out once the whole write is
                // done.
                Kept->written.push_back({o, at, out.size() - at, std::move(held)});
                return;
            }
            WriteObjectFieldsText(out, cls, o);
            return;
        }

        if (JsonConverter* c = WriterFor(*typeLayout, type, fieldConverter))
        {
            mrt::Ref<mrt::Object> box = type->CreateInstance();
            CopyValue(type, mrt::UnboxAddress(box.Get()), address);
            JsonWriter w;
            c->WriteJson(w, box, *this);
            if (!w.IsComplete())
                Fail(c->GetClass()->FullName() + " wrote no complete value");
            AppendTokenText(out, w.Result());
            return;
        }
        // The answer depends on the class alone and stays valid from pass to pass, unlike the
        // choice of a converter.
        if (typeLayout->nullable < 0)
            typeLayout->nullable = mrt::detail::IsNullableClass(type) ? 1 : 0;
        if (typeLayout->nullable)
        {
            mrt::Object* base = ValueBase(address);
            if (!*static_cast<const bool*>(type->Fields().at(0)->AddressIn(base)))
            {
                out.append("null", 4);
                return;
            }
            // The value inside goes through the whole walk, so a converter for the argument type
            // still gets its turn.
            WriteSlotText(out, type->GenericArguments().at(0), type->Fields().at(1)->AddressIn(base));
            return;
        }
        switch (const int32_t code = CodeOf(type))
        {
        case mrt::TypeCode::Char:
        {
            const char16_t ch = Get<char16_t>(address);
            AppendStringText(out, std::u16string_view(&ch, 1));
            return;
        }
        case mrt::TypeCode::Boolean:
        case mrt::TypeCode::I1:
        case mrt::TypeCode::U1:
        case mrt::TypeCode::I2:
        case mrt::TypeCode::U2:
        case mrt::TypeCode::I4:
        case mrt::TypeCode::U4:
        case mrt::TypeCode::I8:
        case mrt::TypeCode::U8:
        case mrt::TypeCode::R4:
        case mrt::TypeCode::R8: WritePlainValueText(out, code, address); return;
        default: break;
        }
        if (type->Kind() == mrt::ClassKind::ValueType)
        {
            WriteObjectFieldsText(out, type, ValueBase(address));
            return;
        }
        Fail("Values of type " + type->FullName() + " cannot be written");
    }

    // Fills a layout's field list and the layouts of its fields' types, once per serializer. The
    // list comes from the process-wide map when it is there, otherwise it is made here.
    // typeLayouts cannot be shared in the same way, since it points into this serializer's own
    // table.
    void JsonSerializer::KnowFields(ClassLayout& layout, mrt::ClassInfo* type)
    {
        if (layout.fieldsKnown)
            return;
        // The lists never change once made and stay for the process (classes
        // are never unregistered), so a layout keeps a plain pointer. A class
        // with a field whose type is not registered yet is listed anew by
        // each serializer, as it would be without the shared lists.
        static std::mutex s_FieldListsLock;
        static std::unordered_map<mrt::ClassInfo*, std::unique_ptr<ClassLayout::FieldList>> s_Lists;
        std::unique_ptr<ClassLayout::FieldList> made;
        {
            // The lock is not held while a list is being made, so two threads may list the same
            // class at the same time. The insertion below settles which list stays.
            std::lock_guard<std::mutex> hold(s_FieldListsLock);
            if (auto it = s_Lists.find(type); it != s_Lists.end())
                layout.list = it->second.get();
        }
        if (!layout.list)
        {
            made = std::make_unique<ClassLayout::FieldList>();
            // Becomes false when a field that should be serialized has no known type yet.
            // SerializedFields leaves such a field out, and sharing that list would hide the field
            // for good, even after its type is registered.
            bool whole = true;
            for (mrt::ClassInfo* c = type; c && whole; c = c->Parent())
                for (mrt::FieldInfo* f : c->Fields())
                    if (!f->IsStatic() && f->IsPublic() && !(f->Flags() & mrt::FieldAttributes::NotSerialized) && !f->GetType())
                        whole = false;
            for (mrt::FieldInfo* f : SerializedFields(type))
            {
                mrt::Ref<JsonConverterAttribute> a = f->GetAttribute<JsonConverterAttribute>();
                // Built once so that writing a field is a single append: a field named hp gets
                // ,"hp": as its key, with the name escaped as JSON needs.
                std::string key = ",";
                AppendStringText(key, f->Name());
                key += ':';
                for (const ClassLayout::Field& seen : made->fields)
                    if (seen.info->Name() == f->Name())
                        made->repeatedNames = true;
                // The converter's class is stored, not a converter: the list is shared, while
                // converter objects belong to one serializer.
                made->fields.push_back({f, f->GetType(), a ? a->ConverterType : nullptr, std::move(key)});
            }
            // Done after the vector is complete, because the map keeps pointers to its elements.
            // emplace does not replace an entry, so for a repeated name the first field stays.
            for (const ClassLayout::Field& f : made->fields)
                made->fieldByName.emplace(std::string_view(f.info->Name()), &f);
            if (whole)
            {
                std::lock_guard<std::mutex> hold(s_FieldListsLock);
                // If another thread has inserted its list in the meantime, try_emplace keeps that
                // one and leaves made alone, which is then freed on return. Either way the layout
                // points at the list in the map.
                layout.list = s_Lists.try_emplace(type, std::move(made)).first->second.get();
            }
            else
            {
                layout.list = made.get();
                layout.ownList = std::move(made);
            }
        }
        layout.typeLayouts.reserve(layout.list->fields.size());
        for (const ClassLayout::Field& f : layout.list->fields)
            layout.typeLayouts.push_back(f.type->IsReferenceType() ? nullptr : &LayoutOf(f.type));
        layout.fieldsKnown = true;
    }

    void JsonSerializer::WriteObjectFieldsText(std::string& out, mrt::ClassInfo* type, const void* base)
    {
        ClassLayout& layout = LayoutOf(type);
        KnowFields(layout, type);
        // Writing directly would give the name twice. The tree keeps one member per name, so a
        // class that repeats its parent's field id gets a single id.
        if (layout.list->repeatedNames)
        {
            AppendTokenText(out, WriteObjectFields(type, base));
            return;
        }
        auto* object = const_cast<mrt::Object*>(static_cast<const mrt::Object*>(base));
        out += '{';
        // Taken once: the writes into out could otherwise be any of these.
        const ClassLayout::Field* const fields = layout.list->fields.data();
        const size_t count = layout.list->fields.size();
        ClassLayout* const* const typeLayouts = layout.typeLayouts.data();
        // Stays the same throughout the loop: the nested writes run at a depth above 0 and so do
        // not start a new pass.
        const uint64_t pass = m_Layouts->pass;
        for (size_t i = 0; i < count; ++i)
        {
            const ClassLayout::Field& f = fields[i];
            // The second argument of append is a start position here, not a length: from ,"hp": it
            // takes "hp": and so leaves out the comma.
            if (i == 0)
                out.append(f.key, 1);
            else
                out += f.key;
            const void* address = f.info->AddressIn(object);
            // Most of a record's fields are plain numbers, flags and texts:
            // written here without the whole walk (a slot one level deeper
            // than the limit still takes the walk, which refuses it). A
            // number's type already asked in this pass and taken by no
            // converter is written at once.
            ClassLayout* typeLayout = typeLayouts[i];
            // The short way does not count a level of its own, so at the limit it is left to
            // WriteSlotText, which refuses the value as it would anywhere else.
            if (!f.converterType && m_Depth < kMaxDepth)
            {
                // Holds from the second plain value of a class in a pass onwards. The first one
                // goes through WritePlainFieldText, which works out plainCode and asks for the
                // writer.
                if (typeLayout && typeLayout->plainCode > 0 && typeLayout->writerPass == pass && !typeLayout->writer)
                {
                    WritePlainValueText(out, typeLayout->plainCode, address);
                    continue;
                }
                if (WritePlainFieldText(out, f.type, typeLayout, address))
                    continue;
            }
            // Takes what the short ways declined: fields with a converter, objects, structs,
            // nullables and slots at the depth limit.
            WriteSlotText(out, f.type, typeLayout, address, f.converterType ? FieldConverterOf(f.converterType, *f.info) : nullptr);
        }
        out += '}';
    }

    // Reads the slot at its own width and signedness. A code that is not listed writes nothing and
    // reports nothing, so callers have to check the code first.
    void JsonSerializer::WritePlainValueText(std::string& out, int32_t code, const void* address)
    {
        switch (code)
        {
        case mrt::TypeCode::Boolean: Get<bool>(address) ? out.append("true", 4) : out.append("false", 5); return;
        case mrt::TypeCode::I1: AppendIntegerText(out, static_cast<int64_t>(Get<int8_t>(address))); return;
        case mrt::TypeCode::U1: AppendIntegerText(out, static_cast<uint64_t>(Get<uint8_t>(address))); return;
        case mrt::TypeCode::I2: AppendIntegerText(out, static_cast<int64_t>(Get<int16_t>(address))); return;
        case mrt::TypeCode::U2: AppendIntegerText(out, static_cast<uint64_t>(Get<uint16_t>(address))); return;
        case mrt::TypeCode::I4: AppendIntegerText(out, static_cast<int64_t>(Get<int32_t>(address))); return;
        case mrt::TypeCode::U4: AppendIntegerText(out, static_cast<uint64_t>(Get<uint32_t>(address))); return;
        case mrt::TypeCode::I8: AppendIntegerText(out, Get<int64_t>(address)); return;
        case mrt::TypeCode::U8: AppendIntegerText(out, Get<uint64_t>(address)); return;
        case mrt::TypeCode::R4: AppendFloatText(out, Get<float>(address)); return;
        case mrt::TypeCode::R8: AppendDoubleText(out, Get<double>(address)); return;
        default: return;
        }
    }

    // Tries to write a text, number or flag without the full walk. False means that nothing was
    // appended, so the caller can still write the slot in the usual way.
    bool JsonSerializer::WritePlainFieldText(std::string& out, mrt::ClassInfo* type, ClassLayout* typeLayout, const void* address)
    {
        // The same questions in WriteSlotText's order, so that converters
        // are asked as they would be there.
        if (!typeLayout)
        {
            if (type != mrt::TypeOf<mrt::String>::Get())
                return false;
            mrt::Object* o = LoadRef(type, address);
            if (!o)
            {
                out.append("null", 4);
                return true;
            }
            mrt::ClassInfo* cls = o->GetClass();
            if (cls != type || WriterFor(LayoutOf(cls), cls, nullptr))
                return false;
            // The full walk records what it meets for a kept text; this shortcut has to do the
            // same, or a text could be freed while its address is still compared.
            if (m_Holding)
                m_Holding->emplace_back(o);
            AppendStringText(out, static_cast<mrt::String*>(o)->View());
            return true;
        }
        if (WriterFor(*typeLayout, type, nullptr))
            return false;
        if (typeLayout->plainCode < 0)
        {
            if (typeLayout->nullable < 0)
                typeLayout->nullable = mrt::detail::IsNullableClass(type) ? 1 : 0;
            const int32_t code = CodeOf(type);
            // A nullable is excluded before its code counts, because it has to be written as null
            // or as the value inside. The result 0 is remembered as well, so such a type is turned
            // away quickly next time.
            const bool plain = !typeLayout->nullable && (code == mrt::TypeCode::Boolean || (code >= mrt::TypeCode::I1 && code <= mrt::TypeCode::R8));
            typeLayout->plainCode = static_cast<int8_t>(plain ? code : 0);
        }
        if (typeLayout->plainCode == 0)
            return false;
        WritePlainValueText(out, typeLayout->plainCode, address);
        return true;
    }

    // ---- reading ----

    std::string JsonSerializer::Where(const std::vector<PathStep>& path)
    {
        // Builds the place named in error messages. A step without a key is an index, and a first
        // step with index 0 gets no dot: the steps items, [2], name give 'items[2].name'.
        // Dictionary entries carry index 1, so a key a of a dictionary at the root appears as
        // '.a'.
        std::string s;
        for (const PathStep& p : path)
        {
            if (p.key == nullptr)
                s += "[" + std::to_string(p.index) + "]";
            else
            {
                if (!s.empty() || p.index != 0)
                    s += '.';
                s += *p.key;
            }
        }
        return s.empty() ? std::string("the root") : "'" + s + "'";
    }

    namespace
    {
        const char* KindOf(const JsonToken& t)
        {
            switch (t.type())
            {
            case JsonToken::value_t::null: return "null";
            case JsonToken::value_t::object: return "an object";
            case JsonToken::value_t::array: return "an array";
            case JsonToken::value_t::string: return "a string";
            case JsonToken::value_t::boolean: return "a boolean";
            case JsonToken::value_t::number_float: return "a fractional number";
            default: return "a number";
            }
        }

        // An integer of the token when it holds one exactly.
        bool TokenInteger(const JsonToken& t, bool& negative, uint64_t& magnitude)
        {
            // Sign and magnitude are kept apart because neither 64-bit type holds the full range
            // of both. Unsigned is asked first, so a number above the signed maximum is not read
            // as a signed one.
            if (t.is_number_unsigned())
            {
                negative = false;
                magnitude = t.get<uint64_t>();
                return true;
            }
            if (t.is_number_integer())
            {
                int64_t v = t.get<int64_t>();
                negative = v < 0;
                // Negating in unsigned arithmetic is defined for the smallest int64_t as well,
                // whose magnitude of 2^63 has no positive int64_t.
                magnitude = negative ? static_cast<uint64_t>(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
                return true;
            }
            if (t.is_number_float())
            {
                double d = t.get<double>();
                // A fraction is accepted when it is whole: 5.0 counts as 5, while 5.5 is refused.
                // The bound is 2^64, as converting a larger double to uint64_t would be undefined.
                if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 18446744073709551616.0)
                    return false;
                negative = d < 0;
                magnitude = static_cast<uint64_t>(std::fabs(d));
                return true;
            }
            return false;
        }

        // Narrows to T or reports false without writing to out. For a signed byte the maximum is
        // 127: 127 and -128 fit, 128 and -129 do not. An unsigned byte takes 0 to 255.
        template <class T> bool FitInteger(bool negative, uint64_t magnitude, T& out)
        {
            if constexpr (std::is_signed_v<T>)
            {
                const uint64_t max = static_cast<uint64_t>(std::numeric_limits<T>::max());
                if (negative ? magnitude > max + 1 : magnitude > max)
                    return false;
                out = negative ? static_cast<T>(static_cast<int64_t>(0 - magnitude)) : static_cast<T>(magnitude);
                // The lowest value has a magnitude one above the maximum, so it is set directly
                // and does not depend on how the cast treats it.
                if (negative && magnitude == max + 1)
                    out = std::numeric_limits<T>::min();
            }
            else
            {
                if (negative && magnitude != 0)
                    return false;
                if (magnitude > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                    return false;
                out = static_cast<T>(magnitude);
            }
            return true;
        }
    }

    // Reads a token into a slot. A converter gets the first chance, then references, nullables,
    // plain values and structs are handled in that order. The slot has to hold a valid value of
    // its type beforehand, because it may be shown to a converter and its old reference is
    // released.
    void JsonSerializer::ReadSlot(mrt::ClassInfo* type, const JsonToken& token, void* address, JsonConverter* fieldConverter)
    {
        if (m_Depth == 0)
        {
            if (!m_Layouts)
                m_Layouts = std::make_shared<Layouts>();
            ++m_Layouts->pass;
        }
        Nest nest(m_Depth);
        if (JsonConverter* c = ReaderFor(LayoutOf(type), type, fieldConverter))
        {
            // What the slot holds now, for a converter that wants to fill an object and not
            // replace it. A value type is passed as a boxed copy, so the slot changes when the
            // result is copied back and not before.
            mrt::Ref<mrt::Object> existing;
            if (type->IsReferenceType())
                existing = mrt::Ref<mrt::Object>(LoadRef(type, address));
            else
            {
                existing = type->CreateInstance();
                CopyValue(type, mrt::UnboxAddress(existing.Get()), address);
            }
            JsonReader reader(token);
            mrt::Ref<mrt::Object> v = c->ReadJson(reader, type, existing, *this);
            if (type->IsReferenceType())
            {
                // The result goes into a typed slot, so an object of an unrelated class is refused
                // here. Null is accepted for a reference.
                if (v && !type->IsInstance(v.Get()))
                    Fail(c->GetClass()->FullName() + " read a " + v->GetClass()->FullName() + " for " + type->FullName() + " at " +
                         Where(m_Path));
                StoreRef(type, address, v);
            }
            else
            {
                // A value slot has no null and no subclasses, so the box has to be of exactly this
                // class.
                if (!v || v->GetClass() != type)
                    Fail(c->GetClass()->FullName() + " read no " + type->FullName() + " at " + Where(m_Path));
                CopyValue(type, address, mrt::UnboxAddress(v.Get()));
            }
            return;
        }

        if (type->IsReferenceType())
        {
            // Without a converter the object in the slot is not filled but replaced by a new one,
            // or by null.
            StoreRef(type, address, token.is_null() ? mrt::Ref<mrt::Object>() : FromToken(token, type));
            return;
        }

        if (mrt::detail::IsNullableClass(type))
        {
            mrt::Object* base = ValueBase(address);
            auto* has = static_cast<bool*>(type->Fields().at(0)->AddressIn(base));
            void* value = type->Fields().at(1)->AddressIn(base);
            mrt::ClassInfo* argument = type->GenericArguments().at(0);
            if (token.is_null())
            {
                *has = false;
                return;
            }
            // The value is read before the flag is set. If reading fails, a nullable that was
            // empty still says so.
            ReadSlot(argument, token, value);
            *has = true;
            return;
        }

        auto mismatch = [&]() -> void {
            Fail(std::string("Cannot read ") + KindOf(token) + " as " + type->FullName() + " at " + Where(m_Path));
        };
        // The pointer argument is null and is there to carry the type T; nothing reads through it.
        // Fail does not return, so the steps after a failed test can rely on it having passed.
        auto integer = [&]<class T>(T*) {
            bool negative = false;
            uint64_t magnitude = 0;
            T v{};
            // An enum is read from a name as well as from its number. Names are compared exactly,
            // capitals included, and an unknown one is refused.
            if (type->IsEnum() && token.is_string())
            {
                const std::string& name = token.get_ref<const std::string&>();
                for (const auto& [n, value] : type->EnumValues())
                    if (n == name)
                    {
                        Put(address, static_cast<T>(value));
                        return;
                    }
                mismatch();
            }
            if (!TokenInteger(token, negative, magnitude))
                mismatch();
            // For an unsigned byte, 300 is a good integer that does not fit, which gets a message
            // of its own, apart from a token that is no integer.
            if (!FitInteger<T>(negative, magnitude, v))
                Fail("Value " + WriteToken(token) + " is out of range for " + type->FullName() + " at " + Where(m_Path));
            Put(address, v);
        };
        switch (CodeOf(type))
        {
        case mrt::TypeCode::Boolean:
            if (!token.is_boolean())
                mismatch();
            Put(address, token.get<bool>());
            return;
        case mrt::TypeCode::Char:
        {
            if (!token.is_string())
                mismatch();
            mrt::Ref<mrt::String> s = mrt::String::FromUtf8(token.get_ref<const std::string&>());
            // The length counts UTF-16 units, so a character outside the basic plane, stored as a
            // pair, is refused along with longer and empty texts.
            if (s->Length() != 1)
                mismatch();
            Put(address, s->View()[0]);
            return;
        }
        case mrt::TypeCode::I1: integer(static_cast<int8_t*>(nullptr)); return;
        case mrt::TypeCode::U1: integer(static_cast<uint8_t*>(nullptr)); return;
        case mrt::TypeCode::I2: integer(static_cast<int16_t*>(nullptr)); return;
        case mrt::TypeCode::U2: integer(static_cast<uint16_t*>(nullptr)); return;
        case mrt::TypeCode::I4: integer(static_cast<int32_t*>(nullptr)); return;
        case mrt::TypeCode::U4: integer(static_cast<uint32_t*>(nullptr)); return;
        case mrt::TypeCode::I8: integer(static_cast<int64_t*>(nullptr)); return;
        case mrt::TypeCode::U8: integer(static_cast<uint64_t*>(nullptr)); return;
        case mrt::TypeCode::R4:
        case mrt::TypeCode::R8:
        {
            double d = 0;
            if (!TokenToDouble(token, d))
                mismatch();
            if (CodeOf(type) == mrt::TypeCode::R4)
                Put(address, static_cast<float>(d));
            else
                Put(address, d);
            return;
        }
        default: break;
        }
        if (type->Kind() == mrt::ClassKind::ValueType)
        {
            // The struct is filled in place, so members missing from the JSON keep what the slot
            // held.
            ReadObjectFields(type, token, ValueBase(address));
            return;
        }
        Fail("Values of type " + type->FullName() + " cannot be read");
    }

    // Makes a new object of the type from a token. At depth 0 it goes through ReadSlot, which
    // calls back at depth 1, where the object is made; below that level it is the part of ReadSlot
    // that builds references. Value types come back boxed.
    mrt::Ref<mrt::Object> JsonSerializer::FromToken(const JsonToken& token, mrt::ClassInfo* type)
    {
        if (!type)
            mrt::Throw<mrt::ArgumentNullException>("type");
        if (type->IsValueType())
        {
            mrt::Ref<mrt::Object> box = type->CreateInstance();
            ReadSlot(type, token, mrt::UnboxAddress(box.Get()));
            return box;
        }
        if (m_Depth == 0)
        {
            // At the root converters are asked as for any field. The slot
            // holds what a field of the type holds (an interface pointer for
            // an interface).
            void* slot = nullptr;
            ReadSlot(type, token, &slot);
            mrt::Ref<mrt::Object> result(LoadRef(type, &slot));
            // The slot holds a reference counted by StoreRef, and result has taken another. This
            // releases the slot's, as no destructor does it for a plain pointer, and leaves the
            // object to the caller.
            if (slot)
                mrt::detail::Release(type->ReferenceToObject(slot));
            return result;
        }
        if (token.is_null())
            return nullptr;

        auto expect = [&](bool ok) {
            if (!ok)
                Fail(std::string("Cannot read ") + KindOf(token) + " as " + type->FullName() + " at " + Where(m_Path));
        };
        if (type == mrt::TypeOf<mrt::String>::Get())
        {
            if (token.is_string())
                return mrt::String::FromUtf8(token.get_ref<const std::string&>());
            // A text field also takes a number or a flag, written as JSON has it: 12 becomes "12"
            // and true becomes "true". Objects and arrays are refused.
            expect(token.is_number() || token.is_boolean());
            return mrt::String::FromUtf8(WriteToken(token));
        }
        if (type == mrt::TypeOf<mrt::Object>::Get())
        {
            // A plain value, as the text had it.
            switch (token.type())
            {
            case JsonToken::value_t::boolean: return mrt::BoxValue(token.get<bool>());
            case JsonToken::value_t::number_integer: return mrt::BoxValue(token.get<int64_t>());
            case JsonToken::value_t::number_unsigned:
                // Whole numbers are boxed as int64_t where they fit, however the parser classed
                // them. So 5 gives an int64_t, and 9223372036854775808, one above its maximum,
                // gives a uint64_t.
                if (token.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                    return mrt::BoxValue(static_cast<int64_t>(token.get<uint64_t>()));
                return mrt::BoxValue(token.get<uint64_t>());
            case JsonToken::value_t::number_float: return mrt::BoxValue(token.get<double>());
            case JsonToken::value_t::string: return mrt::String::FromUtf8(token.get_ref<const std::string&>());
            // Objects and arrays end up here; null was answered above. There is no type to read
            // them into, so the tree itself is kept.
            default: return mrt::New<JsonValue>(JsonTree{token});
            }
        }
        if (type == mrt::TypeOf<JsonValue>::Get())
            return mrt::New<JsonValue>(JsonTree{token});
        if (type->IsArray())
        {
            expect(token.is_array());
            mrt::ClassInfo* element = type->ElementClass();
            mrt::Ref<mrt::ArrayBase> a = mrt::ArrayBase::New(element, static_cast<int64_t>(token.size()));
            int64_t i = 0;
            for (const JsonToken& item : token)
            {
                // Puts the index on the path while the element is read, so that a failure deep
                // inside can say where it happened.
                const PathEntry entry(m_Path, {nullptr, i});
                ReadSlot(element, item, a->ElementAddress(i));
                ++i;
            }
            return a;
        }
        if (IsList(type))
        {
            expect(token.is_array());
            // The list stores its count as a 32-bit integer, so a larger size would not fit in it.
            if (token.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
                Fail("Too many list items at " + Where(m_Path));
            mrt::ClassInfo* element = type->GenericArguments().at(0);
            mrt::Ref<mrt::Object> list = type->CreateInstance();
            mrt::Ref<mrt::ArrayBase> items = mrt::ArrayBase::New(element, static_cast<int64_t>(token.size()));
            int64_t i = 0;
            for (const JsonToken& item : token)
            {
                const PathEntry entry(m_Path, {nullptr, i});
                ReadSlot(element, item, items->ElementAddress(i));
                ++i;
            }
            char* base = reinterpret_cast<char*>(list.Get());
            // The array is handed over after its elements have been read, together with a count
            // equal to its length. The fields are set directly, without the list's own methods.
            StoreRef(mrt::TypeOf<mrt::ArrayBase>::Get(), base + kListItems, items);
            Put(base + kListSize, static_cast<int32_t>(token.size()));
            return list;
        }
        if (const DictionaryAccess* d = FindDictionaryAccess(type))
        {
            expect(token.is_object());
            mrt::Ref<mrt::Object> dict = type->CreateInstance();
            for (auto it = token.begin(); it != token.end(); ++it)
            {
                const PathEntry entry(m_Path, {&it.key(), 1});
                d->add(dict.Get(), [&](void* k, void* v) {
                    const std::string& key = it.key();
                    if (d->keyType == mrt::TypeOf<mrt::String>::Get())
                        StoreRef(d->keyType, k, mrt::String::FromUtf8(key));
                    else
                    {
                        JsonToken number;
                        int64_t signedValue = 0;
                        uint64_t unsignedValue = 0;
                        const char* end = key.data() + key.size();
                        if (std::from_chars(key.data(), end, signedValue).ptr == end && !key.empty())
                            number = signedValue;
                        else if (std::from_chars(key.data(), end, unsignedValue).ptr == end && !key.empty())
                            number = unsignedValue;
                        else
                            Fail("The key '" + key + "' is no " + d->keyType->FullName() + " at " + Where(m_Path));
                        ReadSlot(d->keyType, number, k);
                    }
                    ReadSlot(d->valueType, it.value(), v);
                });
            }
            return dict;
        }
        if (type->IsGenericInstance() && type->GenericDefinition()->Name() == "Dictionary`2")
            Fail(type->FullName() + " is not registered for JSON (RegisterDictionary)");
        // A member declared as an interface or an abstract class can be read through a converter;
        // without one there is no class to make.
        if (type->IsInterface() || type->IsAbstract() || !type->CanCreateInstance())
            Fail("Cannot create a " + type->FullName() + " from JSON at " + Where(m_Path));
        expect(token.is_object());
        mrt::Ref<mrt::Object> made = type->CreateInstance();
        // Members that the JSON does not mention keep what the object's construction gave them.
        ReadObjectFields(type, token, made.Get());
        return made;
    }

    // Fills the fields of an existing object or struct. The loop runs over the JSON's members, so
    // a field without a member is left alone and a member without a field is skipped without an
    // error. If a member fails, the fields read before it keep their new values.
    void JsonSerializer::ReadObjectFields(mrt::ClassInfo* type, const JsonToken& token, void* base)
    {
        if (!token.is_object())
            Fail(std::string("Cannot read ") + KindOf(token) + " as " + type->FullName() + " at " + Where(m_Path));
        ClassLayout& layout = LayoutOf(type);
        KnowFields(layout, type);
        for (auto it = token.begin(); it != token.end(); ++it)
        {
            const std::string& name = it.key();
            const ClassLayout::Field* field = nullptr;
            if (auto exact = layout.list->fieldByName.find(std::string_view(name)); exact != layout.list->fieldByName.end())
                field = exact->second;
            // Tried when no name matches exactly: a member HP then fills a field hp. The first
            // such field in list order is taken. If the JSON has both hp and HP for one field, the
            // member that comes later sets the final value.
            if (!field)
                for (const ClassLayout::Field& f : layout.list->fields)
                    if (f.info->Name().size() == name.size() &&
                        std::equal(name.begin(), name.end(), f.info->Name().begin(), [](char a, char b) {
                            // tolower takes values of unsigned char; passing a negative char, as
                            // bytes above 127 can be, would be undefined.
                            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                        }))
                    {
                        field = &f;
                        break;
                    }
            if (!field)
                continue;
            // Index 0 marks the first step, which Where prints without a leading dot.
            const PathEntry entry(m_Path, {&name, m_Path.empty() ? 0 : 1});
            ReadSlot(field->type, it.value(), field->info->AddressIn(static_cast<mrt::Object*>(base)),
                     field->converterType ? FieldConverterOf(field->converterType, *field->info) : nullptr);
        }
    }

    // Reads into the target by its own class. Converters are asked for the members but not for the
    // target itself, and since the depth is still 0 here, each member starts a pass of its own.
    void JsonSerializer::Populate(const JsonToken& token, const mrt::Ref<mrt::Object>& target)
    {
        if (!target)
            mrt::Throw<mrt::ArgumentNullException>("target");
        // A box's data lies where an object's fields do.
        ReadObjectFields(target->GetClass(), token, target.Get());
    }

    // Copies by writing to a tree and reading it back, so the copy has what JSON carries: fields
    // that are not serialized keep their constructed values, and an object referred to from two
    // places becomes two objects. Converters take part in both directions.
    mrt::Ref<mrt::Object> JsonSerializer::Copy(const mrt::Ref<mrt::Object>& value)
    {
        if (!value)
            return nullptr;
        return FromToken(ToToken(value), value->GetClass());
    }

    // ---- fronts ----

    mrt::Ref<mrt::String> JsonConvert::SerializeObject(const mrt::Ref<mrt::Object>& value, std::vector<mrt::Ref<JsonConverter>> converters)
    {
        return mrt::String::FromUtf8(SerializeObjectText(value, std::move(converters)));
    }

    std::string JsonConvert::SerializeObjectText(const mrt::Ref<mrt::Object>& value, std::vector<mrt::Ref<JsonConverter>> converters)
    {
        // A serializer per call, so its layouts and field converters end with the call; what
        // remains for the next one is the shared field lists.
        JsonSerializer s(std::move(converters));
        return s.Serialize(value);
    }

    mrt::Ref<mrt::Object> JsonConvert::DeserializeObject(const mrt::Ref<mrt::String>& text, mrt::ClassInfo* type,
                                                         std::vector<mrt::Ref<JsonConverter>> converters)
    {
        // Checked here because the text is dereferenced below; a null text is an argument error,
        // not malformed JSON.
        if (!text)
            mrt::Throw<mrt::ArgumentNullException>("value");
        JsonSerializer s(std::move(converters));
        return s.Deserialize(text->ToUtf8(), type);
    }

    void JsonConvert::PopulateObject(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Object>& target,
                                     std::vector<mrt::Ref<JsonConverter>> converters)
    {
        if (!text)
            mrt::Throw<mrt::ArgumentNullException>("value");
        JsonSerializer s(std::move(converters));
        // The target is changed in place and nothing is returned, so after a failure it may be
        // partly filled.
        s.PopulateText(text->ToUtf8(), target);
    }
}
