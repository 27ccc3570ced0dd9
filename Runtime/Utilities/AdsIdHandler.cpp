#include "Runtime/Utilities/AdsIdHandler.h"

#include "Runtime/Utilities/PlatformAdsIdentifier.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

#include <new>

AdsIdHandler::AdsIdHandler()
    : m_AdsId(kMemString)
    , m_TrackingEnabled(false)
    , m_Error(kMemString)
    , m_First(nullptr)
    , m_Last(nullptr)
{
}

AdsIdHandler::~AdsIdHandler()
{
    FreeNodes(m_First);
    m_First = m_Last = nullptr;
}

void AdsIdHandler::FreeNodes(ListenerNode* first)
{
    while (first != nullptr)
    {
        ListenerNode* next = first->next;
        FreeWithLabel(first, kMemDefault);
        first = next;
    }
}

void AdsIdHandler::AddListener(IAdsIdListener* listener)
{
    ListenerNode* node = static_cast<ListenerNode*>(AllocateWithLabel(sizeof(ListenerNode), kMemDefault, 16));
    node->previous = nullptr;
    node->next = nullptr;
    node->listener = listener;
    ScopedMutexLock lock(m_Lock);
    node->previous = m_Last;
    if (m_Last != nullptr)
        m_Last->next = node;
    else
        m_First = node;
    m_Last = node;
}

void AdsIdHandler::RequestAdsId(IAdsIdListener* listener)
{
    AddListener(listener);
    core::string identifier = GetPlatformAdsIdentifier();
    const bool tracking = IsPlatformAdsTrackingEnabled();
    {
        ScopedMutexLock lock(m_Lock);
        m_AdsId = identifier;
        m_TrackingEnabled = tracking;
    }
    NotifyListeners();
}

void AdsIdHandler::NotifyListeners()
{
    // Each node is detached by exactly one notification, so every listener is
    // called once, and no call runs while another thread or a nested request
    // walks or frees the same nodes.
    ListenerNode* first;
    bool tracking;
    core::string error(kMemString);
    {
        ScopedMutexLock lock(m_Lock);
        first = m_First;
        m_First = m_Last = nullptr;
        tracking = m_TrackingEnabled;
        error = m_Error;
    }
    for (ListenerNode* node = first; node != nullptr; node = node->next)
        node->listener->OnAdsIdReceived(*this, tracking, error);
    FreeNodes(first);
}

core::string AdsIdHandler::GetAdsId()
{
    ScopedMutexLock lock(m_Lock);
    return m_AdsId;
}

bool AdsIdHandler::IsTrackingEnabled()
{
    ScopedMutexLock lock(m_Lock);
    return m_TrackingEnabled;
}

size_t AdsIdHandler::GetPendingListenerCount()
{
    ScopedMutexLock lock(m_Lock);
    size_t count = 0;
    for (ListenerNode* node = m_First; node != nullptr; node = node->next)
        ++count;
    return count;
}

ApplicationInfo::ApplicationInfo()
    : text0(kMemString)
    , text1(kMemString)
    , version(kMemString)
    , installerName(kMemString)
    , value0(0)
    , value1(0)
{
}

namespace
{
    LazyStatic s_AdsIdHandlerHolder(kMemManager, 16);
    LazyStatic s_ApplicationInfoHolder(kMemManager, 16);
    InitCleanupNode s_AdsIdHandlerNode;
    InitCleanupNode s_ApplicationInfoNode;

    template<class T>
    void* Construct(void* memory, MemLabelId)
    {
        return new (memory) T();
    }

    template<class T>
    void CreateHeld(void* userData)
    {
        LazyStatic::Create(*static_cast<LazyStatic*>(userData), sizeof(T), &Construct<T>);
    }

    template<class T>
    void DestroyHeld(void* userData)
    {
        LazyStatic& holder = *static_cast<LazyStatic*>(userData);
        T* object = static_cast<T*>(holder.Get());
        if (object == nullptr)
            return;
        object->~T();
        LazyStatic::Release(holder);
    }

    struct HolderRegistration
    {
        HolderRegistration()
        {
            LazyStatic::SetNames(s_AdsIdHandlerHolder, nullptr, nullptr);
            LazyStatic::SetNames(s_ApplicationInfoHolder, nullptr, nullptr);
            RegisterInitCleanupNode(&s_AdsIdHandlerNode, &CreateHeld<AdsIdHandler>, &DestroyHeld<AdsIdHandler>, kInitOrderDefault, &s_AdsIdHandlerHolder);
            RegisterInitCleanupNode(&s_ApplicationInfoNode, &CreateHeld<ApplicationInfo>, &DestroyHeld<ApplicationInfo>, kInitOrderDefault, &s_ApplicationInfoHolder);
        }
        ~HolderRegistration()
        {
            UnregisterInitCleanupNode(&s_AdsIdHandlerNode);
            UnregisterInitCleanupNode(&s_ApplicationInfoNode);
        }
    } s_HolderRegistration;
}

AdsIdHandler* GetAdsIdHandler()
{
    return static_cast<AdsIdHandler*>(s_AdsIdHandlerHolder.Get());
}

ApplicationInfo* GetApplicationInfo()
{
    return static_cast<ApplicationInfo*>(s_ApplicationInfoHolder.Get());
}
