// Feeds arbitrary bytes to the program and bank file readers of a plug-in in
// either form (state chunk and parameter values). A reader must refuse what
// it cannot take without reading outside the input or crashing, and a
// refused input must leave the plug-in as it was.
#include "framework/IEffectBase.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The plug-in the seeds were written with: four parameters of every type,
// three presets.
class FuzzEffect : public IEffectBase {
public:
    explicit FuzzEffect(bool chunks)
        : IEffectBase(4, "2-2-0", 3, "Effect", "Product", "Maker", 0x00050505, 0x70716539,
                      0x4372566E, 0, false, chunks, false, kAPIAU) {
        GetParam(0)->InitBool("Bypass", false);
        GetParam(1)->InitInt("Steps", 2, 0, 10);
        GetParam(2)->InitEnum("Mode", 1, 3);
        GetParam(3)->InitDouble("Gain", 0.0, -60.0, 12.0, 0.1, "dB", "", 2.0);
        MakeDefaultPreset("Default", 2);
    }
    void PrepareGUIResize() override {}
    void BeginInformHostOfParamChange(int idx) override {}
    void InformHostOfParamChange(int idx, double normalized) override {}
    void EndInformHostOfParamChange(int idx) override {}
    void InformHostOfProgramChange() override {}
    int64_t GetSamplePos() override { return 0; }
    double GetTempo() override { return 120.0; }
    void GetTimeSig(int* numerator, int* denominator) override {}
    void GetTime(ITimeInfo* timeInfo) override {}
    void ResizeGraphics(int w, int h) override {}
    bool SendMidiMsg(IMidiMsg* msg) override { return false; }
};

// Everything a load may change.
void Snapshot(FuzzEffect& plug, ByteChunk* out) {
    out->Clear();
    plug.SerializeState(out);
    plug.SerializePresets(out);
}

bool Same(const ByteChunk& a, const ByteChunk& b) {
    return a.Size() == b.Size() &&
           (a.Size() == 0 ||
            std::memcmp(a.GetBytes(), b.GetBytes(), static_cast<size_t>(a.Size())) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(IEffectBase::kMaxFxFileBytes)) return 0;
    const int n = static_cast<int>(size);
    for (bool chunks : {false, true}) {
        FuzzEffect plug(chunks);
        ByteChunk before, after;
        for (bool bank : {false, true}) {
            Snapshot(plug, &before);
            const bool loaded = bank ? plug.ReadBank(data, n) : plug.ReadProgram(data, n);
            Snapshot(plug, &after);
            if (!loaded && !Same(before, after)) std::abort();
        }
    }
    return 0;
}
