#pragma once

// The touch table: 128 finger slots that live across frames. The rendering
// view's touch handlers merge each frame's events into one state per
// finger; once per frame, before the player loop, the table is published
// (the copy the input manager, the mouse emulation and scripts read) and
// the records of finished touches are freed. With the legacy input off,
// touches become GUI mouse events instead. The table also keeps the
// frame's accelerometer samples. Main thread only, except the samples.

#include <cstdint>

#include "Platform/AppShell/Views.h"
#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"
#include "Runtime/Math/Vector2.h"

// The shell's phases, which the table stores as they come.
enum IosTouchPhase : int32_t
{
    kTouchBegan = appshell::kTouchPhaseBegan,
    kTouchMoved = appshell::kTouchPhaseMoved,
    kTouchStationary = appshell::kTouchPhaseStationary,
    kTouchEnded = appshell::kTouchPhaseEnded,
    kTouchCanceled = appshell::kTouchPhaseCancelled,
};

enum IosTouchType : int32_t
{
    kTouchDirect = 0,
    kTouchIndirect = 1,
    kTouchStylus = 2,
};

struct IosTouchRecord
{
    IosScriptTouch script;
    // The system's touch; none marks a free slot.
    appshell::TouchPtr touch;
    uint32_t lastFrame;
    double timestamp;
    // 3 or 4 when the touch ended in the frame it began in.
    int32_t deferredEndPhase;
};

enum { kIosTouchSlotCount = 128, kIosMaxAccelerationSamples = 120 };

// The rendering view's four handlers.
void IosPlayerTouchesBegan(const appshell::TouchSet& touches, const appshell::TouchEvent& event);
void IosPlayerTouchesMoved(const appshell::TouchSet& touches, const appshell::TouchEvent& event);
void IosPlayerTouchesEnded(const appshell::TouchSet& touches, const appshell::TouchEvent& event);
void IosPlayerTouchesCancelled(const appshell::TouchSet& touches, const appshell::TouchEvent& event);
void IosPlayerUpdateTouchTable(const appshell::TouchSet& changed, const appshell::TouchSet& allTouches);
// The touches as GUI mouse events (the table is off).
void IosPlayerQueueTouchEvents(const appshell::TouchSet& touches);

// Once per frame from the input step: the publish and the free.
void IosPlayerPublishTouches();
void IosPlayerResetTouches();
void IosPlayerClearTouchRecords();
uint32_t IosPlayerGetTouchFrame();
void IosPlayerSetTouchFrame(uint32_t frame);

void IosPlayerAddAccelerationSample(float x, float y, float z, double timestamp);
void IosPlayerClearAccelerationSamples();
struct IosAccelerationSample
{
    float x, y, z;
    float timeDelta;
};
// The frame's samples (at most 120) and the last acceleration.
int IosPlayerGetAccelerationSampleCount();
IosAccelerationSample IosPlayerGetAccelerationSample(int index);
void IosPlayerGetLastAcceleration(float& x, float& y, float& z);
void IosPlayerStopOrientationNotifications();

// The published table (IosPlayerGetTouchCount and IosPlayerGetTouch are the
// scripts', handed to the engine in IosPlatformServices.h).
// Published touches still on the screen that are not indirect.
int IosPlayerGetActiveTouchCount();
// The live record of a slot (tests and the input backend look in).
const IosTouchRecord& IosPlayerGetTouchRecord(int slot);
int IosPlayerGetUsedTouchSlots();

// Views whose touches the table ignores: kind 0 puts the view in the set,
// any other kind takes it out.
void IosPlayerKeyboardToolbarItem(appshell::View* view, int kind);
void IosPlayerSetTouchViewKind(appshell::View* view, int kind);
void IosPlayerSetFeatureFlag(bool preciseStylus);

bool IosPlayerIsForceTouchCapable();
bool IosPlayerIsStylusSupported();
bool IosPlayerIsPressureSupported();
bool IosPlayerIsMultiTouchEnabled();

// A point of a view in the screen's pixels, origin bottom-left.
Vector2f ViewPointToScreenPixels(const appshell::View* view, appshell::Point point);
// The screen's size in pixels as the screen manager knows it.
Vector2f IosPlayerScreenPixelSize();

// The legacy input's switch (set at input start).
bool IosPlayerIsLegacyInputEnabled();
void IosPlayerSetLegacyInputEnabled(bool enabled);
