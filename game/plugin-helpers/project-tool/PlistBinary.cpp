// The binary property list, version 00: the signature, the objects, the
// table of their offsets and a 32-byte trailer; containers name their
// members by object number. Numbers are big-endian.

#include "game/plugin-helpers/project-tool/PlistCodec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace Game::ProjectTool
{
    namespace
    {
        constexpr size_t kTrailerSize = 32;
        // The reference date as ticks on the DateTime scale: the Unix epoch's ticks plus 978307200
        // seconds' worth.
        constexpr int64_t kReferenceTicks = mrt::DateTime::kUnixEpochTicks + ReferenceDateConverter::kUnixToReference * mrt::DateTime::kTicksPerSecond;

        [[noreturn]] void OutOfRange(const char* what) { mrt::Throw<mrt::ArgumentOutOfRangeException>(std::string("Binary property list: ") + what + "."); }

        // The working state of one read.
        struct BinaryReader
        {
            const uint8_t* data = nullptr;
            size_t objectsEnd = 0;  // the offset table's start: objects lie before it
            std::vector<uint64_t> offsets;
            int32_t referenceSize = 0;
            std::vector<bool> onPath;

            // Reads a big-endian number: the bytes 01 02 give 1 * 256 + 2 = 258. Object fields are
            // read through here, so the bound is the end of the objects and not the end of the
            // data; a field cannot run on into the offset table.
            uint64_t Number(size_t at, size_t size) const
            {
                // The position is compared first, since objectsEnd - at would wrap round for a
                // position past the end. More than 8 bytes would not fit the result.
                if (size > 8 || at > objectsEnd || objectsEnd - at < size)
                    OutOfRange("a field reaches past the objects");
                uint64_t v = 0;
                for (size_t i = 0; i < size; ++i)
                    v = (v << 8) | data[at + i];
                return v;
            }

            uint8_t Marker(size_t at) const { return static_cast<uint8_t>(Number(at, 1)); }

            // An integer object at a position: its value and the position
            // after it. One-, two- and four-byte bodies are unsigned, the
            // eight-byte one signed.
            int64_t Integer(size_t at, size_t& next) const
            {
                const uint8_t marker = Marker(at);
                // The type has to be checked here as well, because Count calls this on whatever
                // byte follows a marker. The low four bits are the size as a power of two, 0 to 3
                // for one to eight bytes.
                if ((marker >> 4) != 0x1 || (marker & 0xF) > 3)
                    mrt::Throw<mrt::NotSupportedException>("Binary property list: an integer of this size is not supported.");
                const size_t size = size_t(1) << (marker & 0xF);
                const uint64_t raw = Number(at + 1, size);
                next = at + 1 + size;
                // The shorter bodies are what the writer pads with zero bytes
                // on the high side; read as signed, 255 would come back -1.
                return static_cast<int64_t>(raw);
            }

            // The count of a marker's object, and where its next field starts.
            size_t Count(size_t at, size_t& next) const
            {
                // The low four bits hold a count of 0 to 14 directly; 15 means that an integer
                // object with the real count follows. AF 10 14 is thus an array of 20 members,
                // whose references start three bytes after the marker.
                const uint8_t low = Marker(at) & 0xF;
                if (low < 15)
                {
                    next = at + 1;
                    return low;
                }
                const int64_t count = Integer(at + 1, next);
                // Any counted item takes at least one byte, so a count above the size of the
                // object area must be wrong. Refusing it here keeps it away from allocations and
                // later arithmetic.
                if (count < 0 || static_cast<uint64_t>(count) > objectsEnd)
                    OutOfRange("a count is larger than the data");
                return static_cast<size_t>(count);
            }

            // A returned number is below offsets.size(), so callers can index offsets and onPath
            // with it unchecked. ReadBinary has already limited referenceSize to 1 to 8.
            size_t Reference(size_t at) const
            {
                const uint64_t n = Number(at, static_cast<size_t>(referenceSize));
                if (n >= offsets.size())
                    OutOfRange("a reference names no object");
                return static_cast<size_t>(n);
            }

            // The position of n references after a field, checked whole.
            void NeedReferences(size_t at, size_t n) const
            {
                // Dividing the room left avoids a product that could overflow: with 10 bytes left
                // and 3-byte references, 3 fit and a count of 4 is refused. It runs before any
                // member is read, so the loops can compute positions freely.
                if (at > objectsEnd || (objectsEnd - at) / static_cast<size_t>(referenceSize) < n)
                    OutOfRange("references reach past the objects");
            }

            // Decodes object n and, by recursion, all it refers to. An object referred to from
            // several places is decoded once for each reference, so the results do not share
            // containers. The offset was checked by ReadBinary; what lies behind it is checked
            // here, field by field.
            mrt::Ref<mrt::Object> Object(size_t n, int32_t depth)
            {
                if (depth > PlistCodec::kMaxDepth)
                    OutOfRange("containers are nested too deep");
                // Only the containers now being read are marked, so meeting one again means a
                // cycle, while two siblings may refer to the same object.
                if (onPath[n])
                    OutOfRange("an object contains itself");
                const size_t at = static_cast<size_t>(offsets[n]);
                const uint8_t marker = Marker(at);
                size_t next = 0;
                // The high four bits choose the type; the low four give a size, a count or, for
                // type 0, the value itself.
                switch (marker >> 4)
                {
                case 0x0:
                    if (marker == 0x00)
                        return nullptr;
                    return mrt::BoxValue(marker == 0x09);
                case 0x1:
                {
                    const int64_t v = Integer(at, next);
                    // The value model has 32-bit integers only. 12 FF FF FF FF reads as
                    // 4294967295, since four-byte bodies are unsigned, and is refused, not wrapped
                    // to -1.
                    if (v < INT32_MIN || v > INT32_MAX)
                        mrt::Throw<mrt::OverflowException>("Binary property list: an integer is beyond the 32-bit range.");
                    return mrt::BoxValue(static_cast<int32_t>(v));
                }
                case 0x2:
                {
                    // The size is again a power of two: 0x22 has a four-byte float, widened to
                    // double, and 0x23 an eight-byte double.
                    const size_t size = size_t(1) << (marker & 0xF);
                    if (size == 4)
                        return mrt::BoxValue(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(Number(at + 1, 4)))));
                    if (size == 8)
                        return mrt::BoxValue(std::bit_cast<double>(Number(at + 1, 8)));
                    mrt::Throw<mrt::NotSupportedException>("Binary property list: a real of this size is not supported.");
                }
                case 0x3:
                    return mrt::BoxValue(ReferenceDateConverter::FromReferenceSeconds(std::bit_cast<double>(Number(at + 1, 8))));
                case 0x4:
                {
                    const size_t count = Count(at, next);
                    // A read of no bytes returns nothing of use, but it raises if next lies past
                    // the objects; without it the subtraction below could wrap and let the check
                    // pass.
                    Number(next, 0);
                    if (objectsEnd - next < count)
                        OutOfRange("data reach past the objects");
                    mrt::Ref<PlistBytes> bytes = PlistBytes::New(static_cast<int32_t>(count));
                    // An empty array has no element 0 whose address could be taken.
                    if (count > 0)
                        std::memcpy(&(*bytes)[0], data + next, count);
                    return bytes;
                }
                case 0x5:
                {
                    const size_t count = Count(at, next);
                    Number(next, 0);
                    if (objectsEnd - next < count)
                        OutOfRange("a text reaches past the objects");
                    // The text starts as question marks and only seven-bit bytes replace them, so
                    // a byte of 128 or more reads as '?'.
                    std::u16string text(count, u'?');
                    for (size_t i = 0; i < count; ++i)
                        if (data[next + i] < 128)
                            text[i] = data[next + i];
                    return mrt::String::New(text);
                }
                case 0x6:
                {
                    const size_t count = Count(at, next);
                    Number(next, 0);
                    // The count is in 16-bit units, not bytes. Halving the room instead of
                    // doubling the count keeps the comparison from overflowing.
                    if ((objectsEnd - next) / 2 < count)
                        OutOfRange("a text reaches past the objects");
                    std::u16string text(count, u'\0');
                    for (size_t i = 0; i < count; ++i)
                        text[i] = static_cast<char16_t>((data[next + 2 * i] << 8) | data[next + 2 * i + 1]);
                    return mrt::String::New(text);
                }
                case 0xA:
                {
                    const size_t count = Count(at, next);
                    NeedReferences(next, count);
                    mrt::Ref<PlistArray> list = mrt::New<PlistArray>();
                    // Marked before the members are read and cleared after them. An exception
                    // leaves marks behind, which does no harm because the reader is dropped with
                    // them.
                    onPath[n] = true;
                    for (size_t i = 0; i < count; ++i)
                        list->Add(Object(Reference(next + i * static_cast<size_t>(referenceSize)), depth + 1));
                    onPath[n] = false;
                    return list;
                }
                case 0xD:
                {
                    const size_t count = Count(at, next);
                    // Comes before the doubling on the next check, so that 2 * count cannot wrap.
                    if (count > objectsEnd / 2)
                        OutOfRange("a count is larger than the data");
                    NeedReferences(next, 2 * count);
                    mrt::Ref<PlistDictionary> table = mrt::New<PlistDictionary>();
                    onPath[n] = true;
                    for (size_t i = 0; i < count; ++i)
                    {
                        // All key references come first, then all value references: with a count
                        // of 3, key 1 is reference 1 and its value is reference 4.
                        mrt::Ref<mrt::Object> key = Object(Reference(next + i * static_cast<size_t>(referenceSize)), depth + 1);
                        mrt::Ref<mrt::String> text = mrt::As<mrt::String>(key);
                        // Catches a key that is null as well as one of another type.
                        if (!text)
                            mrt::Throw<mrt::InvalidCastException>("Binary property list: a dictionary key is not a text.");
                        table->Add(text, Object(Reference(next + (count + i) * static_cast<size_t>(referenceSize)), depth + 1));
                    }
                    onPath[n] = false;
                    return table;
                }
                default:
                    mrt::Throw<mrt::NotSupportedException>("Binary property list: this object type is not supported.");
                }
            }
        };

        // The significant bytes of a number, at least one.
        int32_t SignificantBytes(uint64_t v)
        {
            int32_t n = 1;
            while (n < 8 && (v >> (8 * n)) != 0)
                ++n;
            return n;
        }

        void PutNumber(std::vector<uint8_t>& out, uint64_t v, int32_t size)
        {
            for (int32_t i = size - 1; i >= 0; --i)
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }

        // Integer bodies are one, two, four or eight bytes, so the size is rounded up to a power
        // of two: 65536 needs three bytes and is written 12 00 01 00 00. A negative value takes
        // all eight, the one size that Integer reads as signed; in fewer bytes it would come back
        // positive.
        void PutInteger(std::vector<uint8_t>& out, int64_t value)
        {
            int32_t size = value < 0 ? 8 : SignificantBytes(static_cast<uint64_t>(value));
            int32_t log = 0;
            while ((1 << log) < size)
                ++log;
            out.push_back(static_cast<uint8_t>(0x10 + log));
            PutNumber(out, static_cast<uint64_t>(value), 1 << log);
        }

        void PutMarker(std::vector<uint8_t>& out, uint8_t type, size_t count)
        {
            // A count of 15 already needs the long form, because 15 in the low bits is the sign
            // that an integer follows: 15 bytes of data start 4F 10 0F.
            if (count < 15)
                out.push_back(static_cast<uint8_t>(type | count));
            else
            {
                out.push_back(static_cast<uint8_t>(type | 0xF));
                PutInteger(out, static_cast<int64_t>(count));
            }
        }

        // The objects in file order, each with its members' numbers.
        struct Node
        {
            mrt::Ref<mrt::Object> value;
            std::vector<size_t> members;
        };

        // Compares the exact class, so an object of a derived class is not taken for a container;
        // it gets no members and Encode refuses it.
        bool ExactlyA(const mrt::Ref<mrt::Object>& value, mrt::ClassInfo* type) { return value && value->GetClass() == type; }

        // Writing takes two passes: Flatten gives every object its number, then Encode writes the
        // bytes. They cannot be merged, since the width of a reference depends on the total number
        // of objects.
        struct BinaryWriter
        {
            std::vector<Node> nodes;

            // Appends the value and everything below it to nodes and returns the value's number,
            // which is its index there. Equal values are not merged; each occurrence becomes an
            // object of its own.
            size_t Flatten(const mrt::Ref<mrt::Object>& value, int32_t depth)
            {
                // Holds for members at any depth, and lets Encode ask each value for its class
                // without a check.
                if (!value)
                    mrt::Throw<mrt::ArgumentNullException>("value");
                // Also what stops a container that holds itself: the recursion goes down until the
                // limit is passed and then raises.
                if (depth > PlistCodec::kMaxDepth)
                    OutOfRange("containers are nested too deep");
                const size_t n = nodes.size();
                // The container takes its number before its members, so the top value is always
                // object 0, where ReadBinary looks for it.
                nodes.push_back({value, {}});
                if (ExactlyA(value, mrt::TypeOf<PlistDictionary>::Get()))
                {
                    const PlistDictionary& table = *mrt::Cast<PlistDictionary>(value);
                    std::vector<size_t> members;
                    std::vector<mrt::Ref<mrt::Object>> values;
                    // The keys are numbered in one run and the values only collected, because the
                    // references must list all keys before all values. For {a: 1, b: [2]} the
                    // table is 0, the keys 1 and 2, the number 3, the list 4 and its 2 is 5; the
                    // table's members are 1, 2, 3, 4.
                    table.ForEach([&](const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& v) {
                        members.push_back(nodes.size());
                        nodes.push_back({key, {}});
                        values.push_back(v);
                    });
                    for (const mrt::Ref<mrt::Object>& v : values)
                        members.push_back(Flatten(v, depth + 1));
                    // Stored through the index only now: the recursion appends to nodes and may
                    // move its elements, so a reference to this node taken earlier could dangle.
                    nodes[n].members = std::move(members);
                }
                else if (ExactlyA(value, mrt::TypeOf<PlistArray>::Get()))
                {
                    const PlistArray& list = *mrt::Cast<PlistArray>(value);
                    std::vector<size_t> members;
                    for (int32_t i = 0; i < list.Count(); ++i)
                        members.push_back(Flatten(list[i], depth + 1));
                    nodes[n].members = std::move(members);
                }
                return n;
            }

            // Appends one object's bytes to out. A container writes only the numbers of its
            // members, which are encoded as nodes of their own, so there is no recursion here.
            static void Encode(const Node& node, int32_t referenceSize, std::vector<uint8_t>& out)
            {
                const mrt::Ref<mrt::Object>& value = node.value;
                mrt::ClassInfo* type = value->GetClass();
                if (type == mrt::TypeOf<PlistDictionary>::Get() || type == mrt::TypeOf<PlistArray>::Get())
                {
                    const bool table = type == mrt::TypeOf<PlistDictionary>::Get();
                    // A table's members hold keys and values together, so its count is half of
                    // them: four members give the marker D2.
                    PutMarker(out, table ? 0xD0 : 0xA0, table ? node.members.size() / 2 : node.members.size());
                    for (size_t member : node.members)
                        PutNumber(out, member, referenceSize);
                }
                else if (type == mrt::TypeOf<PlistBytes>::Get())
                {
                    const PlistBytes& bytes = *mrt::Cast<PlistBytes>(value);
                    PutMarker(out, 0x40, static_cast<size_t>(bytes.Length()));
                    for (int32_t i = 0; i < bytes.Length(); ++i)
                        out.push_back(bytes[i]);
                }
                else if (type == mrt::TypeOf<double>::Get())
                {
                    const double v = mrt::Unbox<double>(value);
                    // Zero takes the short four-byte form, other reals the eight-byte one.
                    // Negative zero compares equal to 0.0 and is written without its sign.
                    if (v == 0.0)
                    {
                        out.push_back(0x22);
                        PutNumber(out, 0, 4);
                    }
                    else
                    {
                        out.push_back(0x23);
                        PutNumber(out, std::bit_cast<uint64_t>(v), 8);
                    }
                }
                else if (type == mrt::TypeOf<int32_t>::Get())
                    PutInteger(out, mrt::Unbox<int32_t>(value));
                else if (type == mrt::TypeOf<mrt::String>::Get())
                {
                    const std::u16string_view text = mrt::Cast<mrt::String>(value)->View();
                    bool wide = false;
                    // The whole text is looked at before its marker is written, because one
                    // character above 127 puts all of them in the two-byte form: a lone U+00E9
                    // becomes 61 00 E9.
                    for (const char16_t c : text)
                    {
                        if (c > 255)
                            mrt::Throw<mrt::OverflowException>("Binary property list: a character above 255 has no encoding.");
                        wide = wide || c > 127;
                    }
                    // Characters above 127 go in the two-byte form: the
                    // one-byte form is seven-bit text to its readers.
                    PutMarker(out, wide ? 0x60 : 0x50, text.size());
                    for (const char16_t c : text)
                    {
                        if (wide)
                            out.push_back(static_cast<uint8_t>(c >> 8));
                        out.push_back(static_cast<uint8_t>(c));
                    }
                }
                else if (type == mrt::TypeOf<mrt::DateTime>::Get())
                {
                    // The low 3 of the marker stands for eight bytes, holding a double of seconds
                    // since the reference date.
                    out.push_back(0x33);
                    PutNumber(out, std::bit_cast<uint64_t>(ReferenceDateConverter::ToReferenceSeconds(mrt::Unbox<mrt::DateTime>(value))), 8);
                }
                else if (type == mrt::TypeOf<bool>::Get())
                    out.push_back(mrt::Unbox<bool>(value) ? 0x09 : 0x08);
                else
                    mrt::Throw<mrt::NotSupportedException>("Binary property list: a value of type " + type->FullName() + " has no encoding.");
            }
        };
    }

    double ReferenceDateConverter::ToReferenceSeconds(const mrt::DateTime& value)
    {
        const int64_t ticks = value.get_Ticks() - kReferenceTicks;
        // Floor, not truncation, so that dates before the reference date also go down: half a
        // second before it gives -1, not 0.
        return std::floor(static_cast<double>(ticks) / static_cast<double>(mrt::DateTime::kTicksPerSecond));
    }

    mrt::DateTime ReferenceDateConverter::FromReferenceSeconds(double seconds)
    {
        // Beyond the calendar's range is no date.
        const double ms = std::nearbyint(seconds * 1000.0);
        // The range is tested in floating point before anything is cast, since converting NaN or a
        // value beyond 64 bits to an integer is undefined. For 1.5 seconds, ms is 1500 and the
        // date lies 15000000 ticks after the reference date.
        const double ticks = static_cast<double>(kReferenceTicks) + ms * 10000.0;
        if (!std::isfinite(ms) || ticks < 0.0 || ticks > 3155378975999999999.0)
            OutOfRange("a date is outside the calendar");
        return mrt::DateTime(kReferenceTicks + static_cast<int64_t>(ms) * 10000, mrt::DateTimeKind::Unspecified);
    }

    bool PlistCodec::HasBinarySignature(const uint8_t* bytes, size_t size)
    {
        // The length is compared first, so a shorter buffer is never read past its end.
        return size >= kBinarySignature.size() && std::memcmp(bytes, kBinarySignature.data(), kBinarySignature.size()) == 0;
    }

    // Works from the end: the trailer gives the sizes and the place of the offset table, the table
    // gives the objects' positions, and Object then builds the value from object 0. Each step is
    // checked before the next relies on it.
    mrt::Ref<mrt::Object> PlistCodec::ReadBinary(const mrt::Ref<PlistBytes>& bytes)
    {
        if (!bytes)
            mrt::Throw<mrt::ArgumentNullException>("bytes");
        const size_t size = static_cast<size_t>(bytes->Length());
        if (size < kTrailerSize)
            OutOfRange("the data are shorter than the trailer");
        const uint8_t* data = size > 0 ? &(*bytes)[0] : nullptr;
        const uint8_t* trailer = data + size - kTrailerSize;
        BinaryReader r;
        r.data = data;
        // Within the trailer, byte 6 is the width of an offset, byte 7 that of a reference, the
        // object count ends at byte 15 and the table's position fills bytes 24 to 31, high byte
        // first.
        const int32_t offsetSize = trailer[6];
        r.referenceSize = trailer[7];
        uint64_t count = 0, tableOffset = 0;
        for (int i = 12; i < 16; ++i)
            count = (count << 8) | trailer[i];
        for (int i = 24; i < 32; ++i)
            tableOffset = (tableOffset << 8) | trailer[i];
        const size_t tableEnd = size - kTrailerSize;
        // Both widths are divisors further on, and neither may exceed the 8 bytes that a 64-bit
        // number holds.
        if (offsetSize == 0 || offsetSize > 8 || r.referenceSize == 0 || r.referenceSize > 8)
            OutOfRange("the trailer gives no offset or reference size");
        if (tableOffset > tableEnd || (tableEnd - tableOffset) % static_cast<uint64_t>(offsetSize) != 0)
            OutOfRange("the offset table does not fit the data");
        // Keeps the table loop inside the data and the allocation in proportion to them. At least
        // one object is needed, because object 0 is read without a further check.
        if (count == 0 || count > (tableEnd - tableOffset) / static_cast<uint64_t>(offsetSize))
            OutOfRange("the object count does not fit the offset table");
        r.objectsEnd = static_cast<size_t>(tableOffset);
        r.offsets.resize(static_cast<size_t>(count));
        for (size_t i = 0; i < r.offsets.size(); ++i)
        {
            uint64_t v = 0;
            for (int32_t b = 0; b < offsetSize; ++b)
                v = (v << 8) | data[tableOffset + i * static_cast<size_t>(offsetSize) + static_cast<size_t>(b)];
            // Only the start of each object is checked here; its length is known once its marker
            // is read, so Object checks that.
            if (v >= r.objectsEnd)
                OutOfRange("an offset points outside the objects");
            r.offsets[i] = v;
        }
        r.onPath.assign(r.offsets.size(), false);
        // Object 0 is the top object, whatever the trailer names.
        return r.Object(0, 0);
    }

    // Lays out the signature, the objects, the offset table and the trailer. A lone true gives 42
    // bytes: 8 of signature, 09 at offset 8, a one-byte table at 9 holding 08, and 32 of trailer.
    mrt::Ref<PlistBytes> PlistCodec::WriteBinary(const mrt::Ref<mrt::Object>& value)
    {
        BinaryWriter w;
        w.Flatten(value, 0);
        const size_t count = w.nodes.size();
        // The largest number in use is count - 1, so 256 objects still fit one-byte references and
        // 257 need two. Flatten has added at least one node, so the subtraction cannot wrap.
        const int32_t referenceSize = SignificantBytes(count - 1);
        std::vector<uint8_t> out(kBinarySignature.begin(), kBinarySignature.end());
        std::vector<uint64_t> offsets;
        offsets.reserve(count);
        for (const Node& node : w.nodes)
        {
            // Taken before the object is encoded, and counted from the start of the file because
            // out already holds the signature.
            offsets.push_back(out.size());
            BinaryWriter::Encode(node, referenceSize, out);
        }
        const uint64_t tableOffset = out.size();
        // Offsets only grow, so the last one is the largest and its width serves them all.
        const int32_t offsetSize = SignificantBytes(offsets.back());
        for (const uint64_t offset : offsets)
            PutNumber(out, offset, offsetSize);
        // The order and widths here must match the positions ReadBinary takes from the trailer: 6
        // + 1 + 1 + 3 * 8 = 32 bytes. The middle eight-byte number is the top object, 0.
        out.insert(out.end(), 6, 0);
        out.push_back(static_cast<uint8_t>(offsetSize));
        out.push_back(static_cast<uint8_t>(referenceSize));
        PutNumber(out, count, 8);
        PutNumber(out, 0, 8);
        PutNumber(out, tableOffset, 8);
        mrt::Ref<PlistBytes> bytes = PlistBytes::New(static_cast<int32_t>(out.size()));
        // The output holds at least the signature and the trailer, so element 0 exists.
        std::memcpy(&(*bytes)[0], out.data(), out.size());
        return bytes;
    }
}
