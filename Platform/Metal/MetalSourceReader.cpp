/*
 * Turns shader source text into a ParsedLibrary in two passes: Tokenize cuts the text into tokens,
 * then ReadLibrarySource walks them once and picks out entry functions, vertex attributes, patch
 * qualifiers and warnings. It matches short token patterns and builds no syntax tree, so code that
 * fits no pattern is passed over. Conditional directives are not evaluated and macros are not
 * expanded. The first problem found ends the read with false and a message in error. Tokens only
 * view the caller's text, while the names kept in the library are copied into strings.
 */
#include "Platform/Metal/MetalSourceReader.h"

#include <cstdio>
#include <cstring>

namespace mtl
{
    namespace
    {
        enum TokenKind
        {
            kIdentifier,
            kNumber,
            kOpenAttribute,  // [[
            kCloseAttribute, // ]]
            kPunct,
            kDirective,      // # at the start of a line, with the rest of the line
        };

        // The view points into the buffer given to Tokenize, so a token is valid only while that
        // buffer lives.
        struct Token
        {
            TokenKind kind;
            std::string_view text;
        };

        // Plain ranges keep the result independent of the locale. Bytes outside ASCII match
        // neither helper and end up as single kPunct tokens.
        bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
        bool IsDigit(char c) { return c >= '0' && c <= '9'; }
        bool IsIdent(char c) { return IsIdentStart(c) || IsDigit(c); }

        // Each branch either consumes at least one character or returns, so the loop ends.
        // Comments and white space yield no token, which lets the reader look ahead by fixed token
        // offsets.
        bool Tokenize(const char* text, size_t length, std::vector<Token>& tokens, std::string& error)
        {
            size_t i = 0;
            // Stays true across spaces and comments and turns false at the first real token, so an
            // indented '#' still opens a directive but one after code on the same line is
            // punctuation.
            bool lineStart = true;
            while (i < length)
            {
                const char c = text[i];
                if (c == '\n')
                {
                    lineStart = true;
                    ++i;
                    continue;
                }
                if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
                {
                    ++i;
                    continue;
                }
                if (c == '/' && i + 1 < length && text[i + 1] == '/')
                {
                    // Stops on the newline rather than past it, so the branch above sees it and
                    // sets lineStart again.
                    while (i < length && text[i] != '\n')
                        ++i;
                    continue;
                }
                if (c == '/' && i + 1 < length && text[i + 1] == '*')
                {
                    size_t j = i + 2;
                    while (j + 1 < length && !(text[j] == '*' && text[j + 1] == '/'))
                        ++j;
                    if (j + 1 >= length)
                    {
                        error = "unterminated /* comment";
                        return false;
                    }
                    i = j + 2;
                    continue;
                }
                if (c == '#' && lineStart)
                {
                    size_t j = i + 1;
                    while (j < length && text[j] != '\n')
                        ++j;
                    // The view leaves out the '#' and runs to the end of the line as raw text, so
                    // it may still hold leading blanks and a trailing '\r'. ReadLibrarySource and
                    // DirectiveMessage trim those.
                    tokens.push_back({kDirective, std::string_view(text + i + 1, j - i - 1)});
                    i = j;
                    continue;
                }
                lineStart = false;
                if (IsIdentStart(c))
                {
                    size_t j = i + 1;
                    while (j < length && IsIdent(text[j]))
                        ++j;
                    tokens.push_back({kIdentifier, std::string_view(text + i, j - i)});
                    i = j;
                    continue;
                }
                if (IsDigit(c))
                {
                    size_t j = i + 1;
                    // Letters are taken too, so "16u" and "0x1F" are one token each, which
                    // SmallNumber then refuses. A point is not taken: "1.5" gives three tokens.
                    while (j < length && IsIdent(text[j]))
                        ++j;
                    tokens.push_back({kNumber, std::string_view(text + i, j - i)});
                    i = j;
                    continue;
                }
                if (c == '[' && i + 1 < length && text[i + 1] == '[')
                {
                    tokens.push_back({kOpenAttribute, std::string_view(text + i, 2)});
                    i += 2;
                    continue;
                }
                // The pair is joined even where it closes two nested subscripts, as in a[b[0]].
                // That does no harm, because the reader tests for this kind only at fixed places
                // behind an opening "[[".
                if (c == ']' && i + 1 < length && text[i + 1] == ']')
                {
                    tokens.push_back({kCloseAttribute, std::string_view(text + i, 2)});
                    i += 2;
                    continue;
                }
                tokens.push_back({kPunct, std::string_view(text + i, 1)});
                ++i;
            }
            return true;
        }

        // An index past the end gives false, so callers can look ahead without checking the size.
        // An empty text accepts any token of the kind.
        bool Is(const std::vector<Token>& t, size_t i, TokenKind kind, std::string_view text = std::string_view())
        {
            return i < t.size() && t[i].kind == kind && (text.empty() || t[i].text == text);
        }

