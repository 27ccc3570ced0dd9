#pragma once

// An asset carrying a block of text or bytes; the text may hold zero bytes
// and its length is its byte count.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

class TextAsset : public NamedObject
{
    DECLARE_RUNTIME_TYPE(TextAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit TextAsset(MemLabelId label);

    const core::string& GetScriptString() const { return m_Script; }
    void SetScriptString(const core::string& script) { m_Script = script; }

    // A new managed System.Byte array with a copy of every byte.
    ScriptingArrayPtr GetBytesAsScriptingArray() const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Script, "m_Script", kFieldMetaScriptText | kFieldMetaRecorded);
    }

protected:
    core::string m_Script;
};

void RegisterTextAssetType();
