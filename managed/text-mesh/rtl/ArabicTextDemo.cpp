/*
 * Draws a fixed immediate-mode panel and converts its captions and its text anew on each call,
 * with digit mode 0. Bind makes DrawGui and the text field known to reflection by name. A null
 * demoText raises NullReferenceException, but only after the box and both buttons are drawn.
 */
#include "managed/text-mesh/rtl/ArabicTextDemo.h"

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/text-mesh/rtl/RtlTextConverter.h"

namespace VezozEngine::TextMesh
{
    void ArabicTextDemo::DrawGui()
    {
        GUI::Box(Rect(10.0f, 10.0f, 100.0f, 90.0f), RtlTextConverter::Convert(mrt::Str(kBoxCaption), 0));
        GUI::Button(Rect(20.0f, 40.0f, 80.0f, 20.0f), RtlTextConverter::Convert(mrt::Str(kFirstButtonCaption), 0));
        GUI::Button(Rect(20.0f, 70.0f, 80.0f, 20.0f), RtlTextConverter::Convert(mrt::Str(kSecondButtonCaption), 0));
        // The field shows the text; edits are not kept.
        GUI::TextField(Rect(150.0f, 10.0f, 180.0f, 70.0f), RtlTextConverter::Convert(demoText, 0));
    }

    void ArabicTextDemo::Bind(mrt::ClassBuilder<ArabicTextDemo>& c)
    {
        c.Field("demoText", &ArabicTextDemo::demoText);
        c.Method("DrawGui", &ArabicTextDemo::DrawGui);
    }
}
