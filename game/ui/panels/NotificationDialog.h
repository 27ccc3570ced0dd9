#pragma once

// The modal display of one notification: a header, the body typed out,
// a picture by the notification's type, an optional icon and its reply
// buttons. While the body types a continue button hurries it; the replies
// appear when it is complete. A reply hides the dialog (unless another page
// follows at once) and reports its index to the caller.

#include <cstdint>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/PanelServices.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/TutorialHints.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "game/ui/widgets/TypewriterText.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    // One picture of the dialog: its kind, and where it brings a body or an
    // icon of its own.
    class NotificationPicture final : public mrt::Object
    {
        MRT_CLASS(NotificationPicture, mrt::Object)
    public:
        int32_t kind = 0;
        mrt::Ref<VezozEngine::GameObject> view;
        mrt::Ref<TypewriterText> body;
        mrt::Ref<VezozEngine::UI::Image> icon;
        static void Bind(mrt::ClassBuilder<NotificationPicture>& c);
    };

    class NotificationDialog final : public PanelBase, public IModalView
    {
        MRT_CLASS(NotificationDialog, PanelBase)
    public:
        // The reply handler: the notification, the caller's context and the reply index.
        using ReplyHandler = mrt::Function<void(mrt::Ref<Notification>, mrt::Function<void()>, int32_t)>;
        using Action = mrt::Function<void()>;

        static constexpr int32_t kPictureKinds = 8;
        static constexpr int32_t kQuestionTypePicture = 4;
        static constexpr const char16_t* kFirstAnswerKey = u"dialog_button_yes";
        static constexpr const char16_t* kSecondAnswerKey = u"dialog_button_no";
        static constexpr const char* kMissingPictureError = "NotificationDialog: no picture for the kind ";
        static constexpr const char* kEmptyReplyWarning = "NotificationDialog: a reply without a text gets the default button text: ";
        static constexpr float kInstantSecondsPerChar = 0.00001f;

        NotificationDialog();
        ~NotificationDialog() override;

        mrt::Ref<BackgroundBlur> blur;
        mrt::Ref<IconRegistry> iconRegistry;
        // Sprites by type code.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Sprite>>> typePictures;
        mrt::Ref<VezozEngine::GameObject> root;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> headerText;
        mrt::Ref<TypewriterText> defaultBody;
        mrt::Ref<VezozEngine::Transform> replyContainer;
        mrt::Ref<VezozEngine::GameObject> companion;
        mrt::Ref<VezozEngine::UI::Image> typeImage;
        mrt::Ref<VezozEngine::UI::Image> defaultIcon;
        mrt::Ref<ButtonWidget> continueButton;
        mrt::Ref<mrt::List<mrt::Ref<NotificationPicture>>> pictures;
        // The hints (not saved with the scene); the application root's when not set.
        mrt::Ref<ITutorialHints> tutorial;

        bool get_IsShown();
        void SetShown(bool shown);
        void Show(const mrt::Ref<Notification>& notification, ReplyHandler handler, Action context);
        void ShowMessage(const mrt::Ref<mrt::String>& header, const mrt::Ref<mrt::String>& body, const mrt::Ref<mrt::String>& iconName, bool rightToLeft,
                         int32_t typeCode, Action action);
        void ShowQuestion(const mrt::Ref<mrt::String>& header, const mrt::Ref<mrt::String>& body, const mrt::Ref<mrt::String>& iconName, bool rightToLeft,
                          Action first, Action second);
        void Hide(const mrt::Ref<Notification>& notification);
        void SetHeader(const mrt::Ref<mrt::String>& text);
        void SetTypePicture(int32_t typeCode);
        void SelectPicture(int32_t kind);
        void ShowButtonsFor(int32_t kind);
        void SetIcon(const mrt::Ref<mrt::String>& iconName);
        void SetReplyButton(int32_t index, mrt::Ref<mrt::String> text, bool rightToLeft, Action action, const mrt::Ref<Notification>& notification);
        void ShowReplyButtons(int32_t count);
        void HurryBody(bool instant);

        mrt::Ref<TypewriterText> get_Body() const { return body; }
        void set_Body(const mrt::Ref<TypewriterText>& value) { body = value; }
        mrt::Ref<VezozEngine::UI::Image> get_Icon() const { return icon; }
        void set_Icon(const mrt::Ref<VezozEngine::UI::Image>& value) { icon = value; }
        const mrt::Ref<mrt::List<mrt::Ref<ButtonWidget>>>& get_ReplyButtons() const { return replyButtons; }
        int32_t get_SavedFrameRateMode() const { return savedFrameRateMode; }
        bool get_HasContinueAction() const { return static_cast<bool>(continueAction); }

        void OnElementAwake() override;
        void Update() override;

        bool IsModalShown() override { return get_IsShown(); }
        bool IsBlockingShown() override { return get_IsShown(); }

        static void Bind(mrt::ClassBuilder<NotificationDialog>& c);

    private:
        void StartBody(const mrt::Ref<mrt::String>& text, bool rightToLeft, int32_t replies);

        mrt::Ref<mrt::List<mrt::Ref<ButtonWidget>>> replyButtons;
        mrt::Ref<TypewriterText> body;
        mrt::Ref<VezozEngine::UI::Image> icon;
        int32_t savedFrameRateMode = 0;
        Action continueAction;
    };

    void RegisterNotificationDialogClasses(mrt::Assembly& assembly);
}
