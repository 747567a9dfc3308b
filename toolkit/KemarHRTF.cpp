#include "toolkit/KemarHRTF.h"

#include "toolkit/HRTF.h"
#include "toolkit/KIT_TypedBuf.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int kFirstElevation = -40;
constexpr int kLastElevation = 90;
constexpr int kLastAzimuth = 180;

// The file of one direction; false when the name does not fit.
bool KemarPath(char* buf, size_t size, const char* folder, int elevation, int azimuth) {
    const int n = std::snprintf(buf, size, "%s/H%de%03da.%s", folder, elevation, azimuth, "dat");
    return n > 0 && static_cast<size_t>(n) < size;
}

// Reads up to kKemarResponseLength stereo frames into left and right (each
// sized to that length, zeros past the file's frames). False when the file
// cannot be opened.
bool ReadKemarFile(const char* path, KIT_TypedBuf<double>& left, KIT_TypedBuf<double>& right) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t frames[kKemarResponseLength * 4];
    const size_t got = std::fread(frames, 1, sizeof frames, f) / 4;
    std::fclose(f);
    left.Set(nullptr, kKemarResponseLength);
    right.Set(nullptr, kKemarResponseLength);
    for (size_t i = 0; i < got; ++i) {
        const uint8_t* frame = frames + 4 * i;
        const int16_t l = static_cast<int16_t>((frame[0] << 8) | frame[1]);
        const int16_t r = static_cast<int16_t>((frame[2] << 8) | frame[3]);
        left[static_cast<int>(i)] = l / 32767.0;
        right[static_cast<int>(i)] = r / 32767.0;
    }
    return true;
}

} // namespace

bool LoadKemarHRTF(const char* folder, std::unique_ptr<HRTF>* out) {
    if (!folder || !out) return false;
    auto hrtf = std::make_unique<HRTF>(kKemarSampleRate);
    KIT_TypedBuf<double> left, right;
    char path[1024];
    for (int elevation = kFirstElevation; elevation <= kLastElevation; elevation += 10) {
        const int row = (elevation - kFirstElevation) / 10;
        for (int azimuth = 0; azimuth <= kLastAzimuth; ++azimuth) {
            if (!KemarPath(path, sizeof path, folder, elevation, azimuth)) continue;
            if (!ReadKemarFile(path, left, right)) continue;
            hrtf->SetImpulseResponse(left, row, azimuth, 0);
            hrtf->SetImpulseResponse(right, row, azimuth, 1);
            // Azimuth 0 (and 180) is its own mirror image: mirroring it would
            // only swap its own two ears.
            if (azimuth > 0 && azimuth < kLastAzimuth) {
                hrtf->SetImpulseResponse(left, row, 360 - azimuth, 1);
                hrtf->SetImpulseResponse(right, row, 360 - azimuth, 0);
            }
        }
    }
    *out = std::move(hrtf);
    return true;
}

bool WriteKemarResourceScript(const char* path, int firstId, const char* folder) {
    if (!path || !folder) return false;
    constexpr int kRows = (kLastElevation - kFirstElevation) / 10 + 1;
    constexpr int kLastOffset = (kRows - 1) * (kLastAzimuth + 1) + kLastAzimuth;
    if (firstId > INT_MAX - kLastOffset) return false; // the last id would not fit an int
    FILE* script = std::fopen(path, "wb");
    if (!script) return false;
    char file[1024];
    for (int elevation = kFirstElevation; elevation <= kLastElevation; elevation += 10) {
        for (int azimuth = 0; azimuth <= kLastAzimuth; ++azimuth) {
            if (!KemarPath(file, sizeof file, folder, elevation, azimuth)) continue;
            FILE* f = std::fopen(file, "rb");
            if (!f) continue;
            std::fclose(f);
            std::fprintf(script, "%d RCDATA \"%s\"\n", firstId + azimuth, file);
        }
        if (elevation < kLastElevation) firstId += kLastAzimuth + 1;
    }
    std::fclose(script);
    return true;
}
