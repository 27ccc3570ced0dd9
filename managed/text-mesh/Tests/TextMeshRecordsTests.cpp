// Named to sort after the mesh-buffer tests, which catch the mesh uploads
// before any other test of a whole-program run makes one.
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "managed/engine/Graphics/Mesh.h"
#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/components/ChangeNotifications.h"

namespace TextMeshRecordsTestsFile
{
    using namespace TextMeshTest;

    // Tests the layout result and its records directly, without laying out a text, by filling in
    // fields and calling the record methods.
    class LayoutRecords : public TextBaseFixture
    {
    protected:
        // A text with a layout result whose characters carry the codes.
        mrt::Ref<RecordingText> TextWithCharacters(const std::u16string& codes)
        {
            const mrt::Ref<RecordingText> t = NewText();
            t->layoutInfo = mrt::New<TM::TextLayoutInfo>(mrt::Ref<TM::MTX_TextBase>(t));
            // Four records more than the text has, so that reading too far would pick up extra
            // characters instead of ending at the array.
            t->layoutInfo->characters.resize(codes.size() + 4);
            for (size_t i = 0; i < codes.size(); ++i)
                t->layoutInfo->characters[i].code = codes[i];
            return t;
        }
    };

    TEST_F(LayoutRecords, FreshInfosWithAndWithoutAComponent)
    {
        // Without a component the arrays start at other lengths than with one, for instance 16
        // words against 4, and no material is counted.
        const mrt::Ref<TM::TextLayoutInfo> loose = mrt::New<TM::TextLayoutInfo>();
        EXPECT_EQ(loose->numMaterials, 0);
        EXPECT_EQ(loose->words.size(), 16u);
        EXPECT_EQ(loose->characters.size(), 8u);
        EXPECT_EQ(loose->links.size(), 0u);
        EXPECT_EQ(loose->lines.size(), 2u);
        EXPECT_EQ(loose->pages.size(), 4u);
        ASSERT_EQ(loose->meshes.size(), 1u);
        EXPECT_FALSE(loose->meshes[0].mesh);
        // The component is held weakly, so it has to be locked to be read; here there is none.
        EXPECT_FALSE(loose->textComponent.Lock());

        const mrt::Ref<RecordingText> t = NewText();
        // The mesh must be in place before the layout info is made, because the constructor takes
        // it over as entry 0.
        t->mesh = VE::Mesh::New();
        owned.push_back(t->mesh);
        const mrt::Ref<TM::TextLayoutInfo> info = mrt::New<TM::TextLayoutInfo>(mrt::Ref<TM::MTX_TextBase>(t));
        EXPECT_EQ(info->numMaterials, 1);
        EXPECT_EQ(info->words.size(), 4u);
        EXPECT_EQ(info->meshes[0].mesh.Get(), t->mesh.Get()) << "entry 0 is the component's mesh";
        EXPECT_EQ(info->textComponent.Lock().Get(), t.Get());
    }

    TEST_F(LayoutRecords, ResetsKeepWhatTheyShould)
    {
        const mrt::Ref<TM::TextLayoutInfo> info = mrt::New<TM::TextLayoutInfo>();
        // Seven counters get the same value, so the sum below reveals one that was left out of the
        // reset.
        info->numChars = info->numSprites = info->numSpaces = info->numWords = info->numLinks = info->numLines = info->numPages = 5;
        info->numMaterials = 3;
        info->meshes[0].usedVertexCount = 12;
        info->characters[2].code = u'x';
        info->ResetCounts();
        EXPECT_EQ(info->numChars + info->numSprites + info->numSpaces + info->numWords + info->numLinks + info->numLines + info->numPages, 0);
        EXPECT_EQ(info->numMaterials, 3);
        EXPECT_EQ(info->meshes[0].usedVertexCount, 0);
        EXPECT_EQ(info->characters[2].code, u'x') << "records untouched";

        // With no line records at all, the reset has to make the first two instead of merely
        // clearing them.
        info->lines.clear();
        info->ResetLineRecords();
        EXPECT_EQ(info->lines.size(), 2u) << "none made two";

        info->lines.assign(8, TM::MTX_LineRecord());
        for (TM::MTX_LineRecord& line : info->lines)
        {
            line.numChars = line.numSpaces = 9;
            line.availableWidth = line.maxPenAdvance = 9.0f;
            line.firstCharIndex = 7;
        }
        // Only two of the eight lines count as used, but the reset must clear all eight, or old
        // values would return once a longer text reaches those lines.
        info->numLines = 2;
        info->ResetLineRecords();
        for (const TM::MTX_LineRecord& line : info->lines)
        {
            EXPECT_EQ(line.numChars + line.numSpaces, 0);
            EXPECT_EQ(line.availableWidth + line.maxPenAdvance, 0.0f);
            // The limits start at the wrong ends, maxima at -32767 and minima at 32767, so that
            // the first real value replaces them.
            EXPECT_EQ(line.ascent, -32767.0f);
            EXPECT_EQ(line.descent, 32767.0f);
            EXPECT_EQ(line.extentMin.x, 32767.0f);
            EXPECT_EQ(line.extentMax.y, -32767.0f);
            EXPECT_EQ(line.firstCharIndex, 7) << "other fields stay";
        }
    }

