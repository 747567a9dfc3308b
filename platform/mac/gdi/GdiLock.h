#pragma once
// Holds a plain pthread mutex for a scope. The layer's mutexes are
// constant-initialised (PTHREAD_MUTEX_INITIALIZER) and never destroyed, so
// they work before static construction and after static destruction.
#include <pthread.h>

class GdiLock {
public:
    explicit GdiLock(pthread_mutex_t& mutex) : mutex_(mutex) { pthread_mutex_lock(&mutex_); }
    ~GdiLock() { pthread_mutex_unlock(&mutex_); }
    GdiLock(const GdiLock&) = delete;
    GdiLock& operator=(const GdiLock&) = delete;

private:
    pthread_mutex_t& mutex_;
};
