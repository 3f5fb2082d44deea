// Working memory that a thread keeps from one call to the next.
//
// The renderer reuses buffers across frames because first touching fresh memory
// costs more than a frame.  A thread_local object with a destructor would be the
// obvious way, but MinGW-w64's thread-local storage frees an ending thread's
// storage before it runs such destructors: they then read freed memory and free
// it again, which corrupts the heap the moment a slide thread ends.  So each
// scratch object lives on the heap behind a plain thread_local pointer, which
// needs no destructor, and a thread that ends before the process (a slide thread,
// a worker) gives its scratch back with ReleaseThreadScratch.  A thread that
// does not only leaves its scratch to the end of the process.
#pragma once

namespace pavonix {

namespace thread_scratch_detail {
void Register(void** slot, void (*destroy)(void*));
}  // namespace thread_scratch_detail

// The calling thread's object of type T for the user Tag, made empty on first use.
template <class T, class Tag = T>
T& ThreadScratch() {
  thread_local T* scratch = nullptr;
  if (scratch == nullptr) {
    scratch = new T();
    thread_scratch_detail::Register(reinterpret_cast<void**>(&scratch), [](void* p) { delete static_cast<T*>(p); });
  }
  return *scratch;
}

// Destroys every scratch object of the calling thread; later uses make new ones.
void ReleaseThreadScratch();

}  // namespace pavonix
