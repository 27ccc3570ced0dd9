#pragma once

// The game's panels, screens and views as the flow reaches them. Each has a
// default that does nothing (and completes at once where a caller waits),
// which the panel host and the UI facade hand out when no panel of that type
// is registered; tests register recording ones, the real screens come later.

#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class Company;
    class Notification;
    class SaveSlotMetadata;

    struct PanelPoint
    {
        float x = 0;
        float y = 0;
    };

    // The development progress display: counters, status line, progress bar.
    class IDevelopmentProgressHud : public mrt::Object
    {
        MRT_CLASS(IDevelopmentProgressHud, mrt::Object)
    public:
        // 0 idle, 1 game in development, 2 engine, 3 special project.
        virtual void SetMode(int32_t mode) = 0;
        virtual void SetStatusText(const mrt::Ref<mrt::String>& text) = 0;
        // No value hides the bar.
        virtual void SetProgress(mrt::Nullable<double> value, bool animate, mrt::Nullable<double> durationMs) = 0;
        virtual void RefreshCounters() = 0;
        virtual PanelPoint GetCounterPosition(const mrt::Ref<mrt::String>& kind) = 0;
        virtual void BumpCounter(const mrt::Ref<mrt::String>& kind, mrt::Function<void()> onDone) = 0;
        virtual void ShowProjectTitle() = 0;
        virtual void Close() = 0;
        virtual void Reset() = 0;
        // Blinks and shakes the points counter: the player lacks points.
        virtual void SignalPoints() {}
    };

    class IMessageLogPanel : public mrt::Object
    {
        MRT_CLASS(IMessageLogPanel, mrt::Object)
    public:
        virtual void Append(const mrt::Ref<mrt::String>& line) = 0;
        virtual void Show() = 0;
        virtual void SetCounter(int32_t value) = 0;
        virtual void RefreshMarkerPosition() = 0;
    };

    class ISideNotificationPanel : public mrt::Object
    {
        MRT_CLASS(ISideNotificationPanel, mrt::Object)
    public:
        virtual void Show(const mrt::Ref<mrt::List<mrt::Ref<Notification>>>& notifications) = 0;
    };

    class IAchievementsPanel : public mrt::Object
    {
        MRT_CLASS(IAchievementsPanel, mrt::Object)
    public:
        // The definitions just unlocked.
        virtual void Show(const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& unlocked) = 0;
    };

    // Cash, date and audience of a company.
    class ICompanyStatusDisplay : public mrt::Object
    {
        MRT_CLASS(ICompanyStatusDisplay, mrt::Object)
    public:
        virtual void ShowCompany(Company* company) = 0;
        // Blinks and shakes the cash display: the player lacks cash.
        virtual void SignalCash() {}
        // Over the panels that show prices (they dock it while open).
        virtual void SetDocked(bool) {}
        // Counts a gain of the current game's points up on the display.
        virtual void AnimateGain(int32_t designPoints, int32_t techPoints)
        {
            (void)designPoints;
            (void)techPoints;
        }
    };

    class IStageView : public mrt::Object
    {
        MRT_CLASS(IStageView, mrt::Object)
    public:
        virtual void Clear() = 0;
        virtual void ShowEntry(const mrt::Ref<mrt::String>& id) = 0;
        virtual void RemoveEntry(const mrt::Ref<mrt::String>& id) = 0;
        virtual void HighlightEntry(const mrt::Ref<mrt::String>& id) = 0;
    };

    class IEffectLayer : public mrt::Object
    {
        MRT_CLASS(IEffectLayer, mrt::Object)
    public:
        virtual void ShowValue(double value) = 0;
        virtual void ShowValues(const mrt::Ref<mrt::List<double>>& values) = 0;
        virtual void ShowText(const mrt::Ref<mrt::String>& text) = 0;
    };

    class IMainScreen : public mrt::Object
    {
        MRT_CLASS(IMainScreen, mrt::Object)
    public:
        // Null: refreshes itself from what it shows.
        virtual void Refresh(Company* company) = 0;
        virtual mrt::Ref<IStageView> GetStageView() = 0;
        virtual mrt::Ref<IEffectLayer> GetEffectLayer() = 0;
    };

    class INotificationDialog : public mrt::Object
    {
        MRT_CLASS(INotificationDialog, mrt::Object)
    public:
        using Answer = mrt::Function<void(mrt::Ref<Notification> notification, mrt::Function<void()> onDone, int32_t answerIndex)>;
        virtual void Show(const mrt::Ref<Notification>& notification, Answer onAnswer, mrt::Function<void()> onDone) = 0;
        virtual void ShowPlatform(const mrt::Ref<mrt::String>& header, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                                  bool flag, int32_t type, mrt::Function<void()> onClose) = 0;
    };

    class IDialogPanel : public mrt::Object
    {
        MRT_CLASS(IDialogPanel, mrt::Object)
    public:
        virtual void ShowWithDefaultButtons(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& extraText,
                                            mrt::Function<void()> onYes, mrt::Function<void()> onNo, bool flag) = 0;
    };

    class IOverlayPanel : public mrt::Object
    {
        MRT_CLASS(IOverlayPanel, mrt::Object)
    public:
        virtual bool IsShown() = 0;
        virtual void SetShown(bool shown, bool instant) = 0;
    };

    class ISaveSlotPanel : public mrt::Object
    {
        MRT_CLASS(ISaveSlotPanel, mrt::Object)
    public:
        // Save mode calls back with the chosen slot key.
        virtual void ShowSave(mrt::Function<void(mrt::Ref<mrt::String> slotKey)> onChosen) = 0;
        virtual void ShowLoad() = 0;
        // Which copy of a slot to load when the device's and the cloud's were
        // saved at different times; each choice loads that copy.
        virtual void AskSlotSource(const mrt::Ref<SaveSlotMetadata>& cloud, const mrt::Ref<SaveSlotMetadata>& local,
                                   const mrt::Function<void()>& chooseCloud, const mrt::Function<void()>& chooseLocal, bool noPause) = 0;
    };

    // The game panel: its content can be cleared.
    class IGamePanel : public mrt::Object
    {
        MRT_CLASS(IGamePanel, mrt::Object)
    public:
        virtual void ClearContent() = 0;
    };

    // A panel that counts as modal while it shows: the panels beneath it
    // leave the back key alone meanwhile.
    class IModalView
    {
    public:
        virtual ~IModalView() = default;
        virtual bool IsModalShown() = 0;
        // Also holds up the command menu and the notifications (the
        // notification dialog, its pages, an expanding side entry).
        virtual bool IsBlockingShown() { return false; }
        // The save-slot list, which its own back key looks past.
        virtual bool IsSaveSlotList() { return false; }
    };

    // The director's panel host: panels by type, flow states by name,
    // routines on its behaviour, and the few values the screens keep there.
    class IPanelHost : public mrt::Object
    {
        MRT_CLASS(IPanelHost, mrt::Object)
    public:
        // The registered panel that is a `type`, else null.
        virtual mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo* type) = 0;
        virtual void EnterState(const mrt::Ref<mrt::String>& stateName, const mrt::Ref<mrt::Object>& argument) = 0;
        virtual void StartRoutine(const mrt::Ref<mrt::IEnumerator>& routine) = 0;
        // Whether a registered modal panel shows (blocking ones only: whether
        // one of those shows).
        virtual bool AnyModalShown(bool blockingOnly)
        {
            (void)blockingOnly;
            return false;
        }
        // The same, leaving the save-slot list out.
        virtual bool AnyModalShownExceptSaveSlots() { return AnyModalShown(false); }

        // The registered panel of type T, or T's do-nothing default.
        template <class T> mrt::Ref<T> GetPanel();

        mrt::Function<void()> AfterLoad;
        mrt::Ref<mrt::String> StateText;
        int32_t StepCounter = 0;
    };

    // ---- defaults ----

    class NoDevelopmentHud final : public IDevelopmentProgressHud
    {
        MRT_CLASS(NoDevelopmentHud, IDevelopmentProgressHud)
    public:
        void SetMode(int32_t) override {}
        void SetStatusText(const mrt::Ref<mrt::String>&) override {}
        void SetProgress(mrt::Nullable<double>, bool, mrt::Nullable<double>) override {}
        void RefreshCounters() override {}
        PanelPoint GetCounterPosition(const mrt::Ref<mrt::String>&) override { return {}; }
        void BumpCounter(const mrt::Ref<mrt::String>&, mrt::Function<void()> onDone) override
        {
            if (onDone)
                onDone();
        }
        void ShowProjectTitle() override {}
        void Close() override {}
        void Reset() override {}
    };

    class NoMessageLogPanel final : public IMessageLogPanel
    {
        MRT_CLASS(NoMessageLogPanel, IMessageLogPanel)
    public:
        void Append(const mrt::Ref<mrt::String>&) override {}
        void Show() override {}
        void SetCounter(int32_t) override {}
        void RefreshMarkerPosition() override {}
    };

    class NoSideNotificationPanel final : public ISideNotificationPanel
    {
        MRT_CLASS(NoSideNotificationPanel, ISideNotificationPanel)
    public:
        void Show(const mrt::Ref<mrt::List<mrt::Ref<Notification>>>&) override {}
    };

    class NoAchievementsPanel final : public IAchievementsPanel
    {
        MRT_CLASS(NoAchievementsPanel, IAchievementsPanel)
    public:
        void Show(const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>&) override {}
    };

    // Shows nothing, but folds the fans won or lost into the company's count
    // as the display does when it shows them: without it they never arrive.
    class NoCompanyStatusDisplay final : public ICompanyStatusDisplay
    {
        MRT_CLASS(NoCompanyStatusDisplay, ICompanyStatusDisplay)
    public:
        void ShowCompany(Company* company) override;
    };

    class NoStageView final : public IStageView
    {
        MRT_CLASS(NoStageView, IStageView)
    public:
        void Clear() override {}
        void ShowEntry(const mrt::Ref<mrt::String>&) override {}
        void RemoveEntry(const mrt::Ref<mrt::String>&) override {}
        void HighlightEntry(const mrt::Ref<mrt::String>&) override {}
    };

    class NoEffectLayer final : public IEffectLayer
    {
        MRT_CLASS(NoEffectLayer, IEffectLayer)
    public:
        void ShowValue(double) override {}
        void ShowValues(const mrt::Ref<mrt::List<double>>&) override {}
        void ShowText(const mrt::Ref<mrt::String>&) override {}
    };

    class NoMainScreen final : public IMainScreen
    {
        MRT_CLASS(NoMainScreen, IMainScreen)
    public:
        void Refresh(Company*) override {}
        mrt::Ref<IStageView> GetStageView() override;
        mrt::Ref<IEffectLayer> GetEffectLayer() override;
    };

    // Completes at once: the dialog is done as soon as it is shown.
    class NoNotificationDialog final : public INotificationDialog
    {
        MRT_CLASS(NoNotificationDialog, INotificationDialog)
    public:
        void Show(const mrt::Ref<Notification>&, Answer, mrt::Function<void()> onDone) override
        {
            if (onDone)
                onDone();
        }
        void ShowPlatform(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, bool, int32_t,
                          mrt::Function<void()> onClose) override
        {
            if (onClose)
                onClose();
        }
    };

    class NoDialogPanel final : public IDialogPanel
    {
        MRT_CLASS(NoDialogPanel, IDialogPanel)
    public:
        void ShowWithDefaultButtons(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::String>&, mrt::Function<void()>,
                                    mrt::Function<void()>, bool) override
        {
        }
    };

    class NoOverlayPanel final : public IOverlayPanel
    {
        MRT_CLASS(NoOverlayPanel, IOverlayPanel)
    public:
        bool IsShown() override { return false; }
        void SetShown(bool, bool) override {}
    };

    class NoSaveSlotPanel final : public ISaveSlotPanel
    {
        MRT_CLASS(NoSaveSlotPanel, ISaveSlotPanel)
    public:
        void ShowSave(mrt::Function<void(mrt::Ref<mrt::String>)>) override {}
        void ShowLoad() override {}
        // No one to ask: the load goes on through the cloud copy, which falls
        // back to the local file.
        void AskSlotSource(const mrt::Ref<SaveSlotMetadata>&, const mrt::Ref<SaveSlotMetadata>&, const mrt::Function<void()>& chooseCloud,
                           const mrt::Function<void()>&, bool) override
        {
            if (chooseCloud)
                chooseCloud();
        }
    };

    class NoGamePanel final : public IGamePanel
    {
        MRT_CLASS(NoGamePanel, IGamePanel)
    public:
        void ClearContent() override {}
    };

    // A host without panels: every lookup gives the default; states and
    // routines go nowhere.
    class NoPanelHost final : public IPanelHost
    {
        MRT_CLASS(NoPanelHost, IPanelHost)
    public:
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo*) override { return nullptr; }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
    };

    // The do-nothing default of each panel type, one shared instance each.
    template <class T> struct DefaultPanel;
    template <> struct DefaultPanel<IDevelopmentProgressHud> { using Type = NoDevelopmentHud; };
    template <> struct DefaultPanel<IMessageLogPanel> { using Type = NoMessageLogPanel; };
    template <> struct DefaultPanel<ISideNotificationPanel> { using Type = NoSideNotificationPanel; };
    template <> struct DefaultPanel<IAchievementsPanel> { using Type = NoAchievementsPanel; };
    template <> struct DefaultPanel<ICompanyStatusDisplay> { using Type = NoCompanyStatusDisplay; };
    template <> struct DefaultPanel<IMainScreen> { using Type = NoMainScreen; };
    template <> struct DefaultPanel<INotificationDialog> { using Type = NoNotificationDialog; };
    template <> struct DefaultPanel<IDialogPanel> { using Type = NoDialogPanel; };
    template <> struct DefaultPanel<IOverlayPanel> { using Type = NoOverlayPanel; };
    template <> struct DefaultPanel<ISaveSlotPanel> { using Type = NoSaveSlotPanel; };
    template <> struct DefaultPanel<IGamePanel> { using Type = NoGamePanel; };
    template <> struct DefaultPanel<IStageView> { using Type = NoStageView; };
    template <> struct DefaultPanel<IEffectLayer> { using Type = NoEffectLayer; };

    template <class T> mrt::Ref<T> DefaultPanelOf()
    {
        static const mrt::Ref<T> instance = mrt::New<typename DefaultPanel<T>::Type>();
        return instance;
    }

    template <class T> mrt::Ref<T> IPanelHost::GetPanel()
    {
        const mrt::Ref<mrt::Object> found = FindPanel(mrt::TypeOf<T>::Get());
        if (auto* panel = dynamic_cast<T*>(found.Get()))
            return mrt::Ref<T>(panel);
        return DefaultPanelOf<T>();
    }

    // A panel as a host last gave it, with its cast, for panels asked for at
    // every tick: the cast, which walks the class graph, is made again only
    // for another object. The object is held weakly, so a panel gone and
    // another made in its place never passes for it.
    template <class T> struct KeptPanel
    {
        // The weak reference keeps the found object's memory, so no other
        // object takes its address: the address alone tells it again.
        mrt::WeakRef<mrt::Object> found;
        const mrt::Object* foundAt = nullptr;
        T* panel = nullptr;

        // As host.GetPanel<T>().
        mrt::Ref<T> From(IPanelHost& host)
        {
            const mrt::Ref<mrt::Object> object = host.FindPanel(mrt::TypeOf<T>::Get());
            if (!object)
                return DefaultPanelOf<T>();
            if (!panel || foundAt != object.Get())
            {
                panel = dynamic_cast<T*>(object.Get());
                found = object;
                foundAt = object.Get();
            }
            return panel ? mrt::Ref<T>(panel) : DefaultPanelOf<T>();
        }
    };

    void RegisterPanelServicesClasses(mrt::Assembly& assembly);
}
