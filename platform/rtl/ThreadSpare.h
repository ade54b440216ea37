// A thread's own store of spare memory (freed blocks or chunks kept for the next user), made on
// first demand and destroyed when the thread ends. A thread destroys its thread-local objects in
// the reverse order of their making, and before the program's static objects and exit handlers
// run: whatever is freed after the store is gone (by a thread-local object older than the store,
// a global one, or an exit handler) finds no store and must go back to the general allocator.
#pragma once

#include <new>

namespace platform::rtl {

// Each T names one store per thread (a class of the user's own, so that stores never mix).
template <class T>
class TThreadSpare {
 public:
  // The calling thread's store, made first when Make is set; nil before it is made (without
  // Make) and after the thread has let go of it.
  static T* Get(bool Make) {
    TSlot& S = Slot();
    if (S.State == TState::Alive) [[likely]]
      return S.Store();
    return Make ? MakeStore(S) : nullptr;
  }

 private:
  enum class TState : unsigned char { None, Alive, Gone };
  // Plain data, readable to the thread's very end (the store lives in its bytes).
  struct TSlot {
    alignas(T) unsigned char Bytes[sizeof(T)];
    TState State;
    T* Store() { return std::launder(reinterpret_cast<T*>(Bytes)); }
  };
  struct TCloser {
    ~TCloser() {
      TSlot& S = Slot();
      S.State = TState::Gone;  // what the store's end frees goes to the general allocator
      S.Store()->~T();
    }
  };
  // Out of line: the look-up above stays one read of plain data where it is used.
  [[gnu::noinline]] static T* MakeStore(TSlot& S) {
    if (S.State == TState::Gone) return nullptr;
    ::new (static_cast<void*>(S.Bytes)) T();
    S.State = TState::Alive;
    thread_local TCloser Closer;  // registered once, when the store is made
    (void)Closer;
    return S.Store();
  }
  static TSlot& Slot() {
    static thread_local TSlot S{};
    return S;
  }
};

}  // namespace platform::rtl
