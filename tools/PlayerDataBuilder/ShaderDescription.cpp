/*
 * Reads a line-based shader description into a Shader and prepares the program text that goes with
 * it. Parse cuts the text into lines, Tokenize cuts a line into words, and Reader takes each line
 * that has words, in order, adding to the latest subshader or pass. The first mistake ends the
 * parse with a "file:line: reason" message; what only shows at the end is left to Finish. State
 * words become numbers through fixed tables, or stay the name of a property in brackets.
 * VariantText and CheckProgramText work on the program's source and share no state with the
 * parser.
 */
#include "tools/PlayerDataBuilder/ShaderDescription.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace ShaderDescriptionFormat
{
    namespace
    {
        typedef std::vector<std::string> Tokens;

        // Blank-separated words; "..." is one word without its quotes; a word
        // starting with '#' ends the line.
        bool Tokenize(std::string_view line, Tokens& out, std::string& reason)
        {
            // The caller reuses one vector for all lines, so words of the line before must go
            // first.
            out.clear();
            size_t i = 0;
            while (i < line.size())
            {
                const char c = line[i];
                // A carriage return counts as a blank, so files with Windows line ends read the
                // same.
                if (c == ' ' || c == '\t' || c == '\r')
                {
                    ++i;
                    continue;
                }
                // Only a '#' where a word would start is a comment: "a#b" stays one word, while "a
                // #b" gives just "a".
                if (c == '#')
                    break;
                if (c == '"')
                {
                    // There are no escapes, so quoted text cannot hold a quote itself. An empty
                    // pair of quotes still gives a word, an empty one, which the checks further on
                    // have to expect.
                    const size_t end = line.find('"', i + 1);
                    if (end == std::string_view::npos)
                    {
                        reason = "unterminated quoted text";
                        return false;
                    }
                    out.emplace_back(line.substr(i + 1, end - i - 1));
                    i = end + 1;
                    continue;
                }
                size_t end = i;
                // A quote also ends a plain word, so ab"c d" gives two words, "ab" and "c d".
                while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '"')
                    ++end;
                out.emplace_back(line.substr(i, end - i));
                i = end;
            }
            return true;
        }

        bool Number(const std::string& text, float& out)
        {
            // An empty word is refused here because strtod would stop at its end having read
            // nothing, and the end test below would pass.
            if (text.empty() || text.size() > 32)
                return false;
            char* end = nullptr;
            // strtod sets errno on a range error but never clears it, so an old value would fail a
            // good number.
            errno = 0;
            const double value = std::strtod(text.c_str(), &end);
            // The whole word has to be used up, so "1.5x" fails. Infinity and NaN, which strtod
            // accepts, are refused too, and the limit of 1e30 lies well inside a float's range, so
            // the cast below cannot overflow.
            if (end != text.c_str() + text.size() || errno != 0 || !std::isfinite(value) || std::fabs(value) > 1.0e30)
                return false;
            out = (float)value;
            return true;
        }

        bool Integer(const std::string& text, int64_t& out)
        {
            // At most 18 characters stay below the 19 digits of the largest int64_t, so strtoll
            // cannot overflow and errno needs no look.
            if (text.empty() || text.size() > 18)
                return false;
            char* end = nullptr;
            out = std::strtoll(text.c_str(), &end, 10);
            return end == text.c_str() + text.size();
        }

        // Leaves the output alone when the word is unknown. The match is exact, upper and lower
        // case included; the tables' small whole numbers are held exactly by a float.
        bool Lookup(const std::map<std::string, int>& table, const std::string& word, float& out)
        {
            const auto found = table.find(word);
            if (found == table.end())
                return false;
            out = (float)found->second;
            return true;
        }

        const std::map<std::string, int>& BlendFactors()
        {
            // Built on the first call and kept, as are the tables below, so handing out a
            // reference or its address is fine.
            static const std::map<std::string, int> table = {
                {"zero", 0}, {"one", 1}, {"dstcolor", 2}, {"srccolor", 3}, {"oneminusdstcolor", 4}, {"srcalpha", 5},
                {"oneminussrccolor", 6}, {"dstalpha", 7}, {"oneminusdstalpha", 8}, {"srcalphasaturate", 9},
                {"oneminussrcalpha", 10}};
            return table;
        }
        const std::map<std::string, int>& BlendOps()
        {
            static const std::map<std::string, int> table = {{"add", 0}, {"sub", 1}, {"revsub", 2}, {"min", 3}, {"max", 4}};
            return table;
        }
        const std::map<std::string, int>& Comparisons()
        {
            static const std::map<std::string, int> table = {{"never", 1}, {"less", 2}, {"equal", 3}, {"lequal", 4},
                                                             {"greater", 5}, {"notequal", 6}, {"gequal", 7}, {"always", 8}};
            return table;
        }
        const std::map<std::string, int>& StencilOps()
        {
            static const std::map<std::string, int> table = {{"keep", 0}, {"zero", 1}, {"replace", 2}, {"incrsat", 3},
                                                             {"decrsat", 4}, {"invert", 5}, {"incrwrap", 6}, {"decrwrap", 7}};
            return table;
        }
        const std::map<std::string, int>& CullModes()
        {
            static const std::map<std::string, int> table = {{"off", 0}, {"front", 1}, {"back", 2}};
            return table;
        }
        const std::map<std::string, int>& OnOff()
        {
            static const std::map<std::string, int> table = {{"off", 0}, {"on", 1}};
            return table;
        }
        const std::map<std::string, int>& PropertyFlags()
        {
            // Each flag is a bit of its own, so Property can join several: "hdr gamma" gives 16 |
            // 32 = 48.
            static const std::map<std::string, int> table = {{"hideininspector", 1}, {"perrendererdata", 2},
                                                             {"noscaleoffset", 4}, {"normal", 8}, {"hdr", 16}, {"gamma", 32}};
            return table;
        }
        const std::map<std::string, int>& TextureDimensions()
        {
            static const std::map<std::string, int> table = {{"any", 1}, {"2D", 2}, {"3D", 3}, {"cube", 4}, {"2DArray", 5},
                                                             {"cubeArray", 6}};
            return table;
        }

        // "[_Prop]" or a word of the table or (with numbers) a plain number.
        bool State(const std::string& word, const std::map<std::string, int>* table, bool numbers, StateValue& out)
        {
            // Starts afresh, so a number or property name from an earlier line does not stay
            // beside the new one.
            out = StateValue();
            // At least one character must stand between the brackets, so "[]" is not a property
            // and goes on to fail as a word.
            if (word.size() > 2 && word.front() == '[' && word.back() == ']')
            {
                out.property = word.substr(1, word.size() - 2);
                return true;
            }
            if (table != nullptr && Lookup(*table, word, out.value))
                return true;
            // When this fails, Value reports the word together with what was expected.
            return numbers && Number(word, out.value);
        }

        // "rgba" letters or a number 0..15.
        bool ColorMask(const std::string& word, StateValue& out)
        {
            out = StateValue();
            if (word.size() > 2 && word.front() == '[' && word.back() == ']')
            {
                out.property = word.substr(1, word.size() - 2);
                return true;
            }
            // A number is tried before letters and settles the matter: "16" or "1.5" is refused,
            // not read as letters.
            if (Number(word, out.value))
                return out.value >= 0.0f && out.value <= 15.0f && out.value == std::floor(out.value);
            int mask = 0;
            for (char c : word)
            {
                const char* letters = "argb";
                const char* at = std::strchr(letters, c);
                // strchr also finds the closing zero of the letters, so a zero character has to be
                // refused on its own, or it would index past kBits.
                if (c == '\0' || at == nullptr)
                    return false;
                // Bit 0 alpha, 1 blue, 2 green, 3 red.
                static const int kBits[] = {1, 8, 4, 2};
                // The bits follow the order of "argb", so "rgb" gives 8 + 4 + 2 = 14 and "rgba"
                // gives 15. A repeated letter changes nothing.
                mask |= kBits[at - letters];
            }
            out.value = (float)mask;
            return true;
        }

        // The form of names and keywords: 1 to 64 letters, digits or underscores, not starting
        // with a digit. VariantText puts keywords straight into #define lines, so this rule keeps
        // them valid there.
        bool Identifier(const std::string& word)
        {
            if (word.empty() || word.size() > 64)
                return false;
            // The cast matters: isalnum is undefined for the negative values a plain char can
            // have.
            for (char c : word)
                if (!(std::isalnum((unsigned char)c) || c == '_'))
                    return false;
            return !std::isdigit((unsigned char)word[0]);
        }

        class Reader
        {
        public:
            // Keeps references only, so the file name, the shader and the error text must outlive
            // the reader.
            Reader(const std::string& file, Shader& shader, std::string& error) : m_File(file), m_Shader(shader), m_Error(error) {}

            // Handles one line, which must have at least one word; Parse skips the empty ones. The
            // checks are chained with &&, and the one that fails has already written its message,
            // so false is simply passed on.
            bool Line(int number, const Tokens& t)
            {
                m_Line = number;
                const std::string& word = t[0];
                if (word == "shader")
                    return Count(t, 2) && Once(m_SawName, "shader") && Assign(m_Shader.name, t[1]);
                if (word == "fallback")
                    return Count(t, 2) && Assign(m_Shader.fallback, t[1]);
                if (word == "nosubshadermessage")
                    return Count(t, 1) && Set(m_Shader.disableNoSubshadersMessage);
                if (word == "resource")
                    return Resource(t);
                if (word == "property")
                    return Property(t);
                if (word == "subshader")
                {
                    if (!Count(t, 1))
                        return false;
                    m_Shader.subShaders.emplace_back();
                    // Closes the open pass: the lines that follow belong to the new subshader. It
                    // also drops a pointer that the growing vector of subshaders must not be
                    // trusted to keep valid.
                    m_Pass = nullptr;
                    return true;
                }
                if (word == "pass")
                {
                    if (!Count(t, 1) || !InSubShader())
                        return false;
                    m_Shader.subShaders.back().passes.emplace_back();
                    // Taken again after each new pass, since adding to the vector may move the
                    // earlier ones.
                    m_Pass = &m_Shader.subShaders.back().passes.back();
                    // Kept for Finish, which finds a pass without a program only after the last
                    // line.
                    m_Pass->line = number;
                    return true;
                }
                if (word == "lod")
                {
                    int64_t lod = 0;
                    // With no pass open, the null reason keeps the message that Count or
                    // InSubShader has just written.
                    if (!Count(t, 2) || !InSubShader() || m_Pass != nullptr)
                        return Fail(m_Pass != nullptr ? "\"lod\" belongs to the subshader, before its passes" : nullptr);
                    // The upper limit is the largest int32_t, so the cast below keeps the value.
                    if (!Integer(t[1], lod) || lod < 0 || lod > 2147483647)
                        return Fail("the level of detail must be a whole number from 0");
                    m_Shader.subShaders.back().lod = (int32_t)lod;
                    return true;
                }
                if (word == "tag")
                {
                    if (!Count(t, 3) || !InSubShader())
                        return false;
                    // A tag goes to the open pass, or to the subshader while it has none, so a
                    // subshader's own tags must come before its first pass. Names need to differ
                    // only within one set.
                    Tags& tags = m_Pass != nullptr ? m_Pass->tags : m_Shader.subShaders.back().tags;
                    for (const auto& tag : tags)
                        if (tag.first == t[1])
                            return Fail("tag \"" + t[1] + "\" given twice");
                    tags.emplace_back(t[1], t[2]);
                    return true;
                }
                // From here on a pass must be open; PassLine uses m_Pass without a test of its
                // own.
                if (m_Pass == nullptr)
                    return Fail("\"" + word + "\" is not known here (pass state belongs inside a pass)");
                return PassLine(t);
            }

            // Checks what no single line can show. Its errors carry the line read last, except for
            // a pass without a program, where the line is set back to the one that opened the
            // pass.
            bool Finish()
            {
                if (m_Shader.name.empty())
                    return Fail("the description names no shader (\"shader <name>\")");
                if (!m_SawResource)
                    return Fail("the description says not where the shader goes (\"resource builtin|extra\")");
                for (const SubShader& sub : m_Shader.subShaders)
                {
                    if (sub.passes.empty())
                        return Fail("a subshader without passes");
                    for (const Pass& pass : sub.passes)
                        if (pass.program.empty())
                        {
                            m_Line = pass.line;
                            return Fail("the pass names no program");
                        }
                }
                return true;
            }

            bool Fail(const std::string& reason)
            {
                m_Error = m_File + ":" + std::to_string(m_Line) + ": " + reason;
                return false;
            }
            // String literals come here and are passed on as text; null means that the message is
            // already written. Without this overload a null would be made into a std::string,
            // which is undefined.
            bool Fail(const char* reason) { return reason == nullptr ? false : Fail(std::string(reason)); }

        private:
            bool Count(const Tokens& t, size_t n)
            {
                if (t.size() == n)
                    return true;
                // The keyword itself is not counted as a value: "tag" with n = 3 takes 2 values,
                // "cull" with n = 2 takes 1 value.
                return Fail("\"" + t[0] + "\" takes " + std::to_string(n - 1) + " value" + (n == 2 ? "" : "s"));
            }
            bool Once(bool& seen, const char* what)
            {
                if (seen)
                    return Fail(std::string("\"") + what + "\" given twice");
                seen = true;
                return true;
            }
            bool Assign(std::string& to, const std::string& value)
            {
                to = value;
                return true;
            }
            bool Set(bool& flag)
            {
                flag = true;
                return true;
            }
            bool InSubShader()
            {
                if (!m_Shader.subShaders.empty())
                    return true;
                return Fail("this belongs inside a subshader");
            }

            bool Resource(const Tokens& t)
            {
                if (!Once(m_SawResource, "resource"))
                    return false;
                // "extra" changes nothing in the shader, so the builtin fields keep what a fresh
                // Shader has.
                if (t.size() == 2 && t[1] == "extra")
                    return true;
                int64_t id = 0;
                // The id must be above 0 and the name not empty, though quotes would let an empty
                // one through the tokenizer.
                if (t.size() == 4 && t[1] == "builtin" && Integer(t[2], id) && id > 0 && !t[3].empty())
                {
                    m_Shader.builtin = true;
                    m_Shader.localID = id;
                    m_Shader.resourceName = t[3];
                    return true;
                }
                return Fail("\"resource\" takes \"extra\" or \"builtin <local id> <resource name>\"");
            }

            // property <name> <description> <type> <defaults...> [flag ...]
            bool Property(const Tokens& t)
            {
                if (m_Pass != nullptr || !m_Shader.subShaders.empty())
                    return Fail("properties come before the subshaders");
                if (t.size() < 4)
                    return Fail("\"property\" takes a name, a description, a type and its defaults");
                // The full name is needed because inside this class Property means the method.
                ShaderDescriptionFormat::Property p;
                p.name = t[1];
                if (!Identifier(p.name))
                    return Fail("\"" + p.name + "\" is no property name");
                for (const ShaderDescriptionFormat::Property& other : m_Shader.properties)
                    if (other.name == p.name)
                        return Fail("property \"" + p.name + "\" given twice");
                p.description = t[2];
                const std::string& type = t[3];
                // The index of the first word not yet read. It moves past the defaults as they are
                // taken, and what is left must be flags: in "property _Tint Tint color 1 1 1 1
                // hdr" the numbers are words 4 to 7 and the flag is word 8.
                size_t next = 4;
                size_t numbers = 0;
                if (type == "color" || type == "vector")
                {
                    p.type = type == "color" ? 0 : 1;
                    numbers = 4;
                }
                else if (type == "float")
                {
                    p.type = 2;
                    numbers = 1;
                }
                else if (type == "range")
                {
                    p.type = 3;
                    numbers = 3;
                }
                else if (type == "texture")
                {
                    p.type = 4;
                    float dimension = 0.0f;
                    // The size is checked first, as both the dimension and the default are read
                    // below.
                    if (t.size() < 6 || !Lookup(TextureDimensions(), t[4], dimension))
                        return Fail("a texture property takes a dimension (2D, 3D, cube, 2DArray, cubeArray, any) and a default");
                    p.textureDimension = (int32_t)dimension;
                    p.defaultTexture = t[5];
                    // The default texture is text, so the number count stays 0 and the loop below
                    // reads nothing for this type.
                    next = 6;
                }
                else
                    return Fail("\"" + type + "\" is no property type (color, vector, float, range, texture)");
                for (size_t i = 0; i < numbers; ++i, ++next)
                    if (next >= t.size() || !Number(t[next], p.defaults[i]))
                        return Fail("property \"" + p.name + "\" needs " + std::to_string(numbers) + " numbers");
                // A range gives its default first, then the low and the high end: "range 0.5 0 1"
                // has 0.5 between 0 and 1. Equal ends are allowed.
                if (p.type == 3 && !(p.defaults[1] <= p.defaults[2]))
                    return Fail("the range of \"" + p.name + "\" runs backwards");
                for (; next < t.size(); ++next)
                {
                    float bit = 0.0f;
                    if (!Lookup(PropertyFlags(), t[next], bit))
                        return Fail("\"" + t[next] + "\" is no property flag");
                    p.flags |= (uint32_t)bit;
                }
                m_Shader.properties.push_back(std::move(p));
                return true;
            }

            // State with a message: an unknown word is reported as not being what the setting
            // takes, and a name in brackets has to be a valid identifier. A null table together
            // with numbers, as for "offset", leaves numbers and property names.
            bool Value(const std::string& word, const std::map<std::string, int>* table, bool numbers, StateValue& out,
                       const char* what)
            {
                if (!State(word, table, numbers, out))
                    return Fail("\"" + word + "\" is no " + what);
                if (!out.property.empty() && !Identifier(out.property))
                    return Fail("\"" + out.property + "\" is no property name");
                return true;
            }

            bool PassLine(const Tokens& t)
            {
                Pass& p = *m_Pass;
                const std::string& word = t[0];
                if (word == "name")
                    return Count(t, 2) && Assign(p.name, t[1]);
                if (word == "program")
                {
                    if (!Count(t, 2))
                        return false;
                    if (!p.program.empty())
                        return Fail("the pass names a program twice");
                    // Without dots and slashes the name can carry no extension or path. An empty
                    // quoted name passes this loop, but leaves the program empty, which Finish
                    // refuses.
                    for (char c : t[1])
                        if (!(std::isalnum((unsigned char)c) || c == '_' || c == '-'))
                            return Fail("\"" + t[1] + "\" is no program file name");
                    // Stored beside the name so that a problem with the program can be traced to
                    // this line.
                    p.programLine = m_Line;
                    return Assign(p.program, t[1]);
                }
                if (word == "variant")
                {
                    // A "variant" line with no words after it gives an empty set, the program
                    // without any keyword; that is how a pass asks for the plain program beside
                    // its other variants.
                    std::vector<std::string> keywords(t.begin() + 1, t.end());
                    for (const std::string& k : keywords)
                        if (!Identifier(k))
                            return Fail("\"" + k + "\" is no keyword");
                    for (const auto& other : p.variants)
                        if (other == keywords)
                            return Fail("the same variant twice");
                    p.variants.push_back(std::move(keywords));
                    return true;
                }
                if (word == "cull")
                    return Count(t, 2) && Value(t[1], &CullModes(), false, p.cull, "cull mode (off, front, back)");
                if (word == "zwrite")
                    return Count(t, 2) && Value(t[1], &OnOff(), false, p.zWrite, "depth write (on, off)");
                if (word == "ztest")
                    return Count(t, 2) && Value(t[1], &Comparisons(), false, p.zTest, "comparison");
                if (word == "colormask")
                {
                    if (!Count(t, 2))
                        return false;
                    if (!ColorMask(t[1], p.colorMask))
                        return Fail("\"" + t[1] + "\" is no colour mask (letters of rgba, 0 to 15)");
                    return true;
                }
                if (word == "offset")
                    return Count(t, 3) && Value(t[1], nullptr, true, p.offsetFactor, "number") &&
                           Value(t[2], nullptr, true, p.offsetUnits, "number");
                if (word == "blend")
                {
                    if (t.size() == 2 && t[1] == "off")
                    {
                        // One times the source plus zero times the target is the source unchanged,
                        // so blending off needs no flag of its own.
                        p.srcBlend = p.srcBlendAlpha = StateValue{1.0f, {}};
                        p.dstBlend = p.dstBlendAlpha = StateValue{0.0f, {}};
                        return true;
                    }
                    if (t.size() != 3 && t.size() != 5)
                        return Fail("\"blend\" takes off, two factors, or four (colour, then alpha)");
                    if (!Value(t[1], &BlendFactors(), false, p.srcBlend, "blend factor") ||
                        !Value(t[2], &BlendFactors(), false, p.dstBlend, "blend factor"))
                        return false;
                    // Alpha follows colour unless four factors are given. For "blend one zero" the
                    // line has 3 words and stops here; with 5 words the last two overwrite these
                    // copies.
                    p.srcBlendAlpha = p.srcBlend;
                    p.dstBlendAlpha = p.dstBlend;
                    p.separateAlpha = t.size() == 5;
                    return t.size() == 3 || (Value(t[3], &BlendFactors(), false, p.srcBlendAlpha, "blend factor") &&
                                             Value(t[4], &BlendFactors(), false, p.dstBlendAlpha, "blend factor"));
                }
                if (word == "blendop")
                {
                    if (t.size() != 2 && t.size() != 3)
                        return Fail("\"blendop\" takes one operation, or two (colour, then alpha)");
                    if (!Value(t[1], &BlendOps(), false, p.blendOp, "blend operation"))
                        return false;
                    // The same rule as for "blend": a single operation serves alpha too.
                    p.blendOpAlpha = p.blendOp;
                    return t.size() == 2 || Value(t[2], &BlendOps(), false, p.blendOpAlpha, "blend operation");
                }
                if (word == "stencil")
                    return StencilLine(t, p.stencil);
                return Fail("\"" + word + "\" is not known");
            }

            // stencil (ref|readmask|writemask|comp|pass|fail|zfail) <value> ...
            bool StencilLine(const Tokens& t, Stencil& s)
            {
                // The keyword and whole pairs make an odd count: "stencil ref 1 comp equal" has 5
                // words.
                if (t.size() < 3 || t.size() % 2 == 0)
                    return Fail("\"stencil\" takes pairs of a setting and its value");
                // Any valid stencil line turns the test on. Several lines fill the same settings,
                // so a later one adds to an earlier one or replaces what it names again.
                s.enabled = true;
                for (size_t i = 1; i + 1 < t.size(); i += 2)
                {
                    const std::string& key = t[i];
                    const std::string& value = t[i + 1];
                    bool ok = false;
                    if (key == "ref" || key == "readmask" || key == "writemask")
                    {
                        StateValue& target = key == "ref" ? s.ref : key == "readmask" ? s.readMask : s.writeMask;
                        ok = Value(value, nullptr, true, target, "number");
                        // Only a plain number can be checked against the 8-bit range here; a
                        // property's value is not known while reading.
                        if (ok && target.property.empty() && !(target.value >= 0.0f && target.value <= 255.0f))
                            return Fail("stencil values run from 0 to 255");
                    }
                    else if (key == "comp")
                        ok = Value(value, &Comparisons(), false, s.comp, "comparison");
                    else if (key == "pass" || key == "fail" || key == "zfail")
                        ok = Value(value, &StencilOps(), false, key == "pass" ? s.pass : key == "fail" ? s.fail : s.zFail,
                                   "stencil operation");
                    else
                        return Fail("\"" + key + "\" is no stencil setting");
                    if (!ok)
                        return false;
                }
                return true;
            }

            const std::string& m_File;
            Shader& m_Shader;
            std::string& m_Error;
            // The pass that state lines go to, null between a "subshader" line and its first
            // "pass".
            Pass* m_Pass = nullptr;
            // The line that Fail names. It starts at 0, which is what an error shows when no line
            // had any words.
            int m_Line = 0;
            bool m_SawName = false;
            bool m_SawResource = false;
        };
    }

    // Clears the shader first, so nothing of an earlier parse remains. On failure it holds what
    // was read up to the mistake and is not meant for use.
    bool Parse(std::string_view text, const std::string& file, Shader& shader, std::string& error)
    {
        shader = Shader();
        Reader reader(file, shader, error);
        int number = 0;
        size_t start = 0;
        Tokens tokens;
        // Less than or equal lets an empty text, or the empty rest after a final line break, pass
        // through once; the break at the end of the loop then stops it.
        while (start <= text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            ++number;
            const std::string_view line = text.substr(start, end - start);
            start = end + 1;
            // A zero byte would cut words short wherever they are read as C strings, as in strtod,
            // so it is refused before the line is split.
            if (line.find('\0') != std::string_view::npos)
            {
                error = file + ":" + std::to_string(number) + ": a zero byte in the text";
                return false;
            }
            std::string reason;
            if (!Tokenize(line, tokens, reason))
            {
                error = file + ":" + std::to_string(number) + ": " + reason;
                return false;
            }
            if (!tokens.empty() && !reader.Line(number, tokens))
                return false;
            if (end == text.size())
                break;
        }
        // A pass with no "variant" line gets one empty keyword set, so every pass has at least one
        // variant and users of the list need no special case.
        for (SubShader& sub : shader.subShaders)
            for (Pass& pass : sub.passes)
                if (pass.variants.empty())
                    pass.variants.emplace_back();
        return reader.Finish();
    }

    // Gives the program text for one variant, each keyword defined as 1: {"FOG"} adds "#define FOG
    // 1". Without keywords the text comes back unchanged.
    std::string VariantText(const std::string& text, const std::vector<std::string>& keywords)
    {
        if (keywords.empty())
            return text;
        std::string defines;
        for (const std::string& keyword : keywords)
            defines += "#define " + keyword + " 1\n";
        // GLSL wants #version ahead of other code, so defines must not go before it. A text
        // without one gets them just inside its VERTEX and FRAGMENT sections instead.
        const bool versioned = text.find("#version") != std::string::npos;
        std::string out;
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            // The line keeps its line break and so is never empty, which the call of back() below
            // relies on.
            end = end == std::string::npos ? text.size() : end + 1;
            const std::string_view line(text.data() + start, end - start);
            out.append(line);
            // A last line without a break gets one, or the first #define would run on from it.
            if (end == text.size() && line.back() != '\n')
                out += '\n';
            // rfind from position 0 tests how the line starts, so the directive has to be at its
            // very beginning. The defines follow each match, which gives them to both stages.
            const bool after = versioned ? line.rfind("#version", 0) == 0
                                         : (line.rfind("#ifdef VERTEX", 0) == 0 || line.rfind("#ifdef FRAGMENT", 0) == 0);
            if (after)
                out += defines;
            start = end;
        }
        return out;
    }

    // A plain search for both section markers, the same two that VariantText looks for. The first
    // one missing is named, the vertex stage before the fragment stage; the reason is left alone
    // on success.
    bool CheckProgramText(const std::string& text, std::string& reason)
    {
        for (const char* stage : {"#ifdef VERTEX", "#ifdef FRAGMENT"})
            if (text.find(stage) == std::string::npos)
            {
                reason = std::string("the text has no \"") + stage + "\" section";
                return false;
            }
        return true;
    }
}
