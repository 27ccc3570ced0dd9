#pragma once

// Small shared pieces that the loading thread's operations (the object
// load, the scene load and the unused-asset unload) take from this module:
// the priority pair, and the constant answers of four of their queries.
// The loading thread runs the queued operation of highest priority first.

#include "Runtime/Utilities/CoreString.h"

// One integer field of the operation, 0 at construction.
class LoadOperationPriority
{
public:
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority) { m_Priority = priority; }

private:
    int m_Priority = 0;
};

namespace LoadOperationHooks
{
    // The query that answers with the operation itself.
    template<class Operation>
    Operation* Self(Operation* operation) { return operation; }
    inline bool AnswerTrue() { return true; }
    inline bool AnswerFalse() { return false; }
    // The debug-name query: an empty text.
    inline const core::string& EmptyName()
    {
        static const core::string empty;
        return empty;
    }
}
