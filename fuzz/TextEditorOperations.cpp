// Runs editor operations taken from the input on text taken from it:
// byte 0 chooses single- or multi-line, byte 1 the length of the starting
// text in code units, then that many byte pairs of arbitrary UTF-16 (lone
// surrogates included); every later byte is an operation code, and codes
// 46 and above place the cursor (the next byte is its index) or set the
// clipboard (the next bytes are its text). No crash; both indices always
// within the text and never inside a surrogate pair.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/IMGUI/TextEditor.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

namespace
{
    bool Valid(const mrt::Ref<VezozEngine::TextEditor>& editor, int32_t index)
    {
        std::u16string_view text = editor->get_text()->View();
        if (index < 0 || index > (int32_t)text.size())
            return false;
        return index == 0 || index == (int32_t)text.size() || !(text[(size_t)index] >= 0xDC00 && text[(size_t)index] <= 0xDFFF);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started)
    {
        started = true;
        EngineStartOptions options;
        AddEngineAssemblies(options);
        StartProgramEngine(options);
    }
    if (size < 2)
        return 0;
    using VezozEngine::TextEditOp;
    // The clipboard outlives an input; each one starts with it empty, so that
    // a finding replays alone.
    VezozEngine::GUIUtility::set_systemCopyBuffer(mrt::String::Empty());
    mrt::Ref<VezozEngine::TextEditor> editor = mrt::New<VezozEngine::TextEditor>();
    editor->multiline = (data[0] & 1) != 0;
    size_t at = 2;
    std::u16string text;
    for (size_t n = 0; n < data[1] && at + 1 < size; ++n, at += 2)
        text.push_back((char16_t)(data[at] | (data[at + 1] << 8)));
    editor->set_text(mrt::String::New(text));
    while (at < size)
    {
        const uint8_t code = data[at++];
        if (code < 46)
        {
            // The pixel-dependent moves measure with the empty style.
            editor->PerformOperation((TextEditOp)code);
        }
        else if (code < 128 && at < size)
        {
            const uint8_t index = data[at++];
            if (code & 1)
                editor->set_cursorIndex(index);
            else
                editor->set_selectIndex(index);
        }
        else
        {
            std::u16string clip;
            for (; at + 1 < size && clip.size() < 8; at += 2)
                clip.push_back((char16_t)(data[at] | (data[at + 1] << 8)));
            VezozEngine::GUIUtility::set_systemCopyBuffer(mrt::String::New(clip));
        }
        if (!Valid(editor, editor->get_cursorIndex()) || !Valid(editor, editor->get_selectIndex()))
            std::abort();
    }
    return 0;
}
