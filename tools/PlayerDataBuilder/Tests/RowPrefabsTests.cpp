/*
 * Loads row prefabs through a running player and checks that the references on their scripts came
 * back set, along with some object names, sprites and counts. Each of the two tests starts the
 * player on the widget check data, loads prefabs by the path constants shared with the builder,
 * takes the script of an expected type and stops the player at the end. Assertions guard the
 * pointers that later lines follow, while plain expectations let the remaining rows be checked
 * after a failure. A part renamed or added in the builder's rows may need a matching change here.
 */
#include <gtest/gtest.h>

#include "game/ui/lists/AchievementViews.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/ui/lists/OfferEntryView.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/lists/ProgressEntries.h"
#include "game/ui/lists/ResearchRows.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/widgets/StaffCard.h"
#include "game/ui/lists/TopicEntryView.h"
#include "game/ui/widgets/IconWidget.h"
#include "game/ui/widgets/PriceTag.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Core/Image.h"
#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace RowPrefabsTestsFile
{
    namespace R = PlayerDataBuild::Rows;
    using PlayerDataTest::LoadPrefab;
    using PlayerDataTest::ScriptOn;

    // An image that is missing or has no sprite gives an empty string, so the comparison with an
    // expected name fails and reports it instead of following a null pointer.
    std::string SpriteName(const mrt::Ref<VezozEngine::UI::Image>& image)
    {
        return image && image->get_sprite() ? mrt::ToUtf8(image->get_sprite()->get_name()) : std::string();
    }

    // Each row prefab reads back through the transfer with every reference
    // its row reads set, its click button named "RowButton".
    TEST(RowPrefabs, EachRowReadsBackWithEveryReferenceItsRowReads)
    {
        // An assertion, since loading prefabs below depends on a player that came up completely.
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));

        const mrt::Ref<Game::GenreEntryView> genre = ScriptOn<Game::GenreEntryView>(LoadPrefab(R::kGenreRowPath));
        ASSERT_TRUE(genre);
        // The order inside the condition matters: the icon is tested before its image is read
        // through it. The assertion also covers the button, text and image that the next lines
        // dereference.
        ASSERT_TRUE(genre->button && genre->nameText && genre->icon && genre->icon->image);
        EXPECT_EQ(mrt::ToUtf8(genre->button->get_name()), "RowButton");
        EXPECT_EQ(SpriteName(genre->icon->image), "genre_icon_action");
        EXPECT_TRUE(genre->nameText->get_FontAsset());

        const mrt::Ref<Game::GenreChip> chip = ScriptOn<Game::GenreChip>(LoadPrefab(R::kGenreChipPath));
        ASSERT_TRUE(chip);
        EXPECT_TRUE(chip->gradeText && chip->marker && chip->group && chip->icon);
        EXPECT_EQ(SpriteName(chip->icon), "genre_icon_puzzle");

        const mrt::Ref<Game::PlatformEntryView> platform = ScriptOn<Game::PlatformEntryView>(LoadPrefab(R::kPlatformRowPath));
        ASSERT_TRUE(platform);
        // Seven texts go through one check. A failure does not say which one was unset, but the
        // loop carries on and reports the others too.
        for (const auto& text : {platform->nameText, platform->label1Text, platform->figureText, platform->label2Text, platform->shareText,
                                 platform->label3Text, platform->priceText})
            EXPECT_TRUE(text);
        EXPECT_TRUE(platform->button && platform->icon && platform->priceBlock);
        EXPECT_EQ(SpriteName(platform->icon), "platform_alt_pc");
        ASSERT_TRUE(platform->buyButton);
        EXPECT_EQ(mrt::ToUtf8(platform->buyButton->get_name()), "BuyButton");
        ASSERT_TRUE(platform->fitIndicator);
        EXPECT_TRUE(platform->fitIndicator->first && platform->fitIndicator->second && platform->fitIndicator->third);
        ASSERT_TRUE(platform->genreChips && platform->genreChips->rows);
        // The count is asserted before the walk: an empty list would pass the loop below without
        // checking a single chip.
        ASSERT_EQ(platform->genreChips->rows->Count(), 6) << "one chip per genre";
        for (const mrt::Ref<Game::GenreChip>& c : *platform->genreChips->rows)
            EXPECT_TRUE(c && c->gradeText && c->marker && c->group && c->icon);
        // The price text must be a direct child of the block, compared by object identity.
        // Switching the block off then hides the price with it; a text placed beside the block
        // would stay visible.
        EXPECT_EQ(platform->priceText->get_transform()->get_parent()->get_gameObject().Get(), platform->priceBlock.Get())
            << "the price sits in the block that hides it";

        const mrt::Ref<Game::TopicEntryView> topic = ScriptOn<Game::TopicEntryView>(LoadPrefab(R::kTopicRowPath));
        ASSERT_TRUE(topic);
        EXPECT_TRUE(topic->button && topic->nameText && topic->icon && topic->lockObject);
        // Asserted apart from the other parts, because the next line reads the three marks through
        // it.
        ASSERT_TRUE(topic->gradeIndicator);
        EXPECT_TRUE(topic->gradeIndicator->first && topic->gradeIndicator->second && topic->gradeIndicator->third);

        const mrt::Ref<Game::StaffEntryView> staff = ScriptOn<Game::StaffEntryView>(LoadPrefab(R::kStaffRowPath));
        // The script is tested first, then its button and card, so a prefab without the script
        // stops here rather than at the card's fields.
        ASSERT_TRUE(staff && staff->button && staff->card);
        ASSERT_TRUE(staff->card->fireButton);
        EXPECT_EQ(mrt::ToUtf8(staff->card->fireButton->get_name()), "FireButton");
        EXPECT_TRUE(staff->card->contentRoot && staff->card->nameText && staff->card->salaryAmountText);

        // The applicant's card is checked for a silhouette image where the staff card above is
        // checked for a fire button.
        const mrt::Ref<Game::ApplicantEntryView> applicant = ScriptOn<Game::ApplicantEntryView>(LoadPrefab(R::kApplicantRowPath));
        ASSERT_TRUE(applicant && applicant->button && applicant->card);
        EXPECT_TRUE(applicant->card->silhouetteImage && applicant->card->salaryAmountText);
        const mrt::Ref<Game::TextEntryView> text = ScriptOn<Game::TextEntryView>(LoadPrefab(R::kTextRowPath));
        EXPECT_TRUE(text && text->button && text->text);
        const mrt::Ref<Game::LabelEntryView> label = ScriptOn<Game::LabelEntryView>(LoadPrefab(R::kLabelRowPath));
        EXPECT_TRUE(label && label->button && label->text);
        const mrt::Ref<Game::AchievementView> achievement = ScriptOn<Game::AchievementView>(LoadPrefab(R::kAchievementViewPath));
        ASSERT_TRUE(achievement);
        EXPECT_TRUE(achievement->icon && achievement->nameText && achievement->descriptionText);
        ASSERT_TRUE(achievement->unlockedMaterial && achievement->lockedMaterial);
        EXPECT_EQ(mrt::ToUtf8(achievement->lockedMaterial->get_name()), "Achievement Locked");
        // Having both materials set is not enough: if the two references led to the same material,
        // locked and unlocked achievements would look alike.
        EXPECT_NE(achievement->unlockedMaterial.Get(), achievement->lockedMaterial.Get());
        StopPlayer();
    }

    // True only when the tag itself and both its labels are set. The tag is tested first, so a row
    // without one gives false and can be passed in unchecked.
    bool HasPrice(const mrt::Ref<Game::PriceTag>& price) { return price && price->cashLabel && price->pointsLabel; }

    // The offer, research, progress and remaining simple rows, each with
    // every reference its row reads set.
    TEST(RowPrefabs, TheListRowsReadBackWithTheirPartsAndButtons)
    {
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));

        // The simple form's parts, and the detailed form's with its platform block and buy button.
        {
            // The braces keep this offer apart from the next one, which uses the same variable
            // name for the other form.
            const mrt::Ref<Game::OfferEntryView> offer = ScriptOn<Game::OfferEntryView>(LoadPrefab(R::kOfferRowPath));
            ASSERT_TRUE(offer);
            for (const auto& text : {offer->nameText, offer->amountAText, offer->amountBText, offer->figure1Text, offer->figure2Text, offer->countText})
                EXPECT_TRUE(text);
            EXPECT_TRUE(offer->button);
            // Either part being set fails this check, because the condition inside is true as soon
            // as one of them is. The detailed form below must have both.
            EXPECT_FALSE(offer->platformBlock || offer->buyButton) << "the simple form has no platform";
        }
        {
            const mrt::Ref<Game::OfferEntryView> offer = ScriptOn<Game::OfferEntryView>(LoadPrefab(R::kDetailedOfferRowPath));
            ASSERT_TRUE(offer);
            for (const auto& text : {offer->nameText, offer->descriptionText, offer->amountAText, offer->amountBText, offer->topicLineText,
                                     offer->detailsText, offer->percentText, offer->platformLineText})
                EXPECT_TRUE(text);
            EXPECT_TRUE(offer->button && offer->platformBlock && offer->platformIcon);
            // The block must exist and yet be off by its own flag, so its presence is checked
            // above before the flag is read.
            EXPECT_FALSE(offer->platformBlock->get_activeSelf()) << "the detailed form turns it on";
            ASSERT_TRUE(offer->buyButton);
            EXPECT_EQ(mrt::ToUtf8(offer->buyButton->get_name()), "BuyButton");
        }
        // The reads above ask for the common view type and do not show which variant a prefab
        // carries. These two lines pin the simple form to the first variant and the detailed form
        // to the second.
        EXPECT_TRUE(ScriptOn<Game::OfferEntryViewVariant1>(LoadPrefab(R::kOfferRowPath)));
        EXPECT_TRUE(ScriptOn<Game::OfferEntryViewVariant2>(LoadPrefab(R::kDetailedOfferRowPath)));

        // These six prefabs share the parts of one base row, so one loop covers them. What a kind
        // adds of its own is checked after the loop.
        const char* const researchRows[] = {R::kResearchRowPath, R::kResearchLevelRowPath, R::kProjectFeatureRowPath, R::kFeatureTypeRowPath,
                                            R::kResearchCostRowPath, R::kStaffActionRowPath};
        for (const char* path : researchRows)
        {
            // Adds the prefab's path to failures reported inside this pass, since the checks read
            // the same for the six rows.
            SCOPED_TRACE(path);
            const mrt::Ref<Game::ResearchRowBase> row = ScriptOn<Game::ResearchRowBase>(LoadPrefab(path));
            // A row without the script ends the whole test here, not just this pass, so the
            // remaining paths are then not tried.
            ASSERT_TRUE(row);
            EXPECT_TRUE(row->button && row->nameText && row->icon && row->marker && HasPrice(row->price));
            EXPECT_EQ(mrt::ToUtf8(row->button->get_name()), "RowButton");
        }
        // The prefab is loaded again under its own type to reach the fields the base row does not
        // offer.
        const auto feature = ScriptOn<Game::ProjectFeatureEntryView>(LoadPrefab(R::kProjectFeatureRowPath));
        EXPECT_TRUE(feature && feature->priceObject && feature->priceText);
        const auto type = ScriptOn<Game::FeatureTypeEntryView>(LoadPrefab(R::kFeatureTypeRowPath));
        EXPECT_TRUE(type && type->priceText);
        const auto cost = ScriptOn<Game::ResearchCostEntryView>(LoadPrefab(R::kResearchCostRowPath));
        EXPECT_TRUE(cost && cost->descriptionText && cost->detailsText && cost->picture);
        const auto action = ScriptOn<Game::StaffActionEntryView>(LoadPrefab(R::kStaffActionRowPath));
        ASSERT_TRUE(action && action->requirementRows);
        // The loop below indexes exactly four lines, so another count must stop the test before
        // it.
        ASSERT_EQ(action->requirementRows->Count(), 4);
        for (int i = 0; i < 4; ++i)
        {
            const mrt::Ref<Game::RequirementRow>& line = (*action->requirementRows)[i];
            ASSERT_TRUE(line && line->labelText && line->gradeText);
            // Line i must carry key i of the shared table. If the lines for keys 0 and 1 were
            // swapped, both positions would fail, although their texts are set.
            EXPECT_EQ(mrt::ToUtf8(line->key), mrt::ToUtf8(mrt::Str(Game::ResearchItem::kGroupKeys[i]))) << "the keys the grades carry";
        }

        const auto item = ScriptOn<Game::ItemProgressEntry>(LoadPrefab(R::kItemProgressRowPath));
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->icon && item->fill && item->titleText && item->valueText && item->doneObject);
        // The reference being set does not show how the image is drawn, so its type is checked as
        // well: the progress fill must be Filled.
        EXPECT_EQ(item->fill->get_type(), VezozEngine::UI::Image::Type::Filled);
        const auto staff = ScriptOn<Game::StaffProgressEntry>(LoadPrefab(R::kStaffProgressRowPath));
        // The face is asserted here because its three images are read through it two lines down.
        ASSERT_TRUE(staff && staff->face);
        EXPECT_TRUE(staff->fill && staff->titleText && staff->valueText && staff->doneObject);
        EXPECT_TRUE(staff->face->faceImage && staff->face->specialtyBadge && staff->face->specialtyIcon);

        const auto achievement = ScriptOn<Game::AchievementEntryView>(LoadPrefab(R::kAchievementRowPath));
        // This row wraps an achievement view, so the texts and materials are reached through the
        // nested view, while the button belongs to the row.
        ASSERT_TRUE(achievement && achievement->button && achievement->view);
        EXPECT_TRUE(achievement->view->icon && achievement->view->nameText && achievement->view->unlockedMaterial && achievement->view->lockedMaterial);
        const auto count = ScriptOn<Game::IconCountEntryView>(LoadPrefab(R::kIconCountRowPath));
        EXPECT_TRUE(count && count->button && count->countText && count->icon && count->marker);
        const auto option = ScriptOn<Game::ProjectOptionEntryView>(LoadPrefab(R::kProjectOptionRowPath));
        EXPECT_TRUE(option && option->button && option->text);
        const auto label = ScriptOn<Game::EnumLabelEntryView>(LoadPrefab(R::kEnumLabelRowPath));
        EXPECT_TRUE(label && label->button && label->text);
        const auto priced = ScriptOn<Game::PricedItemEntryView>(LoadPrefab(R::kPricedItemRowPath));
        // The price goes last and through the helper, which checks the tag together with its two
        // labels.
        EXPECT_TRUE(priced && priced->button && priced->firstText && priced->secondText && HasPrice(priced->price));
        const auto localized = ScriptOn<Game::LocalizedPricedEntryView>(LoadPrefab(R::kLocalizedPricedRowPath));
        EXPECT_TRUE(localized && localized->button && localized->nameText && localized->descriptionText && HasPrice(localized->price));
        const auto slot = ScriptOn<Game::SlotMenuButton>(LoadPrefab(R::kSlotMenuButtonPath));
        // The button is reached through an accessor here, not a field, and its object is expected
        // to be called "MenuButton" where the research rows use "RowButton".
        ASSERT_TRUE(slot && slot->get_Button());
        EXPECT_EQ(mrt::ToUtf8(slot->get_Button()->get_name()), "MenuButton");
        StopPlayer();
    }
}
