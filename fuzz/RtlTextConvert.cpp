// Arbitrary UTF-16 through the right-to-left road: the converter in both
// orders with the digit mode of the first byte (0..2), the setter's run
// reordering and the shaping kit. The converter may refuse a text only with
// its two errors (a table tag without its closing tag, a key without '>');
// anything else, a crash or a stray error, is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/ArabicShaping/ArabicShaping.h"
#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/text-mesh/rtl/RtlTextConverter.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "testing/ManagedUiProgram.h"

namespace
{
    namespace TM = VezozEngine::TextMesh;

    template <class F> void Converting(F&& convert)
    {
        try
        {
            convert();
        }
        catch (const mrt::Thrown<TM::RtlTextConversionException>&)
        {
        }
        catch (const mrt::Thrown<mrt::KeyNotFoundException>&)
        {
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartManagedUiProgram({EngineManagedAssembly{TM::kTextMeshAssembly, &TM::RegisterTextMeshClasses}});
    if (size == 0)
        return 0;
    const int32_t mode = data[0] % 3;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

    Converting([&] { (void)TM::RtlTextConverter::Convert(text, mode); });
    Converting([&] { (void)TM::RtlTextConverter::ShapeText(text, mode); });
    const std::u16string lines = TM::RtlTextSetter::ConvertLines(text);
    // Runs are reordered, never dropped, and at most one space per run is
    // added (a bracket alone in its run loses the spaces around it).
    if (lines.size() > 2 * text.size())
        std::abort();
    const std::u16string shaped = ArabicShaping::ShapeArabic(text, mode);
    if (shaped.size() > 2 * text.size() + 1)
        std::abort();
    return 0;
}
