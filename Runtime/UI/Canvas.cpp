#include "Runtime/UI/Canvas.h"

RUNTIME_TYPE_RECORD(UI::Canvas, &Behaviour::s_TypeRecord, "Canvas", "UI", 223, kRuntimeTypeConcrete, kRuntimeTypeSealed);
