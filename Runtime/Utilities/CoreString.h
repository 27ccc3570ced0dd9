/*
 * Text moves between three states that m_Data and m_Capacity tell apart: a null pointer means
 * inline, a pointer with a non-zero capacity means an owned heap block, and a pointer with
 * capacity 0 means external static text. The constructors defined here first give the fields a
 * valid state, then fill the string through the same Assign family that later edits use. Const
 * reads go through c_str() and non-const access through MutableData(), so callers need not know
 * the state. Many of the standard-style names are thin forwards to the named operations, and the
 * free operators and the hash are built on the class.
 */
#pragma once

// The engine string: one type for all engine text. Short text (up to 15
// characters) lives inline, long text in a heap block under the string's
// memory label, and text of static lifetime can be referred to without a copy.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/StringRef.h"

namespace core
{
    // Text that lives for the whole process: string literals and static
    // tables. Only this may back a string's external storage, because every
    // copy of such a string shares the pointer and may outlive any caller
    // buffer. The consteval constructor accepts only constant text (a literal
    // or a constexpr table entry); text picked from a static table at run
    // time goes through FromStaticStorage, whose caller vouches for it.
    class StaticText
    {
    public:
        // Not explicit, so a literal converts to StaticText by itself where a StaticText is the
        // only match. Where a const char* overload also exists, as in the string's constructors
        // and assignments, a plain literal picks that one and is copied; write StaticText("...")
        // to get the reference.
        consteval StaticText(const char* literal) : m_Text(literal), m_Length(ConstLength(literal)) {}

        // The length is measured at run time with strlen, so text must be non-null and
        // zero-terminated.
        static StaticText FromStaticStorage(const char* text) { return StaticText(text, std::strlen(text)); }

        const char* c_str() const { return m_Text; }
        size_t size() const { return m_Length; }

    private:
        // Takes pointer and length unchecked. It is private so that outside code can only enter
        // through the constant-text constructor or FromStaticStorage.
        constexpr StaticText(const char* text, size_t length) : m_Text(text), m_Length(length) {}
        static consteval size_t ConstLength(const char* s)
        {
            // A hand-written loop because strlen is not usable in constant evaluation. Reading
            // past the end of a constant array is an error there, so an array without a terminator
            // fails to compile instead of yielding a wrong length.
            size_t n = 0;
            while (s[n] != 0)
                ++n;
            return n;
        }

        const char* m_Text;
        // Excludes the terminator: "abc" gives 3.
        size_t m_Length;
    };

    // The union gives 16 bytes two meanings, and m_Data decides which one holds. Test m_Data
    // before touching either member: with inline text, m_Capacity would read the characters
    // themselves as a number.
    template<typename T>
    struct StringStorageDefault
    {
        // One element is kept back for the terminator: char gives 16 / 1 - 1 = 15, a two-byte type
        // 16 / 2 - 1 = 7.
        enum { kInlineCapacity = 16 / sizeof(T) - 1 };

        // Null while the text is inline.
        T* m_Data;
        union
        {
            // With m_Data set: capacity in characters, 0 for external text.
            size_t m_Capacity;
            T m_Inline[16 / sizeof(T)];
        };
        // Characters in use, without the terminator, in all three states. The type is 64 bits wide
        // on every platform, hence the casts to size_t in the accessors.
        uint64_t m_Size;
        MemLabelId m_Label;
    };

    // Declared without a body, so only specialized character types can be instantiated; any other
    // fails to compile as an incomplete type.
    template<typename T, typename Storage = StringStorageDefault<T> >
    class basic_string;

    // The storage is a private base, so callers cannot reach m_Data or m_Capacity and break the
    // rule that ties them together.
    template<>
    class basic_string<char, StringStorageDefault<char> > : private StringStorageDefault<char>
    {
    public:
        typedef char value_type;
        typedef size_t size_type;
        typedef char* iterator;
        typedef const char* const_iterator;
        static constexpr size_t npos = (size_t)-1;

