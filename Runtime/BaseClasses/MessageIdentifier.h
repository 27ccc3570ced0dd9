#pragma once

// Engine messages: static identifiers gathered at start-up, checked for
// conflicting declarations, sorted and numbered.

#include <cstdint>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

// A parameter of an engine class named by its class name; the record is
// looked up when the identifiers are sorted, after class registration.
struct MessageParameterClass
{
    const char* className;
};

struct MessageIdentifier
{
    enum Options : int32_t
    {
        kNoOptions = 0,
        kSendToScripts = 1 << 0,
        kDontSendToDisabled = 1 << 2,
        kUseNotificationManager = 1 << 3,
    };

    const char* messageName;
    const char* scriptParameterClassName;
    const RuntimeTypeRecord* parameterType;
    int32_t options;
    int32_t messageID;
    InitCleanupNode initNode;
    const char* parameterClassName;

    // listed = false keeps the identifier out of the engine's message list.
    MessageIdentifier(const char* name, int32_t options, const RuntimeTypeRecord* parameterType = nullptr,
                      const char* scriptParameterClassName = nullptr, bool listed = true);
    MessageIdentifier(const char* name, int32_t options, MessageParameterClass parameterClass,
                      const char* scriptParameterClassName = nullptr, bool listed = true);

    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    bool SupportedByMask() const { return (options & kUseNotificationManager) != 0; }
};

typedef dynamic_array<MessageIdentifier*> MessageIdentifierList;

MessageIdentifierList& GetMessageIdentifierList();
int32_t GetSupportedMessageCount();
const MessageIdentifier* GetMessageIdentifier(int32_t index);

// Conflict check, sort (mask messages first, then by name) and numbering of a
// list; answers the count of mask messages. The engine's list goes through
// MessageHandler::Initialize.
int32_t SortMessageIdentifiers(MessageIdentifierList& list);
void SortEngineMessageIdentifiers();

// The argument of a message.
struct MessageData
{
    const RuntimeTypeRecord* type = nullptr;
    union
    {
        int64_t intValue;
        float floatValue;
        bool boolValue;
        void* pointerValue;
    } value = {0};
    void* managedObject = nullptr;
};

// Records of the non-class parameter types.
extern RuntimeTypeRecord kMessageParameterInt;
extern RuntimeTypeRecord kMessageParameterBool;
extern RuntimeTypeRecord kMessageParameterFloat;
extern RuntimeTypeRecord kMessageParameterMonoObject;
extern RuntimeTypeRecord kMessageParameterCollision;
extern RuntimeTypeRecord kMessageParameterVector3f;
extern RuntimeTypeRecord kMessageParameterRootMotionData;
extern RuntimeTypeRecord kMessageParameterCollision2D;
extern RuntimeTypeRecord kMessageParameterAudioMixerLiveUpdateFloat;
extern RuntimeTypeRecord kMessageParameterAudioMixerLiveUpdateBool;
extern RuntimeTypeRecord kMessageParameterPolygon2D;
extern RuntimeTypeRecord kMessageParameterVoid;
// Parameter kinds that no class registers; they only tell kinds apart.
extern RuntimeTypeRecord kMessageParameterTagManagedObject;
extern RuntimeTypeRecord kMessageParameterTagSpriteTiling;
extern RuntimeTypeRecord kMessageParameterTagCompositeCollider;
extern RuntimeTypeRecord kMessageParameterTagJoint2D;
extern RuntimeTypeRecord kMessageParameterTagTilemap;
extern RuntimeTypeRecord kMessageParameterTagTilemapTile;

// Registers the non-class parameter types (with the class registration).
void RegisterMessageParameterTypes();
