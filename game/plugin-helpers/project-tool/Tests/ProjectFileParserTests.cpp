/*
 * Checks that project text survives reading and writing, and that bad input is refused in a
 * predictable way. Text is decoded into nested dictionaries and lists, the entries under "objects"
 * are rewrapped in classes chosen by their "isa" value, and the result is encoded and compared
 * with the original text. Short texts go through a helper that puts the marker line in front.
 * Where a refusal is reported through the log, a scoped counter must exist before the call under
 * test and be read before further calls can add to it.
 */
#include <string>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Runtime/Logging/LogSystem.h"
#include "game/plugin-helpers/project-tool/ProjectFileParser.h"

namespace ProjectFileParserTestsFile
{
    using namespace Game::ProjectTool;
    using ProjectFile = ::testing::Test;

    // Counts the messages logged while the object is in scope. Its own address is the callback's
    // context, so the destructor unregisters the same function and pointer pair; left registered,
    // the callback would write to a dead stack object.
    struct Log
    {
        Log() { RegisterLogCallback(&Log::Record, this); }
        ~Log() { UnregisterLogCallback(&Log::Record, this); }
        static void Record(void* self, const LogEntry&, LogType, bool) { ++static_cast<Log*>(self)->count; }
        int count = 0;
    };

    // Must stay above kProject, which is built from it: globals in one source file are initialized
    // in the order they are defined.
    const std::string kMarker = "// !$*UTF8*$!\n";
    mrt::Ref<ProjectDictionary> Decode(const std::string& body)
    {
        ProjectFileParser parser;
        return parser.Decode(mrt::Str(kMarker + body));
    }
    std::string Utf8(const mrt::Ref<mrt::Object>& v) { return mrt::Cast<mrt::String>(v)->ToUtf8(); }

    // The objects made typed by their kind, as the project document does
    // before it saves.
    void Type(const mrt::Ref<ProjectDictionary>& top)
    {
        // Needs a decoded dictionary whose "objects" entry is itself a dictionary of dictionaries,
        // each with a text under "isa".
        mrt::Ref<ProjectDictionary> objects = mrt::Cast<ProjectDictionary>(top->Get(mrt::Str("objects")));
        // The wrappers are gathered in a second dictionary, so the one being walked does not
        // change during the walk. It replaces the first under the same key at the end.
        mrt::Ref<ProjectDictionary> typed = mrt::New<ProjectDictionary>();
        objects->ForEach([&typed](const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::Object>& value) {
            mrt::Ref<ProjectDictionary> data = mrt::Cast<ProjectDictionary>(value);
            const std::string kind = Utf8(data->Get(mrt::Str("isa")));
            mrt::Ref<ProjectObject> object;
            // The class follows "isa"; a kind not listed here still gets the plain ProjectObject,
            // so no entry is lost.
            if (kind == "PBXBuildFile")
                object = mrt::New<BuildFileObject>(id, data);
            else if (kind == "PBXFileReference")
                object = mrt::New<FileReferenceObject>(id, data);
            else if (kind == "PBXGroup")
                object = mrt::New<GroupObject>(id, data);
            else if (kind == "PBXSourcesBuildPhase")
                object = mrt::New<SourcesPhaseObject>(id, data);
            else if (kind == "PBXProject")
                object = mrt::New<ProjectRootObject>(id, data);
            else
                object = mrt::New<ProjectObject>(id, data);
            typed->Add(id, object);
        });
        top->Set(mrt::Str("objects"), typed);
    }

