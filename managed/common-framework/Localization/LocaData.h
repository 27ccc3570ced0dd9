#pragma once

// The texts of one language: a table from text key to entry, filled by
// merging parsed tables or plain key-to-text dictionaries, and written out as
// key;text lines or as one object with a member per key.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Text/CryptoHelpers.h"

namespace TallowinCommonCore
{
    class LocaEntry final : public mrt::Object
    {
        MRT_CLASS(LocaEntry, mrt::Object)
    public:
        mrt::Ref<mrt::String> Text;
        // For the translators.
        mrt::Ref<mrt::String> Note;

        static void Bind(mrt::ClassBuilder<LocaEntry>& c);
    };

    typedef mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<LocaEntry>> LocaEntries;

    class LocaData final : public mrt::Object
    {
        MRT_CLASS(LocaData, mrt::Object)
    public:
        // Texts are escaped in both exports: line breaks first, then quotes.
        static constexpr std::u16string_view kQuote = u"\"";
        static constexpr std::u16string_view kQuoteEscape = u"\\\"";

        LocaData();

        int32_t version = 1;
        mrt::Ref<LocaEntries> entries;

        int32_t get_Count() const { return entries->Count(); }
        // A null key raises ArgumentNullException in every keyed operation.
        bool ContainsKey(const mrt::Ref<mrt::String>& key) const { return entries->ContainsKey(key); }
        void Set(const mrt::Ref<mrt::String>& key, const mrt::Ref<LocaEntry>& entry) { entries->Set(key, entry); }
        // True with the entry's text (which may be null) when the key is present.
        bool TryGetText(const mrt::Ref<mrt::String>& key, mrt::Ref<mrt::String>& text) const;
        // The other table's entry objects themselves are stored, not copies.
        // A null table raises NullReferenceException.
        void Merge(const mrt::Ref<LocaData>& other, bool overwrite);
        // Each text in a new entry without a note.
        void MergeTexts(const mrt::Ref<TextDictionary>& texts, bool overwrite);

        // Sorted by key: "key;text" lines.
        mrt::Ref<mrt::String> ToLines() const;
        // Sorted by key: {"key": "text", ...}.
        mrt::Ref<mrt::String> ToObjectText() const;

        static void Bind(mrt::ClassBuilder<LocaData>& c);

    private:
        std::vector<mrt::KeyValuePair<mrt::Ref<mrt::String>, mrt::Ref<LocaEntry>>> SortedEntries() const;
    };

    // The default order of sorted texts: letters compare without case
    // first, and on a tie the lower-case form comes first.
    int32_t CompareForSorting(std::u16string_view a, std::u16string_view b);
}