    TEST_F(LayoutRecords, ArraysGrowToBlockLengthsAndCharactersShrink)
    {
        const struct
        {
            // Up to 1024 the length becomes the next power of two, and an exact power such as 1024
            // is kept. Above that 256 is added: 1025 gives 1281.
            int32_t from, request, expected;
        } growth[] = {{16, 17, 32}, {1024, 1025, 1281}, {4, 5, 8}, {8, 1024, 1024}};
        for (const auto& g : growth)
        {
            std::vector<TM::MTX_WordInfo> words(static_cast<size_t>(g.from));
            words[0].numChars = 3;
            TM::TextLayoutInfo::ResizeArray(words, g.request);
            EXPECT_EQ(static_cast<int32_t>(words.size()), g.expected) << g.from;
            EXPECT_EQ(words[0].numChars, 3) << "prefix kept";
        }

        const mrt::Ref<TM::TextLayoutInfo> info = mrt::New<TM::TextLayoutInfo>();
        // Records shrink only when more than 256 are free: 512 - 300 = 212 keeps the array, 512 -
        // 10 = 502 cuts it to 256.
        info->characters.resize(512);
        info->ShrinkCharacters(300);
        EXPECT_EQ(info->characters.size(), 512u) << "212 free";
        info->ShrinkCharacters(10);
        EXPECT_EQ(info->characters.size(), 256u) << "502 free";

        std::vector<TM::MTX_PageRecord> pages(4);
        // The data pointer shows whether the array was reallocated, which its size alone would
        // not.
        const TM::MTX_PageRecord* before = pages.data();
        TM::TextLayoutInfo::ResizeArray(pages, 4, false);
        EXPECT_EQ(pages.data(), before) << "already that length: the same array";
    }

    TEST_F(LayoutRecords, WordsAndLinksReadTheirCharacters)
    {
        const mrt::Ref<RecordingText> t = TextWithCharacters(u"go home");
        TM::MTX_WordInfo word;
        word.textComponent = mrt::Ref<TM::MTX_TextBase>(t);
        // Both indices are inclusive. In "go home" the 'h' is character 3, so 3 to 3 reads "h" and
        // 3 to 6 reads "home".
        word.firstCharIndex = word.lastCharIndex = 3;
        EXPECT_EQ(mrt::ToUtf8(word.GetWord()), "h") << "one character, one unit";
        word.lastCharIndex = 6;
        EXPECT_EQ(mrt::ToUtf8(word.GetWord()), "home");
        EXPECT_EQ(mrt::ToUtf8(TM::MTX_WordInfo().GetWord()), "") << "no owner";

        TM::MTX_LinkInfo link;
        link.textComponent = mrt::Ref<TM::MTX_TextBase>(t);
        // The id sits inside a longer source, as it would inside a tag: six units from index 1
        // give "longid".
        const mrt::Ref<mrt::Array<char16_t>> source = mrt::Array<char16_t>::From({u'x', u'l', u'o', u'n', u'g', u'i', u'd'});
        link.StoreLinkId(source, 1, 6);
        link.idLength = 6;
        EXPECT_EQ(mrt::ToUtf8(link.ReadLinkId()), "longid");
        const mrt::Ref<mrt::Array<char16_t>> longer = link.idChars;
        link.StoreLinkId(source, 0, 2);
        // The array can be longer than the id, so idLength alone says where reading stops. After
        // storing "xl" the array holds x, l, n, g, i, d.
        link.idLength = 2;
        EXPECT_EQ(link.idChars.Get(), longer.Get()) << "a shorter id keeps the longer array";
        EXPECT_EQ((*link.idChars)[2], u'n') << "units beyond the id stay";
        EXPECT_EQ(mrt::ToUtf8(link.ReadLinkId()), "xl");

        link.textStart = 0;
        link.textLength = 0;
        EXPECT_EQ(mrt::ToUtf8(link.ReadLinkText()), "");
        // The text is read from the owner's character records, here the first two of "go home".
        link.textLength = 2;
        EXPECT_EQ(mrt::ToUtf8(link.ReadLinkText()), "go");

        // The two reads differ without an owner: the id comes back empty, while the text throws
        // once there is a length to read.
        TM::MTX_LinkInfo orphan;
        orphan.idLength = 3;
        EXPECT_EQ(mrt::ToUtf8(orphan.ReadLinkId()), "") << "no owner";
        orphan.textLength = 1;
        EXPECT_THROW(orphan.ReadLinkText(), mrt::NullReferenceException::Throwable) << "the text needs its owner";
    }