    // A small project as the platform's tools lay it out.
    const std::string kProject = kMarker + R"({
	archiveVersion = 1;
	classes = {
	};
	objectVersion = 50;
	objects = {

/* Begin PBXBuildFile section */
		0A0000000000000000000001 /* main.mm in Sources */ = {isa = PBXBuildFile; fileRef = 0A0000000000000000000002 /* main.mm */; settings = {COMPILER_FLAGS = "-fno-objc-arc -DNAME=\"Tallow\""; }; };
/* End PBXBuildFile section */

/* Begin PBXFileReference section */
		0A0000000000000000000002 /* main.mm */ = {isa = PBXFileReference; lastKnownFileType = sourcecode.cpp.objcpp; path = main.mm; sourceTree = "<group>"; };
/* End PBXFileReference section */

/* Begin PBXGroup section */
		0A0000000000000000000003 = {
			isa = PBXGroup;
			children = (
				0A0000000000000000000002 /* main.mm */,
			);
			sourceTree = "<group>";
		};
/* End PBXGroup section */

/* Begin PBXProject section */
		0A0000000000000000000004 /* Project object */ = {
			isa = PBXProject;
			knownRegions = (
				en,
				Base,
			);
			mainGroup = 0A0000000000000000000003;
		};
/* End PBXProject section */

/* Begin PBXSourcesBuildPhase section */
		0A0000000000000000000005 /* Sources */ = {
			isa = PBXSourcesBuildPhase;
			buildActionMask = 2147483647;
			files = (
				0A0000000000000000000001 /* main.mm in Sources */,
			);
			runOnlyForDeploymentPostprocessing = 0;
		};
/* End PBXSourcesBuildPhase section */
	};
	rootObject = 0A0000000000000000000004 /* Project object */;
}
)";

    TEST_F(ProjectFile, AProjectDecodesAndEncodesBackByteForByte)
    {
        ProjectFileParser parser;
        mrt::Ref<ProjectDictionary> top = parser.Decode(mrt::Str(kProject));
        ASSERT_TRUE(top);
        EXPECT_EQ(mrt::Unbox<int32_t>(top->Get(mrt::Str("objectVersion"))), 50);
        Type(top);
        // Created after decoding and typing, so their messages are not counted. The count is read
        // before the second Encode, which runs while this object is still listening.
        Log log;
        // The compiler flags are decoded with their backslashes still in place, so the encoder has
        // to write \"Tallow\" without escaping it a second time for the bytes to match.
        EXPECT_EQ(parser.Encode(top, true)->ToUtf8(), kProject);
        EXPECT_EQ(log.count, 2) << "the group has no name for its comments (its key and the main group entry)";
        // The same typed objects are written again, now without layout: no indentation and no
        // section comments.
        const std::string line = parser.Encode(top, false)->ToUtf8();
        EXPECT_EQ(line.find('\t'), std::string::npos);
        EXPECT_EQ(line.find("section"), std::string::npos);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 2) << "the marker's line and the closing one";
    }

    TEST_F(ProjectFile, LenientReadingAndItsLimits)
    {
        EXPECT_EQ(Decode("{}")->Count(), 0);
        mrt::Ref<ProjectDictionary> d = Decode("{ a = first; a = second; b = 007 c = (x,,y,) /*/ d = \"q \\\" \\\\ e\"; "
                                               "id = 012345678901234567890123; // note\n }");
        EXPECT_EQ(Utf8(d->Get(mrt::Str("a"))), "first") << "the first of two wins";
        EXPECT_EQ(mrt::Unbox<int32_t>(d->Get(mrt::Str("b"))), 7);
        // Empty places between commas add no element, so (x,,y,) holds x and y.
        EXPECT_EQ(mrt::Cast<ProjectList>(d->Get(mrt::Str("c")))->Count(), 2);
        EXPECT_EQ(Utf8(d->Get(mrt::Str("d"))), "q \\\" \\\\ e") << "escapes stay as they are";
        EXPECT_EQ(Utf8(d->Get(mrt::Str("id"))), "012345678901234567890123") << "24 digits stay a text";

        // The text ends inside a quoted string, a list, a bare word, a comment, and lastly after a
        // finished entry but before the closing brace. Running out of text raises an exception in
        // all five cases and never gives a partial dictionary.
        const char* cut[] = {"{ a = \"open", "{ a = (x, y", "{ a = b", "{ /* open", "{ a = b; "};
        for (const char* text : cut)
            EXPECT_THROW(Decode(text), mrt::IndexOutOfRangeException::Throwable) << text;
        Log log;
        ProjectFileParser parser;
        // Without the marker line the result is null plus one log message, not an exception, so
        // callers have to test the result.
        EXPECT_FALSE(parser.Decode(mrt::Str("{}")));
        EXPECT_EQ(log.count, 1);
        // The list has no closing parenthesis. The character 0x1A closes it with x as its one
        // element, and the brace that follows still ends the dictionary.
        EXPECT_EQ(mrt::Cast<ProjectList>(Decode(std::string("{ a = (x, \x1A") + " ; }")->Get(mrt::Str("a")))->Count(), 1)
            << "an end-of-file character ends the list early";
        // A list is well formed in itself, but the outermost value has to be a dictionary.
        EXPECT_THROW(Decode("(a)"), mrt::InvalidCastException::Throwable);
        // A structural character where a value is due is refused, not read
        // as an empty word for ever.
        EXPECT_THROW(Decode("{ ) }"), mrt::FormatException::Throwable);
        EXPECT_THROW(Decode("{ a = ; }"), mrt::FormatException::Throwable);
        // Bare digits become a 32-bit integer, whose largest value is 2147483647; these eleven
        // digits exceed it and raise an error instead of wrapping.
        EXPECT_THROW(Decode("{ a = 99999999999; }"), mrt::OverflowException::Throwable);
        EXPECT_THROW(ProjectFileParser().Decode(nullptr), mrt::ArgumentNullException::Throwable);
    }

    TEST_F(ProjectFile, TextsAreQuotedWhenTheyMustBeAndCannotBreakTheFile)
    {
        mrt::Ref<ProjectDictionary> top = mrt::New<ProjectDictionary>();
        top->Add(mrt::Str("objects"), mrt::New<ProjectDictionary>());
        top->Add(mrt::Str("rootObject"), mrt::Str("root"));
        top->Add(mrt::Str("spaced"), mrt::Str("two words"));
        top->Add(mrt::Str("empty"), mrt::Str(""));
        // Holds both characters that would break a quoted text: a double quote, which would end it
        // early, and a real line break.
        top->Add(mrt::Str("flag"), mrt::Str("-DNAME=\"x\"\n"));
        top->Add(mrt::Str("number"), mrt::BoxValue(int32_t(7)));
        ProjectFileParser parser;
        const std::string text = parser.Encode(top, false)->ToUtf8();
        EXPECT_NE(text.find("spaced = \"two words\";"), std::string::npos) << text;
        EXPECT_NE(text.find("empty = \"\";"), std::string::npos);
        EXPECT_NE(text.find("flag = \"-DNAME=\\\"x\\\"\\n\";"), std::string::npos) << text;
        EXPECT_NE(text.find("number = 7;"), std::string::npos);
        // The added quote no longer ends the text: the file reads back whole.
        mrt::Ref<ProjectDictionary> back = parser.Decode(mrt::Str(text));
        EXPECT_EQ(back->Count(), top->Count());
        // Decoding leaves escapes alone, so the value returns in its escaped form: the line break
        // that went in comes back as a backslash and the letter n.
        EXPECT_EQ(Utf8(back->Get(mrt::Str("flag"))), "-DNAME=\\\"x\\\"\\n");

        Log log;
        // Added after the round trip above, since one value of this type makes Encode give null
        // for the whole document, with one message logged.
        top->Add(mrt::Str("sorted"), mrt::New<SortedProjectDictionary>());
        EXPECT_FALSE(parser.Encode(top, false));
        EXPECT_EQ(log.count, 1);
    }
}
