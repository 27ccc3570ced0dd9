#include "managed/ui/Controls/Scrollbar.h"

#include "managed/engine/Math/Mathf.h"

namespace VezozEngine::UI
{
    void Scrollbar::set_size(float value)
    {
        m_Size = Mathf::Clamp01(value);
    }

    void Scrollbar::Set(float input, bool sendCallback)
    {
        const float currentValue = m_Value;
        m_Value = Mathf::Clamp01(input);
        if (currentValue == m_Value)
            return;
        if (sendCallback && m_OnValueChanged)
            m_OnValueChanged->Invoke(m_Value);
    }

    void Scrollbar::Bind(mrt::ClassBuilder<Scrollbar>& c)
    {
        c.Field("m_Value", &Scrollbar::m_Value).Private().Attr<SerializeField>();
        c.Field("m_Size", &Scrollbar::m_Size).Private().Attr<SerializeField>();
        c.Field("m_OnValueChanged", &Scrollbar::m_OnValueChanged).Private().Attr<SerializeField>();
    }
}
