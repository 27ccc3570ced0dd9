/*
 * Covers the XML form of property lists, reading and writing, and how Read tells it from the
 * binary form. Xml wraps a fragment in the document frame, Read and Written go through the codec,
 * and Line picks a single element out of the output, so most checks compare short texts.
 * BytesStream stands in for a file where a test must see if the codec rewinds or closes its
 * stream. The last test joins both forms by sending one value through each and comparing the
 * resulting XML.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/IO.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/plugin-helpers/project-tool/PlistCodec.h"

namespace PlistXmlTestsFile
{
    using namespace Game::ProjectTool;

    std::string Xml(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n"; }
    mrt::Ref<mrt::Object> Read(const std::string& text) { return PlistCodec::ReadText(mrt::Str(text)); }
    std::string Written(const mrt::Ref<mrt::Object>& value) { return PlistCodec::WriteXml(value)->ToUtf8(); }
    // The one line of a written value's element.
    std::string Line(const mrt::Ref<mrt::Object>& value)
    {
        const std::string all = Written(value);
        // Finds the line break that ends the plist tag and starts right after it, so the element's
        // indentation is kept. For a list or dictionary this gives just the opening tag's line.
        const size_t start = all.find("\n", all.find("<plist")) + 1;
        return all.substr(start, all.find('\n', start) - start);
    }

    TEST(PlistXml, ElementsReadAsTheirValues)
    {
        mrt::Ref<PlistDictionary> top = mrt::Cast<PlistDictionary>(Read(Xml(R"(<dict>
  <key>name</key><string>Tallow &amp; Co</string>
  <key>count</key><integer>-12</integer>
  <key>scale</key><real>0.25</real>
  <key>on</key><true/>
  <key>gone</key><null/>
  <key>when</key><date>2020-06-01T12:00:00.5+02:00</date>
  <key>bytes</key><data> AQID </data>
  <key>list</key><array><string>a</string><null/><false/></array>
</dict>)")));
        // Eight keys go in and seven come out.
        ASSERT_EQ(top->Count(), 7) << "a key with a null element under it is left out";
        EXPECT_EQ(top->Keys()[0]->ToUtf8(), "name");
        EXPECT_EQ(mrt::Cast<mrt::String>(top->Get(mrt::Str("name")))->ToUtf8(), "Tallow & Co");
        EXPECT_EQ(mrt::Unbox<int32_t>(top->Get(mrt::Str("count"))), -12);
        EXPECT_EQ(mrt::Unbox<double>(top->Get(mrt::Str("scale"))), 0.25);
        EXPECT_TRUE(mrt::Unbox<bool>(top->Get(mrt::Str("on"))));
        EXPECT_FALSE(top->ContainsKey(mrt::Str("gone")));
        const mrt::DateTime when = mrt::Unbox<mrt::DateTime>(top->Get(mrt::Str("when")));
        EXPECT_EQ(when.get_Kind(), mrt::DateTimeKind::Utc);
        // Noon at +02:00 is 10:00 in UTC, and the .5 adds 5,000,000 ticks of 100 nanoseconds.
        EXPECT_EQ(when.get_Ticks(), mrt::DateTime(2020, 6, 1, 10, 0, 0, mrt::DateTimeKind::Utc).get_Ticks() + 5000000);
        // Four base64 characters give three bytes; the blanks around them don't count.
        EXPECT_EQ(mrt::Cast<PlistBytes>(top->Get(mrt::Str("bytes")))->Length(), 3);
        EXPECT_EQ(mrt::Cast<PlistArray>(top->Get(mrt::Str("list")))->Count(), 2) << "the null item is left out";
    }

    TEST(PlistXml, MalformedDocumentsAreErrorsWithNoPartialValue)
    {
        // The bodies fail for different reasons: a comment ahead of the value, a key without a
        // value, a value where a key belongs, a repeated key, text that doesn't parse as its
        // element's type, a day that February lacks, and an unknown element. 5000000000 exceeds
        // the 32-bit limit of 2147483647, so the reader refuses an integer that the writer can
        // produce from a 64-bit value.
        const char* bodies[] = {
            "<!-- first --><dict/>",
            "<dict><key>a</key></dict>",
            "<dict><string>a</string><string>b</string></dict>",
            "<dict><key>a</key><string>1</string><key>a</key><string>2</string></dict>",
            "<integer>5000000000</integer>",
            "<integer>12x</integer>",
            "<real>fast</real>",
            "<date>2020-02-30T00:00:00Z</date>",
            "<data>@@@@</data>",
            "<colour>red</colour>",
        };
        for (const char* body : bodies)
            EXPECT_ANY_THROW(Read(Xml(body))) << body;
        // Text that is cut off or empty has its own error type, which callers can catch apart.
        EXPECT_THROW(Read("<plist><dict>"), mrt::FormatException::Throwable);
        EXPECT_THROW(Read(""), mrt::FormatException::Throwable);
    }

    TEST(PlistXml, NothingTheDocumentNamesIsFetched)
    {
        const std::string secret = (std::filesystem::temp_directory_path() / "plist-entity-secret.txt").string();
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the document is read.
        std::ofstream(secret) << "the secret";
        const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY outside SYSTEM \"file://" + secret +
                                 "\">]>\n<plist version=\"1.0\"><string>&outside;</string></plist>";
        mrt::Ref<mrt::Object> value = Read(text);
        ASSERT_TRUE(mrt::As<mrt::String>(value));
        // The file's name contains the same word as its content, so this check also catches the
        // entity's address ending up in the value.
        EXPECT_EQ(mrt::Cast<mrt::String>(value)->ToUtf8().find("secret"), std::string::npos);
        std::remove(secret.c_str());
    }

    TEST(PlistXml, ValuesAreWrittenOnePerLine)
    {
        EXPECT_EQ(Line(mrt::BoxValue(int64_t(5000000000))), "  <integer>5000000000</integer>");
        EXPECT_EQ(Line(mrt::BoxValue(0.5f)), "  <real>0.5</real>");
        EXPECT_EQ(Line(mrt::BoxValue(true)), "  <true />");
        // A null at the top becomes an empty text element, whereas the binary writer throws for
        // it.
        EXPECT_EQ(Line(nullptr), "  <string></string>");
        EXPECT_EQ(Line(mrt::Str("a<b&c")), "  <string>a&lt;b&amp;c</string>");
        const mrt::DateTime whole(2021, 3, 4, 5, 6, 7, mrt::DateTimeKind::Utc);
        EXPECT_EQ(Line(mrt::BoxValue(whole)), "  <date>2021-03-04T05:06:07Z</date>");
        // 2,500,000 ticks are a quarter of a second. The fraction is written without trailing
        // zeros, and a whole second has no fraction at all.
        EXPECT_EQ(Line(mrt::BoxValue(mrt::DateTime(whole.get_Ticks() + 2500000, mrt::DateTimeKind::Utc))), "  <date>2021-03-04T05:06:07.25Z</date>");
        EXPECT_THROW(PlistCodec::WriteXml(mrt::New<mrt::Object>()), mrt::NotSupportedException::Throwable);

        mrt::Ref<PlistDictionary> table = mrt::New<PlistDictionary>();
        table->Add(mrt::Str("k"), mrt::New<PlistArray>());
        // An empty list still takes an opening and a closing line, and no line break follows the
        // last tag.
        EXPECT_EQ(Written(table), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<plist version=\"1.0\">\n  <dict>\n    <key>k</key>\n    <array>\n"
                                  "    </array>\n  </dict>\n</plist>");
    }

    // A stream over bytes in memory that can be written, read and closed.
    class BytesStream final : public mrt::Stream
    {
        MRT_CLASS(BytesStream, mrt::Stream)
    public:
        std::string bytes;
        int64_t position = 0;
        bool closed = false;
        bool get_CanRead() override { return true; }
        bool get_CanSeek() override { return true; }
        bool get_CanWrite() override { return true; }
        int64_t get_Length() override { return static_cast<int64_t>(bytes.size()); }
        // The origin is ignored and the offset is taken as a position from the start.
        int64_t Seek(int64_t offset, mrt::SeekOrigin) override { return position = offset; }
        int32_t Read(const mrt::Ref<PlistBytes>& buffer, int32_t offset, int32_t count) override
        {
            // Gives what is left when less than count remains, and 0 at the end. The position must
            // not lie beyond the end, or the unsigned subtraction wraps.
            const int32_t n = std::min<int32_t>(count, static_cast<int32_t>(bytes.size() - static_cast<size_t>(position)));
            for (int32_t i = 0; i < n; ++i)
                (*buffer)[offset + i] = static_cast<uint8_t>(bytes[static_cast<size_t>(position++)]);
            return n;
        }
        void Write(const mrt::Ref<PlistBytes>& buffer, int32_t offset, int32_t count) override
        {
            // Appends at the end whatever the position is, and leaves the position where it was.
            bytes.append(reinterpret_cast<const char*>(&(*buffer)[offset]), static_cast<size_t>(count));
        }
        // Just records the call. The bytes stay readable, so the test can read back a stream that
        // the writer has closed.
        void Close() override { closed = true; }
    };

    TEST(PlistXml, StreamsAreWrittenAndReadInEitherForm)
    {
        // A static initialised by a lambda runs once per process, so a repeated test run doesn't
        // register the class a second time.
        static const bool s_Registered = [] {
            mrt::Registry::Get().AddAssembly("PlistStreamTests.dll").Register<BytesStream>("Tests", "BytesStream");
            return true;
        }();
        (void)s_Registered;
        mrt::Ref<PlistDictionary> table = mrt::New<PlistDictionary>();
        table->Add(mrt::Str("k"), mrt::BoxValue(int32_t(3)));
        for (const bool binary : {false, true})
        {
            mrt::Ref<BytesStream> stream = mrt::New<BytesStream>();
            if (binary)
                PlistCodec::WriteBinary(table, stream);
            else
                PlistCodec::WriteXml(table, stream);
            EXPECT_TRUE(stream->closed);
            stream->closed = false;
            // Starting at 5, beyond the beginning of the signature, makes the read fail unless the
            // codec seeks back first.
            stream->position = 5;
            mrt::Ref<PlistDictionary> back = mrt::Cast<PlistDictionary>(PlistCodec::Read(stream, PlistFormat::Auto));
            EXPECT_EQ(mrt::Unbox<int32_t>(back->Get(mrt::Str("k"))), 3) << "the automatic form reads from the start";
            EXPECT_EQ(stream->closed, binary) << "a binary read closes the stream, an XML one does not";
        }
    }

    TEST(PlistXml, XmlAndBinaryRoundTripAndTheFormIsToldBySignature)
    {
        const std::string fixture = Xml(R"(<dict>
  <key>int</key><integer>42</integer>
  <key>real</key><real>-1.5</real>
  <key>text</key><string>Café Tallow</string>
  <key>yes</key><true/>
  <key>when</key><date>2001-01-01T00:00:10Z</date>
  <key>data</key><data>AAEC</data>
  <key>list</key><array><integer>1</integer><dict><key>x</key><string>y</string></dict></array>
</dict>)");
        mrt::Ref<mrt::Object> fromXml = Read(fixture);
        const std::string xml = Written(fromXml);
        mrt::Ref<PlistBytes> binary = PlistCodec::WriteBinary(fromXml);
        mrt::Ref<mrt::Object> fromBinary = PlistCodec::Read(binary);
        // The binary form gives dates no zone: written back they count as local.
        mrt::Cast<PlistDictionary>(fromBinary)->Set(mrt::Str("when"), mrt::Cast<PlistDictionary>(fromXml)->Get(mrt::Str("when")));
        // Equal text also proves that the key order survived, including that of "when", whose
        // value was replaced in place.
        EXPECT_EQ(Written(fromBinary), xml);
        EXPECT_EQ(Written(Read(xml)), xml);

        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "plist-round-trip";
        std::filesystem::create_directories(folder);
        const mrt::Ref<mrt::String> path = mrt::Str((folder / "Info.plist").string());
        // The same path first holds the binary form and then XML, so the second write must leave
        // none of the first one's bytes behind.
        PlistCodec::WriteBinary(fromXml, path);
        EXPECT_TRUE(mrt::As<PlistDictionary>(PlistCodec::Read(path)));
        PlistCodec::WriteXml(fromXml, path);
        EXPECT_EQ(mrt::IO::File::ReadAllText(path)->ToUtf8(), xml);
        // A value that cannot be written leaves the file as it was.
        EXPECT_ANY_THROW(PlistCodec::WriteXml(mrt::New<mrt::Object>(), path));
        EXPECT_EQ(mrt::IO::File::ReadAllText(path)->ToUtf8(), xml);
        std::filesystem::remove_all(folder);
    }
}
