// The managed world: the runtime and class library that managed code (the
// engine scripting API, the UI and text packages, the framework and the
// game) is written on. Include this one header.
//
// Objects ............ Object.h      mrt::Object (16-byte header: vtable, ClassInfo*), Ref<T>,
//                                    WeakRef<T>, New<T>(...), As/Cast/Is, MRT_CLASS(Name, Base)
// Boxing ............. Box.h         BoxValue(v), Unbox<T>(obj): a value's data at +16
// Strings ............ String.h      String (immutable UTF-16, null is not empty), Str("utf8"),
//                                    ""_s literals, UTF-8 conversion
// Collections ........ Array.h       Array<T> (32-byte header, data at +32)
//                      List.h        List<T> (items at +16, count at +24)
//                      Dictionary.h  Dictionary<K,V> (insertion order)
//                      Stack.h       Stack (non-generic, of object references)
// Exceptions ......... Exception.h   the class library's exceptions, Thrown<E> to catch,
//                                    Throw<E>("plain text"), MRT_EXCEPTION(Name, Base)
// Reflection ......... Reflection.h  Registry, Assembly, ClassInfo, FieldInfo, MethodInfo,
//                                    ClassBuilder<T> for a class's static Bind
//                      CoreLibrary.h "mscorlib.dll" and its attributes
//                      MethodCache.h lookups cached by class and full name (included
//                                    on its own: its lock and hash table are heavy)
// Calling in ......... Invoke.h      mrt::Invoke: engine to managed, nothing escapes
// Calling out ........ InternalCall.h RegisterInternalCall, InternalCall<Sig> wrappers
//                      InternalCallList.h, InternalCallSlots.h: a class's calls declared once
// Handles ............ GCHandle.h    strong and weak handles, 32-bit
// Delegates .......... Delegate.h    Delegate<R(A...)>, Action<A...>, Event<Sig>
//                      DelegateBinding.h CreateDelegate<D>(method, target), GetMethodInfo
// Enumerators ........ Enumerator.h  IEnumerator, the Enumerator coroutine adapter
// Class library ...... Format.h      Format(u"{0,-5:F2}", x), number formats and parsing
//                      Guid.h, MathLib.h (mrt::Math), Encoding.h, Console.h,
//                      SynchronizationContext.h (per-frame queue)
//
// A managed class, its registration, a throw, a call in and a call out:
//
//     class Company : public mrt::Object
//     {
//         MRT_CLASS(Company, mrt::Object)                 // name and managed parent
//         int32_t m_Cash = 0;
//         mrt::Ref<mrt::String> m_Name;
//         void AdjustCash(int32_t delta)
//         {
//             if (delta == 0)
//                 mrt::Throw<mrt::ArgumentException>("delta must not be zero", "delta");
//             m_Cash += delta;
//         }
//         static void Bind(mrt::ClassBuilder<Company>& c)
//         {
//             c.Field("m_Cash", &Company::m_Cash);
//             c.Field("m_Name", &Company::m_Name).Private().Attr<SerializeField>();
//             c.Method("AdjustCash", &Company::AdjustCash, {"delta"});
//         }
//     };
//
//     void RegisterGameAssembly()                          // called once, in order, at start
//     {
//         mrt::Assembly& a = mrt::Registry::Get().AddAssembly("Game.dll");
//         a.Register<Company>("Game", "Company");          // runs Company::Bind
//     }
//
//     // Engine side: find once, then invoke; nothing escapes mrt::Invoke.
//     const mrt::MethodInfo* m = mrt::TypeOf<Company>::Get()->FindMethod("AdjustCash", 1);
//     int32_t delta = 5;
//     void* args[] = {&delta};
//     mrt::Ref<mrt::Exception> error;
//     mrt::Invoke(m, company.Get(), args, &error);
//
//     // Managed side reaching native code by name, resolved once, through the
//     // slot that the class's internal-call list declares (InternalCallList.h):
//     return icall::Mathf::NextPowerOfTwo(value);
#pragma once

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Console.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/DelegateBinding.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "Platform/ManagedRuntime/Enumerator.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Format.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/Guid.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Platform/ManagedRuntime/Invoke.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/MathLib.h"
#include "Platform/ManagedRuntime/Object.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/Stack.h"
#include "Platform/ManagedRuntime/String.h"
#include "Platform/ManagedRuntime/SynchronizationContext.h"
