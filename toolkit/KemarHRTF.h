#pragma once
// Loader for the KEMAR head-related impulse responses in their "compact"
// file layout: one file per direction, named "H<elevation>e<azimuth>a.dat"
// (elevation -40 to 90 in steps of 10, azimuth 000 to 180), each holding
// interleaved stereo frames of big-endian signed 16-bit samples.
// [main thread] offline tool code: file I/O and allocation.
#include <memory>

class HRTF;

// Samples kept per ear and direction; longer files are cut, shorter ones
// zero-padded.
constexpr int kKemarResponseLength = 128;
constexpr double kKemarSampleRate = 44100.0;
constexpr const char* kKemarResourceFolder = "./resources/hrtfs/KEMAR";

// Builds a 44100 Hz HRTF from the files under folder. Samples are divided by
// 32767; the left channel is ear 0 and the right ear 1 of its direction, and
// azimuths 1 to 179 are also stored mirrored (ears swapped) at 360 - azimuth.
// A direction whose file cannot be opened stays empty. False only for a null
// folder or out; *out is replaced otherwise, even when no file was found.
bool LoadKemarHRTF(const char* folder, std::unique_ptr<HRTF>* out);

// Writes (mode "wb") one resource-script line "<id> RCDATA \"<file path>\"" per
// KEMAR file that exists under folder, id = firstId + azimuth, with firstId
// advancing by 181 per elevation. False when path cannot be opened or the
// last id (firstId + 2533) would not fit an int.
bool WriteKemarResourceScript(const char* path, int firstId,
                              const char* folder = kKemarResourceFolder);
