#pragma once

// The view layer of the window back end: geometry, the screen, views and
// their controllers with a transition coordinator, image and activity
// views, the window and the notification centre. One screen is the window:
// its bounds in points are the window's size, its scale the drawable size
// over the window size, its refresh the display mode's. The application
// owns every view and controller; these classes only link them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace appshell
{
    class DrawableLayer;
    class ViewController;
    class Window;

    struct Point { double x = 0, y = 0; };
    struct Size { double width = 0, height = 0; };
    struct Rect { Point origin; Size size; };
    struct EdgeInsets { double top = 0, left = 0, bottom = 0, right = 0; };

    // a b c d tx ty: x' = a x + c y + tx, y' = b x + d y + ty.
    struct AffineTransform
    {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
        static AffineTransform Identity() { return AffineTransform(); }
        static AffineTransform Rotation(double radians);
        static AffineTransform Zero() { AffineTransform t; t.a = t.d = 0; return t; }
        AffineTransform Concat(const AffineTransform& then) const;
        AffineTransform Inverted() const;
    };

    // Pixels of an image, RGBA with 8 bits a channel, rows top down.
    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    class Screen
    {
    public:
        Size GetBoundsSize() const { return m_Bounds; }
        void SetBoundsSize(Size size) { m_Bounds = size; }
        double GetScale() const { return m_Scale; }
        void SetScale(double scale) { m_Scale = scale; }
        // The display mode's refresh; 60 when unknown.
        int32_t GetMaximumFramesPerSecond() const { return m_Refresh > 0 ? m_Refresh : 60; }
        void SetMaximumFramesPerSecond(int32_t refresh) { m_Refresh = refresh; }
        // Whether the screen answers the refresh query at all (a test may
        // stand in for a system that lacks it).
        bool AnswersMaximumFramesPerSecond() const { return m_AnswersRefresh; }
        void SetAnswersMaximumFramesPerSecond(bool answers) { m_AnswersRefresh = answers; }
        // The physical pixels per point; the scale unless set apart.
        double GetNativeScale() const { return m_NativeScaleSet ? m_NativeScale : m_Scale; }
        void SetNativeScale(double scale) { m_NativeScale = scale; m_NativeScaleSet = true; }
        // The display modes: the preferred one is the screen's pixel size;
        // the current one is what the screen was last set to.
        Size GetPreferredModeSize() const { return {m_Bounds.width * m_Scale, m_Bounds.height * m_Scale}; }
        Size GetCurrentModeSize() const { return m_CurrentMode; }
        void SetCurrentModeSize(Size size) { m_CurrentMode = size; }
        // 0 scale, 1 insets, 2 none.
        int overscanCompensation = 0;
        // The interface orientation the coordinate space follows (1 to 4).
        int GetAppliedOrientation() const { return m_Orientation; }
        void SetAppliedOrientation(int orientation);
        // The origin of the screen's coordinate space in its fixed one.
        Point ConvertOriginToFixedSpace() const { return m_Origin; }
        void SetCoordinateSpaceOrigin(Point origin) { m_Origin = origin; }

    private:
        Size m_Bounds{1024, 768};
        double m_Scale = 1.0;
        int32_t m_Refresh = 0;
        bool m_AnswersRefresh = true;
        double m_NativeScale = 0.0;
        bool m_NativeScaleSet = false;
        Size m_CurrentMode;
        int m_Orientation = 1;
        Point m_Origin;
    };

    // Posted with the screen as object when a screen is added or removed.
    extern const char kScreenDidConnectNotification[];
    extern const char kScreenDidDisconnectNotification[];

    Screen& GetMainScreen();
    // The main screen first; further screens only through AddScreenForTests,
    // which posts the connect notification (the remove ones post the
    // disconnect notification for each screen they take away).
    const std::vector<Screen*>& GetScreens();
    void AddScreenForTests(Screen* screen);
    void RemoveScreenForTests(Screen* screen);
    void RemoveScreensForTests();

    // The device's interface idiom: 0 phone, 1 pad; phone unless a test set it.
    int GetUserInterfaceIdiom();
    void SetUserInterfaceIdiom(int idiom);

    class View;

    // A touch's phase, in the values the player's touch table reads.
    enum TouchPhase : int
    {
        kTouchPhaseBegan = 0,
        kTouchPhaseMoved = 1,
        kTouchPhaseStationary = 2,
        kTouchPhaseEnded = 3,
        kTouchPhaseCancelled = 4,
    };

    // One finger on the screen (the held left mouse button is one too): the
    // same object from its first event to its last, kept alive by whoever
    // still holds it.
    struct Touch
    {
        int phase = kTouchPhaseBegan; // a TouchPhase
        int type = 0;  // 0 direct, 1 indirect, 2 stylus
        int tapCount = 1;
        // The process clock's reading at the touch's last event.
        double timestamp = 0;
        // In the points of the touch's view (the view under it when it began).
        Point location;
        Point previousLocation;
        double majorRadius = 0;
        double majorRadiusTolerance = 0;
        double force = 0;
        double maximumPossibleForce = 0;
        // A stylus's angles in radians: up from the surface, and around it
        // in the view (a finger stands upright).
        double altitudeAngle = 1.5707963267948966;
        double azimuthAngle = 0;
        View* view = nullptr;
        int64_t identifier = 0;
    };
    typedef std::shared_ptr<Touch> TouchPtr;
    typedef std::vector<TouchPtr> TouchSet;

    // A key-down as a key command sees it: the character the key gives with
    // Shift applied on the US layout (empty for a modifier key alone), or
    // one of the special keys, and the modifier flags held.
    struct KeyStroke
    {
        enum Special
        {
            kNone,
            kUpArrow,
            kDownArrow,
            kLeftArrow,
            kRightArrow,
            kEscape,
        };
        std::u16string input;
        Special special = kNone;
        uint32_t flags = 0;
    };

    // What a touch handler is told besides the touches that changed: every
    // touch on the screen at this event.
    struct TouchEvent
    {
        TouchSet allTouches;
        double timestamp = 0;
    };

    class View
    {
    public:
        View();
        explicit View(Rect frame);
        virtual ~View();

        // Whether view changes animate, process-wide (on at start). Nothing
        // of the window back end animates: the setting is kept for what
        // turns it off and on again.
        static void SetAnimationsEnabled(bool enabled);
        static bool AreAnimationsEnabled();
        View(const View&) = delete;
        View& operator=(const View&) = delete;

        Rect GetBounds() const { return m_Bounds; }
        void SetBounds(Rect bounds);
        Point GetCenter() const { return m_Center; }
        void SetCenter(Point center) { m_Center = center; }
        Rect GetFrame() const;
        void SetFrame(Rect frame);
        const AffineTransform& GetTransform() const { return m_Transform; }
        void SetTransform(const AffineTransform& t) { m_Transform = t; }

        double contentScaleFactor = 1.0;
        uint32_t autoresizingMask = 0;
        bool autoresizesSubviews = true;
        bool hidden = false;
        bool multipleTouchEnabled = false;
        bool exclusiveTouch = false;
        bool isAccessibilityElement = false;
        uint64_t accessibilityTraits = 0;

        // A desktop window has no unsafe edges; tests give insets.
        virtual EdgeInsets GetSafeAreaInsets() const { return m_SafeAreaInsets; }
        void SetSafeAreaInsets(EdgeInsets insets);
        virtual void SafeAreaInsetsDidChange() {}

        void AddSubview(View* view);
        void RemoveFromSuperview();
        void BringSubviewToFront(View* view);
        const std::vector<View*>& GetSubviews() const { return m_Subviews; }
        View* GetSuperview() const { return m_Superview; }
        Window* GetWindow();

        void SetNeedsLayout() { m_NeedsLayout = true; }
        bool NeedsLayout() const { return m_NeedsLayout; }
        // Lays this view and its subviews out when marked (the owning
        // controller hears of it before and after).
        void LayoutIfNeeded();
        virtual void LayoutSubviews();
        // Called on each subview of a view that lays out and asks for it.
        virtual bool OnHostViewLayout() { return false; }

        virtual void TouchesBegan(const TouchSet&, const TouchEvent&) {}
        virtual void TouchesMoved(const TouchSet&, const TouchEvent&) {}
        virtual void TouchesEnded(const TouchSet&, const TouchEvent&) {}
        virtual void TouchesCancelled(const TouchSet&, const TouchEvent&) {}
        // A key-down offered to the view; true when it took it.
        virtual bool PressKey(const KeyStroke&) { return false; }

        // What the composition draws of this view: a rendering layer, an
        // image, or nothing.
        virtual DrawableLayer* GetLayer() { return nullptr; }
        virtual const Image* GetImage() const { return nullptr; }

        ViewController* owner = nullptr;
        // Set while the view is a window.
        virtual Window* AsWindow() { return nullptr; }

    private:
        Rect m_Bounds;
        Point m_Center;
        AffineTransform m_Transform;
        EdgeInsets m_SafeAreaInsets;
        std::vector<View*> m_Subviews;
        View* m_Superview = nullptr;
        bool m_NeedsLayout = true;
    };

    class ImageView : public View
    {
    public:
        using View::View;
        void SetImage(std::shared_ptr<const Image> image) { m_Image = std::move(image); }
        const Image* GetImage() const override { return m_Image.get(); }
        const std::shared_ptr<const Image>& GetSharedImage() const { return m_Image; }

    private:
        std::shared_ptr<const Image> m_Image;
    };

    // The system's spinning indicator: a small square drawn in the centre of
    // its bounds while animating.
    class ActivityIndicatorView : public View
    {
    public:
        explicit ActivityIndicatorView(int style);
        int GetStyle() const { return m_Style; }
        void StartAnimating() { m_Animating = true; }
        void StopAnimating() { m_Animating = false; }
        bool IsAnimating() const { return m_Animating; }
        const Image* GetImage() const override { return m_Animating ? &m_Glyph : nullptr; }

    private:
        int m_Style;
        bool m_Animating = false;
        Image m_Glyph;
    };

    // Carries a size change, and the rotation that comes with it, to the
    // controllers; completions run when the change has been applied.
    class TransitionCoordinator
    {
    public:
        explicit TransitionCoordinator(const AffineTransform& target) : m_Target(target) {}
        const AffineTransform& GetTargetTransform() const { return m_Target; }
        void AnimateAlongside(std::function<void()> animation, std::function<void()> completion);
        void Complete();

    private:
        AffineTransform m_Target;
        std::vector<std::function<void()>> m_Completions;
    };

    class ViewController
    {
    public:
        virtual ~ViewController();

        View* GetView() const { return m_View; }
        void SetView(View* view);
        int modalPresentationStyle = 1;

        virtual uint32_t SupportedInterfaceOrientations() { return 30; }
        virtual bool ShouldAutorotate() { return true; }
        virtual bool PrefersStatusBarHidden() { return false; }
        virtual int PreferredStatusBarStyle() { return 0; }
        virtual uint32_t PreferredScreenEdgesDeferringSystemGestures() { return 0; }
        virtual bool PrefersHomeIndicatorAutoHidden() { return false; }
        // What the system would do on the two update requests: read again.
        void SetNeedsUpdateOfHomeIndicatorAutoHidden() { m_HomeIndicatorHidden = PrefersHomeIndicatorAutoHidden(); ++m_HomeIndicatorUpdates; }
        void SetNeedsUpdateOfScreenEdgesDeferringSystemGestures() { m_DeferredEdges = PreferredScreenEdgesDeferringSystemGestures(); ++m_DeferredEdgesUpdates; }
        int GetHomeIndicatorUpdates() const { return m_HomeIndicatorUpdates; }
        int GetDeferredEdgesUpdates() const { return m_DeferredEdgesUpdates; }

        virtual void ViewWillAppear(bool) {}
        virtual void ViewDidAppear(bool) {}
        virtual void ViewWillDisappear(bool) {}
        virtual void ViewDidDisappear(bool) {}
        virtual void ViewWillLayoutSubviews() {}
        virtual void ViewDidLayoutSubviews() {}
        // Without a coordinator nothing rotates.
        virtual void ViewWillTransitionToSize(Size size, TransitionCoordinator* coordinator);

        void PresentViewController(ViewController* controller);
        void DismissViewController();
        ViewController* GetPresentedViewController() const { return m_Presented; }
        ViewController* GetPresentingViewController() const { return m_Presenting; }

        Window* GetWindow() const;
        // The screen of the controller's window, else the main screen.
        Screen& GetScreen() const;

    private:
        View* m_View = nullptr;
        ViewController* m_Presented = nullptr;
        ViewController* m_Presenting = nullptr;
        bool m_HomeIndicatorHidden = false;
        uint32_t m_DeferredEdges = 0;
        int m_HomeIndicatorUpdates = 0;
        int m_DeferredEdgesUpdates = 0;
    };

    class Window : public View
    {
    public:
        explicit Window(Screen& screen);
        ~Window() override;
        Window* AsWindow() override { return this; }
        Screen& GetScreen() const { return *m_Screen; }

        ViewController* GetRootViewController() const { return m_Root; }
        // Installs the controller's view as the window's content, with the
        // appearance calls on both controllers.
        void SetRootViewController(ViewController* controller);
        void MakeKeyAndVisible();
        bool IsKeyAndVisible() const { return m_KeyAndVisible; }

        // An interface rotation: the window's width and height swap when the
        // aspect changes, the screen's coordinate space follows, and the root
        // controller hears the quarter or half turn through a coordinator.
        void ApplyInterfaceOrientation(int orientation);
        // Rotates to the first orientation the root controller supports when
        // the applied one is not among them.
        void AttemptRotationToDeviceOrientation();
        // The back end's hook: the window's size in points changed.
        std::function<void(Size)> onResize;
        // Sizes the window (the screen follows) and lays it out.
        void Resize(Size size);

    private:
        Screen* m_Screen;
        ViewController* m_Root = nullptr;
        bool m_KeyAndVisible = false;
    };

    AffineTransform RotationTransformForOrientation(int orientation);

    struct Notification
    {
        std::string name;
        const void* object = nullptr;
        const void* userInfo = nullptr;
    };

    class NotificationCenter
    {
    public:
        typedef std::function<void(const Notification&)> Observer;
        static NotificationCenter& Default();
        // An empty name hears every notification; returns a token.
        int AddObserver(const std::string& name, Observer observer);
        void RemoveObserver(int token);
        void Post(const std::string& name, const void* object, const void* userInfo = nullptr);

    private:
        struct Entry { int token; std::string name; Observer observer; };
        std::vector<Entry> m_Entries;
        int m_Next = 1;
    };
}