        basic_string() { InitEmpty(kMemString); }
        explicit basic_string(MemLabelId label) { InitEmpty(label); }
        // A null cstr gives an empty string, since the helper skips the strlen and Assign.
        basic_string(const char* cstr) { ConstructFromCStringWithLabel(cstr, kMemString); }
        basic_string(const char* cstr, MemLabelId label) { ConstructFromCStringWithLabel(cstr, label); }
        basic_string(const char* chars, size_t length, MemLabelId label = kMemString) { ConstructFromChars(chars, length, label); }
        explicit basic_string(StringRef ref, MemLabelId label = kMemString) { ConstructFromChars(ref.data, ref.length, label); }
        explicit basic_string(const std::string& s, MemLabelId label = kMemString) { ConstructFromChars(s.data(), s.size(), label); }
        basic_string(size_t count, char c, MemLabelId label = kMemString) { InitEmpty(label); ResizeFill(count, c); }
        // Refers to static text without copying it.
        basic_string(StaticText text, MemLabelId label = kMemString) { InitEmpty(label); AssignExternal(text); }
        basic_string(const basic_string& other)
        {
            if (other.m_Data == nullptr)
            {
                // Inline text copies as it lies.
                m_Data = nullptr;
                // Copies the whole array whatever the size, so the terminator comes along and no
                // length has to be computed.
                std::memcpy(m_Inline, other.m_Inline, sizeof(m_Inline));
                m_Size = other.m_Size;
                m_Label = other.m_Label;
                return;
            }
            // The storage fields have no initializers, so they must be set before AssignString
            // works on the object. Passing other's label here is what makes the copy start out
            // under the same label as its source.
            InitEmpty(other.m_Label);
            AssignString(other);
        }
        // Unlike the plain copy constructor, the new string starts with the caller's label, not
        // the source's.
        basic_string(const basic_string& other, MemLabelId label) { InitEmpty(label); AssignString(other); }
        // Being noexcept lets standard containers such as std::vector move strings when they grow
        // instead of copying them.
        basic_string(basic_string&& other) noexcept;
        ~basic_string() { Destroy(); }

        basic_string& operator=(const basic_string& other) { AssignString(other); return *this; }
        basic_string& operator=(basic_string&& other) noexcept;
        // Null is accepted here and empties the string. The assign, append and += forms that take
        // a C string call strlen straight away and need a non-null pointer.
        basic_string& operator=(const char* cstr) { return cstr ? Assign(cstr, std::strlen(cstr)) : Assign("", 0); }
        basic_string& operator=(StaticText text) { AssignExternal(text); return *this; }
        basic_string& operator=(StringRef ref) { return Assign(ref.data, ref.length); }
        // c is not zero-terminated, so its length of 1 is passed explicitly.
        basic_string& operator=(char c) { return Assign(&c, 1); }

        // Named operations.
        basic_string& Assign(const char* chars, size_t length);
        basic_string& AssignString(const basic_string& other);
        basic_string& AssignExternal(StaticText text);
        basic_string& Append(const char* chars, size_t length);
        void Reserve(size_t capacity);
        void EnsureCapacity(size_t capacity);
        void Resize(size_t size, bool geometric);
        void ResizeFill(size_t size, char fill);
        char* MutableData();
        char* MutableEnd() { return MutableData() + m_Size; }
        void Swap(basic_string& other);

