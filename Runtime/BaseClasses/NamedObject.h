#pragma once

// The base of every engine object that carries its own name (the assets).

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/SharedNameString.h"

class NamedObject : public EditorExtension
{
    DECLARE_RUNTIME_TYPE(NamedObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit NamedObject(MemLabelId label);

    const char* GetName() const override { return m_Name.c_str(); }
    // An equal text changes nothing and allocates nothing.
    void SetName(const char* name) override;

    const SharedNameString& GetSharedName() const { return m_Name; }

    // Serialized form: "m_Name" as a string (int32 length, the bytes,
    // padding to 4). A read name is kept under the label "String".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        core::string name(kMemString);
        if (!transfer.IsReading())
            name = m_Name.c_str();
        const bool found = transfer.Transfer(name, "m_Name", kNameFieldMetaFlags);
        transfer.Align();
        if (transfer.IsReading() && found)
            m_Name.Assign(name.c_str(), kMemString);
    }

protected:
    SharedNameString m_Name;
};
