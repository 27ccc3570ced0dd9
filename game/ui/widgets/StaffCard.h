#pragma once

// The detail card of one person, a staff member or a job applicant: name,
// level, four skills as points, salary and a picture, with a fire button for
// staff. A skill below a requirement blinks in the warning colour and shakes.

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/VectorImage.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace TallowinCommonCore
{
    class Logger;
}
namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}
namespace VezozEngine::UI
{
    class Image;
}

namespace Game
{
    class Character;
    class GameConfig;
    class IExperienceLevels;
    class ISpriteLookup;

    // A staff member's level as far as the experience gained on projects
    // has carried it: the level reached and the percent of the way to the
    // next, read as base value plus second value / 100.
    struct ProjectLevelPair
    {
        double baseValue = 0;
        double secondValue = 0;
        double Level() const { return baseValue + secondValue / 100.0; }
    };

    class ApplicantRecord final : public mrt::Object
    {
        MRT_CLASS(ApplicantRecord, mrt::Object)
    public:
        mrt::Ref<mrt::String> name;
        double levelValue = 0;
        double skillTwo = 0;
        double skillOne = 0;
        double skillFour = 0;
        double skillThree = 0;
        double salary = 0;
        int32_t silhouetteKind = 0;

        static void Bind(mrt::ClassBuilder<ApplicantRecord>& c);
    };

    class StaffCard : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(StaffCard, TallowinCommonCore::CommonBehaviour)
    public:
        using FireAction = mrt::Action<mrt::Ref<Character>>;

        // Silhouette kind 1, and every other kind.
        static constexpr const char16_t* kFirstSilhouette = u"silhouette_first";
        static constexpr const char16_t* kSecondSilhouette = u"silhouette_second";

        StaffCard();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        // Unset: the application root's.
        mrt::Ref<GameConfig> assets;
        mrt::Ref<ISpriteLookup> sprites;
        // The level scale a member's experience is read on; unset, the member's own.
        mrt::Ref<IExperienceLevels> levels;
        // The set one, else the game's: a card copied from a prefab has none set.
        mrt::Ref<ISpriteLookup> Sprites() const;
        // Runs the shakes; unset, the card itself.
        mrt::Ref<VezozEngine::MonoBehaviour> host;

        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> nameText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> levelText;
        mrt::Ref<VectorImage> silhouetteImage;
        mrt::Ref<VezozEngine::UI::Image> portraitImage;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> skillOneText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> skillTwoText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> skillFourText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> skillThreeText;
        mrt::Ref<VezozEngine::GameObject> contentRoot;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> salaryCaptionText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> salaryAmountText;
        mrt::Ref<ButtonWidget> fireButton;

        void CacheColours();
        void Start() { CacheColours(); }
        void SetVisible(bool visible);
        // Rebinds the fire button: an earlier callback can no longer fire.
        void ShowCharacter(const mrt::Ref<Character>& character, const mrt::Ref<FireAction>& onFire);
        // The member's experience on the level scale; none before it has any
        // experience or without a scale to read it on.
        static mrt::Nullable<ProjectLevelPair> ProjectLevelOf(const Character& character, IExperienceLevels* scale);
        void ShowApplicant(const mrt::Ref<ApplicantRecord>& applicant);
        void SetPortraitMode(bool portrait, int32_t silhouetteKind);
        void SetValues(const mrt::Ref<mrt::String>& name, mrt::Nullable<ProjectLevelPair> projectLevel, double levelValue, double skillThree,
                       double skillOne, double skillTwo, double skillFour);
        void ShowSalary(const mrt::Ref<Character>& character);
        void SetSalary(double amount);
        void SignalSkillOne();
        void SignalSkillTwo();
        void HighlightSkillOne();
        void HighlightSkillTwo();
        void RestoreSkillOne();
        void RestoreSkillTwo();
        void OnFireClicked();

        static void Bind(mrt::ClassBuilder<StaffCard>& c);

    private:
        mrt::Ref<GameConfig> Assets() const;
        void Signal(const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>& text, void (StaffCard::*highlight)(), void (StaffCard::*restore)());

        VezozEngine::Color skillOneColour;
        VezozEngine::Color skillTwoColour;
        mrt::Ref<Character> shownCharacter;
        mrt::Ref<FireAction> fireCallback;
        // The portrait's sprite as the card came, shown when no face is found.
        mrt::Ref<VezozEngine::Sprite> genericFace;
        bool genericFaceKept = false;
    };

    void RegisterStaffCardClasses(mrt::Assembly& assembly);
}
