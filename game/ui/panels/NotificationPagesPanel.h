#pragma once

// Notifications read as pages: a title and a body that types itself out; a
// tap finishes the typing or turns the page, and after the last page the
// panel closes. It opens a moment after it is asked to, once no
// notification dialog shows, pauses the game meanwhile and gives back
// exactly the pause and frame rate it found.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/PanelServices.h"
#include "game/model/messages/Notification.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/TypewriterText.h"
#include "managed/text-mesh/components/CanvasText.h"

namespace Game
{
    class GameConfig;
    class IRunningGame;

    class NotificationPagesPanel final : public PanelBase, public IModalView
    {
        MRT_CLASS(NotificationPagesPanel, PanelBase)
    public:
        static constexpr const char16_t* kCounterSeparator = u" / ";

        NotificationPagesPanel();
        ~NotificationPagesPanel() override;

        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<GameConfig> settings;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> titleText;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> bodyText;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> pageCounterText;
        mrt::Ref<VezozEngine::Behaviour> doneIndicator;
        mrt::Ref<ButtonWidget> continueButton;
        mrt::Ref<VezozEngine::Behaviour> bodySizeFitter;
        mrt::Ref<TypewriterText> typewriter;

        mrt::Event<void()> Closed;

        void ShowDelayed(const mrt::Ref<mrt::List<mrt::Ref<Notification>>>& pages);
        void ShowPages(const mrt::Ref<mrt::List<mrt::Ref<Notification>>>& pages);
        void Close();
        void OnTap();
        bool get_IsPending() const { return isPending; }
        void set_IsPending(bool value) { isPending = value; }
        int32_t get_PageIndex() const { return pageIndex; }
        bool get_PageDone() const { return pageDone; }

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        // The back key only: the base panel's frame does not run.
        void Update() override;

        bool IsModalShown() override { return get_IsVisible(); }
        bool IsBlockingShown() override { return get_IsVisible() || isPending; }

        static void Bind(mrt::ClassBuilder<NotificationPagesPanel>& c);

    private:
        void ShowPage();
        void FitBody();
        // One check a frame until the delay has passed and no dialog shows.
        void WaitToOpen(mrt::Ref<mrt::List<mrt::Ref<Notification>>> pages, float since);

        std::vector<mrt::Ref<Notification>> pages;
        int32_t pageIndex = 0;
        bool pageDone = false;
        bool wasPausedBefore = false;
        int32_t savedFrameRateMode = 0;
        bool isPending = false;
    };

    void RegisterNotificationPagesClasses(mrt::Assembly& assembly);
}
