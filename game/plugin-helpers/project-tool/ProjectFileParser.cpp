/*
 * Turns a project file's text into dictionaries, lists, texts and numbers, and writes such a tree
 * back as text. Reading is recursive: ReadValue looks at one character and hands over to the
 * reader for a quoted text, list, dictionary or word, while m_Position stays on the last character
 * consumed. Writing mirrors this, with WriteValue and WriteDictionary calling each other and
 * appending to m_Out. Object identifiers are followed by a comment, whose name comes from a
 * CommentResolver built over the same top-level dictionary. Decode and Encode set up the shared
 * members, so the private methods rely on one of them having started the work.
 */
#include "game/plugin-helpers/project-tool/ProjectFileParser.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/plugin-helpers/project-tool/ProjectText.h"
#include "managed/engine/Debug.h"

namespace Game::ProjectTool
{
    namespace
    {
        // A character within the text that the readers take as its end. Running past the last
        // character is a separate case, which StepForward answers with an exception.
        constexpr char16_t kEndOfFile = 26;

        // The fixed texts of the file and of the log.
        constexpr const char16_t* kProjectObjectName = u"Project object";
        constexpr const char16_t* kConfigurationNameKey = u"name";
        const char* const kNoMarker = "Project file: the text does not begin with the file's marker; nothing is read.";
        const char* const kEndInValue = "Project file: the text ends where a value was due.";
        const char* const kEndInDictionary = "Project file: the text ends inside a dictionary, at ";
        const char* const kEndInList = "Project file: the text ends inside a list: ";
        // A printf format: WriteValue fills the %s with the value's full class name, so a new
        // wording must keep exactly one %s.
        const char* const kUnsupported = "Project file: a value of type %s has no form in the file.";
        const char* const kNoName = "Project file: the object ";
        const char* const kNoNameEnd = " has no name for its comment.";
        const char* const kUnknownObject = " names no object: ";
        const char* const kNotAnObject = "Project file: this is no object: ";
        const char* const kUntypedName = "Project file: an untyped object is named ";


