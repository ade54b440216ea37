// A thread's own store of spare memory (freed blocks or chunks kept for the next user), made on
// first demand and destroyed when the thread ends. A thread destroys its thread-local objects in
// the reverse order of their making, and before the program's static objects and exit handlers
// run: whatever is freed after the store is gone (by a thread-local object older than the store,
// a global one, or an exit handler) finds no store and must go back to the general allocator.
#pragma once

namespace platform::rtl {

// Each T names one store per thread (a class of the user's own, so that stores never mix).
template <class T>
class TThreadSpare {
 public:
  // The calling thread's store, made first when Make is set; nil before it is made (without
  // Make) and after the thread has let go of it.
  static T* Get(bool Make) {
    // Trivially destructible, so it can be read to the thread's very end.
    static thread_local TState State = TState::None;
    struct THolder {
      T Store;
      THolder() { State = TState::Alive; }
      ~THolder() { State = TState::Gone; }
    };
    if (State == TState::Gone || (State == TState::None && !Make)) return nullptr;
    static thread_local THolder Holder;
    return &Holder.Store;
  }

 private:
  enum class TState : unsigned char { None, Alive, Gone };
};

}  // namespace platform::rtl
