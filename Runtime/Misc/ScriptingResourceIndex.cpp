/*
 * Holds the one process-wide pointer to the resource index, null until set.
 */
#include "Runtime/Misc/ScriptingResourceIndex.h"

namespace
{
    IScriptingResourceIndex* s_Index = nullptr;
}

void SetScriptingResourceIndex(IScriptingResourceIndex* index)
{
    s_Index = index;
}

IScriptingResourceIndex* GetScriptingResourceIndex()
{
    return s_Index;
}