        // The slash is not among these characters, so a bare path such as usr/lib/a.txt is read as
        // one word.
        bool IsWordEnd(char16_t c)
        {
            return IsBlankChar(c) || c == u';' || c == u',' || c == u'=' || c == u')' || c == u'(' || c == u'{' || c == u'}' || c == u'"';
        }
        // Signs and points do not count, so "46" is a number while "-5" and "1.5" stay texts.
        // ReadWord relies on this: it needs no check for negative values and can narrow the
        // characters to char without loss.
        bool IsNumberWord(std::u16string_view w)
        {
            if (w.empty())
                return false;
            for (const char16_t c : w)
                if (c < u'0' || c > u'9')
                    return false;
            return true;
        }
        // Decides whether WriteText may leave the quotes out. No character accepted here is one
        // that IsWordEnd stops at, so a bare text is not cut in two by ReadWord.
        bool IsPlainText(std::u16string_view w)
        {
            if (w.empty())
                return false;
            for (const char16_t c : w)
                if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'/' ||
                      c == u':' || c == u'.' || c == u'-'))
                    return false;
            return true;
        }

        // The null at the end doubles as the answer "not one of these phases", on which
        // ResolveName goes on to its next case.
        const char16_t* PhaseDisplayText(const mrt::Ref<mrt::Object>& o)
        {
            if (mrt::As<SourcesPhaseObject>(o))
                return u"Sources";
            if (mrt::As<FrameworksPhaseObject>(o))
                return u"Frameworks";
            if (mrt::As<ResourcesPhaseObject>(o))
                return u"Resources";
            if (mrt::As<CopyFilesPhaseObject>(o))
                return u"CopyFiles";
            if (mrt::As<ShellScriptPhaseObject>(o))
                return u"ShellScript";
            return nullptr;
        }
    }

    // Both entries are fetched once and kept, and the parent index is filled here only. Objects
    // added to or moved between groups and phases afterwards do not show in it, so a resolver
    // should serve one unchanged tree.
    CommentResolver::CommentResolver(const ProjectDictionary& top)
        : m_Objects(mrt::Cast<ProjectDictionary>(top.Get(ProjectText(ProjectFileParser::kObjectsKey)))),
          m_RootId(mrt::Cast<mrt::String>(top.Get(ProjectText(ProjectFileParser::kRootObjectKey)))),
          m_ParentIndex(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>())
    {
        // Maps each member's identifier to the identifier of the phase or group that lists it.
        // Phases and groups share the one index, which is why ResolvePhaseName has to check what
        // kind of parent it got. A member listed twice keeps the parent visited last, since Set
        // replaces the earlier entry.
        m_Objects->ForEach([this](const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value) {
            mrt::Ref<ProjectList> members;
            if (auto phase = mrt::As<BuildPhaseObject>(value))
                members = phase->Files();
            else if (auto group = mrt::As<GroupObject>(value))
                members = group->Children();
            if (members)
                for (const mrt::Ref<mrt::Object>& member : members->Items())
                    m_ParentIndex->Set(mrt::Cast<mrt::String>(member), key);
        });
    }

    // Tries the kinds from the most specific to the general ProjectObject. The two empty answers
    // differ: an unknown identifier gives an empty text, which still leads to a comment, while
    // null means the object has no name and the comment is left out.
    mrt::Ref<mrt::String> CommentResolver::ResolveName(const mrt::Ref<mrt::String>& id)
    {
        mrt::Ref<mrt::Object> value;
        if (!m_Objects->ContainsKey(id))
        {
            VezozEngine::Debug::LogWarning(mrt::Str("Project file: the comment resolver" + std::string(kUnknownObject) + TextUtf8(id)));
            return mrt::Str(u"");
        }
        value = m_Objects->Get(id);
        // A build file carries no name of its own here, so it takes that of the file it refers to:
        // one pointing at a reference named "Foo.framework" resolves to "Foo.framework".
        if (auto buildFile = mrt::As<BuildFileObject>(value))
            return ResolveName(buildFile->FileRefId());
        if (auto file = mrt::As<FileReferenceObject>(value))
            return file->Name() ? file->Name() : file->Path();
        if (auto group = mrt::As<GroupObject>(value))
            return group->Name() ? group->Name() : group->Path();
        // The object that the root entry points at gets this name too, even when it was not
        // decoded as a ProjectRootObject.
        if (mrt::As<ProjectRootObject>(value) || (m_RootId && mrt::String::Equals(id, m_RootId)))
            return ProjectText(kProjectObjectName);
        if (const char16_t* phase = PhaseDisplayText(value))
            return ProjectText(phase);
        auto object = mrt::As<ProjectObject>(value);
        if (mrt::As<ConfigurationListObject>(value))
            return mrt::As<mrt::String>(object->Data()->Find(ProjectText(kConfigurationNameKey)));
        if (mrt::As<NativeTargetObject>(value))
            return mrt::As<mrt::String>(object->Data()->Find(ProjectText(u"name")));
        // Kinds without a case above still give their "name" entry, and the log line shows which
        // ones end up here. A missing entry, or one that is no text, gives null.
        if (object)
        {
            mrt::Ref<mrt::String> name = mrt::As<mrt::String>(object->Data()->Find(ProjectText(u"name")));
            if (name)
                VezozEngine::Debug::Log(mrt::Str(std::string(kUntypedName) + TextUtf8(name) + " " + TextUtf8(id) + " " + TextUtf8(object->ToString())));
            return name;
        }
        VezozEngine::Debug::LogWarning(mrt::Str(std::string(kNotAnObject) + TextUtf8(id)));
        return nullptr;
    }

    // Gives a name only when the recorded parent is a build phase. A file reference listed by a
    // group therefore gets null and a plain comment, while a build file listed by a sources phase
    // gets "Sources".
    mrt::Ref<mrt::String> CommentResolver::ResolvePhaseName(const mrt::Ref<mrt::String>& id)
    {
        if (!m_Objects->ContainsKey(id) || !mrt::As<ProjectObject>(m_Objects->Get(id)))
            return nullptr;
        mrt::Ref<mrt::String> parent;
        if (!m_ParentIndex->TryGetValue(id, parent) || !m_Objects->ContainsKey(parent) || !mrt::As<BuildPhaseObject>(m_Objects->Get(parent)))
            return nullptr;
        return ResolveName(parent);
    }

    // ---- reading ----

    char16_t ProjectFileParser::StepForward(int32_t n)
    {
        // Moves first and reads afterwards, so the result is the character now consumed. The
        // position is held at the text's size before the check, so a failed step leaves it no
        // further than one past the last character.
        m_Position = std::min(static_cast<int32_t>(m_Text.size()), m_Position + n);
        if (m_Position >= static_cast<int32_t>(m_Text.size()))
            mrt::Throw<mrt::IndexOutOfRangeException>("Project file: the text ends too early.");
        return m_Text[static_cast<size_t>(m_Position)];
    }

    // Stops at the first character instead of failing. The text must not be empty, which Decode
    // makes sure of before any reader runs.
    char16_t ProjectFileParser::StepBack(int32_t n)
    {
        m_Position = std::max(0, m_Position - n);
        return m_Text[static_cast<size_t>(m_Position)];
    }

    // Looks at what follows the consumed character without moving. Near the end the view is
    // shorter than asked for, or empty, so comparing it with a two-character mark simply fails and
    // nothing is raised.
    std::u16string_view ProjectFileParser::PeekText(int32_t n) const
    {
        const size_t from = static_cast<size_t>(m_Position) + 1;
        if (from >= m_Text.size())
            return {};
        return std::u16string_view(m_Text).substr(from, static_cast<size_t>(n));
    }

    bool ProjectFileParser::SkipBlanksAndComments()
    {
        bool skipped = false;
        for (;;)
        {
            while (IsBlankChar(StepForward()))
                skipped = true;
            // The loop above has already consumed the first character that is not blank. Going
            // back one puts it in front again, both for the look-ahead and for the caller's next
            // StepForward.
            StepBack();
            const std::u16string_view next = PeekText(2);
            if (next == u"/*")
            {
                // From the opening slash on, so "/*/" is a whole comment.
                StepForward();
                // A comment that is never closed ends in StepForward's exception. The same holds
                // for a line comment below whose line has no newline.
                while (PeekText(2) != u"*/")
                    StepForward();
                StepForward(2);
            }
            else if (next == u"//")
            {
                while (StepForward() != u'\n')
                {
                }
            }
            else
                return skipped;
            skipped = true;
        }
    }

    // One character picks the reader. Quote, parenthesis and brace stay consumed, so the readers
    // called for them begin with the content.
    mrt::Ref<mrt::Object> ProjectFileParser::ReadValue()
    {
        SkipBlanksAndComments();
        switch (const char16_t c = StepForward())
        {
        case kEndOfFile:
            VezozEngine::Debug::Log(mrt::Str(kEndInValue));
            return nullptr;
        case u'"':
            return ReadQuoted();
        case u'(':
            return ReadList();
        case u'{':
            return ReadDictionary();
        default:
            (void)c;
            // The character belongs to the word itself, and ReadWord starts with the one after
            // m_Position.
            StepBack();
            return ReadWord();
        }
    }

    // Works as a small state machine: a value read on its own becomes the pending key, "=" reads
    // the value and stores it under that key, and ";" clears the key. For "{a = 1; b = (x); }"
    // this gives the entries a and b.
    mrt::Ref<ProjectDictionary> ProjectFileParser::ReadDictionary()
    {
        SkipBlanksAndComments();
        mrt::Ref<ProjectDictionary> dictionary = mrt::New<ProjectDictionary>();
        mrt::Ref<mrt::Object> pendingKey = mrt::Str(u"");
        for (;;)
        {
            SkipBlanksAndComments();
            switch (StepForward())
            {
            case u'=':
            {
                mrt::Ref<mrt::Object> value = ReadValue();
                mrt::Ref<mrt::String> key = mrt::Cast<mrt::String>(pendingKey);
                if (!key)
                    mrt::ThrowNullReference();
                // The first entry wins when a key appears twice. The later value has been read by
                // then, so the position is right, and it is dropped.
                if (!dictionary->ContainsKey(key))
                    dictionary->Add(key, value);
                break;
            }
            case u';':
                pendingKey = mrt::Str(u"");
                break;
            case u'}':
                return dictionary;
            case kEndOfFile:
                VezozEngine::Debug::Log(mrt::Str(std::string(kEndInDictionary) + std::to_string(m_Position)));
                return dictionary;
            default:
            {
                StepBack();
                mrt::Ref<mrt::Object> value = ReadValue();
                // A key that is not a text, such as the number 12, is kept as null and raises once
                // its "=" is met.
                pendingKey = mrt::As<mrt::String>(value) ? value : nullptr;
                break;
            }
            }
        }
    }

    // Commas are merely passed over, so the trailing one that the writer puts after the last item
    // adds no element: "(a, b, )" gives two.
    mrt::Ref<ProjectList> ProjectFileParser::ReadList()
    {
        mrt::Ref<ProjectList> list = mrt::New<ProjectList>();
        for (;;)
        {
            SkipBlanksAndComments();
            switch (StepForward())
            {
            case u',':
                break;
            case u')':
                return list;
            case kEndOfFile:
                VezozEngine::Debug::Log(mrt::Str(std::string(kEndInList) + TextUtf8(list->ToString())));
                return list;
            default:
                StepBack();
                list->Add(ReadValue());
                break;
            }
        }
    }

    // The opening quote is already consumed. Since backslashes are kept, the file's a\"b comes
    // back as four characters, and WriteText counts on this when it leaves an escaped quote alone.
    mrt::Ref<mrt::String> ProjectFileParser::ReadQuoted()
    {
        std::u16string out;
        for (;;)
        {
            const char16_t c = StepForward();
            if (c == u'"')
                return mrt::String::New(out);
            out += c;
            // An escape stays as it is, and its character ends nothing.
            if (c == u'\\')
                out += StepForward();
        }
    }

    mrt::Ref<mrt::Object> ProjectFileParser::ReadWord()
    {
        std::u16string word;
        for (std::u16string_view next = PeekText(1); !next.empty() && !IsWordEnd(next[0]); next = PeekText(1))
            word += StepForward();
        // The loop stops either at a word end or at the end of the text. Only the first is a
        // complete word, because a value in a well-formed file is followed by a separator or
        // closing character.
        if (m_Position + 1 >= static_cast<int32_t>(m_Text.size()))
            mrt::Throw<mrt::IndexOutOfRangeException>("Project file: the text ends in a word.");
        // A structural character where a value was due would be read as an
        // empty word again and again.
        if (word.empty())
            mrt::Throw<mrt::FormatException>("Project file: a value was due at " + std::to_string(m_Position + 1) + ".");
        // A word of 24 characters stays a text even when all are digits, as it may be an object
        // identifier. Thus 46 becomes a boxed number, and 24 digits in a row do not.
        if (word.size() != 24 && IsNumberWord(word))
        {
            const std::string digits(word.begin(), word.end());
            errno = 0;
            const long long v = std::strtoll(digits.c_str(), nullptr, 10);
            // errno catches digits beyond long long, the comparison those beyond 32 bits:
            // 2147483647 passes and 2147483648 raises.
            if (errno != 0 || v > INT32_MAX)
                mrt::Throw<mrt::OverflowException>("Project file: the number " + digits + " is beyond the 32-bit range.");
            return mrt::BoxValue(static_cast<int32_t>(v));
        }
        return mrt::String::New(word);
    }

    // Both texts without the marker and texts whose first value is the end character give null, so
    // callers have to test the result.
    mrt::Ref<ProjectDictionary> ProjectFileParser::Decode(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::ArgumentNullException>("text");
        const std::u16string_view all = text->View();
        if (all.substr(0, kMarker.size()) != kMarker)
        {
            VezozEngine::Debug::Log(mrt::Str(kNoMarker));
            return nullptr;
        }
        m_Text.assign(all.substr(kMarker.size()));
        // Position 0 counts as consumed, so the character right after the marker is not looked at.
        // Encode puts a newline there.
        m_Position = 0;
        if (m_Text.empty())
            mrt::Throw<mrt::IndexOutOfRangeException>("Project file: the text ends too early.");
        mrt::Ref<mrt::Object> value = ReadValue();
        if (!value)
            return nullptr;
        return mrt::Cast<ProjectDictionary>(value);
    }

    // ---- writing ----

    mrt::Ref<mrt::String> ProjectFileParser::Encode(const mrt::Ref<ProjectDictionary>& top, bool readable)
    {
        if (!top)
            mrt::Throw<mrt::ArgumentNullException>("top");
        // Lives on the stack for this call, and m_Resolver points to it only while WriteValue
        // runs. It raises for a missing objects or root entry before any output is made.
        CommentResolver resolver(*top);
        m_Resolver = &resolver;
        // Section and output are cleared because the members outlast a call, and one parser may
        // encode several times.
        m_Section = nullptr;
        m_Out.clear();
        m_Out.reserve(20000);
        m_Out += kMarker;
        m_Out += u'\n';
        const bool ok = WriteValue(top, readable, 0);
        m_Resolver = nullptr;
        m_Out += u'\n';
        return ok ? mrt::String::New(m_Out) : nullptr;
    }

    // False means that some value below has no written form. It is passed up through each list and
    // dictionary to Encode, which then drops the unfinished output. The caller has already written
    // the indentation in front of the value.
    bool ProjectFileParser::WriteValue(const mrt::Ref<mrt::Object>& value, bool readable, int32_t indent)
    {
        if (!value)
        {
            m_Out += u"null";
            return true;
        }
        if (auto object = mrt::As<ProjectObject>(value))
            return WriteDictionary(*object->Data(), readable, indent);
        if (auto dictionary = mrt::As<ProjectDictionary>(value))
            return WriteDictionary(*dictionary, readable, indent);
        if (auto list = mrt::As<ProjectList>(value))
        {
            // Each item gets a comma, the last one too. A list of a and b is written "(a, b, )" in
            // the compact form and with one item per line in the readable one.
            m_Out += u'(';
            if (readable)
                m_Out += u'\n';
            for (const mrt::Ref<mrt::Object>& item : list->Items())
            {
                if (readable)
                    m_Out.append(static_cast<size_t>(indent + 1), u'\t');
                if (!WriteValue(item, readable, indent + 1))
                    return false;
                m_Out += readable ? u",\n" : u", ";
            }
            if (readable)
                m_Out.append(static_cast<size_t>(indent), u'\t');
            m_Out += u')';
            return true;
        }
        if (auto text = mrt::As<mrt::String>(value))
        {
            WriteText(text);
            return true;
        }
        mrt::ClassInfo* type = value->GetClass();
        if (type == mrt::TypeOf<char16_t>::Get())
        {
            // Goes through WriteText as a text of one character, so a blank or a brace gets its
            // quotes.
            const char16_t c = mrt::Unbox<char16_t>(value);
            WriteText(mrt::String::New(std::u16string_view(&c, 1)));
            return true;
        }
        if (type == mrt::TypeOf<bool>::Get())
        {
            m_Out += mrt::Unbox<bool>(value) ? u'1' : u'0';
            return true;
        }
        std::string number;
        if (type == mrt::TypeOf<int32_t>::Get())
            number = std::to_string(mrt::Unbox<int32_t>(value));
        else if (type == mrt::TypeOf<int64_t>::Get())
            number = std::to_string(mrt::Unbox<int64_t>(value));
        else if (type == mrt::TypeOf<double>::Get())
        {
            char text[40];
            // Fifteen digits keep 0.1 as "0.1", where seventeen would give 0.10000000000000001.
            // Whole values lose their point: 2.0 is written as 2.
            std::snprintf(text, sizeof(text), "%.15G", mrt::Unbox<double>(value));
            number = text;
        }
        else
        {
            char line[256];
            std::snprintf(line, sizeof(line), kUnsupported, type->FullName().c_str());
            VezozEngine::Debug::LogWarning(mrt::Str(line));
            return false;
        }
        m_Out.append(number.begin(), number.end());
        return true;
    }

    bool ProjectFileParser::WriteDictionary(const ProjectDictionary& dictionary, bool readable, int32_t indent)
    {
        m_Out += u'{';
        if (readable)
            m_Out += u'\n';
        bool ok = true;
        dictionary.ForEach([&](const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value) {
            // The entries still to come are passed over after a failure, since returning from the
            // lambda leaves only the current one.
            if (!ok)
                return;
            // The top level has indent 0, so indent 1 means a dictionary directly below it, such
            // as the objects. Sections follow the order of the entries: a kind that returns after
            // another one opens a second section.
            if (readable && indent == 1)
            {
                auto object = mrt::As<ProjectObject>(value);
                MarkSection(object ? ProjectText(object->KindName()) : mrt::Str(value ? value->GetClass()->Name() : std::string("null")));
            }
            if (readable)
                m_Out.append(static_cast<size_t>(indent + 1), u'\t');
            WriteText(key);
            m_Out += u" = ";
            // Passing readable as false puts the whole entry on one line, nested values included,
            // while the line end after it still follows the outer layout.
            const bool oneLine = mrt::As<BuildFileObject>(value) || mrt::As<FileReferenceObject>(value);
            ok = WriteValue(value, readable && !oneLine, indent + 1);
            m_Out += readable ? u";\n" : u"; ";
        });
        if (!ok)
            return false;
        // Closes the last section before the brace. An empty dictionary opened none, so nothing is
        // written for it.
        if (readable && indent == 1)
            MarkSection(nullptr);
        if (readable)
            m_Out.append(static_cast<size_t>(indent), u'\t');
        m_Out += u'}';
        return true;
    }

    // Serves keys as well as values, so an identifier gets its comment both where the object is
    // defined and where it is referred to.
    void ProjectFileParser::WriteText(const mrt::Ref<mrt::String>& text)
    {
        const std::u16string_view v = text->View();
        if (ProjectObject::IsObjectId(text))
        {
            m_Out += v;
            WriteIdentifierComment(text);
            return;
        }
        if (v.empty())
        {
            // Without quotes nothing would stand here, and ReadWord rejects an empty word.
            m_Out += u"\"\"";
            return;
        }
        if (IsPlainText(v))
        {
            m_Out += v;
            return;
        }
        m_Out += u'"';
        for (size_t i = 0; i < v.size(); ++i)
        {
            const char16_t c = v[i];
            // The backslash before a quote may come from Decode, which keeps escapes, and a second
            // one would change the text on each round. So a"b is written as a\"b, and a\"b stays
            // as it is. Other backslashes pass unchanged for the same reason.
            if (c == u'"' && (i == 0 || v[i - 1] != u'\\'))
                m_Out += u"\\\"";
            else if (c == u'\n')
                m_Out += u"\\n";
            else if (c == u'\t')
                m_Out += u"\\t";
            else if (c == u'\r')
                m_Out += u"\\r";
            else if (c < 0x20)
            {
                // Values below 0x20 need six characters, as in \U001f, and with the closing zero
                // they fit the eight.
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\U%04x", static_cast<unsigned>(c));
                for (const char* p = escape; *p; ++p)
                    m_Out += static_cast<char16_t>(*p);
            }
            else
                m_Out += c;
        }
        m_Out += u'"';
    }

    // A null m_Section means that no section is open, and a null name asks to close the open one.
    // Moving from A to B writes the end of A, a blank line and the beginning of B.
    void ProjectFileParser::MarkSection(const mrt::Ref<mrt::String>& name)
    {
        const bool same = (m_Section && name && mrt::String::Equals(m_Section, name)) || (!m_Section && !name);
        if (same)
            return;
        if (m_Section)
            m_Out += u"/* End " + std::u16string(m_Section->View()) + u" section */\n";
        if (name)
            m_Out += u"\n/* Begin " + std::u16string(name->View()) + u" section */\n";
        m_Section = name;
    }

    void ProjectFileParser::WriteIdentifierComment(const mrt::Ref<mrt::String>& id)
    {
        if (m_Resolver == nullptr)
            return;
        const mrt::Ref<mrt::String> name = m_Resolver->ResolveName(id);
        if (!name)
        {
            VezozEngine::Debug::Log(mrt::Str(std::string(kNoName) + TextUtf8(id) + kNoNameEnd));
            return;
        }
        if (const mrt::Ref<mrt::String> phase = m_Resolver->ResolvePhaseName(id))
            m_Out += u" /* " + std::u16string(name->View()) + u" in " + std::u16string(phase->View()) + u" */";
        else
            m_Out += u" /* " + std::u16string(name->View()) + u" */";
    }
}
