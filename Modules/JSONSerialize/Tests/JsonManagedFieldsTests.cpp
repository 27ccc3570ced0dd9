/*
 * Moves single managed fields, arrays, strings, references and composites between JSON text and
 * plain memory, with no script object around them. Most tests build a Reader over a literal text,
 * pull members out by name into locals or array holders, then send values through a
 * JsonWriteVisitor and compare the complete output. Bool and char handling depends on meta flags,
 * which RecordFlags takes from the type rows, so one kind can act in two ways. The last test is
 * different: it changes process-wide state (module lifecycle, event subscriptions, handler
 * tables), and its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/IMGUI/RectOffset.h"
#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
    struct Reader
    {
        // The last argument, false, has the text parsed from a copy, so a string literal can be
        // passed. The check is an EXPECT, so a text that does not parse is reported with its
        // content and the test still runs on.
        explicit Reader(const char* text, uint32_t flags = 0) : visitor(text, flags, kMemDefault, false)
        {
            EXPECT_EQ(visitor.GetParseError(), 0) << text;
        }
        JsonReadVisitor visitor;
    };

    // Copies the text into a std::string because the core::string it was written to dies on
    // return. The 0 asks for compact output, which is why the expected texts hold no spaces or
    // line breaks.
    std::string Written(JsonWriteVisitor& visitor)
    {
        core::string text;
        visitor.OutputToString(text, 0);
        return text.c_str();
    }

    // The row is dereferenced unchecked, so the kind must have one. When several classes share a
    // kind the first row counts: kJsonKindByte yields the flag of Boolean, not the empty flags of
    // Byte.
    uint32_t RecordFlags(JsonManagedKind kind)
    {
        return FindJsonManagedTypeRow(kind)->recordMetaFlags;
    }

    ScriptingClassPtr Corlib(const char* name)
    {
        return FindCorlibClass("System", name);
    }

    // Gives a pointer to element 0, which callers then index themselves, so T must have the
    // element size the array was made with: 4 bytes for Int32, 1 for Boolean. The pointer belongs
    // to the array held at that moment; fetch it again after a read, since a read may put another
    // array in the holder.
    template<class T>
    T* Elements(const ManagedArrayHolder& holder)
    {
        return static_cast<T*>(ScriptingArrayElementPtr(holder.array.Get(), 0, (int32_t)sizeof(T)));
    }
}

// The table the JSON handler tables are built from: every plain row reads and
// writes as the native type whose size and type name it states.
TEST(JsonManagedFieldsTests, RowsAgreeWithTheNativeTypesTheyTransferAs)
{
    size_t count = 0;
    const JsonManagedTypeRow* rows = GetJsonManagedTypeRows(count);
    // The loop below relies on this count, and adding a type row means changing the number here.
    ASSERT_EQ(count, 32u);
    for (size_t i = 0; i < count; ++i)
    {
        const JsonManagedTypeRow& row = rows[i];
        // Row numbers start at 1, so index 0 holds row 1. The handler tables use the same
        // numbering, as the records[1] lookup in the lifecycle test shows.
        EXPECT_EQ(row.row, (int32_t)i + 1);
        // Comparing raw bytes makes sense for plain kinds alone; strings, for example, are managed
        // objects with their own read and write functions.
        if (!IsJsonPlainKind(row.kind))
            continue;
        // A field of the row's native type, written from zero bytes and read back.
        alignas(16) unsigned char field[64] = {};
        JsonWriteVisitor writer(0);
        JsonWriteManagedField(writer, row.kind, field, "f", row.recordMetaFlags);
        core::string text;
        writer.OutputToString(text, 0);
        Reader r(text.c_str());
        alignas(16) unsigned char back[64];
        // The filler differs from the zero bytes that were written. If back began as zeros, a read
        // that stored nothing would still pass the comparison below.
        std::memset(back, 0x5A, sizeof(back));
        EXPECT_TRUE(JsonReadManagedField(r.visitor, row.kind, back, "f", row.recordMetaFlags)) << row.className;
        // Both buffers are read for elementBytes bytes, so a row with an element larger than 64
        // bytes would need larger buffers above.
        EXPECT_EQ(std::memcmp(field, back, (size_t)row.elementBytes), 0) << row.className << " " << text.c_str();
        // Depth 1 is the root frame alone: the read has to close each frame it opened, or later
        // lookups by name would start in the wrong object.
        EXPECT_EQ(r.visitor.GetFrameDepth(), 1u);
    }
    // Row order matters here. With Byte ahead of Boolean the lookup would return no flag, and
    // bools would be written as 1 instead of true.
    EXPECT_EQ(FindJsonManagedTypeRow(kJsonKindByte)->recordMetaFlags, kFieldMetaTruthValue); // Boolean first
    EXPECT_EQ(RecordFlags(kJsonKindUInt16), kFieldMetaCharField);                            // Char first
}

TEST(JsonManagedFieldsTests, SingleFieldsUseTheirRowsRules)
{
    Reader r("{\"b1\":true,\"b2\":\"TRUE\",\"b3\":1,\"c1\":65,\"c2\":\"A\",\"l\":{\"m_Bits\":3},\"p\":{\"id\":9},\"pn\":7}");
    uint8_t b1 = 0, b2 = 0, b3 = 0;
    // c2 starts at 9 and untouched at 4 so that a stored zero can be told from no store at all: c2
    // has to end as 0, while untouched has to keep its 4.
    uint16_t c1 = 0, c2 = 9;
    uint32_t mask = 0;
    int32_t property = 0, untouched = 4;
    const uint32_t boolFlags = RecordFlags(kJsonKindByte);
    JsonReadManagedField(r.visitor, kJsonKindByte, &b1, "b1", boolFlags);
    JsonReadManagedField(r.visitor, kJsonKindByte, &b2, "b2", boolFlags);
    JsonReadManagedField(r.visitor, kJsonKindByte, &b3, "b3", boolFlags);
    JsonReadManagedField(r.visitor, kJsonKindUInt16, &c1, "c1", RecordFlags(kJsonKindUInt16));
    JsonReadManagedField(r.visitor, kJsonKindUInt16, &c2, "c2", RecordFlags(kJsonKindUInt16));
    JsonReadManagedField(r.visitor, kJsonKindLayerMask, &mask, "l", 0);
    JsonReadManagedField(r.visitor, kJsonKindPropertyName, &property, "p", 0);
    JsonReadManagedField(r.visitor, kJsonKindPropertyName, &untouched, "pn", 0);
    // The sum is 1 + 1 + 1: the literal true, the text "TRUE" in capitals and the number 1 each
    // store 1.
    EXPECT_EQ(b1 + b2 + b3, 3);
    EXPECT_EQ(c1, 'A');
    EXPECT_EQ(c2, 0); // a text is parsed as digits, not taken as a character
    EXPECT_EQ(mask, 0x3u);
    EXPECT_EQ(property, 9);
    EXPECT_EQ(untouched, 4); // a number is no {"id"} object

    JsonWriteVisitor writer(0);
    uint8_t yes = 1, one = 1;
    uint16_t letter = 'A';
    int64_t big = -1;
    float rect[4] = {1, 2, 3, 4};
    int32_t rectInt[4] = {1, 2, 3, 4};
    // This line and the next write the same kind and the same byte value 1; the flag alone decides
    // between true and 1.
    JsonWriteManagedField(writer, kJsonKindByte, &yes, "b", boolFlags);
    JsonWriteManagedField(writer, kJsonKindByte, &one, "byte", 0); // Byte: the record has no flag
    JsonWriteManagedField(writer, kJsonKindUInt16, &letter, "c", RecordFlags(kJsonKindUInt16));
    JsonWriteManagedField(writer, kJsonKindInt64, &big, "l", RecordFlags(kJsonKindInt64));
    JsonWriteManagedField(writer, kJsonKindRect, rect, "r", 0);
    JsonWriteManagedField(writer, kJsonKindRectInt, rectInt, "ri", 0);
    // Comparing the complete text also fixes the member order, the ".0" on whole floats, the sign
    // of the 64-bit -1, and that Rect carries a serializedVersion while RectInt has none.
    EXPECT_EQ(Written(writer), "{\"b\":true,\"byte\":1,\"c\":65,\"l\":-1,"
                               "\"r\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0},"
                               "\"ri\":{\"x\":1,\"y\":2,\"width\":3,\"height\":4}}");
}

// An array whose length matches the text is filled in place, and another length brings a new
// array. A missing member returns false and changes nothing, while a present member that is null
// or no array returns true and leaves an empty array.
TEST(JsonManagedFieldsTests, ArraysReuseOrReplaceTheManagedArray)
{
    ScriptingClassPtr int32Class = Corlib("Int32");
    ASSERT_NE(int32Class, nullptr);
    ManagedArrayHolder holder{ScriptingArrayNew(int32Class, 4, 2), 2};
    // Kept for identity checks. It is compared but not dereferenced, because the holder may have
    // let go of this array by then.
    mrt::ArrayBase* original = holder.array.Get();
    Reader r("{\"same\":[5,6],\"empty\":[],\"null\":null,\"bad\":{},\"three\":[1,2,3]}");
    EXPECT_FALSE(JsonReadManagedArray(r.visitor, kJsonKindInt32, int32Class, holder, "absent", 0));
    EXPECT_EQ(holder.array.Get(), original);

    EXPECT_TRUE(JsonReadManagedArray(r.visitor, kJsonKindInt32, int32Class, holder, "same", 0));
    EXPECT_EQ(holder.array.Get(), original);
    EXPECT_EQ(Elements<int32_t>(holder)[0], 5);
    EXPECT_EQ(Elements<int32_t>(holder)[1], 6);

    const char* const emptying[] = {"empty", "null", "bad"};
    for (const char* name : emptying)
    {
        // Each name needs a fresh array of two: after the first pass a shared holder would already
        // be empty, and the other names would prove nothing.
        ManagedArrayHolder h{ScriptingArrayNew(int32Class, 4, 2), 2};
        EXPECT_TRUE(JsonReadManagedArray(r.visitor, kJsonKindInt32, int32Class, h, name, 0)) << name;
        ASSERT_TRUE(h.array) << name;
        EXPECT_EQ(h.count, 0) << name;
        EXPECT_EQ(ScriptingArrayLength(h.array.Get()), 0) << name;
    }

    EXPECT_TRUE(JsonReadManagedArray(r.visitor, kJsonKindInt32, int32Class, holder, "three", 0));
    EXPECT_NE(holder.array.Get(), original);
    EXPECT_EQ(holder.count, 3);
    EXPECT_EQ(Elements<int32_t>(holder)[2], 3);

    // A list of capacity 3 and count 2 writes two elements; a null array writes [].
    holder.count = 2;
    JsonWriteVisitor writer(0);
    JsonWriteManagedArray(writer, kJsonKindInt32, holder, "list", 0);
    ManagedArrayHolder none{nullptr, 0};
    JsonWriteManagedArray(writer, kJsonKindInt32, none, "none", 0);
    // One byte per element and two elements. Element 1 is not set and keeps the zero of a new
    // array, which gives the false in the expected text.
    ManagedArrayHolder flags{ScriptingArrayNew(Corlib("Boolean"), 1, 2), 2};
    Elements<uint8_t>(flags)[0] = 1;
    JsonWriteManagedArray(writer, kJsonKindByte, flags, "flags", RecordFlags(kJsonKindByte));
    EXPECT_EQ(Written(writer), "{\"list\":[1,2],\"none\":[],\"flags\":[true,false]}");
}

// A fixed buffer lies inside its owner and cannot grow, so its size is passed in bytes and the
// copy stops at whichever ends first, the text or the buffer.
TEST(JsonManagedFieldsTests, FixedBuffersCopyWhatFitsInPlace)
{
    Reader r("{\"six\":[1,2,3,4,5,6],\"two\":[7,8]}");
    int32_t buffer[4] = {0, 0, 0, 0};
    // Six numbers meet room for 16 / 4 = 4 elements, so 5 and 6 are dropped and the buffer becomes
    // {1,2,3,4}.
    JsonReadManagedFixedBuffer(r.visitor, kJsonKindInt32, buffer, (int32_t)sizeof(buffer), "six", 0);
    EXPECT_EQ(buffer[3], 4);
    // Builds on the read before it: two numbers replace the first two elements and leave the tail,
    // giving {7,8,3,4}. The absent member after it changes nothing.
    JsonReadManagedFixedBuffer(r.visitor, kJsonKindInt32, buffer, (int32_t)sizeof(buffer), "two", 0);
    JsonReadManagedFixedBuffer(r.visitor, kJsonKindInt32, buffer, (int32_t)sizeof(buffer), "absent", 0);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[1], 8);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(buffer[3], 4);
    JsonWriteVisitor writer(0);
    // The 2 shows that a nonzero byte other than 1 is also written as true under the bool flag.
    uint8_t bytes[3] = {1, 0, 2};
    JsonWriteManagedFixedBuffer(writer, kJsonKindInt32, buffer, 10, "ints", 0); // 10 / 4: two elements
    JsonWriteManagedFixedBuffer(writer, kJsonKindByte, bytes, 3, "bools", RecordFlags(kJsonKindByte));
    EXPECT_EQ(Written(writer), "{\"ints\":[7,8],\"bools\":[true,false,true]}");
}

TEST(JsonManagedFieldsTests, StringsStoreOnlyPresentMembers)
{
    Reader r("{\"n\":7,\"z\":null,\"o\":{},\"list\":[\"a\",1.5,null]}");
    // All four begin as null, which separates a missing member (stays null) from a JSON null or an
    // object (becomes an empty string).
    ScriptingObjectPtr absent, number, nothing, object;
    EXPECT_FALSE(JsonReadManagedString(r.visitor, absent, "absent", 0));
    EXPECT_FALSE(absent);
    JsonReadManagedString(r.visitor, number, "n", 0);
    JsonReadManagedString(r.visitor, nothing, "z", 0);
    JsonReadManagedString(r.visitor, object, "o", 0);
    // The lambda dereferences its argument, so a null string must not reach it; this is why
    // nothing is asserted first.
    auto text = [](const ScriptingObjectPtr& s) { return static_cast<mrt::String*>(s.Get())->ToUtf8(); };
    EXPECT_EQ(text(number), "7");
    ASSERT_TRUE(nothing);
    EXPECT_EQ(text(nothing), "");
    EXPECT_EQ(text(object), "");

    ManagedArrayHolder holder{nullptr, 0};
    EXPECT_TRUE(JsonReadManagedArray(r.visitor, kJsonKindString, Corlib("String"), holder, "list", 0));
    ASSERT_EQ(holder.count, 3);

    JsonWriteVisitor writer(0);
    JsonWriteManagedString(writer, nullptr, "null", 0);
    JsonWriteManagedString(writer, mrt::Str("\xc3\xa9t\xc3\xa9").Get(), "text", 0);
    // The list then holds "a", a null and the empty string read from a JSON null; the last two
    // write the same "".
    ScriptingArraySetReference(holder.array.Get(), 1, nullptr);
    JsonWriteManagedArray(writer, kJsonKindString, holder, "list", 0);
    EXPECT_EQ(Written(writer), "{\"null\":\"\",\"text\":\"\xc3\xa9t\xc3\xa9\",\"list\":[\"a\",\"\",\"\"]}");
}

TEST(JsonManagedFieldsTests, ReferencesFromTextNeverReachUnloadedObjects)
{
    Reader r("{\"ref\":{\"m_FileID\":1234,\"m_PathID\":0},\"list\":[{\"m_FileID\":1234},5]}");
    // The field has to start out non-null, or the check for null below could not show that the
    // read stored anything.
    ScriptingObjectPtr field = mrt::Str("placeholder");
    EXPECT_TRUE(JsonReadObjectReference(r.visitor, nullptr, field, "ref", kPPtrFieldMetaFlags));
    EXPECT_FALSE(field);
    Reader mapped("{\"ref\":{\"m_FileID\":1234,\"m_PathID\":0}}", kJsonReferencesAsFileAndPathID);
    field = mrt::Str("placeholder");
    EXPECT_TRUE(JsonReadObjectReference(mapped.visitor, nullptr, field, "ref", kPPtrFieldMetaFlags));
    EXPECT_FALSE(field); // path id 0 is the null reference

    ManagedArrayHolder holder{nullptr, 0};
    // Neither an id without a loaded object nor the plain number 5 drops its element: the count
    // stays 2 and both are null, as the zero pairs in the written text confirm.
    EXPECT_TRUE(JsonReadObjectReferenceArray(r.visitor, Corlib("Object"), holder, "list", 0));
    EXPECT_EQ(holder.count, 2);

    JsonWriteVisitor writer(0);
    JsonWriteObjectReference(writer, nullptr, "ref", kPPtrFieldMetaFlags);
    JsonWriteObjectReferenceArray(writer, holder, "list", 0);
    EXPECT_EQ(Written(writer), "{\"ref\":{\"m_FileID\":0,\"m_PathID\":0},"
                               "\"list\":[{\"m_FileID\":0,\"m_PathID\":0},{\"m_FileID\":0,\"m_PathID\":0}]}");
}

TEST(JsonManagedFieldsTests, NestedObjectsReadUnderTheirClassNameAndArraysResize)
{
    Reader r("{\"inner\":{\"v\":3},\"items\":[{\"v\":1},5,{\"v\":2}],\"notArray\":4}");
    int32_t value = 0;
    // The lambda runs while the member's object is the current frame, so "v" is looked up inside
    // "inner" and not at the root.
    EXPECT_TRUE(JsonReadNestedObject(r.visitor, nullptr, "inner", 0, [&] {
        EXPECT_STREQ(r.visitor.GetCurrentTypeName(), "Generic Mono");
        r.visitor.Transfer(value, "v");
    }));
    EXPECT_EQ(value, 3);
    int32_t items[3] = {9, 9, 9};
    size_t resized = 0;
    // The first callback gets the element count before any element is read, which is where a
    // caller makes room. Here items already has three places to match the three elements.
    JsonReadNestedArray(r.visitor, nullptr, "items", 0, [&](size_t n) { resized = n; },
                        [&](size_t i) { r.visitor.Transfer(items[i], "v"); });
    EXPECT_EQ(resized, 3u);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 9); // not an object: the element keeps its fields
    EXPECT_EQ(items[2], 2);
    // No array in the text has 77 elements, so the value survives only if the resize callback is
    // not called.
    resized = 77;
    JsonReadNestedArray(r.visitor, nullptr, "notArray", 0, [&](size_t n) { resized = n; }, [&](size_t) {});
    EXPECT_EQ(resized, 77u); // logged, and the array stays
}

// Unlike a plain visitor read, which leaves absent fields as they were, these functions start from
// a default value once the member is found. Old settings therefore do not survive a partial text.
TEST(JsonManagedFieldsTests, CompositesAreReplacedWholeByAFoundMember)
{
    Reader r("{\"curve\":{\"m_Curve\":[]},\"offset\":{\"m_Top\":3},\"curves\":{},\"none\":null,\"gradients\":[{}]}");
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1));
    curve.m_PreInfinity = 0;
    curve.m_RotationOrder = 1;
    AnimationCurve kept = curve;
    EXPECT_FALSE(JsonReadCompositeValue(r.visitor, kept, "absent", 0));
    EXPECT_EQ(kept.GetKeyCount(), 1);
    EXPECT_TRUE(JsonReadCompositeValue(r.visitor, curve, "curve", 0));
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.m_PreInfinity, 2);
    EXPECT_EQ(curve.m_PostInfinity, 2);
    EXPECT_EQ(curve.m_RotationOrder, 4);

    // The text names m_Top alone. Left 1, right 2 and bottom 4 fall back to 0 instead of being
    // kept, and the result is (0, 0, 3, 0).
    RectOffset offset(1, 2, 0, 4);
    EXPECT_TRUE(JsonReadCompositeValue(r.visitor, offset, "offset", 0));
    EXPECT_EQ(offset, RectOffset(0, 0, 3, 0));

    dynamic_array<AnimationCurve> curves(kMemTempAlloc);
    curves.resize_initialized(2);
    EXPECT_TRUE(JsonReadCompositeArray(r.visitor, curves, "curves", 0)); // logged once
    EXPECT_TRUE(curves.empty());
    curves.resize_initialized(1);
    EXPECT_TRUE(JsonReadCompositeArray(r.visitor, curves, "none", 0));
    EXPECT_TRUE(curves.empty());
    // New elements are default values, not zeros.
    dynamic_array<Gradient> gradients(kMemTempAlloc);
    EXPECT_TRUE(JsonReadCompositeArray(r.visitor, gradients, "gradients", 0));
    ASSERT_EQ(gradients.size(), 1u);
    EXPECT_TRUE(gradients[0] == Gradient());
}

// Reading runs the callback after the fields and writing the one before them; the flag turns off
// both, whatever the other arguments say.
TEST(JsonManagedFieldsTests, CallbacksRunByVisitorAndFlag)
{
    EXPECT_TRUE(JsonReadRunsCallback(0, false));                       // OnAfterDeserialize
    EXPECT_FALSE(JsonReadRunsCallback(0, true));                       // OnBeforeSerialize
    EXPECT_FALSE(JsonReadRunsCallback(kDontRunSerializationCallbacks, false));
    EXPECT_TRUE(JsonWriteRunsCallback(0, true, false));
    EXPECT_FALSE(JsonWriteRunsCallback(0, false, true));
    EXPECT_FALSE(JsonWriteRunsCallback(kDontRunSerializationCallbacks, true, false));
}

TEST(JsonManagedFieldsTests, ModuleLifecycleSubscribesAndUnsubscribesOnce)
{
    // The running engine listed and initialised the module; registering
    // again lists nothing more, and its own clean-up lets the start be seen.
    ModuleLifecycleCallbacks& lifecycle = GetModuleLifecycleCallbacks();
    ASSERT_TRUE(IsJsonSerializeModuleInitialized());
    const size_t descriptors = lifecycle.moduleDescriptors.size();
    JsonSerializeModuleRegistration();
    JsonSerializeModuleRegistration();
    EXPECT_EQ(lifecycle.moduleDescriptors.size(), descriptors);
    JsonSerializeModuleCleanup();

    CallbackArrayBase* assembliesLoaded = GetGlobalCallbacks().GetBase(kGlobalCallbackDidLoadManagedAssemblies);
    // Taken after the clean-up, and other subscribers may be counted in it, so the checks below
    // compare against this number instead of fixed totals.
    const uint32_t subscribed = assembliesLoaded->GetCount();
    // Starts the listed modules, this one included. The direct call that follows must not
    // subscribe a second time: the count is subscribed + 1, not + 2.
    lifecycle.initialize.Invoke();
    JsonSerializeModuleInitialize(); // runs once
    EXPECT_TRUE(IsJsonSerializeModuleInitialized());
    EXPECT_EQ(assembliesLoaded->GetCount(), subscribed + 1);
    EXPECT_NE(mrt::FindInternalCall("VezozEngine.JsonUtility::ToJsonInternal"), nullptr);

    EXPECT_FALSE(RegisterManagedCommandListBuilder(&AddJsonCommandLists)) << "already added";

    // The assemblies-loaded event creates the tables of both JSON kinds.
    ManagedHandlerTableRegistry::Set(kManagedVisitorJsonRead, nullptr);
    ManagedHandlerTableRegistry::Set(kManagedVisitorJsonWrite, nullptr);
    // Both table slots were emptied just before, so finding tables afterwards proves that this
    // event built them.
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Invoke();
    ASSERT_NE(ManagedHandlerTableRegistry::Get(kManagedKeyJsonRead), nullptr);
    ASSERT_NE(ManagedHandlerTableRegistry::Get(kManagedKeyJsonWrite), nullptr);
    // Index 1 is the first type row, Boolean, because the records are indexed by row number.
    const ManagedTypeHandlers& boolean = ManagedHandlerTableRegistry::Get(kManagedKeyJsonRead)->records[1];
    EXPECT_EQ(boolean.klass, FindCorlibClass("System", "Boolean"));
    EXPECT_EQ(boolean.metaFlags, kFieldMetaTruthValue);

    // The module's own clean-up (the list would also clean up the other
    // modules, which hold subscriptions of their own).
    JsonSerializeModuleCleanup();
    EXPECT_FALSE(IsJsonSerializeModuleInitialized());
    EXPECT_EQ(assembliesLoaded->GetCount(), subscribed);
    EXPECT_FALSE(UnregisterManagedCommandListBuilder(&AddJsonCommandLists)) << "removed by the clean-up";
    JsonSerializeModuleCleanup(); // nothing left to undo
    EXPECT_EQ(assembliesLoaded->GetCount(), subscribed);
}