        // A decimal number of at most six digits; -1 otherwise.
        int SmallNumber(std::string_view text)
        {
            // Six digits give at most 999999, so the sum below cannot overflow an int.
            if (text.empty() || text.size() > 6)
                return -1;
            int value = 0;
            for (char c : text)
            {
                if (!IsDigit(c))
                    return -1;
                value = value * 10 + (c - '0');
            }
            return value;
        }

        std::string Quote(std::string_view text)
        {
            // Messages quote at most 64 bytes of the source.
            return std::string(text.substr(0, 64));
        }
    }

    // Finds the row whose base name starts the given name, then reads the rest as a component
    // count or matrix size. "float3" leaves "3" and gives 4 + 1 = 5; "uint" leaves nothing and
    // gives 33. Any other name, such as a struct's, gives 0.
    uint32_t DataTypeOfName(std::string_view name)
    {
        struct Row
        {
            const char* base;
            uint32_t scalar;  // the scalar's number, 0 when it has none
            uint32_t vector2; // the two-component vector's number
        };
        static const Row rows[] = {
            {"float", 3, 4}, {"half", 16, 17}, {"int", 29, 30}, {"uint", 33, 34}, {"short", 37, 38},
            {"ushort", 41, 42}, {"char", 45, 46}, {"uchar", 49, 50}, {"bool", 53, 54},
        };
        for (const Row& row : rows)
        {
            const size_t n = std::strlen(row.base);
            // A name shorter than the base compares unequal, so the substr below starts within the
            // name or at its end.
            if (name.substr(0, n) != row.base)
                continue;
            const std::string_view rest = name.substr(n);
            if (rest.empty())
                return row.scalar;
            if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4')
                return row.vector2 + uint32_t(rest[0] - '2');
            // Matrices of float (7 to 15) and half (20 to 28): columns x rows.
            if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '2' && rest[0] <= '4' && rest[2] >= '2' && rest[2] <= '4'
                && (row.scalar == 3 || row.scalar == 16))
            {
                const uint32_t first = row.scalar == 3 ? 7 : 20;
                // Each column count spans three numbers, one per row count. "float4x4" gives 7 + 2
                // * 3 + 2 = 15 and "half2x3" gives 20 + 0 + 1 = 21.
                return first + uint32_t(rest[0] - '2') * 3 + uint32_t(rest[2] - '2');
            }
        }
        return 0;
    }

    namespace
    {
        // The text after a directive's name ("error", "warning"), trimmed.
        bool DirectiveMessage(std::string_view directive, std::string_view name, std::string_view& message)
        {
            const size_t n = name.size();
            // The name must end the directive or be followed by a blank, so "errors" is not taken
            // for "error". The prefix test comes first and fails for a shorter directive, which
            // keeps directive[n] in range.
            if (directive.substr(0, n) != name || (directive.size() != n && directive[n] != ' ' && directive[n] != '\t'))
                return false;
            message = directive.substr(n);
            while (!message.empty() && (message.front() == ' ' || message.front() == '\t'))
                message.remove_prefix(1);
            while (!message.empty() && (message.back() == '\r' || message.back() == ' '))
                message.remove_suffix(1);
            return true;
        }
    }

    // Resets both outputs, then scans the tokens once. On false, library may hold what was
    // gathered before the problem, so callers should use it only on true. Null or empty text
    // succeeds with an empty library.
    bool ReadLibrarySource(const char* text, size_t length, ParsedLibrary& library, std::string& error)
    {
        library = ParsedLibrary();
        error.clear();
        if (text == nullptr)
            length = 0;
        std::vector<Token> t;
        if (!Tokenize(text, length, t, error))
            return false;

        // A patch qualifier stands before its function, so its values wait here until the next
        // function keyword takes them.
        PatchType pendingPatch = PatchTypeNone;
        int pendingControlPoints = 0;
        for (size_t i = 0; i < t.size(); ++i)
        {
            if (t[i].kind == kDirective)
            {
                std::string_view d = t[i].text;
                size_t s = 0;
                while (s < d.size() && (d[s] == ' ' || d[s] == '\t'))
                    ++s;
                d = d.substr(s);
                std::string_view message;
                if (DirectiveMessage(d, "error", message))
                {
                    error = "error: " + std::string(message);
                    return false;
                }
                // Warnings gather one per line and do not stop the read, unlike an error
                // directive.
                if (DirectiveMessage(d, "warning", message))
                    library.warnings += "warning: " + std::string(message) + "\n";
                continue;
            }
            if (t[i].kind == kOpenAttribute)
            {
                // [[attribute(N)]] names the identifier before it, typed by the one before that.
                if (Is(t, i + 1, kIdentifier, "attribute"))
                {
                    if (!Is(t, i + 2, kPunct, "(") || !Is(t, i + 3, kNumber) || !Is(t, i + 4, kPunct, ")") || !Is(t, i + 5, kCloseAttribute))
                    {
                        error = "malformed attribute(...) qualifier";
                        return false;
                    }
                    const int index = SmallNumber(t[i + 3].text);
                    // SmallNumber's -1 for a suffixed or overlong number is caught here as well.
                    // Valid indices are 0 to 30.
                    if (index < 0 || index > 30)
                    {
                        error = "attribute index " + Quote(t[i + 3].text) + " is out of range";
                        return false;
                    }
                    // The test of i comes first because the two look-backs need two earlier
                    // tokens. In "float3 position [[attribute(0)]]" they find the name "position"
                    // and the type "float3".
                    if (i < 2 || t[i - 1].kind != kIdentifier || t[i - 2].kind != kIdentifier)
                    {
                        error = "attribute(" + Quote(t[i + 3].text) + ") without a typed member";
                        return false;
                    }
                    // The list covers the whole library, so an index may appear once in the
                    // source, even across different structs.
                    for (const ParsedAttribute& a : library.attributes)
                    {
                        if (a.index == uint32_t(index))
                        {
                            error = "attribute index " + Quote(t[i + 3].text) + " is used twice";
                            return false;
                        }
                    }
                    library.attributes.push_back({std::string(t[i - 1].text), uint32_t(index), DataTypeOfName(t[i - 2].text)});
                    // Moves to the closing "]]"; the loop's own increment then steps past it.
                    i += 5;
                    continue;
                }
                if (Is(t, i + 1, kIdentifier, "patch"))
                {
                    if (!Is(t, i + 2, kPunct, "(") || !Is(t, i + 3, kIdentifier) || !Is(t, i + 4, kPunct, ",") || !Is(t, i + 5, kNumber)
                        || !Is(t, i + 6, kPunct, ")") || !Is(t, i + 7, kCloseAttribute))
                    {
                        error = "malformed patch(...) qualifier";
                        return false;
                    }
                    const std::string_view kind = t[i + 3].text;
                    const int points = SmallNumber(t[i + 5].text);
                    if ((kind != "quad" && kind != "triangle") || points < 1 || points > 32)
                    {
                        error = "patch(" + Quote(kind) + ", " + Quote(t[i + 5].text) + ") is not a patch kind";
                        return false;
                    }
                    pendingPatch = kind == "quad" ? PatchTypeQuad : PatchTypeTriangle;
                    pendingControlPoints = points;
                    i += 7;
                    continue;
                }
                // Only the opening token is skipped here. The tokens inside go through the loop as
                // usual, where whole identifiers are compared, so "vertex_id" does not count as
                // "vertex".
                continue;
            }
            if (t[i].kind != kIdentifier)
                continue;
            FunctionType type;
            if (t[i].text == "vertex")
                type = FunctionTypeVertex;
            else if (t[i].text == "fragment")
                type = FunctionTypeFragment;
            else if (t[i].text == "kernel")
                type = FunctionTypeKernel;
            else
                continue;
            // The return type has to be a single identifier, because the name is read at offset 2
            // and the parenthesis at offset 3.
            if (!Is(t, i + 1, kIdentifier) || !Is(t, i + 2, kIdentifier) || !Is(t, i + 3, kPunct, "("))
            {
                error = "expected a return type, a name and '(' after '" + Quote(t[i].text) + "'";
                return false;
            }
            ParsedFunction f;
            f.name = std::string(t[i + 2].text);
            f.type = type;
            // Names are unique across all three function types, so overloads are refused too.
            for (const ParsedFunction& other : library.functions)
            {
                if (other.name == f.name)
                {
                    error = "redefinition of '" + Quote(f.name) + "'";
                    return false;
                }
            }
            if (pendingPatch != PatchTypeNone)
            {
                if (type != FunctionTypeVertex)
                {
                    error = "patch(...) qualifies only a vertex function";
                    return false;
                }
                f.patchType = pendingPatch;
                f.patchControlPoints = pendingControlPoints;
                // Cleared so that the next function does not inherit the patch. The control point
                // count can stay, as it is read only while a patch is pending.
                pendingPatch = PatchTypeNone;
            }
            // Starts behind the opening parenthesis, hence a depth of 1. Inner pairs such as the
            // one in [[buffer(0)]] raise and lower the depth, so only the matching parenthesis
            // ends the list.
            size_t j = i + 4;
            int depth = 1;
            for (; j < t.size() && depth > 0; ++j)
            {
                if (Is(t, j, kPunct, "("))
                    ++depth;
                else if (Is(t, j, kPunct, ")"))
                    --depth;
                else if (t[j].kind == kOpenAttribute && Is(t, j + 1, kIdentifier, "stage_in") && Is(t, j + 2, kCloseAttribute))
                    f.stageIn = true;
            }
            // A depth still above zero means the tokens ran out before the list closed.
            if (depth > 0)
            {
                error = "unterminated parameter list of '" + Quote(f.name) + "'";
                return false;
            }
            library.functions.push_back(std::move(f));
            // j is one past the closing parenthesis, so the loop's increment resumes exactly
            // there, and the function's body is scanned like any other tokens.
            i = j - 1;
        }
        // A qualifier still waiting here had no function after it.
        if (pendingPatch != PatchTypeNone)
        {
            error = "patch(...) without a vertex function";
            return false;
        }
        return true;
    }
}
