#pragma once

// The base of every engine object that carries its own name (the assets).

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Utilities/CoreString.h"

class NamedObject : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(NamedObject, EditorExtension)
public:
    explicit NamedObject(MemLabelId label);

    const char* GetName() const override { return m_Name.c_str(); }
    // An equal text changes nothing and allocates nothing.
    void SetName(const char* name) override;

    // Serialized form: "m_Name" as a string (int32 length, the bytes,
    // padding to 4).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Name, "m_Name", kNameFieldMetaFlags);
        transfer.Align();
    }

protected:
    core::string m_Name;
};
