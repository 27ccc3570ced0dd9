/*
 * Fills one list entry from a released game. SetModel averages the review scores and hands the
 * mean to Show, which writes the texts, icons and badge, has BuildRows make a new set of figure
 * rows, then fills those rows through SetRow. The text, icon and row helpers skip a target that is
 * not there, so a partly wired view still shows the rest. Session, sprites and platform catalog
 * come from the view's own fields first and from RunningGame otherwise.
 */
#include "game/ui/widgets/ReleasedGameDetailView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/data/Topic.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/DisplayTexts.h"
#include "game/ui/widgets/IconRegistry.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;

    namespace
    {
        const mrt::Ref<TallowinCommonCore::Logger>& DetailLog()
        {
            // The reference is allocated once, on first use, and is not freed, so no destructor
            // runs for it at program exit.
            static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<ReleasedGameDetailView>());
            return *s_Log;
        }
        void SetText(const mrt::Ref<VE::TextMesh::MTX_TextBase>& text, const mrt::Ref<mrt::String>& value)
        {
            if (text)
                VE::TextMesh::RtlTextSetter::SetCanvasText(text, value);
        }
        void SetIcon(const mrt::Ref<VE::UI::Image>& image, const mrt::Ref<VE::Sprite>& sprite)
        {
            if (!image)
                return;
            image->set_sprite(sprite);
            // A null sprite switches the image off rather than leaving a blank box; a later call
            // with a sprite switches it on again.
            image->set_enabled(sprite != nullptr);
        }
    }

    ReleasedGameDetailView::ReleasedGameDetailView() : rows(mrt::New<Rows>()) {}

    mrt::Ref<mrt::String> ReleasedGameDetailView::RowKey(int32_t kind)
    {
        // The seven kinds 0 to 6 index the key table; -1 or kCount itself (7) gives the empty
        // string instead of reading outside it.
        return kind >= 0 && kind < DetailRowKind::kCount ? mrt::Str(std::u16string_view(DisplayTexts::kDetailRowKeys[kind])) : mrt::String::Empty();
    }

    mrt::Ref<KindRow> ReleasedGameDetailView::Row(int32_t kind) const
    {
        mrt::Ref<KindRow> row;
        return rows->TryGetValue(kind, row) ? row : nullptr;
    }

    void ReleasedGameDetailView::SetRow(int32_t kind, const mrt::Ref<mrt::String>& text)
    {
        // A kind without a row is skipped, so Show can fill figures without checking whether
        // BuildRows found a template.
        if (const mrt::Ref<KindRow> row = Row(kind))
            row->SetText(text);
    }

    void ReleasedGameDetailView::SetModel(const mrt::Ref<GameProject>& project)
    {
        double sum = 0;
        int32_t count = 0;
        // Null reviews count in neither the sum nor the divisor: scores 7 and 8 beside a null
        // entry give 15 / 2 = 7.5.
        if (project && project->reviews)
            for (const mrt::Ref<GameReview>& review : *project->reviews)
                if (review)
                {
                    sum += review->score;
                    ++count;
                }
        // Without a review there is no average; the score shows as none.
        Show(project, count > 0 ? sum / count : 0.0);
        // Show returns early for a null project, but the selection and the button are still reset
        // from here on.
        SetSelected(false);
        const mrt::Ref<IGameSession> d = director ? director : RunningGame::Director();
        if (button)
            button->SetInteractable(d && d->ReleasedRowsTakeTaps());
    }

    void ReleasedGameDetailView::BuildRows()
    {
        // Cleared ahead of the early returns below, so a missing container or template leaves no
        // stale rows for SetRow to write to.
        rows->Clear();
        if (!rowsContainer)
            return;
        const mrt::Ref<mrt::List<mrt::Ref<KindRow>>> found = mrt::New<mrt::List<mrt::Ref<KindRow>>>();
        // False leaves inactive rows out of the search, so the template has to be active in the
        // container at this point.
        rowsContainer->get_gameObject()->GetComponentsInChildren<KindRow>(false, found);
        if (found->Count() == 0)
        {
            DetailLog()->Error(mrt::Str(DisplayTexts::kNoRowTemplateError));
            return;
        }
        const mrt::Ref<KindRow> prototype = (*found)[0];
        // Counting down keeps the remaining indices valid even if a child leaves the container at
        // once. The template is spared because the copies below are made from it.
        for (int32_t i = rowsContainer->get_childCount() - 1; i >= 0; --i)
        {
            const mrt::Ref<VE::GameObject> child = rowsContainer->GetChild(i)->get_gameObject();
            if (child.Get() != prototype->get_gameObject().Get())
                VE::Object::Destroy(child);
        }
        // With the template moved under the view itself and hidden, the container is left to the
        // copies.
        prototype->get_transform()->SetParent(get_transform());
        prototype->get_gameObject()->SetActive(false);
        // Copies are added in enum order, which makes that order the one the rows have in the
        // container, from Figure to Count.
        for (int32_t kind = 0; kind < DetailRowKind::kCount; ++kind)
        {
            const mrt::Ref<KindRow> row = VE::Object::Instantiate(prototype, rowsContainer);
            row->get_transform()->set_localScale(VE::Vector3(1, 1, 1));
            // The template was hidden above, so its copy has to be switched on.
            row->get_gameObject()->SetActive(true);
            row->SetHeader(StaticHelpers::LocaGet(RowKey(kind)));
            // A copy keeps the scene's references only; the lookup is the view's.
            if (!row->sprites)
                row->sprites = sprites ? sprites : IconRegistry::GameAssets();
            // Without any lookup the row still gets its heading and its text, but no kind.
            if (row->sprites)
                row->SetKind(kind);
            rows->Set(kind, row);
        }
    }

    void ReleasedGameDetailView::Show(const mrt::Ref<GameProject>& project, double score)
    {
        // A null project leaves whatever the view showed before.
        if (!project)
            return;
        const mrt::Ref<IGameSession> d = director ? director : RunningGame::Director();
        const mrt::Ref<Company> company = d ? d->GetCompany() : nullptr;
        const mrt::Ref<ISpriteLookup> lookup = sprites ? sprites : IconRegistry::GameAssets();
        const mrt::Ref<PlatformCatalog> c = catalog ? catalog : RunningGame::LoadedPlatforms();
        const mrt::Ref<GameDate> date = Company::WeeksToDate(project->releaseWeek);

        SetText(nameText, project->name ? project->name : mrt::String::Empty());
        SetIcon(genreIcon, GetGenreIcon(lookup.Get(), project->genre.Get()));
        SetIcon(topicIcon, GetTopicIcon(lookup.Get(), project->topic.Get()));
        // For a game with one genre the whole object is hidden, so its icon need not be touched.
        if (secondGenreObject)
            secondGenreObject->SetActive(project->secondGenre != nullptr);
        if (project->secondGenre)
            SetIcon(secondGenreIcon, GetGenreIcon(lookup.Get(), project->secondGenre.Get()));

        std::u16string platforms;
        if (project->platforms)
            for (int32_t i = 0; i < project->platforms->Count(); ++i)
            {
                // The separator goes before each entry except the first, so three platforms are
                // joined by two separators.
                if (i > 0)
                    platforms += DisplayTexts::kPlatformSeparator;
                const mrt::Ref<Platform>& p = (*project->platforms)[i];
                if (p && p->name)
                    platforms += p->name->View();
            }
        SetText(platformsText, mrt::Str(platforms));
        if (badge)
        {
            // Without a company the badge counts as not unlocked and is hidden.
            const bool shown = company && company->HasResearchedExpoPavilion();
            badge->get_gameObject()->SetActive(shown);
            if (shown)
            {
                badge->SetText(WeeklyProcessor::GetAudienceLabel(project->audienceText));
                // Label and colour both come from the project's raw audience text; the label
                // itself is not used to look up the colour.
                if (const mrt::Ref<VE::UI::Image> graphic = badge->get_Graphic())
                    graphic->set_color(GetEnumColor(project->audienceText));
            }
        }
        // One icon stands for the game however many platforms it has: that of the first. The
        // release week is passed along because the catalog chooses the icon name by it.
        const mrt::Ref<Platform> first = project->platforms && project->platforms->Count() > 0 ? (*project->platforms)[0] : nullptr;
        const mrt::Ref<mrt::String> iconName = c && first ? c->GetIconName(first.Get(), project->releaseWeek) : nullptr;
        // A missing catalog, platform, name or lookup ends in a null sprite, which hides the
        // image.
        SetIcon(platformIcon, lookup && !mrt::String::IsNullOrEmpty(iconName) ? mrt::As<VE::Sprite>(lookup->FindByFileName(iconName)) : nullptr);

        // The rows must exist before the SetRow calls below. New copies also mean that a loss
        // caption or colour given to the last game's profit row is gone.
        BuildRows();
        // The figures the game's sales card and the summaries count, from
        // its first sales week on.
        const GameProject::SalesFigures sales = project->GetSalesFigures();
        SetRow(DetailRowKind::Cost, TextFormat::ShortNumber(sales.cost));
        // With the company in week 40 a game due in week 42 shows as not released; from week 42 on
        // it shows its date. Without a company the date is shown.
        if (company && company->week < project->releaseWeek)
            SetRow(DetailRowKind::ReleaseDate, Loc(DisplayTexts::kNotReleasedKey));
        else
            SetRow(DetailRowKind::ReleaseDate,
                   StaticHelpers::FormatArgs(StaticHelpers::LocaGetWithNote(mrt::Str(std::u16string_view(DisplayTexts::kReleaseDateKey)),
                                                                            mrt::Str(std::u16string_view(StaticHelpers::kDefaultNote))),
                                             {date->year, date->month, date->week}));
        // Revenue decides between real figures and placeholders; cost and release date are set
        // above in both cases.
        if (sales.revenue > 0)
        {
            SetRow(DetailRowKind::Revenue, TextFormat::ShortNumber(sales.revenue));
            // Revenue 50,000 against cost 80,000 gives -30,000, so the row takes the loss caption
            // and lossColor. At exactly 0 it keeps the normal ones.
            const double profit = sales.revenue - sales.cost;
            if (const mrt::Ref<KindRow> row = Row(DetailRowKind::Profit))
            {
                // Only a loss needs a new heading, since BuildRows has just given the row its
                // usual one.
                if (profit < 0)
                    row->SetHeader(Loc(DisplayTexts::kLossCaptionKey));
                row->SetTextColour(profit < 0 ? lossColor : normalColor);
            }
            SetRow(DetailRowKind::Profit, TextFormat::ShortNumber(profit));
            // Part units are dropped and a negative figure shows as 0: 1234.9 becomes 1234.
            SetRow(DetailRowKind::Units, TextFormat::TrimDecimal(std::max(0.0, std::floor(sales.units))));
            // Rounding down comes before the test, so 0.8 fans counts as none and shows the text
            // instead of a 0.
            const double fans = std::floor(sales.fans);
            SetRow(DetailRowKind::Count, fans > 0 ? TextFormat::TrimDecimal(fans) : Loc(DisplayTexts::kNoCountKey));
            SetRow(DetailRowKind::Figure, TextFormat::ShortNumber(project->figureA));
        }
        else
        {
            // Each link may be null; a game without a milestone record counts as not contributed
            // and gets the no-sales placeholder.
            const bool contributed = project->details && project->details->milestoneRecord && project->details->milestoneRecord->flag;
            const mrt::Ref<mrt::String> placeholder = mrt::Str(std::u16string_view(contributed ? DisplayTexts::kContributedPlaceholder : DisplayTexts::kNoSalesPlaceholder));
            // These are the five rows the other branch fills; Cost and ReleaseDate keep what they
            // were given above.
            for (const int32_t kind : {DetailRowKind::Figure, DetailRowKind::Revenue, DetailRowKind::Profit, DetailRowKind::Units, DetailRowKind::Count})
                SetRow(kind, placeholder);
        }

        // A save written before the review kept its value still holds the
        // game's reviews and score: those count as the review's too.
        const bool reviewed = project->reviewValue.HasValue() || (project->reviews && project->reviews->Count() > 0);
        if (reviewed)
        {
            // A mean of 7.25 is split into 7 for the large text and 0.25 * 100 = 25 for the
            // fraction text.
            const double whole = std::floor(score);
            SetText(scoreText, mrt::Str(std::to_string(static_cast<int64_t>(whole))));
            char fraction[16];
            std::snprintf(fraction, sizeof fraction, DisplayTexts::kFractionFormat, (score - whole) * 100);
            SetText(fractionText, LanguageNumber(fraction));
            // The stars follow the project's review value, or its score when that is unset, and
            // not the mean passed in. A value of 8.9 lights 8 stars, and anything above 10 is held
            // at 10.
            if (stars)
                stars->SetStars(static_cast<int32_t>(std::min(std::floor(project->reviewValue.GetValueOrDefault(project->score)), 10.0)));
        }
        else
        {
            SetText(scoreText, mrt::Str(std::u16string_view(DisplayTexts::kNoScorePlaceholder)));
            SetText(fractionText, mrt::String::Empty());
            // An entry that showed a reviewed game before must lose its stars as well as its
            // digits.
            if (stars)
                stars->SetStars(0);
        }
    }

    VE::Color ReleasedGameDetailView::GetEnumColor(const mrt::Ref<mrt::String>& audience)
    {
        // The settings' colours; without a running game, the ones they start with.
        if (const mrt::Ref<GameConfig> settings = RunningGame::Settings())
            return settings->GetAudienceColour(audience);
        const int32_t index = WeeklyProcessor::GetAudienceIndex(audience);
        // A negative index marks a text that matches no audience. It must not reach the colour
        // lookup, so the last line uses index 0 instead.
        if (index >= 0)
            return GameConfig::DefaultTargetGroupColour(index);
        TallowinCommonCore::Logger::For<ReleasedGameDetailView>()->Warning(mrt::Str(DisplayTexts::kUnknownAudienceWarning) +
                                                                            (audience ? audience : mrt::String::Empty()));
        return GameConfig::DefaultTargetGroupColour(0);
    }

    void ReleasedGameDetailView::Bind(mrt::ClassBuilder<ReleasedGameDetailView>& c)
    {
        // The rows dictionary is not registered, as BuildRows refills it whenever a game is shown.
        c.Field("director", &ReleasedGameDetailView::director);
        c.Field("sprites", &ReleasedGameDetailView::sprites);
        c.Field("catalog", &ReleasedGameDetailView::catalog);
        c.Field("nameText", &ReleasedGameDetailView::nameText);
        c.Field("platformIcon", &ReleasedGameDetailView::platformIcon);
        c.Field("platformsText", &ReleasedGameDetailView::platformsText);
        c.Field("genreIcon", &ReleasedGameDetailView::genreIcon);
        c.Field("secondGenreIcon", &ReleasedGameDetailView::secondGenreIcon);
        c.Field("secondGenreObject", &ReleasedGameDetailView::secondGenreObject);
        c.Field("topicIcon", &ReleasedGameDetailView::topicIcon);
        c.Field("badge", &ReleasedGameDetailView::badge);
        c.Field("stars", &ReleasedGameDetailView::stars);
        c.Field("scoreText", &ReleasedGameDetailView::scoreText);
        c.Field("fractionText", &ReleasedGameDetailView::fractionText);
        c.Field("rowsContainer", &ReleasedGameDetailView::rowsContainer);
        c.Method("SetModel", &ReleasedGameDetailView::SetModel);
        c.Method("BuildRows", &ReleasedGameDetailView::BuildRows);
    }

    void RegisterReleasedGameDetailViewClasses(mrt::Assembly& a) { RegisterListItemClass<ReleasedGameDetailView>(a, "Game", "ReleasedGameDetailView"); }
}
