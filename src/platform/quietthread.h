// A start-up thread that leaves every signal to the main thread, whose handlers end Tamblo.
#pragma once

#include <pthread.h>

#include <csignal>

namespace tamblo::platform {

// Starts run(nullptr) on a new thread with all signals blocked there; false when no thread could be made.
inline bool StartQuietThread(pthread_t& thread, void* (*run)(void*)) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const bool started = pthread_create(&thread, nullptr, run, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

}  // namespace tamblo::platform
