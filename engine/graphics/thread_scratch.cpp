#include "engine/graphics/thread_scratch.h"

#include <vector>

namespace pavonix {
namespace {

struct Entry {
  void** slot;
  void (*destroy)(void*);
};

// A plain pointer, for the same reason as the scratch objects themselves.
thread_local std::vector<Entry>* entries = nullptr;

}  // namespace

namespace thread_scratch_detail {

void Register(void** slot, void (*destroy)(void*)) {
  if (entries == nullptr) entries = new std::vector<Entry>();
  entries->push_back({slot, destroy});
}

}  // namespace thread_scratch_detail

void ReleaseThreadScratch() {
  if (entries == nullptr) return;
  for (const Entry& e : *entries) {
    e.destroy(*e.slot);
    *e.slot = nullptr;
  }
  delete entries;
  entries = nullptr;
}

}  // namespace pavonix
