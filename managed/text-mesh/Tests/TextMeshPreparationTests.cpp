/*
 * Runs a text component's character preparation on short code strings and checks what it leaves
 * behind. The fixture turns a string into a code array and hands it to PrepareCharacterArrays; the
 * tests then read the character records, the material references and the sub-meshes. These are
 * tied by index: a record's materialSlot picks a reference, and the sub-mesh at that same index
 * carries the reference's material. The rest covers limits, such as characters per reference,
 * buffer sizes, and what a second preparation keeps from the first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/text-mesh/Tests/MeshTextTestSupport.h"

namespace TextMeshPreparationTestsFile
{
    using namespace TextMeshTest;

    class Preparation : public MeshTextFixture
    {
    protected:
        void SetUp() override
        {
            MeshTextFixture::SetUp();
            font = NewFont("Main", {'a', 'b', '<', '>', 9633});
            text = NewMeshText(font);
        }
        int32_t Prepare(const std::u32string& s)
        {
            // Kept in a member because preparation writes replacement codes back into this array,
            // and a test reads them there afterwards.
            points = Codes(s);
            // The result is the number of records, not of codes: "a<sprite=1>b" gives 3.
            return text->PrepareCharacterArrays(points);
        }
        // The reference points into the record vector, which a later Prepare may resize, so fetch
        // it anew after each call. The index is not checked.
        const TM::MTX_CharacterInfo& Record(int32_t i) { return text->layoutInfo->characters[static_cast<size_t>(i)]; }
        const TM::MaterialReference& Ref(int32_t k) { return text->materialRefs[static_cast<size_t>(k)]; }
        // Reads just the first n records, because the vector is usually longer than the text and
        // what lies beyond n is not part of the result.
        std::u32string RecordCodes(int32_t n)
        {
            std::u32string codes;
            for (int32_t i = 0; i < n; ++i)
                codes += static_cast<char32_t>(Record(i).code);
            return codes;
        }
        // A sprite's number is its place in the list. The unicodes may repeat: {0, 0} makes two
        // records with the same name and hash that differ by position alone.
        mrt::Ref<TM::MTX_SpriteAssetData> NewSheet(const char* name, std::initializer_list<int32_t> unicodes)
        {
            mrt::Ref<TM::MTX_SpriteAssetData> sheet = NewAsset<TM::MTX_SpriteAssetData>(name);
            sheet->material = PlainMaterial(name);
            for (int32_t code : unicodes)
            {
                mrt::Ref<TM::MTX_SpriteRecord> record = mrt::New<TM::MTX_SpriteRecord>();
                record->unicode = code;
                record->spriteName = mrt::Str(std::to_string(code));
                record->spriteNameHash = TM::SimpleTextHash(record->spriteName);
                sheet->spriteRecords->Add(record);
            }
            return sheet;
        }
        // Asks the engine's own conversion to bool, since a reference can still be non-null after
        // its object was destroyed.
        static bool Alive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Implicit(o); }

        mrt::Ref<TM::MTX_FontAssetData> font;
        mrt::Ref<LayoutRecordingMeshText> text;
        mrt::Ref<mrt::Array<int32_t>> points;
    };

    TEST_F(Preparation, AnEmptyBufferMakesOnlyTheComponentsReference)
    {
        text->layoutInfo->characters.assign(4, TM::MTX_CharacterInfo());
        // A marker that any write to the first record would overwrite.
        text->layoutInfo->characters[0].code = u'Q';
        // The entry starts without vertex buffers, so the ones found below were made by the
        // preparation itself.
        text->layoutInfo->meshes.assign(1, TM::MTX_MeshInfo());
        EXPECT_EQ(Prepare(U""), 0);
        EXPECT_EQ(Record(0).code, u'Q') << "no record written";
        EXPECT_EQ(text->layoutInfo->numMaterials, 1);
        EXPECT_EQ(Ref(0).renderMaterial.Get(), text->sharedMaterial.Get());
        EXPECT_EQ(Ref(0).useCount, 0);
        ASSERT_TRUE(text->layoutInfo->meshes[0].positions);
        EXPECT_EQ(text->layoutInfo->meshes[0].positions->Length(), 4) << "made for one character";
    }

    // A recognised tag leaves no record, a refused one leaves a record for each of its characters.
    // In the last case all five codes are recorded but just a, b and a are counted, since the
    // space and the zero-width space need no quad.
    TEST_F(Preparation, TagsSpacesAndCountsAsTheWalkRecordsThem)
    {
        struct Case
        {
            std::u32string input;
            bool tags;
            std::u32string records;
            int32_t counted;
        };
        const Case cases[] = {
            {U"<b>a", true, U"a", 1},
            {U"<qq>a", true, U"<qq>a", 5},  // refused: its '<' is a glyph; 'q' is missing and drawn as 9633
            {U"<b>", false, U"<b>", 3},
            {U"a b\u200Ba", true, U"a b\u200Ba", 3},
        };
        for (const Case& c : cases)
        {
            text->tagsEnabled = c.tags;
            const int32_t n = Prepare(c.input);
            std::u32string expected = c.records;
            // The table keeps 'q' for readability; the records hold the replacement, so it is
            // swapped in before comparing.
            for (char32_t& ch : expected)
                if (ch == U'q')
                    ch = 9633;
            EXPECT_EQ(n, static_cast<int32_t>(expected.size())) << c.tags;
            EXPECT_EQ(RecordCodes(n), expected);
            EXPECT_EQ(Ref(0).useCount, c.counted);
        }
    }

    TEST_F(Preparation, ASpriteTagWritesOneRecordInTheSheetsReference)
    {
        // Both sprites have unicode 0, so only the index in the tag can tell them apart.
        text->spriteSheet = NewSheet("Icons", {0, 0});
        const int32_t n = Prepare(U"a<sprite=1>b");
        ASSERT_EQ(n, 3);
        // The code is 0xE000 plus the sprite number 1, not the unicode 0 stored in the sheet's
        // record.
        EXPECT_EQ(Record(1).code, 0xE001);
        EXPECT_EQ(Record(1).elementKind, TM::TextElementKind::Sprite);
        EXPECT_EQ(Record(1).spriteNumber, 1);
        EXPECT_EQ(Record(1).materialSlot, 1);
        EXPECT_EQ(Ref(1).renderMaterial.Get(), text->spriteSheet->material.Get());
        EXPECT_EQ(Record(2).materialSlot, 0) << "back to the material before the tag";
        EXPECT_EQ(text->layoutInfo->numSprites, 1);
        EXPECT_EQ(text->layoutInfo->numMaterials, 2);
        ASSERT_TRUE(Alive(text->subMeshes[1]));
        EXPECT_EQ(text->subMeshes[1]->GetSharedMaterial().Get(), text->spriteSheet->material.Get());
    }

    TEST_F(Preparation, FallbackCharactersGetTheirOwnReferenceAndTheNextReturns)
    {
        const mrt::Ref<TM::MTX_FontAssetData> fallback = NewFont("Fallback", {'x'});
        font->fallbackFonts->Add(fallback);
        // Without matching, the reference uses the fallback font's own material; with it, another
        // one made for the pairing. Slots and fonts must come out the same both ways.
        for (const bool match : {false, true})
        {
            settings->matchFallbackMaterials = match;
            ASSERT_EQ(Prepare(U"axa"), 3);
            EXPECT_EQ(Record(1).font.Get(), fallback.Get());
            EXPECT_EQ(Record(1).materialSlot, 1);
            EXPECT_TRUE(Ref(1).isFallback);
            EXPECT_EQ(Ref(1).fallbackSource.Get(), font->material.Get());
            EXPECT_EQ(Ref(1).renderMaterial.Get() != fallback->material.Get(), match) << "a derived material when matching";
            EXPECT_EQ(Record(2).font.Get(), font.Get());
            // The second 'a' goes back to slot 0 instead of opening a third reference.
            EXPECT_EQ(Record(2).materialSlot, 0);
            EXPECT_EQ(text->subMeshes[1]->GetSharedMaterial().Get(), Ref(1).renderMaterial.Get());
        }
    }

    // The replacement is tried in steps: the code from the settings, with 0 meaning 9633, and then
    // a space if the font lacks that too. Only the step to the space logs a warning, and the
    // settings can silence it.
    TEST_F(Preparation, MissingCharactersAreReplacedInTheBuffer)
    {
        const mrt::Ref<TM::MTX_FontAssetData> bare = NewFont("Bare", {'a', ' '});
        struct Case
        {
            mrt::Ref<TM::MTX_FontAssetData> font;
            int32_t missingCode;
            bool suppress;
            int32_t expected;
            size_t warnings;
        };
        const Case cases[] = {
            {font, 0, false, 9633, 0},
            {font, 'b', false, 'b', 0},
            {bare, 0, false, 32, 1},
            {bare, 0, true, 32, 0},
        };
        for (const Case& c : cases)
        {
            text->fontAsset = c.font;
            // Font and material are switched together so that the component's own reference stays
            // a matching pair.
            text->sharedMaterial = c.font->material;
            settings->missingGlyphCode = c.missingCode;
            settings->suppressWarnings = c.suppress;
            // Empties the log, so that the count below covers this preparation alone.
            TakeLog();
            ASSERT_EQ(Prepare(U"\u4E00a"), 2);
            EXPECT_EQ((*points)[0], c.expected) << c.missingCode << c.suppress;
            EXPECT_EQ(Record(0).code, c.expected);
            const std::vector<std::string> log = TakeLog();
            ASSERT_EQ(log.size(), c.warnings);
            if (c.warnings)
            {
                // 19968 is 0x4E00 in decimal: the warning names the character that was missing,
                // not its replacement.
                EXPECT_NE(log[0].find("19968"), std::string::npos) << log[0];
            }
        }
    }

    // At four vertices a character, 16383 characters make 65532 vertices; one more would make
    // 65536. The 16384th character therefore opens a new reference.
    TEST_F(Preparation, AReferenceTakesAtMost16383Characters)
    {
        ASSERT_EQ(Prepare(std::u32string(16384, U'a')), 16384);
        EXPECT_EQ(text->layoutInfo->numMaterials, 2);
        EXPECT_EQ(Ref(0).useCount, 16383);
        EXPECT_EQ(Ref(1).useCount, 1);
        EXPECT_NE(Ref(1).renderMaterial.Get(), font->material.Get()) << "a copy of the material";
        EXPECT_TRUE(Alive(text->subMeshes[1]));
        EXPECT_FALSE(Alive(text->subMeshes[2]));
    }

    TEST_F(Preparation, FortyThousandFallbackCharactersStayInsideTheReferencesAndTheirCopiesGo)
    {
        const mrt::Ref<TM::MTX_FontAssetData> fallback = NewFont("Fallback", {'x'});
        font->fallbackFonts->Add(fallback);
        // No 'x' is in the main font, so slot 0 stays unused and the characters split as 16383 +
        // 16383 + 7234 over the fallback's reference and two copies.
        ASSERT_EQ(Prepare(std::u32string(40000, U'x')), 40000);
        // The reference array has a fixed 32 places, and the number in use must stay within it
        // however long the text is.
        EXPECT_EQ(text->materialRefs.size(), 32u);
        EXPECT_LE(text->layoutInfo->numMaterials, 32);
        EXPECT_EQ(text->layoutInfo->numMaterials, 4) << "own, fallback and two overflow copies";
        int32_t counted = 0;
        for (int32_t k = 0; k < text->layoutInfo->numMaterials; ++k)
            counted += Ref(k).useCount;
        EXPECT_EQ(counted, 40000);
        ASSERT_EQ(text->OverflowCopies().size(), 2u);
        // Holding the copies here lets the test ask about them after their owner is gone.
        std::vector<mrt::Ref<VE::Material>> copies;
        for (const auto& [key, copy] : text->OverflowCopies())
            copies.push_back(copy);
        Prepare(std::u32string(40000, U'x'));
        EXPECT_EQ(text->OverflowCopies().size(), 2u) << "made once";
        DestroyNow(text->get_gameObject());
        for (const mrt::Ref<VE::Material>& copy : copies)
            EXPECT_FALSE(Alive(copy));
    }

    TEST_F(Preparation, BuffersAndRecordsKeepTheirBlockSizes)
    {
        struct Case
        {
            int32_t capacity;
            int32_t characters;
            int32_t expectedCapacity;
        };
        // Growth goes to the next power of two up to 1024 and adds 256 beyond it: 5 gives 8, 1500
        // gives 1756. With 2048 places and 100 used, more than 256 are free, so the buffer shrinks
        // to 256.
        const Case cases[] = {{4, 5, 8}, {4, 1500, 1756}, {2048, 100, 256}, {8, 8, 8}};
        for (const Case& c : cases)
        {
            text->layoutInfo->meshes.assign(1, TM::MTX_MeshInfo(text->mesh, c.capacity));
            Prepare(std::u32string(static_cast<size_t>(c.characters), U'a'));
            // Four positions belong to each character, so the length is divided to compare in
            // characters.
            EXPECT_EQ(text->layoutInfo->meshes[0].positions->Length() / 4, c.expectedCapacity) << c.capacity << " -> " << c.characters;
        }
        // Ten characters leave 990 of 1000 records free, which shrinks the array, but exactly 256
        // of 266 free, which does not.
        for (const auto& [before, after] : {std::pair{1000, 256}, std::pair{266, 266}})
        {
            text->layoutInfo->characters.assign(static_cast<size_t>(before), TM::MTX_CharacterInfo());
            Prepare(U"aaaaaaaaaa");
            EXPECT_EQ(text->layoutInfo->characters.size(), static_cast<size_t>(after)) << before;
        }
    }

    TEST_F(Preparation, PartsBeyondTheReferencesAreZeroedNotDestroyed)
    {
        font->fallbackFonts->Add(NewFont("First", {'x'}));
        font->fallbackFonts->Add(NewFont("Second", {'w'}));
        ASSERT_EQ(Prepare(U"axw"), 3);
        ASSERT_EQ(text->layoutInfo->numMaterials, 3);
        (*text->layoutInfo->meshes[2].positions)[0] = VE::Vector3(5, 5, 5);
        // References 1 and 2 fall out of use, but their sub-meshes stay for later texts. Their old
        // vertices must be cleared, or the previous characters would still be drawn.
        Prepare(U"a");
        EXPECT_EQ(text->layoutInfo->numMaterials, 1);
        for (size_t k : {1u, 2u})
        {
            ASSERT_TRUE(Alive(text->subMeshes[k])) << k;
            EXPECT_EQ((*text->layoutInfo->meshes[k].positions)[0], VE::Vector3(0, 0, 0)) << k;
            EXPECT_EQ(text->subMeshes[k]->GetPartMesh()->get_vertices()->Length(), text->layoutInfo->meshes[k].positions->Length())
                << "uploaded";
        }
    }

    TEST_F(Preparation, ASizePassOnlyCountsAndALinkedTargetIsEmptiedFirst)
    {
        text->spriteSheet = NewSheet("Icons", {0});
        // A full preparation first, to leave two references and one sprite that the size pass must
        // not disturb.
        Prepare(U"a<sprite=0>");
        text->isSizePass = true;
        // Cleared so that finding it set afterwards proves the call did it.
        text->inputDirty = false;
        const int32_t capacity = text->layoutInfo->meshes[0].positions->Length();
        EXPECT_EQ(Prepare(U"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), 46);
        // The flag lasts for one call, so the next Prepare does the full work again.
        EXPECT_FALSE(text->isSizePass);
        EXPECT_TRUE(text->inputDirty);
        EXPECT_EQ(text->layoutInfo->numMaterials, 2);
        EXPECT_EQ(text->layoutInfo->numSprites, 1);
        EXPECT_EQ(text->layoutInfo->meshes[0].positions->Length(), capacity);

        const mrt::Ref<LayoutRecordingMeshText> target = NewMeshText(font, "Target");
        target->set_Text(mrt::Str("overflow"));
        // Cleared after the text is set, so that only builds caused by the preparation are
        // counted.
        target->builds.clear();
        text->linkedText = target;
        Prepare(U"a");
        EXPECT_EQ(target->get_Text()->ToUtf8(), "");
        EXPECT_EQ(target->builds.size(), 1u);
    }
}
