#pragma once
// What the listener and notification tests share: a unit whose latency
// changes on every reset, and a probe that tells whether another thread
// could take a unit's mutex at a given moment.
#include "tests/support/TestAU.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace testau {

// TestAU whose latency changes on every reset, as the product's does with a
// new rate (the host's Latency listeners hear of it), and logging nothing.
class LatencyAU : public TestAU {
public:
    void Reset() override { SetLatency(GetLatency() == 2048 ? 2049 : 2048); }
    void OnActivate(bool) override {}
};

// Unit registered as an effect component 'aufx' subtype 'CrVn', named name;
// once per Unit (registered anew, it would be a second component).
template <class Unit> Component RegisterEffect(OSType subtype, const char* name) {
    ComponentDescription description = {0x61756678, subtype, TestAU::kManufacturer, 0, 0};
    return RegisterComponentEntry(
        [](ComponentParameters* params, void* storage) {
            return IEffectAUEntry(params, storage,
                                  [] { return static_cast<IEffectAU*>(new Unit); });
        },
        &description, name, 1);
}

// LatencyAU as 'aufx' 'latu' 'CrVn'.
inline Component LatencyComponent() {
    static Component component = RegisterEffect<LatencyAU>(0x6C617475, "Maker: Latency");
    return component;
}

// Whether another thread could take a mutex when Probe ran, one entry per
// call. A thread that found it held gets it once its holder lets go, and is
// joined then (JoinOthers, or the destructor).
struct MutexProbe {
    KIT_Mutex* mutex = nullptr;
    std::vector<bool> mutexFree;
    std::vector<std::thread> others;

    void Probe() {
        auto locked = std::make_shared<std::atomic<bool>>(false);
        KIT_Mutex* m = mutex;
        others.emplace_back([m, locked] {
            m->Lock();
            *locked = true;
            m->Unlock();
        });
        // Generous: a busy machine may take long to run the new thread.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!*locked && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mutexFree.push_back(*locked);
    }
    MutexProbe() = default;
    MutexProbe(const MutexProbe&) = delete;
    MutexProbe& operator=(const MutexProbe&) = delete;
    ~MutexProbe() { JoinOthers(); }
    void JoinOthers() {
        for (std::thread& other : others) other.join();
        others.clear();
    }
};

} // namespace testau