    TEST_F(LayoutRecords, MeshBackupsReuseTheirArraysUntilABufferGrows)
    {
        const mrt::Ref<TM::TextLayoutInfo> info = mrt::New<TM::TextLayoutInfo>();
        // Room for one and for two characters. Vertex 5, written below, is thus the second vertex
        // of the second character in entry 1.
        info->meshes = {TM::MTX_MeshInfo(nullptr, 1), TM::MTX_MeshInfo(nullptr, 2)};
        for (const TM::MTX_MeshInfo& m : info->meshes)
            owned.push_back(m.mesh);
        (*info->meshes[1].positions)[5] = VE::Vector3(1.0f, 2.0f, 3.0f);
        (*info->meshes[1].vertexColors)[5] = VE::Color32(9, 9, 9, 9);

        // The returned list belongs to the layout info and is updated in place, so this one
        // reference shows the effect of each later call.
        std::vector<TM::MTX_MeshInfo>& backup = info->CopyMeshesToBackup();
        ASSERT_EQ(backup.size(), 2u);
        EXPECT_EQ((*backup[1].positions)[5].y, 2.0f);
        EXPECT_EQ((*backup[1].vertexColors)[5].r, 9);
        EXPECT_NE(backup[1].positions.Get(), info->meshes[1].positions.Get()) << "copies, not shares";
        // Only vertex data is backed up; the mesh and the indices stay empty in the copy.
        EXPECT_FALSE(backup[1].mesh);
        EXPECT_FALSE(backup[1].indices);
        // The array addresses are remembered to tell a reused array from a replaced one.
        const mrt::Array<VezozEngine::Vector3>* first0 = backup[0].positions.Get();
        const mrt::Array<VezozEngine::Vector3>* first1 = backup[1].positions.Get();

        info->CopyMeshesToBackup();
        EXPECT_EQ(backup[0].positions.Get(), first0);
        EXPECT_EQ(backup[1].positions.Get(), first1);

        // Just entry 0 grows, so only its backup arrays may be replaced; those of entry 1 must
        // stay the same objects.
        info->meshes[0].ResizeBuffers(4);
        info->CopyMeshesToBackup();
        EXPECT_NE(backup[0].positions.Get(), first0) << "the grown entry's arrays are replaced";
        EXPECT_EQ(backup[0].positions->Length(), info->meshes[0].positions->Length());
        EXPECT_EQ(backup[0].texCoords1->Length(), info->meshes[0].positions->Length());
        EXPECT_EQ(backup[1].positions.Get(), first1);
    }

