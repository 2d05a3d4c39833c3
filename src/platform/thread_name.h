// Naming the agent's threads, so that ps, top and a debugger tell them apart.
#pragma once

#include <pthread.h>

namespace tarnwick {

// Names the calling thread; at most 15 characters are kept.
inline void NameThisThread(const char* name) {
  pthread_setname_np(pthread_self(), name);
}

}  // namespace tarnwick
