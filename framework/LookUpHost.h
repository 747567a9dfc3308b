#pragma once
// Host identification: the host application's name, as the host adapter
// learns it, mapped to a small id that host-specific behaviour is keyed on.
#include <cstddef>

enum EHost {
    kHostUnknown = 0,
    kHostReaper = 1,
    kHostProTools = 2,
    kHostCubase = 3,
    kHostNuendo = 4,
    kHostSonar = 5,
    kHostVegas = 6,
    kHostFL = 7,
    kHostSamplitude = 8,
    kHostAbletonLive = 9,
    kHostTracktion = 10,
    kHostNTracks = 11,
    kHostMelodyneStudio = 12,
    kHostVSTScanner = 13,
    kHostAULab = 14,
    kHostForte = 15,
    kHostChainer = 16,
    kHostAudition = 17,
    kHostOrion = 18,
    kHostBias = 19,
    kHostSAWStudio = 20,
    kHostLogic = 21,
    kHostGarageBand = 22,
    kHostDigitalPerformer = 23,
    kHostStandalone = 24,
    kHostAudioMulch = 25,
    kHostStudioOne = 26,
    kHostVST3TestHost = 27,
    kHostArdour = 28,
    kHostRenoise = 29,
    kHostOpenMPT = 30,
    kHostMixcraft = 31,
};

// [any thread] The id of the first name fragment (in the table's fixed
// order, not the order in the name) found in the lower-cased name; 0 for an
// unknown, empty or null name. Only the first kMaxHostNameLength bytes of a
// longer name are searched.
int LookUpHost(const char* name);
constexpr int kMaxHostNameLength = 263;

// [any thread] The display name of id ("Unknown" for ids without one) into
// out, cut to outSize - 1 bytes and NUL-terminated; nothing when out is null
// or outSize is 0.
void GetHostNameStr(int id, char* out, size_t outSize);