    TEST_F(LayoutRecords, QuadOrderOfRecordsAndBuffers)
    {
        // A unit square whose corners all differ, so that any two swapped corners would show.
        TM::MTX_CharacterInfo c;
        c.vertexTopLeft.position = VE::Vector3(0.0f, 1.0f, 0.0f);
        c.vertexBottomLeft.position = VE::Vector3(0.0f, 0.0f, 0.0f);
        c.vertexTopRight.position = VE::Vector3(1.0f, 1.0f, 0.0f);
        c.vertexBottomRight.position = VE::Vector3(1.0f, 0.0f, 0.0f);
        // Corners are fetched by index and then written in buffer order. The test sees only the
        // outcome of both steps, so the two orders have to be changed together.
        const VE::Vector3 record[4] = {TM::MTX_QuadOrder::RecordVertex(c, 0)->position, TM::MTX_QuadOrder::RecordVertex(c, 1)->position,
                                       TM::MTX_QuadOrder::RecordVertex(c, 2)->position, TM::MTX_QuadOrder::RecordVertex(c, 3)->position};
        const mrt::Ref<mrt::Array<VE::Vector3>> buffer = mrt::Array<VE::Vector3>::New(8);
        // Starting at 4 writes the second character's quad in the buffer of eight.
        TM::MTX_QuadOrder::WriteBufferOrder(*buffer, 4, record);
        // Bottom-left, top-left, top-right, bottom-right.
        const float expected[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int32_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ((*buffer)[4 + k].x, expected[k][0]) << k;
            EXPECT_EQ((*buffer)[4 + k].y, expected[k][1]) << k;
        }
    }

    TEST_F(LayoutRecords, RestoringRewindsTheRunningState)
    {
        const mrt::Ref<RecordingText> t = NewText();
        t->layoutInfo = mrt::New<TM::TextLayoutInfo>();
        TM::WordWrapState state;

        // The second argument is what the restore returns. The third is the last character
        // handled, and the count resumes one after it: -1 gives 0, and 3 gives 4.
        t->SaveWrapState(state, -1, -1);
        t->charCount = 40;
        EXPECT_EQ(t->RestoreWrapState(state), -1);
        EXPECT_EQ(t->charCount, 0) << "saved -1 resumes at 0";

        // Line index at the end of the lines: the record's line stays, the
        // restore leaves the lines alone.
        state.line.numChars = 77;
        // One past the last line, where there is no record to save or to write back.
        t->lineNumber = static_cast<int32_t>(t->layoutInfo->lines.size());
        t->SaveWrapState(state, 5, 3);
        EXPECT_EQ(state.line.numChars, 77);
        t->layoutInfo->lines[1].numChars = 11;
        EXPECT_EQ(t->RestoreWrapState(state), 5);
        EXPECT_EQ(t->charCount, 4);
        EXPECT_EQ(t->layoutInfo->lines[1].numChars, 11);

        // A line inside the array is saved and written back.
        t->lineNumber = 1;
        t->SaveWrapState(state, 6, 6);
        EXPECT_EQ(state.line.numChars, 11);
        t->layoutInfo->lines[1].numChars = 99;
        t->RestoreWrapState(state);
        EXPECT_EQ(t->layoutInfo->lines[1].numChars, 11);

        // A style tag opened after the save is undone by the restore.
        t->styleHashStack.SetDefault(0);
        // Setting the default leaves one entry on the stack, hence the index 1 expected after the
        // restore.
        t->layoutInfo->numLinks = 1;
        t->cursorX = 10.0f;
        t->activeFontSize = 20.0f;
        t->SaveWrapState(state, 8, 8);
        t->styleHashStack.Add(4711);
        t->styleNesting.Add(TM::StyleBold);
        // Bold is tracked twice, as a nesting count and as a style bit, and the restore must
        // rewind both or they would disagree.
        t->activeStyleBits |= TM::StyleBold;
        t->layoutInfo->numLinks = 3;
        t->cursorX = 50.0f;
        t->activeFontSize = 30.0f;
        // Fields the snapshot leaves out keep their post-save values.
        t->activeAlignment = 514;
        t->activeWeight = 700;
        t->lineHeight = 12.0f;
        t->tagIndent = 4.0f;
        t->layoutWidthLimit = 80.0f;
        t->lineLastChar = 9;
        t->tagMatrix.m00 = 2.0f;
        t->RestoreWrapState(state);
        EXPECT_EQ(t->styleHashStack.index, 1);
        EXPECT_EQ(t->styleHashStack.CurrentItem(), 0);
        EXPECT_EQ(t->styleNesting.bold, 0);
        EXPECT_EQ(t->activeStyleBits & TM::StyleBold, 0);
        EXPECT_EQ(t->layoutInfo->numLinks, 1);
        EXPECT_EQ(t->cursorX, 10.0f);
        EXPECT_EQ(t->activeFontSize, 20.0f);
        // From here on the values are those set after the save, because the snapshot does not
        // carry these fields.
        EXPECT_EQ(t->activeAlignment, 514);
        EXPECT_EQ(t->activeWeight, 700);
        EXPECT_EQ(t->lineHeight, 12.0f);
        EXPECT_EQ(t->tagIndent, 4.0f);
        EXPECT_EQ(t->layoutWidthLimit, 80.0f);
        EXPECT_EQ(t->lineLastChar, 9);
        EXPECT_EQ(t->tagMatrix.m00, 2.0f);
    }

