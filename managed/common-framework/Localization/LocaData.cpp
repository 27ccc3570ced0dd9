/*
 * Fills, looks up and writes out the text table of one language. Merge and MergeTexts both add
 * pairs to the same entries dictionary, with the overwrite flag deciding who wins on a key held by
 * both sides. ToLines and ToObjectText take their pairs from SortedEntries, so their output
 * follows CompareForSorting and not the order in which keys were added.
 */
#include "managed/common-framework/Localization/LocaData.h"

#include <algorithm>

namespace TallowinCommonCore
{
    namespace
    {
        // Folds ASCII letters only, 'A' (65) to 'a' (97); other characters compare by their plain
        // code, so the order does not depend on the machine's culture.
        char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

        std::u16string Escape(const mrt::Ref<mrt::String>& text)
        {
            std::u16string out;
            for (char16_t c : mrt::ViewOf(text))
            {
                if (c == kLineBreakText[0])
                    out += kLineBreakEscape;
                else
                    out.push_back(c);
            }
            std::u16string quoted;
            quoted.reserve(out.size());
            for (char16_t c : out)
            {
                if (c == LocaData::kQuote[0])
                    quoted += LocaData::kQuoteEscape;
                else
                    quoted.push_back(c);
            }
            return quoted;
        }

        void NullReference()
        {
            mrt::Throw<mrt::NullReferenceException>("Object reference not set to an instance of an object.");
        }
    }

    // Decides in three stages: folded letters, then length, then case. "apple" comes before "Bat"
    // because 'a' < 'b' once folded, and "key" before "key1" because it is shorter. The result is
    // 0 only for identical strings.
    int32_t CompareForSorting(std::u16string_view a, std::u16string_view b)
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i)
            if (Lower(a[i]) != Lower(b[i]))
                return Lower(a[i]) < Lower(b[i]) ? -1 : 1;
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        // Both lengths are equal here and the letters differ in case at most. Lower-case codes are
        // the larger ones, hence the reversed test: "ab" against "AB" finds 97 > 65 and gives -1.
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return a[i] > b[i] ? -1 : 1;
        return 0;
    }

    void LocaEntry::Bind(mrt::ClassBuilder<LocaEntry>& c)
    {
        c.Serializable();
        c.Field("Text", &LocaEntry::Text);
        c.Field("Note", &LocaEntry::Note);
    }

    // The table exists from the start because get_Count and the keyed methods use it without a
    // null check.
    LocaData::LocaData() : entries(mrt::New<LocaEntries>()) {}

    bool LocaData::TryGetText(const mrt::Ref<mrt::String>& key, mrt::Ref<mrt::String>& text) const
    {
        mrt::Ref<LocaEntry> entry;
        if (!entries->TryGetValue(key, entry))
        {
            text = nullptr;
            return false;
        }
        // A key stored with a null entry counts as present: the result is true and the text null,
        // so callers must test the text as well.
        text = entry ? entry->Text : nullptr;
        return true;
    }

    void LocaData::Merge(const mrt::Ref<LocaData>& other, bool overwrite)
    {
        if (!other)
            NullReference();
        // A copy of the pairs first: merging a table into itself must not
        // change what is being walked.
        std::vector<mrt::KeyValuePair<mrt::Ref<mrt::String>, mrt::Ref<LocaEntry>>> pairs;
        for (const auto& pair : *other->entries)
            pairs.push_back(pair);
        // Without overwrite the entry already in this table stays; with it the other table's entry
        // replaces it.
        for (const auto& pair : pairs)
            if (overwrite || !entries->ContainsKey(pair.Key))
                entries->Set(pair.Key, pair.Value);
    }

    void LocaData::MergeTexts(const mrt::Ref<TextDictionary>& texts, bool overwrite)
    {
        if (!texts)
            NullReference();
        // This walk needs no copy first: the source is a dictionary of another type than entries,
        // so Set cannot change what is being walked.
        for (const auto& pair : *texts)
        {
            if (overwrite || !entries->ContainsKey(pair.Key))
            {
                mrt::Ref<LocaEntry> entry = mrt::New<LocaEntry>();
                entry->Text = pair.Value;
                entries->Set(pair.Key, entry);
            }
        }
    }

    std::vector<mrt::KeyValuePair<mrt::Ref<mrt::String>, mrt::Ref<LocaEntry>>> LocaData::SortedEntries() const
    {
        std::vector<mrt::KeyValuePair<mrt::Ref<mrt::String>, mrt::Ref<LocaEntry>>> sorted;
        for (const auto& pair : *entries)
            sorted.push_back(pair);
        // The test for less than zero gives std::stable_sort the strict order it requires. The
        // keys can be viewed unchecked because the dictionary refuses null keys.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return CompareForSorting(a.Key->View(), b.Key->View()) < 0; });
        return sorted;
    }

    mrt::Ref<mrt::String> LocaData::ToLines() const
    {
        std::u16string text;
        // A rough guess of 80 characters per entry that saves regrowth; longer texts still fit.
        text.reserve(static_cast<size_t>(get_Count()) * 80);
        for (const auto& pair : SortedEntries())
        {
            text += pair.Key->View();
            text += u";";
            text += Escape(pair.Value ? pair.Value->Text : nullptr);
            text += u"\n";
        }
        return mrt::String::New(text);
    }

    mrt::Ref<mrt::String> LocaData::ToObjectText() const
    {
        std::u16string text;
        text.reserve(static_cast<size_t>(get_Count()) * 80);
        text += u"{";
        bool first = true;
        for (const auto& pair : SortedEntries())
        {
            // The comma goes before each member but the first, so none trails the last. An empty
            // table comes out as the two braces with a line break between them.
            if (!first)
                text += u",";
            first = false;
            text += u"\n\t\"";
            text += pair.Key->View();
            text += u"\": \"";
            text += Escape(pair.Value ? pair.Value->Text : nullptr);
            text += kQuote;
        }
        text += u"\n}";
        return mrt::String::New(text);
    }

    void LocaData::Bind(mrt::ClassBuilder<LocaData>& c)
    {
        c.Serializable();
        c.Field("version", &LocaData::version);
        c.Field("entries", &LocaData::entries);
    }
}
