/*
 * Edits the builder's UTF-16 text in place and returns the same builder from each append or clear,
 * so that calls can be chained. Lengths count UTF-16 code units, so a character stored as a
 * surrogate pair counts as two.
 */
#include "Platform/ManagedRuntime/StringBuilder.h"

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {
namespace Text {

void StringBuilder::set_Length(int32_t length)
{
    // Checked before the cast below: -1 turned into size_t would ask resize for an enormous text.
    if (length < 0)
        Throw<ArgumentOutOfRangeException>("value", "Length cannot be less than zero.");
    m_Text.resize(static_cast<size_t>(length), u'\0');
}

Ref<StringBuilder> StringBuilder::Append(const Ref<String>& text)
{
    if (text)
        m_Text.append(text->View());
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Append(char16_t c)
{
    m_Text.push_back(c);
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Clear()
{
    m_Text.clear();
    return Ref<StringBuilder>(this);
}

void RegisterStringBuilderClasses(Assembly& assembly)
{
    ClassBuilder<StringBuilder> c = assembly.Register<StringBuilder>("System.Text", "StringBuilder");
    c.Method("get_Length", &StringBuilder::get_Length);
    c.Method("set_Length", &StringBuilder::set_Length);
    c.Method("Clear", &StringBuilder::Clear);
}

} // namespace Text
} // namespace mrt