    TEST_F(LayoutRecords, RestoredStacksHoldTheirEntriesAsSaved)
    {
        const mrt::Ref<RecordingText> t = NewText();
        t->layoutInfo = mrt::New<TM::TextLayoutInfo>();
        const VE::Color32 white(255, 255, 255, 255), red(255, 0, 0, 255), blue(0, 0, 255, 255);
        // White takes place 0 and red place 1, so the index stands at 2 and red is current.
        t->colorStack.SetDefault(white);
        t->colorStack.Add(red);
        TM::WordWrapState state;
        t->SaveWrapState(state, 0, 0);
        EXPECT_EQ(t->colorStack.index, 2) << "the save leaves the live stack alone";
        // Green is 0 in red and 255 in white, so this tells the pushed colour from the default.
        EXPECT_EQ(t->colorStack.CurrentItem().g, 0);

        // Pop red and push blue into its place after the save.
        t->colorStack.Remove();
        t->colorStack.Add(blue);
        EXPECT_EQ(t->colorStack.CurrentItem().b, 255);
        t->RestoreWrapState(state);
        EXPECT_EQ(t->colorStack.index, 2);
        EXPECT_EQ(t->colorStack.CurrentItem().r, 255) << "red, as at the save";
        EXPECT_EQ(t->colorStack.CurrentItem().b, 0);

        // The snapshot is its own: a second restore gives the same.
        t->colorStack.Remove();
        t->colorStack.Add(blue);
        t->RestoreWrapState(state);
        EXPECT_EQ(t->colorStack.CurrentItem().b, 0);

        // Stacks of records with references and the growing baseline stack.
        TM::MaterialReference first;
        first.referenceIndex = 1;
        t->materialRefStack.SetDefault(first);
        t->SaveWrapState(state, 0, 0);
        TM::MaterialReference other;
        other.referenceIndex = 9;
        t->materialRefStack.Remove();
        // Replaces the bottom entry, so the old reference can only come back from the snapshot.
        t->materialRefStack.SetDefault(other);
        // Enough pushes to make the array grow after the save.
        for (int i = 0; i < 20; ++i)
            t->baselineStack.Push(1.0f);
        t->RestoreWrapState(state);
        EXPECT_EQ(t->materialRefStack.CurrentItem().referenceIndex, 1);
        // The restore rewinds the index to the empty stack but keeps the longer array; the push
        // below shows that it still works.
        EXPECT_EQ(t->baselineStack.index, 0);
        EXPECT_GE(t->baselineStack.items->Length(), 20) << "the grown array stays";
        t->baselineStack.Push(2.0f);
        EXPECT_EQ(t->baselineStack.CurrentItem(), 2.0f);
    }

