// Feeds arbitrary text to the semicolon-separated table reader, with and
// without a field limit and the trimming of trailing empty rows, and to the
// key-value pair table built on it.

#include <cstdlib>

#include "fuzz/FrameworkFuzzText.h"
#include "managed/common-framework/Text/CryptoHelpers.h"
#include "managed/common-framework/Text/SeparatedTableReader.h"

using namespace TallowinCommonCore;

namespace
{
    void ReadAll(const mrt::Ref<mrt::String>& text, int32_t limit, bool trim)
    {
        mrt::Ref<SeparatedTableReader> reader = mrt::New<SeparatedTableReader>();
        reader->set_MaxFieldsPerRow(limit);
        reader->set_TrimTrailingEmptyRows(trim);
        TextLineReader lines(text);
        mrt::Ref<TextRows> rows = reader->Read(lines);
        const int32_t cap = limit != 0 ? limit : SeparatedTableContext::kDefaultFieldLimit;
        for (const mrt::Ref<TextRow>& row : *rows)
            if (!row || (cap > 0 && row->Length() > cap))
                std::abort();
        CryptoHelpers::ReadPairTable(text, trim);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FrameworkFuzz::StartEngineWithFramework();
    const int32_t limit = size > 0 ? data[0] % 4 : 0;
    ReadAll(FrameworkFuzz::AsUtf8(data, size), 0, false);
    ReadAll(FrameworkFuzz::AsUtf8(data, size), limit, true);
    ReadAll(FrameworkFuzz::AsUtf16(data, size), limit, size % 2 == 0);
    return 0;
}
