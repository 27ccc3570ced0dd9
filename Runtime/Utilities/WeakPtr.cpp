#include "Runtime/Utilities/WeakPtr.h"

void WeakPtrSharedData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelId label = m_Label;
        this->~WeakPtrSharedData();
        FreeWithLabel(this, label);
    }
}