    // Unlike ResizeArray, an exact power of two moves on to the next one, 4 to 8 and 1024 to 2048,
    // so there is always a record beyond the given count. Above 1024 it is again 256 more: 1025
    // gives 1281.
    TEST_F(LayoutRecords, LineRecordsGrowWithTheLargeExtents)
    {
        const struct
        {
            int32_t count, expected;
        } cases[] = {{3, 4}, {4, 8}, {1024, 2048}, {1025, 1281}};
        for (const auto& c : cases)
        {
            const mrt::Ref<RecordingText> t = NewText();
            t->layoutInfo = mrt::New<TM::TextLayoutInfo>();
            t->layoutInfo->lines[1].numChars = 5;
            t->GrowLineRecords(c.count);
            const std::vector<TM::MTX_LineRecord>& lines = t->layoutInfo->lines;
            ASSERT_EQ(static_cast<int32_t>(lines.size()), c.expected) << c.count;
            EXPECT_EQ(lines[1].numChars, 5) << "old records copied";
            // The array starts with two lines and each case grows it, so the last record is a new
            // one.
            const TM::MTX_LineRecord& added = lines.back();
            EXPECT_EQ(added.ascent, -32767.0f);
            EXPECT_EQ(added.descent, 32767.0f);
            // New records start their extents at plus and minus 2 to the 31st, whereas
            // ResetLineRecords uses 32767; the ascent and descent limits are the same in both.
            EXPECT_EQ(added.extentMin.x, 2147483648.0f);
            EXPECT_EQ(added.extentMax.y, -2147483648.0f);
            EXPECT_EQ(added.numChars, 0);
        }
        // This text was given no layout info, so there are no lines to grow.
        const mrt::Ref<RecordingText> none = NewText();
        EXPECT_THROW(none->GrowLineRecords(4), mrt::NullReferenceException::Throwable);
    }

    TEST_F(LayoutRecords, ChangeNotificationsInOrderAndEachHandlerOnce)
    {
        using N = TM::MTX_ChangeNotifications;
        using L = N::Lists;
        // The handler signatures are fixed at compile time: a changed parameter list stops the
        // build here.
        static_assert(std::is_same_v<decltype(L::materialPropertyChanged), TM::MTX_FanOutList<mrt::Ref<VE::Object>, bool>>);
        static_assert(std::is_same_v<decltype(L::dragAndDropMaterialChanged), N::ObjectPairList>);
        static_assert(std::is_same_v<decltype(L::textStylePropertyChanged), TM::MTX_FanOutList<mrt::Ref<VE::Object>, bool, bool>>);
        static_assert(std::is_same_v<decltype(L::resourcesLoaded), TM::MTX_CallbackList>);
        static_assert(std::is_same_v<decltype(L::settingsChanged), TM::MTX_CallbackList>);
        static_assert(std::is_same_v<decltype(L::textRebuilt), TM::MTX_FanOutList<mrt::Ref<VE::Object>>>);
        // Lists the members in their expected order; the loop below fails if one is moved, since
        // each offset must be greater than the one before.
        const size_t offsets[] = {offsetof(L, materialPropertyChanged),    offsetof(L, fontPropertyChanged),
                                  offsetof(L, spriteAssetPropertyChanged), offsetof(L, textMeshPropertyChanged),
                                  offsetof(L, dragAndDropMaterialChanged), offsetof(L, textStylePropertyChanged),
                                  offsetof(L, colorGradientPropertyChanged), offsetof(L, textPropertyChanged),
                                  offsetof(L, resourcesLoaded),            offsetof(L, textMeshGeometryChanged),
                                  offsetof(L, settingsChanged),            offsetof(L, textRebuilt)};
        for (size_t i = 1; i < std::size(offsets); ++i)
            EXPECT_LT(offsets[i - 1], offsets[i]) << i;

        const mrt::Ref<RecordingText> t = NewText();
        EXPECT_NO_THROW(N::TextRebuilt(t)) << "no subscriber";
        std::vector<VE::Object*> heard;
        // The handler refers to a local vector while the list is reached through a static call, so
        // it has to be removed again before the test ends.
        const mrt::Ref<mrt::Action<mrt::Ref<VE::Object>>> handler =
            mrt::Action<mrt::Ref<VE::Object>>::FromCallable([&heard](mrt::Ref<VE::Object> o) { heard.push_back(o.Get()); });
        N::TextRebuiltList().Add(handler);
        // Adding the same handler again has no effect: each raise is heard once, and a single
        // Remove is enough to silence it.
        N::TextRebuiltList().Add(handler);
        N::TextRebuilt(t);
        N::TextRebuilt(t);
        N::TextRebuiltList().Remove(handler);
        N::TextRebuilt(t);
        // Two entries for three raises, as the last one came after the removal.
        EXPECT_EQ(heard, (std::vector<VE::Object*>{t.Get(), t.Get()}));
    }
}
