#pragma once

// The on-screen keyboard's rules for a proposed change of its input's text,
// in UTF-16 units as the input counts them: a change whose range ends past
// the text is refused, a replacement holding an emoji is refused, and a
// character limit (0: none) is kept by applying as much of the change as
// fits. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether one composed character sequence is an emoji.
bool IsEmojiSequence(std::u16string_view sequence);
// The length in units of the composed character sequence starting at the
// offset (a base character with the marks, selectors and joined
// characters that belong to it).
size_t ComposedSequenceLength(std::u16string_view text, size_t offset);
bool ContainsEmoji(std::u16string_view text);

// The limit rule alone: true when the input may apply the change itself;
// false when the rule applied what fits into the text (or removed the
// range) instead.
bool KeyboardLimitAllowsChange(std::u16string& text, size_t location, size_t length, std::u16string_view replacement,
                               int32_t limit);
// The whole rule of the input's change question: true lets the input apply
// the change; false refuses it, the text holding what the rule applied.
bool KeyboardShouldChangeText(std::u16string& text, size_t location, size_t length, std::u16string_view replacement,
                              int32_t limit);

// Text input arrives as UTF-8; a malformed sequence becomes U+FFFD.
std::u16string KeyboardTextFromUtf8(std::string_view utf8);
// The input's text back to UTF-8; a lone surrogate becomes U+FFFD.
std::string KeyboardTextToUtf8(std::u16string_view text);
// Whether the offset falls between the two halves of a surrogate pair.
bool SplitsSurrogatePair(std::u16string_view text, size_t offset);
// Whether every surrogate of the text is half of a pair.
bool IsWellFormedUtf16(std::u16string_view text);
