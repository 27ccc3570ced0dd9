#include "Runtime/Math/FloatToHalf.h"

namespace
{
struct FloatToHalfTable
{
    std::uint32_t entries[256];

    FloatToHalfTable()
    {
        for (int e = 0; e < 256; ++e)
        {
            const int i = e - 127;
            std::uint32_t base, shift;
            if (i <= -26)
            {
                // Below half the smallest subnormal: rounds to zero.
                base = 0;
                shift = 24;
            }
            else if (i <= -15)
            {
                // Half subnormals: the implicit bit moves into the mantissa.
                base = 0x400u >> (-15 - i);
                shift = static_cast<std::uint32_t>(-2 - i);
            }
            else if (i <= 15)
            {
                base = static_cast<std::uint32_t>(i + 15) << 11;
                shift = 12;
            }
            else if (i <= 127)
            {
                // Too large: infinity.
                base = 0xF800u;
                shift = 24;
            }
            else
            {
                // Infinity and NaN keep their mantissa for the NaN path.
                base = 0xF800u;
                shift = 12;
            }
            entries[e] = base | (shift << 16);
        }
    }
};
}

const std::uint32_t* GetFloatToHalfTable()
{
    static const FloatToHalfTable table;
    return table.entries;
}

void BuildFloatToHalfTable()
{
    (void)GetFloatToHalfTable();
}
