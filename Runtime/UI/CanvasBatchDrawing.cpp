#include "Runtime/UI/CanvasBatchDrawing.h"

// The batch drawing comes with the batcher; until then nothing is drawn.
void EmitCanvasBatches(UI::Canvas&, Camera*, uint16_t&, bool)
{
}

void DrawCanvasImmediate(UI::Canvas&)
{
}