        // Standard-style interface.
        basic_string& assign(const char* chars, size_t length) { return Assign(chars, length); }
        basic_string& assign(const char* cstr) { return Assign(cstr, std::strlen(cstr)); }
        basic_string& assign(const basic_string& other) { return AssignString(other); }
        // Takes a half-open range. last must not lie before first, because the negative difference
        // would turn into a huge size_t.
        basic_string& assign(const char* first, const char* last) { return Assign(first, (size_t)(last - first)); }
        basic_string& append(const char* chars, size_t length) { return Append(chars, length); }
        basic_string& append(const char* cstr) { return Append(cstr, std::strlen(cstr)); }
        basic_string& append(const basic_string& s) { return Append(s.c_str(), s.size()); }
        basic_string& append(StringRef ref) { return Append(ref.data, ref.length); }
        basic_string& append(const char* first, const char* last) { return Append(first, (size_t)(last - first)); }
        basic_string& append(size_t count, char c);
        basic_string& operator+=(const basic_string& s) { return Append(s.c_str(), s.size()); }
        basic_string& operator+=(const char* cstr) { return Append(cstr, std::strlen(cstr)); }
        basic_string& operator+=(StringRef ref) { return Append(ref.data, ref.length); }
        basic_string& operator+=(char c)
        {
            push_back(c);
            return *this;
        }
        // Inline while there is room: the common case of text built a
        // character at a time costs a store and a compare.
        void push_back(char c)
        {
            const size_t n = (size_t)m_Size;
            // Picks the buffer only when one more character fits. Inline, n = 14 still fits: the
            // character goes to index 14, the terminator to 15, and the size becomes 15; n = 15
            // yields null. External text has capacity 0 and yields null too, so its shared
            // characters are not written here.
            char* chars = m_Data == nullptr ? (n < (size_t)kInlineCapacity ? m_Inline : nullptr)
                                            : (m_Capacity != 0 && n < m_Capacity ? m_Data : nullptr);
            if (chars == nullptr)
            {
                // The slow path covers a full inline buffer, a full heap block and external text,
                // and leaves the change of storage to Append.
                Append(&c, 1);
                return;
            }
            chars[n] = c;
            // n is below the capacity, so this index is at most the capacity itself. A block must
            // therefore have room for one character more than m_Capacity says.
            chars[n + 1] = 0;
            m_Size = n + 1;
        }
        // Without the test, an empty string would ask for size 0 - 1, which wraps to the largest
        // size_t.
        void pop_back() { if (m_Size != 0) Resize(m_Size - 1, false); }

        const char* c_str() const { return m_Data ? m_Data : m_Inline; }
        const char* data() const { return c_str(); }
        // Overload choice follows constness: on a non-const string even a plain read through
        // data(), begin() or [] goes to MutableData(). Use c_str() or a const reference where the
        // text is only read.
        char* data() { return MutableData(); }
        size_t size() const { return (size_t)m_Size; }
        size_t length() const { return (size_t)m_Size; }
        bool empty() const { return m_Size == 0; }
        // 15 inline, the heap capacity, or the size of external text.
        size_t capacity() const { return m_Data == nullptr ? (size_t)kInlineCapacity : (m_Capacity != 0 ? m_Capacity : (size_t)m_Size); }
        MemLabelId get_memory_label() const { return m_Label; }
        bool is_inline() const { return m_Data == nullptr; }
        // Capacity 0 is the only mark of external text, so an owned block must never be recorded
        // with capacity 0; it would be taken for static text.
        bool is_external() const { return m_Data != nullptr && m_Capacity == 0; }
        bool owns_heap_block() const { return m_Data != nullptr && m_Capacity != 0; }

        void reserve(size_t n) { Reserve(n); }
        void resize(size_t n) { ResizeFill(n, 0); }
        void resize(size_t n, char c) { ResizeFill(n, c); }
        void clear() { Resize(0, false); }
        void swap(basic_string& other) { Swap(other); }

        // The index is not checked. i == size() is allowed and reads the terminator.
        char operator[](size_t i) const { return c_str()[i]; }
        char& operator[](size_t i) { return MutableData()[i]; }
        char front() const { return c_str()[0]; }
        // Needs a non-empty string: with m_Size 0 the index wraps around.
        char back() const { return c_str()[m_Size - 1]; }
        char& back() { return MutableData()[m_Size - 1]; }
        const char* begin() const { return c_str(); }
        const char* end() const { return c_str() + m_Size; }
        char* begin() { return MutableData(); }
        char* end() { return MutableData() + m_Size; }

        basic_string substr(size_t position, size_t count = npos) const;
        basic_string& erase(size_t position = 0, size_t count = npos);
        basic_string& insert(size_t position, const char* chars, size_t length);
        basic_string& insert(size_t position, const char* cstr) { return insert(position, cstr, std::strlen(cstr)); }
        basic_string& insert(size_t position, const basic_string& s) { return insert(position, s.c_str(), s.size()); }
        basic_string& replace(size_t position, size_t count, const char* chars, size_t length);
        basic_string& replace(size_t position, size_t count, const char* cstr) { return replace(position, count, cstr, std::strlen(cstr)); }
        basic_string& replace(size_t position, size_t count, const basic_string& s) { return replace(position, count, s.c_str(), s.size()); }

