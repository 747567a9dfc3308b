#pragma once
// A table of head-related impulse responses: 14 elevations (index e stands for
// e * 10 - 40 degrees, -40 to 90) by 360 whole-degree azimuths by two ears
// (0 left, 1 right), each entry an owned response or empty.
// [main thread] offline tool code: every member may allocate.
#include "toolkit/KIT_TypedBuf.h"

#include <memory>
#include <vector>

class HRTF {
public:
    static constexpr int kNumElevations = 14;
    static constexpr int kNumAzimuths = 360;
    static constexpr int kNumEars = 2;
    static constexpr int kMinElevationDeg = -40;
    static constexpr int kElevationStepDeg = 10;
    // Alignment: the onset is the first sample of at least this magnitude.
    static constexpr double kOnsetThreshold = 0.002;

    // sampleRate: Hz of the responses. Every entry starts empty.
    explicit HRTF(double sampleRate);
    virtual ~HRTF();
    HRTF(const HRTF&) = delete;
    HRTF& operator=(const HRTF&) = delete;

    double GetSampleRate() const { return mSampleRate; }

    // Stores a copy of response at (elevation index 0..13, azimuth index
    // 0..359, ear 0..1); any index out of range is ignored.
    void SetImpulseResponse(const KIT_TypedBuf<double>& response, int elevation, int azimuth,
                            int ear);
    // out becomes a copy of that entry; false (out unchanged) for an index
    // out of range or an empty entry.
    bool GetImpulseResponse(KIT_TypedBuf<double>* out, int elevation, int azimuth, int ear) const;

    // Searches row `elevation` from `azimuth` in steps of `step` (+1 up, -1
    // down, any non-zero step) while within 0..359 for the first stored
    // response; copies it to out (may be null) and reports its azimuth in
    // *found (may be null). False when none is found or an index is out of
    // range.
    bool FindImpulseResponse(KIT_TypedBuf<double>* out, int ear, int elevation, int azimuth,
                             int step, int* found) const;
    // In degrees: row trunc(round(elevation + 40) / 10), upward from the
    // truncated azimuth. False for a row out of range, a non-finite angle or
    // when nothing is stored from there to 359.
    bool FindImpulseResponse(KIT_TypedBuf<double>* out, int ear, double elevation,
                             double azimuth) const;
    // The same, then aligned (see Align) into length samples with delay
    // seconds before the onset.
    bool FindImpulseResponse(KIT_TypedBuf<double>* out, int ear, double elevation, double azimuth,
                             int length, double delay) const;

    // Bilinear mix of the four nearest stored responses around (elevation,
    // azimuth) in degrees: rows round(elevation + 40) / 10 and the next, each
    // clamped to 0..13; in each row from the truncated azimuth downward and
    // from the next azimuth upward, both searches going round the whole
    // circle (359 and 0 are neighbours). Azimuths are taken modulo 360; the
    // azimuth fraction comes from the lower row's corners, a corner found
    // across 0 counted a turn away. The mix is aligned into length samples.
    // False (out unchanged) when a row is empty in that ear or an argument is
    // not finite.
    bool GetInterpolated(KIT_TypedBuf<double>* out, int ear, int length, double elevation,
                         double azimuth, double delay) const;

    // out = length zeros receiving response from one sample before its onset
    // on, starting at index trunc(startSeconds * sampleRate) (nothing copied
    // when that is negative, past the end or not finite). The onset is the
    // first sample with magnitude >= kOnsetThreshold, 0 when there is none.
    static void Align(KIT_TypedBuf<double>* out, const KIT_TypedBuf<double>& response, int length,
                      double sampleRate, double startSeconds);

private:
    // As the indexed FindImpulseResponse with step +1 or -1, but round the
    // whole row (at most 359 steps past the start, 359 and 0 neighbours);
    // *found is the azimuth unwrapped, start + steps * step, so below 0 or
    // above 359 when the search went across 0. azimuth may be 360.
    bool FindAround(KIT_TypedBuf<double>* out, int ear, int elevation, int azimuth, int step,
                    int* found) const;
    static bool ValidIndex(int elevation, int azimuth, int ear);
    static int Slot(int elevation, int azimuth, int ear);
    const KIT_TypedBuf<double>* Entry(int elevation, int azimuth, int ear) const;

    std::vector<std::unique_ptr<KIT_TypedBuf<double>>> mResponses;
    double mSampleRate;
};
