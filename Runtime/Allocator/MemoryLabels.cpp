/*
 * Expands the label list into a table of names indexed by identifier, so list order must match the
 * values.
 */
#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
const char* const kMemLabelNames[kMemLabelCount] = {
#define MEM_LABEL(Name, Value) #Name,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef MEM_LABEL
};
}

const char* GetMemLabelName(MemLabelId label)
{
    if (label.identifier >= 0 && label.identifier < kMemLabelCount)
        return kMemLabelNames[label.identifier];
    return "Custom";
}
