/*
 * Finds the icons of genres and topics and shows genres as selectable rows or as small graded
 * chips. Both genre views get their sprite from the same icon function, which prefers the running
 * game's settings to the view's own lookup. A row also compares its genre with the current
 * project's two genres and locks itself when it is taken. That locked state lives in the button,
 * where the later selection check reads it back.
 */
#include "game/ui/lists/GenreViews.h"

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/Topic.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/ListTexts.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/widgets/IconWidget.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using WidgetParts::Required;

    // Null means no icon, and callers must expect it. Once settings exist their answer is final: a
    // glyph missing there is not searched for in the lookup, unlike an achievement's medal.
    mrt::Ref<VE::Sprite> GetGenreIcon(ISpriteLookup* assets, GameGenreType* genre)
    {
        if (!genre || !genre->id)
            return nullptr;
        // The settings' genre glyphs; screens without the settings take their lookup's.
        if (const mrt::Ref<GameConfig> settings = RunningGame::Settings())
            return settings->FindSpriteForRecord(mrt::Ref<GameGenreType>(genre));
        if (!assets)
            return nullptr;
        // The lookup's ids carry a prefix before the genre's id, while the settings are asked with
        // the record itself.
        return mrt::As<VE::Sprite>(assets->FindById(mrt::Str(std::string(ListTexts::kGenreIconPrefix) + mrt::ToUtf8(genre->id))));
    }

    // Same order as for genres, but the settings are asked by the topic's bare id; only the lookup
    // needs the prefix.
    mrt::Ref<VE::Sprite> GetTopicIcon(ISpriteLookup* assets, Topic* topic)
    {
        if (!topic || !topic->id)
            return nullptr;
        if (const mrt::Ref<GameConfig> settings = RunningGame::Settings())
            return settings->FindSpriteAlt(topic->id);
        if (!assets)
            return nullptr;
        return mrt::As<VE::Sprite>(assets->FindById(mrt::Str(std::string(ListTexts::kTopicIconPrefix) + mrt::ToUtf8(topic->id))));
    }

    void GenreEntryView::Clear() { Required(nameText).set_Text(mrt::Str("")); }

    void GenreEntryView::SetModel(const mrt::Ref<GameGenreType>& genre, const mrt::Ref<mrt::Object>& selection)
    {
        // Stored first because GetNameKey reads the genre back from here.
        set_Data(genre);
        // A copy of the prefab has no director of its own: the running game's.
        RunningGame::Fill(director, RunningGame::Director());
        // Nor the sprites its icon is looked up in.
        RunningGame::Fill(assets, RunningGame::Sprites());
        // Compared by identity, not by id: another object with the same id does not count as
        // selected. Without a selection the row is never selected.
        const bool selected = selection && mrt::As<GameGenreType>(selection).Get() == genre.Get();
        VE::TextMesh::RtlTextSetter::SetCanvasText(nameText, genre ? genre->get_DisplayName() : mrt::Str(""));
        Required(icon).SetSprite(GetGenreIcon(assets.Get(), genre.Get()));
        // The project's genres are taken: each may only stay picked where it is.
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        // Without a director, a company or a current project nothing is taken, and the row stays
        // selectable.
        const mrt::Ref<GameProject> project = company ? company->currentProject : nullptr;
        const bool taken = project && genre && (project->genre.Get() == genre.Get() || project->secondGenre.Get() == genre.Get());
        // If the project holds genres A and B and this list has A selected, A stays clickable, B
        // is locked and a third genre C is free.
        SetButtonInteractable(!taken || selected);
        SetSelected(selected);
    }

    // Relies on the interactable state SetModel left on the button. A refused pick shakes the row,
    // so the call has a visible effect besides its answer.
    bool GenreEntryView::CanSelect()
    {
        ButtonWidget& row = Required(button);
        const bool enabled = row.IsInteractable();
        if (!enabled)
            row.Shake();
        return enabled;
    }

    mrt::Ref<mrt::String> GenreEntryView::GetNameKey() { return get_Data() ? get_Data()->nameKey : nullptr; }

    void GenreEntryView::Bind(mrt::ClassBuilder<GenreEntryView>& c)
    {
        c.Field("nameText", &GenreEntryView::nameText);
        c.Field("icon", &GenreEntryView::icon);
        c.Method("Clear", &GenreEntryView::Clear);
        c.Method("GetNameKey", &GenreEntryView::GetNameKey);
    }

    void GenreChip::Show(const mrt::Ref<GameGenreType>& genre, const mrt::Ref<mrt::String>& grade)
    {
        RunningGame::Fill(assets, RunningGame::Sprites());
        const mrt::Ref<VE::Sprite> sprite = GetGenreIcon(assets.Get(), genre.Get());
        VE::UI::Image& image = Required(icon);
        image.set_sprite(sprite);
        // The image is switched off without a sprite, since an enabled image with none would draw
        // a plain rectangle.
        image.set_enabled(bool(sprite));
        VE::TextMesh::RtlTextSetter::SetCanvasText(gradeText, grade ? grade : mrt::Str(""));
        // Only a null grade counts as ungraded and dims the chip. An empty string gives full alpha
        // and shows the marker, though the text is blank.
        Required(group).set_alpha(grade ? 1.0f : kUngradedAlpha);
        Required(marker).SetActive(bool(grade));
    }

    void GenreChip::Bind(mrt::ClassBuilder<GenreChip>& c)
    {
        c.Field("gradeText", &GenreChip::gradeText);
        c.Field("marker", &GenreChip::marker);
        c.Field("group", &GenreChip::group);
        c.Field("icon", &GenreChip::icon);
        c.Method("Show", &GenreChip::Show, {"genre", "grade"});
    }

    void RegisterGenreViewClasses(mrt::Assembly& a)
    {
        // The row goes through the list item registration, while the chip is a plain class filled
        // directly through Show.
        RegisterListItemClass<GenreEntryView>(a, "Game", "GenreEntryView");
        a.Register<GenreChip>("Game", "GenreChip");
    }
}
