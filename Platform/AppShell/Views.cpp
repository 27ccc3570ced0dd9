/*
 * Models a tree of views with their controllers, windows and screens, linked by borrowed pointers
 * that the destructors unhook without deleting the other side. Geometry is kept as bounds and
 * centre; a size change marks a view, and LayoutIfNeeded walks from parent to children, calling
 * the controller around the view's own layout. A window swaps root controllers and follows the
 * interface orientation, resizing the screen and the root view before layout. Screen changes are
 * posted to observers, which run at once inside the post. The screen list, the idiom and the
 * observers are unsynchronised and expect a single thread.
 */
#include "Platform/AppShell/Views.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace appshell
{
    namespace
    {
        // The main screen goes in at first use and stays at index 0; entries are borrowed, not
        // owned.
        std::vector<Screen*>& Screens()
        {
            static std::vector<Screen*> s_Screens{&GetMainScreen()};
            return s_Screens;
        }
        int s_Idiom = 0;
    }

    // Points map as x' = a * x + c * y and y' = b * x + d * y. A quarter turn gives a = 0, b = 1,
    // up to rounding, so (1, 0) goes to (0, 1).
    AffineTransform AffineTransform::Rotation(double radians)
    {
        AffineTransform t;
        t.a = std::cos(radians);
        t.b = std::sin(radians);
        t.c = -t.b;
        t.d = t.a;
        return t;
    }

    // The result applies this transform first and m second. A move by (10, 0) followed by a
    // quarter turn gives tx = 10 * 0 = 0 and ty = 10 * 1 = 10; the other order keeps (10, 0).
    AffineTransform AffineTransform::Concat(const AffineTransform& m) const
    {
        AffineTransform r;
        r.a = a * m.a + b * m.c;
        r.b = a * m.b + b * m.d;
        r.c = c * m.a + d * m.c;
        r.d = c * m.b + d * m.d;
        r.tx = tx * m.a + ty * m.c + m.tx;
        r.ty = tx * m.b + ty * m.d + m.ty;
        return r;
    }

    AffineTransform AffineTransform::Inverted() const
    {
        const double det = a * d - b * c;
        // A zero determinant has no inverse; the transform comes back unchanged instead of being
        // divided by zero.
        if (det == 0.0)
            return *this;
        AffineTransform r;
        r.a = d / det;
        r.b = -b / det;
        r.c = -c / det;
        r.d = a / det;
        // For a scale of 2 with tx = 10, det is 4 and tx becomes (0 * 0 - 2 * 10) / 4 = -5; with
        // the new scale of 0.5, 10 goes back to 0.
        r.tx = (c * ty - d * tx) / det;
        r.ty = (b * tx - a * ty) / det;
        return r;
    }

    AffineTransform RotationTransformForOrientation(int orientation)
    {
        switch (orientation)
        {
            case 2: return AffineTransform::Rotation(M_PI);
            case 3: return AffineTransform::Rotation(M_PI_2);
            case 4: return AffineTransform::Rotation(-M_PI_2);
            default: return AffineTransform::Identity();
        }
    }

    void Screen::SetAppliedOrientation(int orientation)
    {
        m_Orientation = orientation;
        // The fixed space is the portrait one: landscape right moves the
        // origin along x, landscape left along y, upside down along both.
        const double w = std::max(m_Bounds.width, m_Bounds.height);
        switch (orientation)
        {
            case 2: m_Origin = {w, w}; break;
            case 3: m_Origin = {w, 0}; break;
            case 4: m_Origin = {0, w}; break;
            default: m_Origin = {0, 0}; break;
        }
    }

    Screen& GetMainScreen()
    {
        static Screen s_Main;
        return s_Main;
    }

    const char kScreenDidConnectNotification[] = "UIScreenDidConnectNotification";
    const char kScreenDidDisconnectNotification[] = "UIScreenDidDisconnectNotification";

    const std::vector<Screen*>& GetScreens() { return Screens(); }

    // The list changes before the post, so observers already find the screen in GetScreens.
    void AddScreenForTests(Screen* screen)
    {
        Screens().push_back(screen);
        NotificationCenter::Default().Post(kScreenDidConnectNotification, screen);
    }

    void RemoveScreenForTests(Screen* screen)
    {
        std::vector<Screen*>& screens = Screens();
        // The search starts behind index 0, so the main screen cannot be taken out and
        // RemoveScreensForTests stops with one entry left.
        auto it = std::find(screens.begin() + 1, screens.end(), screen);
        if (it == screens.end())
            return;
        screens.erase(it);
        NotificationCenter::Default().Post(kScreenDidDisconnectNotification, screen);
    }

    void RemoveScreensForTests()
    {
        while (Screens().size() > 1)
            RemoveScreenForTests(Screens().back());
    }

    int GetUserInterfaceIdiom() { return s_Idiom; }
    void SetUserInterfaceIdiom(int idiom) { s_Idiom = idiom; }

    View::View() = default;

    View::View(Rect frame)
    {
        SetFrame(frame);
    }

    // Children are orphaned, not deleted, and the controller lets go of its view, so neither keeps
    // a pointer to this one.
    View::~View()
    {
        RemoveFromSuperview();
        for (View* child : m_Subviews)
            child->m_Superview = nullptr;
        if (owner != nullptr && owner->GetView() == this)
            owner->SetView(nullptr);
    }

    void View::SetBounds(Rect bounds)
    {
        // A moved origin alone asks for no layout, because LayoutSubviews works from the size.
        if (bounds.size.width != m_Bounds.size.width || bounds.size.height != m_Bounds.size.height)
            m_NeedsLayout = true;
        m_Bounds = bounds;
    }

    // Derived from centre and size, not stored: centre (50, 30) with 20 by 10 gives the origin
    // (40, 25).
    Rect View::GetFrame() const
    {
        Rect r;
        r.size = m_Bounds.size;
        r.origin = {m_Center.x - m_Bounds.size.width * 0.5, m_Center.y - m_Bounds.size.height * 0.5};
        return r;
    }

    void View::SetFrame(Rect frame)
    {
        SetBounds({m_Bounds.origin, frame.size});
        m_Center = {frame.origin.x + frame.size.width * 0.5, frame.origin.y + frame.size.height * 0.5};
    }

    void View::SetSafeAreaInsets(EdgeInsets insets)
    {
        m_SafeAreaInsets = insets;
        SafeAreaInsetsDidChange();
    }

    // Detaching first keeps a view in one parent's list. A view that is already a child here moves
    // to the end, which is the front.
    void View::AddSubview(View* view)
    {
        if (view == nullptr || view == this)
            return;
        view->RemoveFromSuperview();
        view->m_Superview = this;
        m_Subviews.push_back(view);
    }

    void View::RemoveFromSuperview()
    {
        if (m_Superview == nullptr)
            return;
        std::vector<View*>& siblings = m_Superview->m_Subviews;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_Superview = nullptr;
    }

    void View::BringSubviewToFront(View* view)
    {
        auto it = std::find(m_Subviews.begin(), m_Subviews.end(), view);
        if (it == m_Subviews.end())
            return;
        m_Subviews.erase(it);
        m_Subviews.push_back(view);
    }

    Window* View::GetWindow()
    {
        for (View* v = this; v != nullptr; v = v->m_Superview)
            if (Window* w = v->AsWindow())
                return w;
        return nullptr;
    }

    void View::LayoutIfNeeded()
    {
        if (m_NeedsLayout)
        {
            // Cleared before the callbacks, so a layout request made during them survives for the
            // next pass.
            m_NeedsLayout = false;
            ViewController* controller = owner;
            if (controller != nullptr)
                controller->ViewWillLayoutSubviews();
            LayoutSubviews();
            // The layout may have changed the owner; the earlier controller then gets no closing
            // call.
            if (controller != nullptr && controller == owner)
                controller->ViewDidLayoutSubviews();
        }
        // A child's layout may add or remove siblings, which would invalidate a loop over
        // m_Subviews itself. The copied pointers must stay valid until the loop ends. Children are
        // visited even when this view needed no layout.
        const std::vector<View*> children = m_Subviews;
        for (View* child : children)
            child->LayoutIfNeeded();
    }

    // A child needs both bits: a mask of 2 gives 2 & 18 = 2 and is skipped. A child that changes
    // size is marked by SetBounds and laid out later in the same LayoutIfNeeded pass.
    void View::LayoutSubviews()
    {
        if (!autoresizesSubviews)
            return;
        // Flexible width and height (2 | 16) follow the parent's bounds.
        for (View* child : m_Subviews)
            if ((child->autoresizingMask & 18) == 18)
            {
                child->SetBounds({child->GetBounds().origin, m_Bounds.size});
                child->SetCenter({m_Bounds.size.width * 0.5, m_Bounds.size.height * 0.5});
            }
    }

    ActivityIndicatorView::ActivityIndicatorView(int style) : m_Style(style)
    {
        // A light grey square; the large style (0) is twice the size.
        const int side = style == 0 ? 37 : 20;
        SetFrame({{0, 0}, {(double)side, (double)side}});
        m_Glyph.width = m_Glyph.height = side;
        m_Glyph.rgba.assign((size_t)side * side * 4, 0xC0);
    }

    namespace
    {
        std::atomic<bool> s_AnimationsEnabled{true};
    }

    void View::SetAnimationsEnabled(bool enabled)
    {
        s_AnimationsEnabled.store(enabled);
    }

    bool View::AreAnimationsEnabled()
    {
        return s_AnimationsEnabled.load();
    }

    // The animation runs at once, with no time passing; the completion waits for Complete.
    void TransitionCoordinator::AnimateAlongside(std::function<void()> animation, std::function<void()> completion)
    {
        if (animation)
            animation();
        if (completion)
            m_Completions.push_back(std::move(completion));
    }

    void TransitionCoordinator::Complete()
    {
        // The swap empties the list before the calls, so a completion added by another one waits
        // for the next Complete, and none runs twice.
        std::vector<std::function<void()>> completions;
        completions.swap(m_Completions);
        for (std::function<void()>& c : completions)
            c();
    }

    ViewController::~ViewController()
    {
        if (m_View != nullptr && m_View->owner == this)
            m_View->owner = nullptr;
        if (m_Presenting != nullptr)
            m_Presenting->m_Presented = nullptr;
        if (m_Presented != nullptr)
            m_Presented->m_Presenting = nullptr;
        // Only the view's back pointer was cleared above, so GetWindow can still go through m_View
        // to reach the window.
        if (Window* w = GetWindow(); w != nullptr && w->GetRootViewController() == this)
            w->SetRootViewController(nullptr);
    }

    void ViewController::SetView(View* view)
    {
        if (m_View == view)
            return;
        if (m_View != nullptr && m_View->owner == this)
            m_View->owner = nullptr;
        m_View = view;
        if (view != nullptr)
            view->owner = this;
    }

    void ViewController::ViewWillTransitionToSize(Size, TransitionCoordinator*) {}

    void ViewController::PresentViewController(ViewController* controller)
    {
        if (controller == nullptr || m_Presented != nullptr)
            return;
        m_Presented = controller;
        controller->m_Presenting = this;
        controller->ViewWillAppear(false);
        // The view goes straight into the window, in front of the views already there. Without a
        // window the controllers are still linked and told of the appearance.
        if (Window* w = GetWindow(); w != nullptr && controller->GetView() != nullptr)
            w->AddSubview(controller->GetView());
        controller->ViewDidAppear(false);
    }

    void ViewController::DismissViewController()
    {
        ViewController* presented = m_Presented;
        if (presented == nullptr)
            return;
        presented->ViewWillDisappear(false);
        if (presented->GetView() != nullptr)
            presented->GetView()->RemoveFromSuperview();
        // The links are cut before ViewDidDisappear, so that callback can already present another
        // controller.
        m_Presented = nullptr;
        presented->m_Presenting = nullptr;
        presented->ViewDidDisappear(false);
    }

    // A controller whose view is in no window uses the window of the nearest presenter that has
    // one.
    Window* ViewController::GetWindow() const
    {
        for (const ViewController* c = this; c != nullptr; c = c->m_Presenting)
            if (c->m_View != nullptr)
                if (Window* w = c->m_View->GetWindow())
                    return w;
        return nullptr;
    }

    Screen& ViewController::GetScreen() const
    {
        Window* w = GetWindow();
        return w != nullptr ? w->GetScreen() : GetMainScreen();
    }

    Window::Window(Screen& screen) : m_Screen(&screen)
    {
        const Size size = screen.GetBoundsSize();
        SetFrame({{0, 0}, size});
    }

    Window::~Window()
    {
        if (m_Root != nullptr && m_Root->GetView() != nullptr && m_Root->GetView()->GetSuperview() == this)
            m_Root->GetView()->RemoveFromSuperview();
        m_Root = nullptr;
    }

    void Window::SetRootViewController(ViewController* controller)
    {
        if (controller == m_Root)
            return;
        ViewController* old = m_Root;
        if (old != nullptr)
        {
            old->ViewWillDisappear(false);
            if (old->GetView() != nullptr && old->GetView()->GetSuperview() == this)
                old->GetView()->RemoveFromSuperview();
        }
        m_Root = controller;
        if (controller != nullptr)
        {
            controller->ViewWillAppear(false);
            if (View* v = controller->GetView())
            {
                AddSubview(v);
                v->SetFrame({{0, 0}, GetBounds().size});
                // SetFrame marks only a changed size, so a view that already fits has to be marked
                // here to be laid out in its new window.
                v->SetNeedsLayout();
            }
        }
        if (old != nullptr)
            old->ViewDidDisappear(false);
        if (controller != nullptr)
            controller->ViewDidAppear(false);
    }

    void Window::MakeKeyAndVisible()
    {
        m_KeyAndVisible = true;
        hidden = false;
    }

    // The screen changes first, so onResize and the layout see the new size. Changes made by
    // onResize are covered by the layout that follows it.
    void Window::Resize(Size size)
    {
        m_Screen->SetBoundsSize(size);
        SetFrame({{0, 0}, size});
        for (View* child : GetSubviews())
            if (m_Root != nullptr && child == m_Root->GetView())
                child->SetFrame({{0, 0}, size});
        if (onResize)
            onResize(size);
        LayoutIfNeeded();
    }

    void Window::ApplyInterfaceOrientation(int orientation)
    {
        if (orientation < 1 || orientation > 4)
            orientation = 1;
        const int from = m_Screen->GetAppliedOrientation();
        if (from == orientation)
            return;
        Size size = GetBounds().size;
        // Orientations 3 and 4 are the wide ones: from 1 to 3, 768 by 1024 becomes 1024 by 768,
        // while from 3 to 4 the size stays.
        const bool fromWide = from >= 3, toWide = orientation >= 3;
        if (fromWide != toWide)
            size = {size.height, size.width};
        // Undoes the old turn and then applies the new one: from 3 to 4 that is -90 - 90 = -180
        // degrees.
        const AffineTransform turn =
            RotationTransformForOrientation(from).Inverted().Concat(RotationTransformForOrientation(orientation));
        TransitionCoordinator coordinator(turn);
        if (m_Root != nullptr)
            m_Root->ViewWillTransitionToSize(size, &coordinator);
        Resize(size);
        // Until here the screen reports the old orientation, also to ViewWillTransitionToSize and
        // the layout inside Resize. Completions see the new one, and the last LayoutIfNeeded picks
        // up views they marked.
        m_Screen->SetAppliedOrientation(orientation);
        coordinator.Complete();
        LayoutIfNeeded();
    }

    void Window::AttemptRotationToDeviceOrientation()
    {
        if (m_Root == nullptr)
            return;
        // Bit n allows orientation n. A mask of 24 (8 + 16) allows 3 and 4, so a screen at 1 turns
        // to 3, the lowest allowed. A mask without bits 1 to 4 changes nothing.
        const uint32_t mask = m_Root->SupportedInterfaceOrientations();
        const int current = m_Screen->GetAppliedOrientation();
        if (mask & (1u << current))
            return;
        for (int o = 1; o <= 4; ++o)
            if (mask & (1u << o))
            {
                ApplyInterfaceOrientation(o);
                return;
            }
    }

    NotificationCenter& NotificationCenter::Default()
    {
        static NotificationCenter s_Center;
        return s_Center;
    }

    // The returned token is what RemoveObserver needs; the counter only goes up, so removal does
    // not free a token for reuse.
    int NotificationCenter::AddObserver(const std::string& name, Observer observer)
    {
        m_Entries.push_back({m_Next, name, std::move(observer)});
        return m_Next++;
    }

    void NotificationCenter::RemoveObserver(int token)
    {
        m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [token](const Entry& e) { return e.token == token; }),
                        m_Entries.end());
    }

    void NotificationCenter::Post(const std::string& name, const void* object, const void* userInfo)
    {
        const Notification n{name, object, userInfo};
        // The copy lets observers add or remove entries during the post. One removed meanwhile is
        // still called this time, and one added waits for the next post.
        const std::vector<Entry> entries = m_Entries;
        for (const Entry& e : entries)
            if (e.name.empty() || e.name == name)
                e.observer(n);
    }
}