        // The needle's length comes last, after the position, as in std::string; swapping the two
        // still compiles.
        size_t find(const char* needle, size_t position, size_t needleLength) const { return FindInChars(c_str(), size(), needle, position, needleLength); }
        size_t find(const char* needle, size_t position = 0) const { return find(needle, position, std::strlen(needle)); }
        size_t find(const basic_string& needle, size_t position = 0) const { return find(needle.c_str(), position, needle.size()); }
        // The address of the parameter serves as a one-character needle, with its length given
        // because no terminator follows it.
        size_t find(char c, size_t position = 0) const { return find(&c, position, 1); }
        size_t rfind(const char* needle, size_t position, size_t needleLength) const;
        size_t rfind(const char* needle, size_t position = npos) const { return rfind(needle, position, std::strlen(needle)); }
        size_t rfind(const basic_string& needle, size_t position = npos) const { return rfind(needle.c_str(), position, needle.size()); }
        size_t rfind(char c, size_t position = npos) const { return rfind(&c, position, 1); }
        size_t find_first_of(const char* set, size_t position = 0) const;
        size_t find_first_of(char c, size_t position = 0) const { return find(&c, position, 1); }
        size_t find_first_not_of(const char* set, size_t position = 0) const;
        size_t find_last_of(const char* set, size_t position = npos) const;
        size_t find_last_of(char c, size_t position = npos) const { return rfind(&c, position, 1); }
        size_t find_last_not_of(const char* set, size_t position = npos) const;

        // Named forms of the searches; positions are npos when absent.
        size_t Find(const char* needle, size_t position, size_t needleLength) const { return find(needle, position, needleLength); }
        size_t FindFirstNotOf(const char* set, size_t position = 0) const { return find_first_not_of(set, position); }
        size_t FindLastNotOf(const char* set, size_t position = npos) const { return find_last_not_of(set, position); }
        size_t FindLastOf(const char* set, size_t position = npos) const { return find_last_of(set, position); }

        // Mode 0 selects the raw byte comparison, so case matters.
        int compare(const basic_string& other) const { return CompareString(*this, other, 0); }
        int compare(const char* cstr) const { return Compare(*this, cstr, 0); }
        // The length test comes first and keeps memcmp inside the text. A zero-length prefix
        // matches any string.
        bool starts_with(StringRef prefix) const { return prefix.length <= m_Size && std::memcmp(c_str(), prefix.data, prefix.length) == 0; }
        // The size test also keeps the subtraction from wrapping. With size 5 and a suffix of 3,
        // the comparison starts at index 2.
        bool ends_with(StringRef suffix) const { return suffix.length <= m_Size && std::memcmp(c_str() + m_Size - suffix.length, suffix.data, suffix.length) == 0; }

        // Comparison. Modes: 1 compares through the C library's lower-case
        // mapping, anything else compares raw bytes.
        static bool Equals(const basic_string& a, const basic_string& b);
        static bool Less(const basic_string& a, const basic_string& b);
        static int Compare(const basic_string& s, const char* cstr, int mode);
        static int CompareString(const basic_string& a, const basic_string& b, int mode);

        // Concatenations; the result carries the left operand's label.
        static basic_string ConcatString(const basic_string& a, const basic_string& b);
        static basic_string ConcatCString(const basic_string& a, const char* b);
        static basic_string ConcatChar(const basic_string& a, char c);

