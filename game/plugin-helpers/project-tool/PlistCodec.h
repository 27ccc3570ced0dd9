#pragma once

// Property lists (an application's Info.plist): the value model, and the
// binary form with the "bplist00" signature. A dictionary reads as a
// text-keyed table in document order, an array as a list, a string as a
// text, an integer as a 32-bit integer, a real as a double, a date as a
// date-time, data as bytes. The binary form's working state is the codec's
// own: one binary read or write at a time, process-wide.

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Stream.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game::ProjectTool
{
    using PlistDictionary = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>;
    using PlistArray = mrt::List<mrt::Ref<mrt::Object>>;
    using PlistBytes = mrt::Array<uint8_t>;

    enum class PlistFormat : int32_t
    {
        Auto = 0,
        Binary = 1,
        Xml = 2,
    };

    // Date-times against the format's reference date, 2001-01-01 00:00:00.
    struct ReferenceDateConverter
    {
        static constexpr int64_t kUnixToReference = 978307200;
        // Whole seconds since the reference date, the fraction dropped
        // downwards; the value's zone is not looked at.
        static double ToReferenceSeconds(const mrt::DateTime& value);
        // The reference date plus the seconds, to the millisecond, zone
        // unspecified.
        static mrt::DateTime FromReferenceSeconds(double seconds);
        static int64_t UnixToReferenceSeconds(int64_t seconds) { return seconds - kUnixToReference; }
        static int64_t ReferenceToUnixSeconds(int64_t seconds) { return seconds + kUnixToReference; }
    };

    struct PlistCodec
    {
        static constexpr std::string_view kBinarySignature = "bplist00";
        // Containers nested deeper than this are refused, as are objects
        // that contain themselves.
        static constexpr int32_t kMaxDepth = 512;

        static bool HasBinarySignature(const uint8_t* bytes, size_t size);

        // The binary form: a damaged list (lengths, offsets or references
        // outside the data, a cycle, an unsupported object) raises an
        // exception; nothing is logged and no partial value comes back.
        static mrt::Ref<mrt::Object> ReadBinary(const mrt::Ref<PlistBytes>& bytes);
        // Null and characters above 255 are refused (texts with characters
        // above 127 are written as UTF-16), as is a value of a type the
        // format has no object for.
        static mrt::Ref<PlistBytes> WriteBinary(const mrt::Ref<mrt::Object>& value);
        // Into a file, created or truncated; a value that cannot be written
        // leaves an existing file as it was.
        static void WriteBinary(const mrt::Ref<mrt::Object>& value, const mrt::Ref<mrt::String>& path);

        // Either form, told apart by the signature: from a file, bytes, a
        // text (its UTF-8 bytes) or a stream. An explicit format reads from
        // the stream's position; the automatic one reads from its start. A
        // damaged list raises an exception (FormatException for the XML
        // form's texts and elements); no partial value comes back. The XML
        // form fetches nothing a document names (no document type, no
        // external entity).
        static mrt::Ref<mrt::Object> Read(const mrt::Ref<mrt::String>& path);
        static mrt::Ref<mrt::Object> Read(const mrt::Ref<PlistBytes>& bytes);
        static mrt::Ref<mrt::Object> ReadText(const mrt::Ref<mrt::String>& text);
        static mrt::Ref<mrt::Object> Read(const mrt::Ref<mrt::Stream>& stream, PlistFormat format);
        static mrt::Ref<mrt::Object> ReadXml(const uint8_t* bytes, size_t size);

        // The XML form: UTF-8 without a byte-order mark, two spaces of
        // indentation per level. A value of a type the format has no element
        // for raises NotSupportedException naming it.
        static mrt::Ref<mrt::String> WriteXml(const mrt::Ref<mrt::Object>& value);
        static void WriteXml(const mrt::Ref<mrt::Object>& value, const mrt::Ref<mrt::String>& path);
        // Into a writable stream, which is closed afterwards.
        static void WriteXml(const mrt::Ref<mrt::Object>& value, const mrt::Ref<mrt::Stream>& stream);
        static void WriteBinary(const mrt::Ref<mrt::Object>& value, const mrt::Ref<mrt::Stream>& stream);
    };
}
