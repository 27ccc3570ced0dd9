#pragma once

// The record reader of the text-field editing targets: after the head byte,
// records either as the on-screen keyboard's new text (a length byte, that
// many UTF-16 units of 2 bytes, then a status byte: 1 done, 2 cancelled,
// else still open) or as key events in place (five bytes each: key code 2,
// character 2, modifiers 1, four to a delivery). The target says what each
// record does to its field.

#include <cstddef>
#include <cstdint>
#include <string>

namespace FieldSessionFuzz
{
    // focus() before each record; typed(text, status) for a keyboard
    // record; key(code, character, modifiers) for each key, then
    // delivered(); checked() after each record.
    template <class Focus, class Typed, class Key, class Delivered, class Checked>
    void Play(const uint8_t* data, size_t size, bool onScreen, Focus focus, Typed typed, Key key, Delivered delivered, Checked checked)
    {
        size_t at = 1;
        while (at < size)
        {
            focus();
            if (onScreen)
            {
                const size_t units = data[at++];
                std::u16string text;
                for (size_t i = 0; i < units && at + 1 < size; ++i, at += 2)
                    text.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
                int32_t status = 0;
                if (at < size)
                {
                    const uint8_t s = data[at++];
                    status = s == 1 || s == 2 ? s : 0;
                }
                typed(text, status);
            }
            else
            {
                for (int k = 0; k < 4 && at + 4 < size; ++k, at += 5)
                    key(data[at] | (data[at + 1] << 8), static_cast<char16_t>(data[at + 2] | (data[at + 3] << 8)), data[at + 4]);
                if (at + 4 >= size)
                    at = size;
                delivered();
            }
            checked();
        }
    }
}
