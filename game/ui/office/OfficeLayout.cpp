/*
 * Answers questions about one office level's scene objects and switches them on and off.
 * OfficeView::Awake first runs Init, which empties the layout, then hides it; later calls open
 * rooms, write the sign and look up places by index. Each index is checked before use: a bad desk,
 * room or seat number is logged and gives zero or null, so callers must expect those values. The
 * rooms' open flags are the shared state: SetRoomOpen writes them, and the scroll limits and the
 * open-room count are worked out from them on every call.
 */
#include "game/ui/office/OfficeLayout.h"

#include <cmath>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/flow/CameraHolder.h"
#include "game/model/DirectorSeams.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "game/model/company/Company.h"
#include "game/ui/GameUiController.h"
#include "game/ui/office/OfficeTexts.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/iOS/Device.h"
#include "managed/text-mesh/components/TextBase.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::LogCategory;

    void DestroyChildren(const mrt::Ref<VE::Transform>& parent)
    {
        if (VE::Object::op_Equality(parent, nullptr))
            return;
        // Goes from the last child down, so the indexes still to come stay valid even if a child
        // leaves the parent at once: three children are taken as 2, 1, 0.
        for (int32_t i = parent->get_childCount() - 1; i >= 0; --i)
            VE::Object::Destroy(parent->GetChild(i)->get_gameObject());
    }

    // OfficeRoom

    OfficeRoom::OfficeRoom()
        : seatAnchors(mrt::New<mrt::List<mrt::Ref<VE::Transform>>>()), slotElements(mrt::New<mrt::List<mrt::Ref<VE::GameObject>>>())
    {
    }

    void OfficeRoom::SetSlotElement(int32_t slot, bool on)
    {
        if (!slotElements || slot < 0 || slot >= slotElements->Count())
            return;
        // A null entry is a workplace without an element. Comparing activeSelf first keeps a
        // repeated call with the same state from setting it again.
        const mrt::Ref<VE::GameObject>& element = (*slotElements)[slot];
        if (VE::Object::op_Inequality(element, nullptr) && element->get_activeSelf() != on)
            element->SetActive(on);
    }

    void OfficeRoom::SetOpen(bool open)
    {
        // The flag is set whether or not the room has a cover, because the scroll limits and
        // CountOpenRooms read the flag and not the cover.
        isOpen = open;
        if (VE::Object::op_Inequality(closedCover, nullptr))
            closedCover->SetActive(!open);
    }

    void OfficeRoom::Init()
    {
        // Only the seats' children go; the anchors stay, since GetSeatPosition still needs them.
        // Null seats are skipped inside DestroyChildren.
        if (seatAnchors)
            for (const mrt::Ref<VE::Transform>& seat : *seatAnchors)
                DestroyChildren(seat);
    }

    // Relative to the room's parent, unlike the scroll limits, which use the world position.
    VE::Vector3 OfficeRoom::get_LocalPosition() { return get_transform()->get_localPosition(); }

    void OfficeRoom::Bind(mrt::ClassBuilder<OfficeRoom>& c)
    {
        c.Field("seatAnchors", &OfficeRoom::seatAnchors);
        c.Field("slotElements", &OfficeRoom::slotElements);
        c.Field("closedCover", &OfficeRoom::closedCover);
        c.Field("isOpen", &OfficeRoom::isOpen);
    }

    // ScreenInfo

    bool ScreenInfo::IsTablet()
    {
        // Pixels divided by dots per inch give inches, so the density must be tested before the
        // division. A 2048 x 1536 screen at 264 dpi measures about 7.76 x 5.82 inches, a diagonal
        // of about 9.7. The negated test also turns away a density that is not a number.
        const float dpi = VE::Screen::get_dpi();
        if (!(dpi > 0))
            return false;
        const float w = static_cast<float>(VE::Screen::get_width()) / dpi;
        const float h = static_cast<float>(VE::Screen::get_height()) / dpi;
        return DeviceScreen::IsLargePhoneFor(VE::iOS::Device::get_generation(), std::sqrt(w * w + h * h));
    }

    // OfficeLayout

    OfficeLayout::OfficeLayout()
        : logger(TallowinCommonCore::Logger::For<OfficeLayout>()), deskAnchors(mrt::New<TransformList>()),
          deskObjects(mrt::New<mrt::List<mrt::Ref<VE::GameObject>>>()), rooms(mrt::New<mrt::List<mrt::Ref<OfficeRoom>>>())
    {
    }

    void OfficeLayout::SetVisible(bool visible) { get_gameObject()->SetActive(visible); }

    // Clears the sign and removes whatever stands at the desk anchors and seats. Desk objects and
    // the rooms' open flags are left as they are; the caller hides the desks with HideAllDesks.
    void OfficeLayout::Init()
    {
        SetCompanyName(mrt::Str(u""));
        SetSignSprite(mrt::Str(u""));
        for (const mrt::Ref<VE::Transform>& anchor : *deskAnchors)
            DestroyChildren(anchor);
        for (const mrt::Ref<OfficeRoom>& room : *rooms)
            if (VE::Object::op_Inequality(room, nullptr))
                room->Init();
    }

    // Works on the desk objects, not on the anchors, so GetDeskPosition still answers for a hidden
    // desk.
    void OfficeLayout::HideAllDesks()
    {
        for (const mrt::Ref<VE::GameObject>& desk : *deskObjects)
            if (VE::Object::op_Inequality(desk, nullptr))
                desk->SetActive(false);
    }

    void OfficeLayout::SetCompanyName(const mrt::Ref<mrt::String>& text)
    {
        if (VE::Object::op_Inequality(signText, nullptr))
            signText->set_Text(text);
    }

    void OfficeLayout::ShowCompanyName()
    {
        // The name is read at the time of the call, so a changed name needs another call. Without
        // a director or a company the sign keeps its text.
        if (const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr)
            SetCompanyName(company->name);
    }

    void OfficeLayout::SetSignSprite(const mrt::Ref<mrt::String>& fileName)
    {
        if (VE::Object::op_Equality(signRenderer, nullptr))
            return;
        // Without a file name or a lookup the old picture is taken off, so the sign never keeps
        // one that no longer applies.
        if (mrt::String::IsNullOrEmpty(fileName) || !assetLookup)
        {
            signRenderer->set_sprite(nullptr);
            return;
        }
        signRenderer->set_sprite(mrt::Cast<VE::Sprite>(assetLookup->FindByFileName(fileName)));
    }

    // Checks the range only: desk 0 passes, and the anchor found there may still be null.
    bool OfficeLayout::IsDesk(int32_t desk) { return desk >= 0 && desk < deskAnchors->Count(); }

    void OfficeLayout::LogNoDesk(int32_t desk) { logger->Error(mrt::Format(std::u16string_view(OfficeTexts::kNoDesk), desk, level)); }

    VE::Vector3 OfficeLayout::GetDeskPosition(int32_t desk)
    {
        // IsDesk has to come first, as it guards the indexing after it. The position returned is
        // in world space, and a zero result is told from a real desk at the origin only by the
        // logged error.
        if (!IsDesk(desk) || VE::Object::op_Equality((*deskAnchors)[desk], nullptr))
        {
            LogNoDesk(desk);
            return VE::Vector3();
        }
        return (*deskAnchors)[desk]->get_position();
    }

    mrt::Ref<VE::GameObject> OfficeLayout::GetDeskObject(int32_t desk)
    {
        // The desk objects run parallel to the anchors.
        if (!IsDesk(desk) || desk >= deskObjects->Count())
        {
            LogNoDesk(desk);
            return nullptr;
        }
        return (*deskObjects)[desk];
    }

    bool OfficeLayout::TryGetRoom(int32_t index, mrt::Ref<OfficeRoom>& room)
    {
        // Cleared first, so a failed call never leaves the caller with an earlier room. True means
        // only that the index is in the list; the entry can be null, which is why callers test
        // both.
        room = nullptr;
        if (index < 0 || index >= rooms->Count())
        {
            logger->ErrorMessage(LogCategory::Tables, mrt::Format(std::u16string_view(OfficeTexts::kNoRoom), index, level));
            return false;
        }
        room = (*rooms)[index];
        return true;
    }

    void OfficeLayout::SetRoomOpen(int32_t index, bool open)
    {
        mrt::Ref<OfficeRoom> room;
        if (TryGetRoom(index, room) && VE::Object::op_Inequality(room, nullptr))
            room->SetOpen(open);
    }

    VE::Vector2 OfficeLayout::GetSeatPosition(int32_t roomIndex, int32_t seat)
    {
        mrt::Ref<OfficeRoom> room;
        if (!TryGetRoom(roomIndex, room) || VE::Object::op_Equality(room, nullptr))
            return VE::Vector2();
        // The room is settled before its seats are read. A null room entry gives zero without a
        // message, while a missing seat is logged with both numbers.
        if (seat < 0 || seat >= room->seatAnchors->Count() || VE::Object::op_Equality((*room->seatAnchors)[seat], nullptr))
        {
            logger->ErrorMessage(LogCategory::Tables, mrt::Format(std::u16string_view(OfficeTexts::kNoSeat), seat, roomIndex, level));
            return VE::Vector2();
        }
        const VE::Vector3 p = (*room->seatAnchors)[seat]->get_position();
        return VE::Vector2(p.x, p.y);
    }

    void OfficeLayout::ApplyCameraSize()
    {
        if (!cameraHolder || VE::Object::op_Equality(cameraHolder->get_Camera(), nullptr))
            return;
        // Both sizes default to 6, so the device makes a difference only where a layout sets them
        // apart.
        cameraHolder->get_Camera()->set_orthographicSize(ScreenInfo::IsTablet() ? tabletCameraSize : phoneCameraSize);
    }

    // List order, not x, decides which room is first, so the rooms must be kept left to right.
    // With rooms at x = -8, 0 and 8 and the first one closed, the minimum is 0 - 2 = -2.
    VE::Vector2 OfficeLayout::GetScrollMin()
    {
        for (const mrt::Ref<OfficeRoom>& room : *rooms)
            if (VE::Object::op_Inequality(room, nullptr) && room->get_IsOpen())
            {
                const VE::Vector3 p = room->get_transform()->get_position();
                return VE::Vector2(p.x - 2.0f, p.y);
            }
        return VE::Vector2();
    }

    VE::Vector2 OfficeLayout::GetScrollMax()
    {
        // Searches from the right-hand end. With the same three rooms and the last one open the
        // maximum is 8 + 2 = 10; with only the middle one open the range is -2 to 2.
        for (int32_t i = rooms->Count() - 1; i >= 0; --i)
        {
            const mrt::Ref<OfficeRoom>& room = (*rooms)[i];
            if (VE::Object::op_Inequality(room, nullptr) && room->get_IsOpen())
            {
                const VE::Vector3 p = room->get_transform()->get_position();
                return VE::Vector2(p.x + 2.0f, p.y);
            }
        }
        return VE::Vector2();
    }

    int32_t OfficeLayout::CountOpenRooms()
    {
        int32_t n = 0;
        // A null entry counts as a closed room.
        for (const mrt::Ref<OfficeRoom>& room : *rooms)
            n += VE::Object::op_Inequality(room, nullptr) && room->get_IsOpen() ? 1 : 0;
        return n;
    }

    void OfficeLayout::Bind(mrt::ClassBuilder<OfficeLayout>& c)
    {
        // These three are injected and kept out of serialization. OfficeView::Awake also fills a
        // null director or camera holder, but not the asset lookup, without which SetSignSprite
        // can only clear the sign.
        c.Field("director", &OfficeLayout::director).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("assetLookup", &OfficeLayout::assetLookup).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("cameraHolder", &OfficeLayout::cameraHolder).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("level", &OfficeLayout::level);
        c.Field("phoneCameraSize", &OfficeLayout::phoneCameraSize);
        c.Field("tabletCameraSize", &OfficeLayout::tabletCameraSize);
        c.Field("deskAnchors", &OfficeLayout::deskAnchors);
        c.Field("deskObjects", &OfficeLayout::deskObjects);
        c.Field("rooms", &OfficeLayout::rooms);
        c.Field("signText", &OfficeLayout::signText);
        c.Field("signRenderer", &OfficeLayout::signRenderer);
        c.Field("propAnchor1", &OfficeLayout::propAnchor1);
        c.Field("propAnchor2", &OfficeLayout::propAnchor2);
        c.Field("propAnchor3", &OfficeLayout::propAnchor3);
        c.Field("propAnchor4", &OfficeLayout::propAnchor4);
        c.Field("propAnchor5", &OfficeLayout::propAnchor5);
    }
}
