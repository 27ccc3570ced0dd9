#pragma once

// A text asset with two texts of its own that are never stored and that
// nothing sets; it loads and destroys like any other text asset.

#include "Runtime/Scripting/TextAsset.h"

class CGProgram : public TextAsset
{
    DECLARE_RUNTIME_TYPE(CGProgram, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit CGProgram(MemLabelId label);

    const core::string& GetFirstText() const { return m_FirstText; }
    virtual core::string GetSecondText() const { return m_SecondText; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

private:
    core::string m_FirstText;
    core::string m_SecondText;
};

void RegisterCGProgramType();