    private:
        // Clearing the array writes the terminator of the empty text and, through the union,
        // zeroes m_Capacity as well. It does not release anything, so it belongs only on an object
        // that owns no block yet.
        void InitEmpty(MemLabelId label)
        {
            m_Data = nullptr;
            std::memset(m_Inline, 0, sizeof(m_Inline));
            m_Size = 0;
            m_Label = label;
        }
        void ConstructFromCStringWithLabel(const char* cstr, MemLabelId label)
        {
            InitEmpty(label);
            if (cstr)
                Assign(cstr, std::strlen(cstr));
        }
        void ConstructFromChars(const char* chars, size_t length, MemLabelId label)
        {
            InitEmpty(label);
            Assign(chars, length);
        }
        void Destroy();
        // Makes no check for external text, whose characters must not be written. Callers have to
        // be inline or own their block first.
        char* WritableChars() { return m_Data ? m_Data : m_Inline; }
        // n must already fit the current storage: at most 15 inline, at most m_Capacity in a
        // block. Nothing grows here, and the terminator lands at index n.
        void SetSizeAndTerminate(size_t n)
        {
            m_Size = n;
            WritableChars()[n] = 0;
        }
        static char* AllocateBlock(size_t capacity, MemLabelId label);
    };

    typedef basic_string<char, StringStorageDefault<char> > string;

    // Ordering of ordered containers keyed by engine strings.
    struct StringLess
    {
        // Uses the same order as operator<, so a container keyed with StringLess agrees with
        // direct comparisons.
        bool operator()(const string& a, const string& b) const { return string::Less(a, b); }
    };

    inline bool operator==(const string& a, const string& b) { return string::Equals(a, b); }
    // strcmp stops at the first zero, so the length test is needed for text with zeros inside. The
    // three characters 'a', 0, 'b' pass strcmp against "a", but strlen gives 1 and size() gives 3,
    // so they differ.
    inline bool operator==(const string& a, const char* b) { return std::strcmp(a.c_str(), b) == 0 && std::strlen(b) == a.size(); }
    inline bool operator==(const char* a, const string& b) { return b == a; }
    inline bool operator!=(const string& a, const string& b) { return !(a == b); }
    inline bool operator!=(const string& a, const char* b) { return !(a == b); }
    inline bool operator!=(const char* a, const string& b) { return !(b == a); }
    inline bool operator<(const string& a, const string& b) { return string::Less(a, b); }

    inline string operator+(const string& a, const string& b) { return string::ConcatString(a, b); }
    inline string operator+(const string& a, const char* b) { return string::ConcatCString(a, b); }
    inline string operator+(const string& a, char c) { return string::ConcatChar(a, c); }
    string operator+(const char* a, const string& b);

    // Prints the text (test failure messages, diagnostics).
    std::ostream& operator<<(std::ostream& stream, const string& s);
}

template<>
struct std::hash<core::string>
{
    // Hashes size() characters, including zeros inside the text. Label and storage state take no
    // part, so equal text hashes alike whether inline, in a block or external.
    size_t operator()(const core::string& s) const noexcept { return std::hash<std::string_view>()(std::string_view(s.c_str(), s.size())); }
};



// C string + C string and mixed forms: label "String", except that a C string
// followed by an engine string takes the right operand's label.
core::string StringConcat(const char* a, const char* b);
// With only the two mixed forms, a call with two C strings would be ambiguous, because either
// argument could convert to an engine string; the overload for two C strings settles it.
core::string StringConcat(const char* a, const core::string& b);
core::string StringConcat(const core::string& a, const char* b);

// a + separator + b, the separator only when both are non-empty; a's label.
core::string ConcatWithSeparator(const core::string& a, const char* separator, const core::string& b);

void EraseInString(core::string& s, size_t position, size_t count);

// The characters between the first and last not in `characters`; label "String".
core::string Trim(const core::string& s, const char* characters = " ");

// Replaces every occurrence of `find` at or after `start`.
void ReplaceAll(core::string& s, const core::string& find, const core::string& replacement, size_t start = 0);
// Two C strings match this overload exactly, so no temporary strings are built for the call. If
// either argument is an engine string, the overload above is chosen and the other argument is
// converted.
void ReplaceAll(core::string& s, const char* find, const char* replacement, size_t start = 0);
// Same, with the working string under "TempAlloc".
void ReplaceAllTemp(core::string& s, const char* find, const char* replacement, size_t start = 0);

// Only 'A'..'Z' change.
core::string StringToLowerCopy(const core::string& s);
void StringToLowerInPlace(core::string& s);
core::string StringToUpperCopy(const core::string& s);
