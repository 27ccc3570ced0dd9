#include "game/foundation/core/GameConfig.h"

#include <string>

namespace Game
{
    GameConfig::GameConfig()
        : PreloadListA(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()), PreloadListB(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()),
          TextInputLimits(mrt::New<mrt::List<int32_t>>()), Languages(mrt::New<mrt::List<mrt::Ref<LanguageEntry>>>())
    {
        // The tables the game ships, each under its name in that language:
        // English (system language 10) and German (15).
        Languages->Add(mrt::New<LanguageEntry>(10, mrt::Str("English")));
        Languages->Add(mrt::New<LanguageEntry>(15, mrt::Str("Deutsch")));
        for (int32_t limit : {64, 20, 20, 35, 20, 20})
            TextInputLimits->Add(limit);
    }

    void LanguageEntry::Bind(mrt::ClassBuilder<LanguageEntry>& c)
    {
        c.Field("languageId", &LanguageEntry::languageId);
        c.Field("nativeName", &LanguageEntry::nativeName);
    }

    int32_t GameConfig::GetTextInputLimit(int32_t kind) const
    {
        static constexpr int32_t kKinds[6] = {0, 2, 3, 4, 5, 6};
        for (int32_t i = 0; i < 6; ++i)
            if (kKinds[i] == kind && TextInputLimits && i < TextInputLimits->Count())
                return (*TextInputLimits)[i];
        return INT32_MAX;
    }

    namespace
    {
        void RemoveAll(std::u16string& s, std::u16string_view what)
        {
            for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at))
                s.erase(at, what.size());
        }
        void ReplaceAll(std::u16string& s, std::u16string_view what, std::u16string_view with)
        {
            for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at + with.size()))
                s.replace(at, what.size(), with);
        }
    }

    mrt::Ref<mrt::String> GameConfig::FileSpriteKey(const mrt::Ref<mrt::String>& path)
    {
        if (!path || path->Length() == 0)
            return nullptr;
        std::u16string name(path->View());
        const size_t slash = name.rfind(u'/');
        if (slash != std::u16string::npos)
            name = name.substr(slash + 1);
        for (std::u16string_view removed : {u".png", u"@2x", u"_hd"})
            RemoveAll(name, removed);
        name = std::u16string(mrt::String::New(name)->ToLowerInvariant()->View());
        static constexpr std::u16string_view kReplaced[5][2] = {{u" ", u"_"}, {u"-", u"_"}, {u"(", u""}, {u")", u""}, {u"..", u"."}};
        for (const auto& r : kReplaced)
            ReplaceAll(name, r[0], r[1]);
        return mrt::String::New(std::u16string(kFileSpritePrefix) + name);
    }

    void GameConfig::Bind(mrt::ClassBuilder<GameConfig>& c)
    {
        c.Field("DataRegistryJson", &GameConfig::DataRegistryJson);
        c.Field("SecondaryDataJson", &GameConfig::SecondaryDataJson);
        c.Field("InjectedDataJson", &GameConfig::InjectedDataJson);
        c.Field("MessageCatalogJson", &GameConfig::MessageCatalogJson);
        c.Field("SuppressOverlayRescue", &GameConfig::SuppressOverlayRescue);
        c.Field("SkipHints", &GameConfig::SkipHints);
        c.Field("MergeBubbles", &GameConfig::MergeBubbles);
        c.Field("ShorterVacations", &GameConfig::ShorterVacations);
        c.Field("ReducedTickerRate", &GameConfig::ReducedTickerRate);
        c.Field("GameLengthFactor", &GameConfig::GameLengthFactor);
        c.Field("ExtraKeyDelay", &GameConfig::ExtraKeyDelay);
        c.Field("SuppressWelcome", &GameConfig::SuppressWelcome);
        c.Field("AnalysisResearchItem", &GameConfig::AnalysisResearchItem);
        c.Field("ReportMissingOnUnload", &GameConfig::ReportMissingOnUnload);
        c.Field("PreloadListA", &GameConfig::PreloadListA);
        c.Field("PreloadListB", &GameConfig::PreloadListB);
        c.Field("TextInputLimits", &GameConfig::TextInputLimits);
        c.Field("ButtonLockSeconds", &GameConfig::ButtonLockSeconds);
        c.Field("InterviewSpawnEarliest", &GameConfig::InterviewSpawnEarliest);
        c.Field("InterviewSpawnLatest", &GameConfig::InterviewSpawnLatest);
        c.Field("InterviewDisappearBy", &GameConfig::InterviewDisappearBy);
        c.Field("SideNotificationDelay", &GameConfig::SideNotificationDelay);
        c.Field("SideNotificationLifetime", &GameConfig::SideNotificationLifetime);
        c.Field("MandatoryAutoShowDelay", &GameConfig::MandatoryAutoShowDelay);
        c.Field("DecisionDismissProgress", &GameConfig::DecisionDismissProgress);
        c.Field("DecisionBlinkProgress", &GameConfig::DecisionBlinkProgress);
        c.Field("HideDebugFeatures", &GameConfig::HideDebugFeatures);
        c.Field("AllMenuButtonsAvailable", &GameConfig::AllMenuButtonsAvailable);
        c.Field("MainCommandsAnimator", &GameConfig::MainCommandsAnimator);
        c.Field("CharacterCommandsAnimator", &GameConfig::CharacterCommandsAnimator);
        c.Field("PagesOpenDelay", &GameConfig::PagesOpenDelay);
        c.Field("InterviewBlinkAt", &GameConfig::InterviewBlinkAt);
        c.Field("SpeechBubbleSeconds", &GameConfig::SpeechBubbleSeconds);
        c.Field("ShakeSeconds", &GameConfig::ShakeSeconds);
        c.Field("PulseSeconds", &GameConfig::PulseSeconds);
        c.Field("HideKeyboardInput", &GameConfig::HideKeyboardInput);
        c.Field("HighFrameRate", &GameConfig::HighFrameRate);
        c.Field("NormalFrameRate", &GameConfig::NormalFrameRate);
        c.Field("SocialServicesSwitch", &GameConfig::SocialServicesSwitch);
        c.Field("QuickVariantOffer", &GameConfig::QuickVariantOffer);
        c.Field("OfficeOfferInfoOnly", &GameConfig::OfficeOfferInfoOnly);
    }
}
