#pragma once

// The side of an asynchronous operation that a coroutine waiting on it sees;
// the loading code's operations implement it, the scripting side's
// coroutines call it.

class Object;

// What a coroutine needs of an asynchronous operation (the loading code's
// operations implement it). Its own count is atomic: loading threads share it.
class IAsyncOperationForCoroutines
{
public:
    typedef void (*ResumeFunction)(Object* owner, void* userData);
    typedef void (*ReleaseFunction)(void* userData);

    virtual bool IsDone() const = 0;
    virtual bool HasCoroutineCallback() const = 0;
    // Runs resume(owner, userData) on the main thread when done, then release(userData).
    virtual void SetCoroutineCallback(ResumeFunction resume, Object* owner, void* userData, ReleaseFunction release) = 0;
    virtual void ClearCoroutineCallback() = 0;
    virtual void Retain() = 0;
    // Destroys the operation when it was the last reference.
    virtual void Release() = 0;

protected:
    virtual ~IAsyncOperationForCoroutines() = default;
};
