#include "Runtime/GfxDevice/GraphicsCaps.h"

const GraphicsFormatCaps& GraphicsCaps::GetFormatCaps(int32_t graphicsFormat) const
{
    static const GraphicsFormatCaps s_None;
    if (graphicsFormat < 0 || (size_t)graphicsFormat >= formats.size())
        return s_None;
    return formats[(size_t)graphicsFormat];
}

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps s_Caps;
    return s_Caps;
}
