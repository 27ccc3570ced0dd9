#pragma once

// The one message record of the game: news, reviews, hints, decisions and
// the effects that take hold when the player answers. Scheduled and queued
// notifications travel in the save record as plain JSON data.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/messages/LocalText.h"
#include "game/model/messages/NotificationType.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    class Company;
    class CompanyProgress;

    class NotificationAttachment final : public mrt::Object
    {
        MRT_CLASS(NotificationAttachment, mrt::Object)
    public:
        mrt::Nullable<int32_t> value;
        static void Bind(mrt::ClassBuilder<NotificationAttachment>& c) { c.Field("value", &NotificationAttachment::value); }
    };

    // What a notification's shown texts are made of; a null entry (or a
    // null list) is a text shown as it is.
    class NotificationTexts final : public mrt::Object
    {
        MRT_CLASS(NotificationTexts, mrt::Object)
    public:
        using Sources = mrt::List<mrt::Ref<TextSource>>;
        mrt::Ref<TextSource> header;
        mrt::Ref<TextSource> text;
        mrt::Ref<Sources> buttons;
        mrt::Ref<Sources> choices;
        static void Bind(mrt::ClassBuilder<NotificationTexts>& c);
    };

    class Notification final : public mrt::Object
    {
        MRT_CLASS(Notification, mrt::Object)
    public:
        static constexpr const char16_t* kPageSeparator = u"[page]";
        static constexpr const char16_t* kDefaultButtonKey = u"notification_button_ok";
        static constexpr const char16_t* kNextPageButtonKey = u"notification_button_next";
        static constexpr const char16_t* kCashKind = u"cash";
        static constexpr const char16_t* kAudienceKind = u"audience";
        static constexpr const char16_t* kFlagKind = u"flag";
        static constexpr const char16_t* kProjectBonusKind = u"project_bonus";
        static constexpr const char16_t* kAchievementKind = u"achievement";
        // The company hint (the tutorial's hint 11).
        static constexpr const char16_t* kHintOfFlag3 = u"hint11";
        static constexpr const char* kObsoleteConstructor =
            "Users must not use this constructor. The behaviour of this constructor had to be changed in order to make serialization "
            "of buttonText work properly. Use Notification('') instead when you need an empty default Notification object.";
        static constexpr const char* kUnknownKindError = "Notification: unknown effect kind: ";
        static constexpr const char* kUnknownFlagError = "Notification: unknown company flag: ";
        static constexpr const char* kUnknownAchievementError = "Notification: no achievement with the id ";
        static constexpr const char* kUnknownAchievementSuffix = " to report";

        class NotificationEffectData final : public mrt::Object
        {
            MRT_CLASS(NotificationEffectData, mrt::Object)
        public:
            mrt::Ref<mrt::String> name;
            bool enabled = false;
            double amount = 0;
            mrt::Ref<mrt::String> label;
            // What the label is made of (null: shown as it is).
            mrt::Ref<TextSource> labelSource;
            mrt::Ref<mrt::String> achievementId;
            static void Bind(mrt::ClassBuilder<NotificationEffectData>& c);
        };

        class NotificationEffect final : public mrt::Object
        {
            MRT_CLASS(NotificationEffect, mrt::Object)
        public:
            mrt::Ref<mrt::String> kind;
            mrt::Ref<NotificationEffectData> data;
            static void Bind(mrt::ClassBuilder<NotificationEffect>& c);
        };

        using Texts = mrt::List<mrt::Ref<mrt::String>>;
        using Pages = mrt::List<mrt::Ref<Notification>>;

        // For the save-data reader only: no default button.
        Notification();
        // Each text keeps what it is made of (a plain string is shown as it is).
        explicit Notification(const LocalText& header);
        Notification(const LocalText& header, const LocalText& text);
        Notification(const LocalText& header, const LocalText& text, const LocalText& buttonText, double delay = 0);

        mrt::Ref<mrt::String> tag;
        mrt::Ref<mrt::String> header;
        mrt::Ref<mrt::String> text;
        mrt::Ref<Texts> buttonText;
        double delay = 0;
        mrt::Ref<mrt::String> sound;
        double soundVolume = 0;
        mrt::Ref<mrt::String> eventId;
        mrt::Ref<mrt::List<mrt::Ref<NotificationEffect>>> effects;
        mrt::Ref<Texts> choices;
        mrt::Ref<mrt::String> icon;
        mrt::Ref<NotificationAttachment> attachment;
        bool highlight = false;
        // Not saved: the pages of a loaded queue are linked again.
        mrt::Ref<Notification> next;
        bool isFirstPage = true;
        int32_t type = 4;
        bool developmentOnly = false;
        bool extraFlag = false;
        bool rightToLeft = false;
        bool showMarker = false;
        // The research rules' name of the marker (the field keeps its saved name).
        bool get_FlagOverride() const { return showMarker; }
        void set_FlagOverride(bool value) { showMarker = value; }
        mrt::Ref<mrt::String> caption;
        int32_t category = 0;
        // What the screen that answers the notification works on (the interview's choices); not saved.
        mrt::Ref<mrt::Object> payload;
        // Shown in the side list instead of a dialog.
        bool sideNotification = false;
        // An inline notification whose action text starts with the dialog marker opens the dialog.
        mrt::Ref<mrt::String> actionText;
        // Handed to the dialog; a follow-up page takes it from its parent.
        bool dialogFlag = false;
        // What the texts above are made of (null: all shown as they are, as
        // in a save written before the texts kept their making).
        mrt::Ref<NotificationTexts> sources;

        // Each sets the shown text and keeps its making (a plain text drops it).
        void SetHeader(const LocalText& value);
        void SetText(const LocalText& value);
        void SetButtons(std::initializer_list<LocalText> values);
        void SetChoices(std::initializer_list<LocalText> values);
        // The texts made again in the language of the moment, from what they
        // are made of; a text without its making stays as it is.
        void RebuildTexts();
        // The header and the body as a screen shows them: a text without its
        // making that is a key of the language table (a fixed key given as
        // the text, as a save written before the texts kept their making
        // holds it) shows as the key's text in the language of the moment.
        mrt::Ref<mrt::String> ShownHeader() const;
        mrt::Ref<mrt::String> ShownText() const;
        static mrt::Ref<mrt::String> Shown(const mrt::Ref<mrt::String>& text);

        void AddCashEffect(const LocalText& label, double amount);
        void AddProjectBonusEffect(double amount);
        void AddAudienceEffect(double amount);
        void AddFlagEffect(const mrt::Ref<mrt::String>& name, bool enabled);
        void AddAchievementEffect(const mrt::Ref<mrt::String>& achievementId);

        mrt::Ref<Pages> Expand();
        Notification* EnsureButton();
        mrt::Ref<mrt::String> GetFirstButtonText() const;
        bool HasChoices() const { return choices && choices->Count() > 1; }
        int32_t GetLastChoiceIndex() const;
        int32_t GetCategory() const;
        static int32_t GetStyleIndex(int32_t type);
        // Every kind is checked before any effect is applied: an unknown one
        // raises (strict mode) with the company untouched, or is skipped.
        void ApplyEffects(const mrt::Ref<Company>& company);
        static void SetCompanyFlag(const mrt::Ref<CompanyProgress>& record, const mrt::Ref<mrt::String>& name, bool enabled);
        // The twelve flag names by index.
        static const char16_t* const kFlagNames[12];
        mrt::Ref<mrt::String> ToString() const override;

        static mrt::Ref<Notification> CreateForReader();
        static const mrt::Ref<TallowinCommonCore::Logger>& Log();
        static void Bind(mrt::ClassBuilder<Notification>& c);

    private:
        void InitDefaults();
        void AddEffect(const char16_t* kind, mrt::Ref<NotificationEffectData> data);
    };

    void RegisterNotificationClasses(mrt::Assembly& assembly);
}
