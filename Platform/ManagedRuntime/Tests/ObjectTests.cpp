/*
 * Exercises the runtime's object model from the memory layout up: headers, reference counts, block
 * reuse, casts, exceptions, strings, encodings, collections, guids, rounding and the console hook.
 * The fixture registers the small classes below once, before its first test, because New refuses a
 * class the registry doesn't know. Many tests read raw offsets from an object's start, so a change
 * of field order or header size in the runtime shows up here. Some state outlives a single test:
 * the registry, the guid seed, the console hook and Peer::destroyed. Tests that change one of the
 * last three reset or restore it themselves.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/GuidSeed.h"

// This file's own names: its test program compiles as one unit.
namespace ObjectTestsFile
{

using namespace mrt;
using namespace mrt::literals;

namespace ObjTest {
// The plain, non-final object of these tests. m_CachedPtr has to stay the first field, as the
// layout test expects it right behind the header.
class Peer : public Object
{
    MRT_CLASS(Peer, Object)
    void* m_CachedPtr = nullptr;
    int32_t m_Value = 0;
    // Counts destructor runs across all instances, which lets a test see that an object really
    // ended. Any test that frees a Peer raises it, so set it to 0 before counting.
    static inline int destroyed = 0;
    ~Peer() override { ++destroyed; }
};
// Takes a reference in its constructor, so New<Holder>(Str(...)) makes one managed object while
// evaluating the arguments for another.
class Holder final : public Object
{
    MRT_CLASS(Holder, Object)
    explicit Holder(Ref<String> name) : m_Name(std::move(name)) {}
    Ref<String> m_Name;
};
// Leaves its field as the memory held it: a reused block must come zeroed.
class Uncleared final : public Object
{
    MRT_CLASS(Uncleared, Object)
    Uncleared() {}
    uint64_t m_Left;
    char m_Bytes[40];
};
// Has the class macro but is deliberately absent from Register(), so that New<Unregistered>() can
// be seen to throw.
class Unregistered final : public Object
{
    MRT_CLASS(Unregistered, Object)
};
void Register()
{
    static bool done = false;
    // The registry outlives the suite and refuses a class name it already holds, so a second
    // set-up, as with repeated test runs, has to stop here.
    if (done)
        return;
    done = true;
    Assembly& a = Registry::Get().AddAssembly("ObjTest.dll");
    a.Register<Peer>("ObjTest", "Peer");
    a.Register<Holder>("ObjTest", "Holder");
    a.Register<Uncleared>("ObjTest", "Uncleared");
}
} // namespace ObjTest

using namespace ObjTest;

class ObjectTests : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Register(); }
};

// Pins the byte offsets other code may count on. The vtable pointer takes bytes 0 to 7 and the
// class pointer 8 to 15, so the first field, or a boxed value, starts at 16.
TEST_F(ObjectTests, HeaderIsSixteenBytesAndUnboxIsPlusSixteen)
{
    Ref<Peer> p = New<Peer>();
    auto* base = reinterpret_cast<char*>(p.Get());
    EXPECT_EQ(reinterpret_cast<char*>(&p->m_CachedPtr) - base, 16);
    EXPECT_EQ(*reinterpret_cast<ClassInfo**>(base + 8), TypeOf<Peer>::Get()) << "the class pointer follows the vtable";
    Ref<Object> boxed = BoxValue(int32_t(1234));
    EXPECT_EQ(*static_cast<int32_t*>(UnboxAddress(boxed.Get())), 1234);
    EXPECT_EQ(boxed->GetClass(), TypeOf<int32_t>::Get());
    EXPECT_EQ(Unbox<int32_t>(boxed), 1234);
    // Unboxing needs the exact type: an int32_t box isn't converted to float, even though the
    // number would fit.
    EXPECT_THROW(Unbox<float>(boxed), InvalidCastException::Throwable);
    EXPECT_THROW(Unbox<int32_t>(nullptr), NullReferenceException::Throwable);

    Ref<String> s = Str("hey");
    // A string has its 32-bit length at +16 and its UTF-16 units directly behind it, from +20,
    // inside the same object.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(s.Get()) + 16), 3);
    EXPECT_EQ(*reinterpret_cast<char16_t*>(reinterpret_cast<char*>(s.Get()) + 20), u'h');
    Ref<Array<int32_t>> a = Array<int32_t>::From({10, 20, 30, 40});
    auto* ab = reinterpret_cast<char*>(a.Get());
    // An array has a 64-bit length at +24 and its first element at +32.
    EXPECT_EQ(*reinterpret_cast<int64_t*>(ab + 24), 4);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(ab + 32 + 3 * 4), 40) << "element 3 of 4-byte elements lies at +44";
    Ref<List<float>> l = List<float>::From({1.f, 2.f});
    // The list's first field points to its backing array. begin() points at element 0, which lies
    // 32 bytes into that array, so stepping back 32 gives the array object to compare with.
    EXPECT_EQ(*reinterpret_cast<ArrayBase**>(reinterpret_cast<char*>(l.Get()) + 16), l->begin() ? reinterpret_cast<ArrayBase*>(reinterpret_cast<char*>(l->begin()) - 32) : nullptr);
    // The count follows the 8-byte array pointer: 16 + 8 = 24.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(reinterpret_cast<char*>(l.Get()) + 24), 2);
}

TEST_F(ObjectTests, ListCapacityGrowsAndShrinksWithTheItemsButNeverBelowTheCount)
{
    Ref<List<int32_t>> l = List<int32_t>::From({1, 2, 3});
    l->SetCapacity(10);
    EXPECT_EQ(l->Capacity(), 10);
    l->SetCapacity(3);
    EXPECT_EQ(l->Capacity(), 3);
    ASSERT_EQ(l->Count(), 3);
    EXPECT_EQ((*l)[2], 3) << "the items stay";
    // Three items are stored, so a capacity of 2 would lose one. The call throws and must leave
    // the capacity at 3.
    EXPECT_THROW(l->SetCapacity(2), ArgumentOutOfRangeException::Throwable);
    EXPECT_EQ(l->Capacity(), 3);
    l->Clear();
    // Zero is allowed here because Clear() brought the count to 0. The Add below then has to grow
    // from no storage at all.
    l->SetCapacity(0);
    EXPECT_EQ(l->Capacity(), 0);
    l->Add(4);
    EXPECT_EQ((*l)[0], 4);
}

// Shifting and growing move the references along: every item stays held
// exactly once, and a value taken from the list itself survives the move.
TEST_F(ObjectTests, ListShiftsKeepEveryReferenceAndAcceptTheirOwnItems)
{
    Ref<List<Ref<String>>> l = New<List<Ref<String>>>();
    for (const char* s : {"a", "b", "c", "d"})
        l->Add(Str(s));
    // The next step depends on this: with four items in four places, the Add has to grow the
    // storage while its argument comes from the old storage.
    ASSERT_EQ(l->Capacity(), 4);
    l->Add((*l)[0]);
    ASSERT_EQ(l->Count(), 5);
    EXPECT_EQ((*l)[4]->ToUtf8(), "a") << "an item added to a full list from the list itself";
    // The list is a b c d a here, so item 3 is "d". Inserting it in front gives d a b c d a; if
    // the shift came before the item was secured, "c" would be inserted instead. RemoveAt(1) then
    // leaves d b c d a, and removing the last item leaves d b c d.
    l->Insert(0, (*l)[3]);
    EXPECT_EQ((*l)[0]->ToUtf8(), "d") << "an item inserted from the part of the list that shifts";
    l->RemoveAt(1);
    l->RemoveAt(l->Count() - 1);
    const char* expected[] = {"d", "b", "c", "d"};
    ASSERT_EQ(l->Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*l)[i]->ToUtf8(), expected[i]) << "item " << i;
    // Takes a count of its own, so "b" must survive both its removal and the clearing of the list.
    Ref<String> held = (*l)[1];
    l->RemoveAt(1);
    l->Clear();
    EXPECT_EQ(held->ToUtf8(), "b") << "a removed item another holder keeps stays alive";
}

TEST_F(ObjectTests, ReferenceCountingAndWeakReferences)
{
    // Other tests free Peers as well, so the count starts afresh here.
    Peer::destroyed = 0;
    WeakRef<Peer> weak;
    {
        Ref<Peer> a = New<Peer>();
        EXPECT_EQ(a->GetReferenceCount(), 1);
        // A reference typed as the parent shares the object's one count, which goes from 1 to 2.
        Ref<Object> b = a;
        EXPECT_EQ(a->GetReferenceCount(), 2);
        weak = a;
        EXPECT_EQ(weak.Lock(), a);
    }
    // Both strong references ended with the block. The weak one didn't delay the destructor, and
    // two holders still mean one destruction.
    EXPECT_EQ(Peer::destroyed, 1);
    EXPECT_FALSE(weak.IsAlive());
    EXPECT_EQ(weak.Lock(), nullptr);
}

TEST_F(ObjectTests, FreedObjectMemoryComesBackZeroedAndOnlyOnceNoWeakReferenceHoldsIt)
{
    // Each round ends by filling the object with non-zero bytes. If a later round gets the same
    // block and New doesn't clear it, those bytes show up in the check at the top of that round.
    for (int round = 0; round < 64; ++round)
    {
        Ref<Uncleared> u = New<Uncleared>();
        // Read as bytes: the constructor gives the fields no value of its own.
        unsigned char stored[sizeof u->m_Left + sizeof u->m_Bytes];
        std::memcpy(stored, &u->m_Left, sizeof u->m_Left);
        std::memcpy(stored + sizeof u->m_Left, u->m_Bytes, sizeof u->m_Bytes);
        for (unsigned char c : stored)
            ASSERT_EQ(c, 0) << "round " << round;
        EXPECT_EQ(u->GetReferenceCount(), 1);
        u->m_Left = ~0ull;
        std::memset(u->m_Bytes, 0x5a, sizeof u->m_Bytes);
    }
    // A weak reference keeps the block: nothing new is made in it.
    WeakRef<Uncleared> weak;
    // Kept as a bare address for comparison; it must not be read through once the object has
    // ended.
    const void* held = nullptr;
    {
        Ref<Uncleared> u = New<Uncleared>();
        weak = u;
        held = u.Get();
    }
    // Holds all 256 new objects at once, so each needs a block of its own and the allocator can't
    // keep handing out the same one. With weak still set, none of them may land on the held
    // address.
    std::vector<Ref<Uncleared>> more;
    for (int i = 0; i < 256; ++i)
    {
        more.push_back(New<Uncleared>());
        EXPECT_NE(static_cast<const void*>(more.back().Get()), held);
    }
    EXPECT_FALSE(weak.IsAlive());
}

TEST_F(ObjectTests, ObjectsMadeOnOneThreadEndOnAnother)
{
    std::vector<Ref<Holder>> made;
    for (int i = 0; i < 1000; ++i)
        made.push_back(New<Holder>(Str("across threads")));
    std::thread worker([&made] {
        // Frees, on this thread, a thousand holders and their strings that were allocated on the
        // main thread.
        made.clear();
        // The worker's own objects, some still listed when it ends.
        std::vector<Ref<Holder>> own;
        for (int i = 0; i < 1000; ++i)
            own.push_back(New<Holder>(Str("worker")));
        // Frees half of the worker's own objects while it runs. The other 500 end as the lambda
        // returns, close to the end of the thread.
        own.resize(500);
    });
    // The main thread goes on allocating only after the worker has ended, so the object made next
    // shows that allocation still works after a thread with freed blocks is gone.
    worker.join();
    Ref<Holder> after = New<Holder>(Str("after"));
    EXPECT_EQ(ToUtf8(after->m_Name), "after");
}

TEST_F(ObjectTests, NullDereferenceThrowsNullReferenceException)
{
    Ref<Peer> none;
    // The arrow operator throws before the store, so nothing is written through the null
    // reference.
    EXPECT_THROW(none->m_Value = 1, NullReferenceException::Throwable);
    // Written out instead of EXPECT_THROW because the message of the caught exception is checked
    // too.
    try
    {
        (void)*none;
    }
    catch (const Thrown<SystemException>& t) // caught through a parent class
    {
        EXPECT_EQ(ToUtf8(t.Get()->GetMessage()), "Object reference not set to an instance of an object.");
    }
}

TEST_F(ObjectTests, ObjectsAreMadeOnlyByNew)
{
    // This compiles, since the constructor is accessible, so the refusal comes at run time: an
    // object on the stack has no block made by New.
    EXPECT_THROW({ Peer p; }, InvalidOperationException::Throwable);
    Ref<Holder> h = New<Holder>(Str("made inside the arguments"));
    EXPECT_EQ(ToUtf8(h->m_Name), "made inside the arguments");
    EXPECT_EQ(h->GetClass(), TypeOf<Holder>::Get());
    // The class macro alone isn't enough; the class must also be registered before an instance can
    // be made.
    EXPECT_THROW(New<Unregistered>(), InvalidOperationException::Throwable);
}

TEST_F(ObjectTests, CastsAndTypeTests)
{
    Ref<Object> o = New<Peer>();
    EXPECT_TRUE(Is<Peer>(o));
    EXPECT_FALSE(Is<String>(o));
    // As answers a mismatch with null, while Cast on the same object throws. Both leave the object
    // as it is.
    EXPECT_EQ(As<String>(o), nullptr);
    EXPECT_THROW(Cast<String>(o), InvalidCastException::Throwable);
    EXPECT_EQ(Cast<String>(Ref<Object>()), nullptr) << "null casts to null";
}

TEST_F(ObjectTests, ExceptionsMirrorTheClassLibraryHierarchy)
{
    struct Case
    {
        // Wrapped in a function so that the throw happens inside the try block below and not while
        // the table is built.
        std::function<void()> raise;
        const char* klass;
        const char* message;
    } cases[] = {
        {[] { Throw<ArgumentNullException>("value"); }, "System.ArgumentNullException", "Value cannot be null.\nParameter name: value"},
        {[] { Throw<ArgumentOutOfRangeException>("index"); }, "System.ArgumentOutOfRangeException",
         "Specified argument was out of the range of valid values.\nParameter name: index"},
        {[] { Throw<ArgumentException>("plain {0} text %s"); }, "System.ArgumentException", "plain {0} text %s"},
        {[] { Throw<KeyNotFoundException>(); }, "System.Collections.Generic.KeyNotFoundException",
         "The given key was not present in the dictionary."},
        {[] { Throw<MissingMethodException>("X::Y"); }, "System.MissingMethodException", "X::Y"},
        {[] { Throw<NotImplementedException>(); }, "System.NotImplementedException", "The method or operation is not implemented."},
    };
    // Each row is caught as Thrown<SystemException>, so the class must descend from it, and the
    // caught object must still report its own full class name.
    for (const Case& c : cases)
    {
        try
        {
            c.raise();
            // Without this a row that throws nothing would pass unnoticed, since the checks sit in
            // the catch block.
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const Thrown<SystemException>& t)
        {
            EXPECT_EQ(t.Get()->GetClass()->FullName(), c.klass);
            EXPECT_EQ(ToUtf8(t.Get()->GetMessage()), c.message) << "messages are plain text, never formats";
        }
    }
    // Thrown exceptions can be caught by a managed parent: a null argument is also an argument
    // error, and a missing method also a missing member.
    EXPECT_THROW(Throw<ArgumentNullException>("x"), ArgumentException::Throwable);
    EXPECT_THROW(Throw<MissingMethodException>("x"), MissingMemberException::Throwable);
    EXPECT_TRUE(TypeOf<MissingMethodException>::Get()->IsSubclassOf(TypeOf<MemberAccessException>::Get()));

    // An exception object raised again keeps its own class.
    Ref<Exception> e = New<FormatException>("again");
    // The static type here is Ref<Exception>, yet a handler for FormatException must catch it, so
    // the throw goes by the object's class at run time.
    EXPECT_THROW(Throw(e), FormatException::Throwable);
    Ref<Exception> byName = CreateException(Registry::Get().FindClass("mscorlib.dll", "System", "InvalidOperationException"), Str("named"));
    ASSERT_TRUE(byName);
    EXPECT_TRUE(Is<InvalidOperationException>(byName));
    EXPECT_EQ(ToUtf8(byName->GetMessage()), "named");
    // A class that is no exception gives null rather than an exception of its own, so callers must
    // test the result.
    EXPECT_EQ(CreateException(TypeOf<String>::Get(), Str("no")), nullptr);
}

TEST_F(ObjectTests, StringsNullIsNotEmpty)
{
    Ref<String> none;
    Ref<String> empty = String::Empty();
    EXPECT_TRUE(String::IsNullOrEmpty(none));
    EXPECT_TRUE(String::IsNullOrEmpty(empty));
    // IsNullOrEmpty treats the two alike, but equality keeps them apart.
    EXPECT_FALSE(none == empty);
    EXPECT_TRUE(empty == Str(""));
    EXPECT_EQ(ToUtf8(none + Str("a")), "a") << "null concatenates as empty";
    EXPECT_TRUE("abc"_s == u"abc"_s) << "strings compare by value";
    // Null sorts before the empty text.
    EXPECT_EQ(String::CompareOrdinal(none, empty), -1);

    Ref<String> s = Str("  Hello, Wörld 😀 ");
    EXPECT_EQ(ToUtf8(s->Trim()), "Hello, Wörld 😀");
    // "Hello, Wörld" is 12 units, the space makes 13 and the emoji adds 2, which gives 15.
    EXPECT_EQ(s->Trim()->Length(), 15) << "the emoji is two UTF-16 units";
    EXPECT_EQ(ToUtf8(s->Trim()->ToUpperInvariant()), "HELLO, WÖRLD 😀");
    // Counted in the untrimmed text: two spaces and the seven units of "Hello, " come first, so
    // the match is at 9.
    EXPECT_EQ(s->IndexOf(u"Wö"), 9);
    EXPECT_EQ(ToUtf8(s->Replace(u"l", u"L")), "  HeLLo, WörLd 😀 ");
    // The empty piece between the two commas is kept, so the pieces are "a", "b", "" and "c", with
    // "c" at index 3. Joining them below gives the empty piece its own separator.
    EXPECT_EQ(ToUtf8(Str("a,b,,c")->Split(u',')[3]), "c");
    EXPECT_EQ(ToUtf8(String::Join(u"-", Str("a,b,,c")->Split(u','))), "a-b--c");
    // The start is valid, but 2 + 5 = 7 lies past the length of 3, and the call throws instead of
    // cutting the result short.
    EXPECT_THROW(Str("abc")->Substring(2, 5), ArgumentOutOfRangeException::Throwable);
    // Index 3 is the place of the terminating 0. The checked operator refuses it, though Chars()
    // can read it.
    EXPECT_THROW((*Str("abc"))[3], IndexOutOfRangeException::Throwable);
    EXPECT_EQ(Str("abc")->GetHashCode(), Str("abc")->GetHashCode());
}

// The hash is kept with the string once asked for: whichever way a text was
// made, and however often it is asked, equal texts hash alike, and keeping
// the hash leaves the units and their terminating 0 as they were.
TEST_F(ObjectTests, AStringKeepsItsHashBesideItsUnitsWithoutChangingThem)
{
    const std::string all = "abcdefghij";
    // Covers every length from 0 to 10, so a hash stored beside the units is tried at each
    // distance from the end of the text, including right after nothing.
    for (size_t n = 0; n <= all.size(); ++n)
    {
        const std::string text = all.substr(0, n);
        const std::u16string wide(text.begin(), text.end());
        // One text made four ways: from UTF-8, from UTF-16 units, cut out of a longer string, and
        // joined from two halves. For n = 5 the halves are "ab" and "cde".
        const Ref<String> made[] = {Str(text), Str(std::u16string_view(wide)), Str(all + "xyz")->Substring(0, int32_t(n)),
                                    String::Concat(Str(text.substr(0, n / 2)), Str(text.substr(n / 2)))};
        const int32_t first = made[0]->GetHashCode();
        for (const Ref<String>& s : made)
            for (int asked = 0; asked < 2; ++asked)
            {
                // The first pass may compute the hash and the second finds it kept; both must
                // agree with the other strings and leave the units alone.
                EXPECT_EQ(s->GetHashCode(), first) << "length " << n << ", asked " << asked;
                EXPECT_TRUE(s->View() == wide) << "length " << n;
                EXPECT_EQ(s->Chars()[n], u'\0') << "length " << n;
            }
        const auto byText = New<Dictionary<Ref<String>, int32_t>>();
        // Stored under one object and looked up below with another of the same text, so the lookup
        // must go by value and not by address.
        byText->Set(made[1], int32_t(n));
        int32_t found = -1;
        EXPECT_TRUE(byText->TryGetValue(made[3], found));
        EXPECT_EQ(found, int32_t(n));
    }
    EXPECT_NE(Str("ab")->GetHashCode(), Str("ba")->GetHashCode());
}


// Equality is by value: the same object, or two texts of one length with the
// same units; null equals only null, never the empty text.
TEST_F(ObjectTests, StringsAreEqualByTheirUnitsAndNullOnlyToNull)
{
    const Ref<String> abc = Str("abc");
    const Ref<String> none;
    const struct
    {
        Ref<String> a, b;
        bool equal;
        const char* what;
    } cases[] = {
        {abc, abc, true, "the same object"},
        {abc, Str("abc"), true, "another object with the same units"},
        {abc, Str("xabcx")->Substring(1, 3), true, "the same units cut from a longer text"},
        {abc, Str("abd"), false, "the last unit differs"},
        {abc, Str("xbc"), false, "the first unit differs"},
        {abc, Str("ab"), false, "a prefix"},
        {abc, Str("abcd"), false, "a longer text that starts alike"},
        {Str("é😀"), Str("é😀"), true, "units past ASCII"},
        {String::Empty(), Str(""), true, "two empty texts"},
        {none, none, true, "null and null"},
        {none, String::Empty(), false, "null and the empty text"},
        {abc, none, false, "a text and null"},
    };
    // Each pair is tried both ways round, because a comparison that looked at one side's length
    // alone could accept a prefix in one direction.
    for (const auto& c : cases)
    {
        EXPECT_EQ(String::Equals(c.a, c.b), c.equal) << c.what;
        EXPECT_EQ(String::Equals(c.b, c.a), c.equal) << c.what << ", the other way";
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // The member form needs an object to be called on, and a null Ref throws when
        // dereferenced, so rows with a null skip it.
        if (c.a && c.b)
        {
            EXPECT_EQ(c.a->Equals(c.b.Get()), c.equal) << c.what << ", as objects";
        }
    }
}
TEST_F(ObjectTests, Utf8ConversionReplacesBadInput)
{
    // How many replacements appear depends on the bytes. E2 82 is a valid start of a longer
    // sequence, so the pair becomes one U+FFFD. In ED A0 80 the second byte can't follow the
    // first, so each of the three bytes gets its own, and the same goes for both bytes of C0 AF.
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"plain", u"plain"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xFF", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},                   // cut short
        {"\xE2\x82", u"\uFFFD"},                 // cut short, one replacement
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong
        {"ab\xC3\xA9" "cd\xFF" "ef", u"ab\u00E9cd\uFFFDef"}, // runs of ASCII around the rest
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        // A string decodes straight into itself: the same units, its length
        // counted before.
        const Ref<String> made = String::FromUtf8(c.utf8);
        EXPECT_EQ(std::u16string(made->View()), c.utf16) << c.utf8;
        // The length is counted before decoding, so a wrong count for bad input would put the
        // terminator in the wrong place.
        EXPECT_EQ(made->Chars()[made->Length()], u'\0') << c.utf8;
    }
    EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx") << "a lone surrogate becomes U+FFFD";
    EXPECT_EQ(Utf16ToUtf8(u"ab\u00E9cd\U0001F600ef\xDC00"), "ab\xC3\xA9" "cd\xF0\x9F\x98\x80" "ef\xEF\xBF\xBD");
    Ref<Array<uint8_t>> bytes = Encoding::UTF8()->GetBytes(Str("é😀"));
    // The first character takes 2 bytes in UTF-8 and the emoji 4, so decoding bytes 0 and 1 below
    // gives exactly the first character.
    EXPECT_EQ(bytes->Length(), 6);
    EXPECT_EQ(ToUtf8(Encoding::UTF8()->GetString(bytes)), "é😀");
    EXPECT_EQ(ToUtf8(Encoding::UTF8()->GetString(bytes, 0, 2)), "é");
    // The range 4 to 6 needs seven bytes and there are six.
    EXPECT_THROW(Encoding::UTF8()->GetString(bytes, 4, 3), ArgumentOutOfRangeException::Throwable);
    Ref<Array<uint8_t>> wide = Encoding::Unicode()->GetBytes(Str("Aé"));
    EXPECT_EQ(wide->Length(), 4);
    // Low byte first: 'A' is 41 00 and U+00E9 is E9 00, so index 2 holds E9.
    EXPECT_EQ((*wide)[2], 0xE9);
    EXPECT_EQ(ToUtf8(Encoding::Unicode()->GetString(wide)), "Aé");
}

TEST_F(ObjectTests, EncodingsByNameAndTheSingleByteForms)
{
    struct Case
    {
        const char* name;
        const char* className; // null: not a supported name
    } cases[] = {
        {"utf-8", "UTF8Encoding"},     {"UTF-8", "UTF8Encoding"},        {"utf-16", "UnicodeEncoding"},
        {"Unicode", "UnicodeEncoding"}, {"ISO-8859-1", "Latin1Encoding"}, {"latin1", "Latin1Encoding"},
        {"us-ascii", "ASCIIEncoding"}, {"ASCII", "ASCIIEncoding"},       {"utf-16\"", nullptr},
        {"", nullptr},                 {" utf-8", nullptr},
    };
    for (const Case& c : cases)
    {
        if (c.className == nullptr)
        {
            // Letter case is ignored, as the "utf-8" and "UTF-8" rows show, but nothing is
            // trimmed: a leading space or a stray quote makes the name unknown.
            EXPECT_THROW(Encoding::GetEncoding(Str(c.name)), ArgumentException::Throwable) << c.name;
            continue;
        }
        EXPECT_EQ(Encoding::GetEncoding(Str(c.name))->GetClass()->Name(), c.className) << c.name;
    }
    EXPECT_THROW(Encoding::GetEncoding(nullptr), ArgumentNullException::Throwable);

    const uint8_t high[] = {'a', 0xE9, 0x80};
    // Latin-1 turns each byte into the code point of the same number. ASCII has nothing above 7F,
    // so the line below expects U+FFFD for both high bytes.
    EXPECT_EQ(ToUtf8(Encoding::Latin1()->GetString(high, 3)), "a\u00E9\u0080");
    EXPECT_EQ(ToUtf8(Encoding::ASCII()->GetString(high, 3)), "a\uFFFD\uFFFD");
    // U+00E9 fits into one byte and is kept. U+0100 is just past the last Latin-1 code and becomes
    // '?'.
    Ref<Array<uint8_t>> latin = Encoding::Latin1()->GetBytes(Str("\u00E9\u0100"));
    ASSERT_EQ(latin->Length(), 2);
    EXPECT_EQ((*latin)[0], 0xE9);
    EXPECT_EQ((*latin)[1], '?');
    Ref<Array<uint8_t>> ascii = Encoding::ASCII()->GetBytes(Str("a\u00E9"));
    EXPECT_EQ((*ascii)[1], '?');
    EXPECT_EQ(Encoding::ASCII()->GetByteCount(Str("a\u00E9")), 2);
}

TEST_F(ObjectTests, CollectionsKeepInsertionOrder)
{
    Ref<List<Ref<String>>> names = New<List<Ref<String>>>();
    for (const char* n : {"b", "a", "c"})
        names->Add(Str(n));
    // The list goes from b a c to b z a c, and removing "a" leaves b z c. The text passed to
    // Remove is a new object, so the match is by value.
    names->Insert(1, Str("z"));
    EXPECT_TRUE(names->Remove(Str("a"))) << "found by value";
    std::string joined;
    for (const Ref<String>& n : *names)
        joined += ToUtf8(n);
    EXPECT_EQ(joined, "bzc");
    EXPECT_THROW((*names)[3], ArgumentOutOfRangeException::Throwable);
    // The order becomes b c z, so the first and last items together read "bz".
    names->Sort([](const Ref<String>& x, const Ref<String>& y) { return String::CompareOrdinal(x, y) < 0; });
    EXPECT_EQ(ToUtf8((*names)[0]) + ToUtf8((*names)[2]), "bz");

    Ref<Dictionary<Ref<String>, int32_t>> d = New<Dictionary<Ref<String>, int32_t>>();
    for (int i = 0; i < 40; ++i)
        d->Add(Str("k" + std::to_string(39 - i)), i);
    // The keys went in from k39 down to k0. Removing the even ones leaves 20 odd keys, still from
    // k39 down to k1; adding k0 again below makes 21.
    for (int i = 0; i < 40; i += 2)
        d->Remove(Str("k" + std::to_string(i)));
    // Setting an existing key changes the value in place, so k39 stays first.
    d->Set(Str("k39"), -1);
    d->Add(Str("k0"), 100);
    std::vector<std::string> keys;
    for (const auto& kv : *d)
        keys.push_back(ToUtf8(kv.Key));
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys.front(), "k39");
    EXPECT_EQ(keys[1], "k37");
    EXPECT_EQ(keys.back(), "k0") << "a re-added key goes last";
    EXPECT_EQ(d->Get(Str("k39")), -1);
    EXPECT_THROW(d->Get(Str("k2")), KeyNotFoundException::Throwable);
    EXPECT_THROW(d->Add(Str("k1"), 0), ArgumentException::Throwable);
    EXPECT_THROW(d->Add(nullptr, 0), ArgumentNullException::Throwable);
    // Starts at 5 so that the 0 checked below must have been written by the failed lookup.
    int32_t v = 5;
    EXPECT_FALSE(d->TryGetValue(Str("zz"), v));
    EXPECT_EQ(v, 0);

    // Found in place, or added last as zero; the reference is the stored
    // value, also when the add grows the table or closes up removed places.
    Ref<Dictionary<Ref<String>, int32_t>> g = New<Dictionary<Ref<String>, int32_t>>();
    EXPECT_THROW(g->GetOrAddDefault(nullptr), ArgumentNullException::Throwable);
    for (int i = 0; i < 8; ++i)
        g->Add(Str("g" + std::to_string(i)), i);
    // Adds through the returned reference: the stored 3 becomes 13, and no entry is added.
    g->GetOrAddDefault(Str("g3")) += 10;
    EXPECT_EQ(g->Get(Str("g3")), 13);
    EXPECT_EQ(g->Count(), 8);
    // The reference has to point into the table as it is after any growth. If it pointed to the
    // old storage, the 80 written through it would be lost to the Get that follows.
    int32_t& grown = g->GetOrAddDefault(Str("g8"));
    EXPECT_EQ(grown, 0);
    grown = 80;
    EXPECT_EQ(g->Get(Str("g8")), 80) << "the add that grows the table";
    // Leaves g8 as the sole entry, behind eight removed places, so the adds that follow meet a
    // table with gaps at its front.
    for (int i = 0; i < 8; ++i)
        g->Remove(Str("g" + std::to_string(i)));
    for (int i = 0; i < 12; ++i)
        g->GetOrAddDefault(Str("h" + std::to_string(i))) = i + 1;
    std::vector<std::string> gKeys;
    for (const auto& kv : *g)
        gKeys.push_back(ToUtf8(kv.Key) + "=" + std::to_string(kv.Value));
    ASSERT_EQ(gKeys.size(), 13u);
    EXPECT_EQ(gKeys.front(), "g8=80");
    EXPECT_EQ(gKeys.back(), "h11=12");
    // g8 is at 0 and h0 at 1, which puts h4 at 5, with the value 4 + 1 = 5.
    EXPECT_EQ(gKeys[5], "h4=5");

    // Reference elements are counted: the array keeps them alive.
    WeakRef<Object> w;
    Ref<Array<Ref<Object>>> arr = Array<Ref<Object>>::New(2);
    {
        Ref<Object> o = New<Object>();
        w = o;
        (*arr)[1] = o;
    }
    // The local reference has ended, so the array's count alone keeps the object; clearing the
    // slot below drops that one and frees it.
    EXPECT_TRUE(w.IsAlive());
    arr->SetReference(1, nullptr);
    EXPECT_FALSE(w.IsAlive());
    // This array knows its element class at run time only, so SetReference has to check each item:
    // a String goes in, a plain Object is refused.
    Ref<ArrayBase> byClass = ArrayBase::New(TypeOf<String>::Get(), 3);
    byClass->SetReference(0, Str("x"));
    EXPECT_THROW(byClass->SetReference(1, New<Object>()), InvalidCastException::Throwable);
    EXPECT_EQ(ToUtf8(Cast<String>(byClass->GetReference(0))), "x");
    // Made by the class of a built-in element before C++ named the typed
    // array, an array still is the typed one that methods take.
    EXPECT_NE(dynamic_cast<Array<void*>*>(ArrayBase::New(TypeOf<void*>::Get(), 2).Get()), nullptr);
    EXPECT_NE(dynamic_cast<Array<int16_t>*>(ArrayBase::New(TypeOf<int16_t>::Get(), 2).Get()), nullptr);
    EXPECT_THROW(Array<int32_t>::New(-1), OverflowException::Throwable);
}

TEST_F(ObjectTests, SeededNewGuidsRepeatTheirSequenceAndStayVersionFour)
{
    SeedNewGuids(42);
    const Guid a1 = Guid::NewGuid(), a2 = Guid::NewGuid();
    SeedNewGuids(42);
    const Guid b1 = Guid::NewGuid(), b2 = Guid::NewGuid();
    SeedNewGuids(43);
    const Guid c1 = Guid::NewGuid();
    // Ends the seeded sequence before the test is over, so later guids in this process aren't
    // predictable repeats.
    UnseedNewGuids();
    const Guid fresh1 = Guid::NewGuid(), fresh2 = Guid::NewGuid();
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
    EXPECT_NE(a1, a2);
    EXPECT_NE(a1, c1);
    EXPECT_NE(fresh1, fresh2);
    for (const Guid& g : {a1, a2, c1, fresh1})
    {
        // The version is the top four bits of c, and the variant the top two bits of d[0], which
        // must be binary 10. Seeded guids have to carry both marks just as fresh ones do.
        EXPECT_EQ(g.c >> 12, 4);
        EXPECT_EQ(g.d[0] >> 6, 2);
    }
}

// A seeded run's guid state taken and put back goes on with the guids the
// run made after it; a text that is no state changes nothing.
TEST_F(ObjectTests, ASeededGuidStatePutBackRepeatsTheGuidsThatFollowedIt)
{
    SeedNewGuids(7);
    // Uses up one guid first, so the state is taken in the middle of a run and a restore that
    // merely started the seed over would fail.
    Guid::NewGuid();
    const std::string state = SeededGuidState();
    const Guid next1 = Guid::NewGuid(), next2 = Guid::NewGuid();
    // Moves the generator to another sequence, so the match below can come only from the restored
    // state.
    SeedNewGuids(8);
    ASSERT_TRUE(RestoreSeededGuidState(state));
    EXPECT_EQ(Guid::NewGuid(), next1);
    const std::string later = SeededGuidState();
    for (const char* damaged : {"", "not a state", "1 2 3"})
        EXPECT_FALSE(RestoreSeededGuidState(damaged)) << damaged;
    // A refused text must leave the generator where it was, and the next guid therefore still
    // equals next2.
    EXPECT_EQ(SeededGuidState(), later);
    EXPECT_EQ(Guid::NewGuid(), next2);
    UnseedNewGuids();
    EXPECT_EQ(SeededGuidState(), "");
}

TEST_F(ObjectTests, GuidTextForms)
{
    Guid g = Guid::Parse(Str("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(g.a, 0x0f8fad5bu);
    // The last two hex digits of the text are the last of the eight bytes in d.
    EXPECT_EQ(g.d[7], 0x0e);
    struct Case
    {
        const char16_t* format;
        const char* text;
    } cases[] = {
        {u"D", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {u"N", "0f8fad5bd9cb469fa16570867728950e"},
        {u"B", "{0f8fad5b-d9cb-469f-a165-70867728950e}"},
        {u"P", "(0f8fad5b-d9cb-469f-a165-70867728950e)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToUtf8(g.ToString(c.format)), c.text);
        EXPECT_EQ(Guid::Parse(Str(c.text)), g) << c.text;
    }
    EXPECT_THROW(g.ToString(u"Q"), FormatException::Throwable);
    // Among these are a last group one digit short, an underscore in place of a dash, braces
    // around the form without dashes, and letters that aren't hex digits. TryParse reports each
    // with false instead of throwing.
    for (const char* bad : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b_d9cb-469f-a165-70867728950e", "{0f8fad5bd9cb469fa16570867728950e}", "zz8fad5bd9cb469fa16570867728950e"})
    {
        Guid out;
        EXPECT_FALSE(Guid::TryParse(Utf8ToUtf16(bad), out)) << bad;
    }
    EXPECT_EQ(Guid::FromBytes(g.ToByteArray()), g);
    Guid n = Guid::NewGuid();
    EXPECT_NE(n, Guid::NewGuid());
    EXPECT_EQ(n.c >> 12, 4) << "version 4";
    EXPECT_TRUE(Guid{}.IsEmpty());
}

TEST_F(ObjectTests, MathRoundsHalvesToEven)
{
    // Halves go to the even neighbour: 2.5 to 2, but 3.5 to 4. With one digit, 1.25 lies between
    // 1.2 and 1.3 and goes to 1.2. 2.6 is no half and simply rounds to 3.
    struct Case
    {
        double value;
        int32_t digits;
        Math::MidpointRounding mode;
        double expected;
    } cases[] = {
        {2.5, 0, Math::MidpointRounding::ToEven, 2},  {3.5, 0, Math::MidpointRounding::ToEven, 4},
        {-2.5, 0, Math::MidpointRounding::ToEven, -2}, {2.5, 0, Math::MidpointRounding::AwayFromZero, 3},
        {1.25, 1, Math::MidpointRounding::ToEven, 1.2}, {2.6, 0, Math::MidpointRounding::ToEven, 3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Math::Round(c.value, c.digits, c.mode), c.expected) << c.value;
    EXPECT_THROW(Math::Round(1.0, 16), ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(Math::Sign(NAN), ArithmeticException::Throwable);
    // INT32_MIN is -2147483648 and the largest int32_t is 2147483647, so the positive value
    // doesn't exist.
    EXPECT_THROW(Math::Abs(INT32_MIN), OverflowException::Throwable);
    // The lower bound 5 is above the upper bound 2, which is refused whatever the value.
    EXPECT_THROW(Math::Clamp(1, 5, 2), ArgumentException::Throwable);
    EXPECT_EQ(Math::Clamp(9, 0, 5), 5);
}

TEST_F(ObjectTests, ConsoleGoesThroughTheHook)
{
    std::string seen;
    // The hook writes into a local string by reference, so the old hook has to be put back before
    // this test returns.
    ConsoleHook old = Console::SetHook([&](std::string_view s) { seen += s; });
    Console::WriteLine(Str("line"));
    Console::Write("more");
    Console::SetHook(std::move(old));
    // WriteLine adds a single line feed, and Write adds nothing.
    EXPECT_EQ(seen, "line\nmore");
}

}  // namespace ObjectTestsFile
