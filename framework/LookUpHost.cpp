/*
 * Maps a host application's name to an EHost id by a substring search in a fixed table, and maps
 * an id back to a display name. LookUpHost first lower-cases the name into a stack buffer, so
 * matching ignores case. It then returns the id of the first table fragment found anywhere in the
 * name. The two mappings are not symmetric: some ids have a fragment but no display name, and some
 * have a display name but no fragment.
 */
#include "framework/LookUpHost.h"

#include "framework/LogUtils.h"

#include <cstdio>
#include <cstring>

namespace {

// One row of the search table: a lower-case fragment and the id it maps to.
struct HostFragment {
    const char* fragment;
    int id;
};

// Searched in this order; the first fragment found wins, so "cubase" beats
// "nuendo" and the generic "live" and "digital" come after the names that
// contain them.
constexpr HostFragment kFragments[] = {
    {"cubase", kHostCubase},
    {"reaper", kHostReaper},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostSonar},
    {"samplitude", kHostSamplitude},
    {"fruity", kHostFL},
    {"live", kHostAbletonLive},
    {"melodyne", kHostMelodyneStudio},
    {"vstmanlib", kHostVSTScanner},
    {"aulab", kHostAULab},
    {"garageband", kHostGarageBand},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"sawstudio", kHostSAWStudio},
    {"logic", kHostLogic},
    {"digital", kHostDigitalPerformer},
    {"audiomulch", kHostAudioMulch},
    {"presonus", kHostStudioOne},
    {"vst3plugintesthost", kHostVST3TestHost},
    {"protools", kHostProTools},
    {"ardour", kHostArdour},
    {"openmpt", kHostOpenMPT},
    {"renoise", kHostRenoise},
    {"standalone", kHostStandalone},
    {"mixcraft", kHostMixcraft},
};

// Ids with no case here, such as kHostMelodyneStudio and kHostMixcraft, read as "Unknown" even
// though LookUpHost can return them.
const char* HostName(int id) {
    switch (id) {
    case kHostReaper:
        return "Reaper";
    case kHostProTools:
        return "ProTools";
    case kHostCubase:
        return "Cubase";
    case kHostNuendo:
        return "Nuendo";
    case kHostSonar:
        return "Sonar";
    case kHostVegas:
        return "Vegas";
    case kHostFL:
        return "FLStudio";
    case kHostSamplitude:
        return "Samplitude";
    case kHostAbletonLive:
        return "Live";
    case kHostVSTScanner:
        return "VSTScanner";
    case kHostAULab:
        return "AULab";
    case kHostForte:
        return "Forte";
    case kHostChainer:
        return "Chainer";
    case kHostAudition:
        return "Audition";
    case kHostOrion:
        return "Orion";
    case kHostSAWStudio:
        return "SAWStudio";
    case kHostLogic:
        return "Logic";
    case kHostGarageBand:
        return "GarageBand";
    case kHostDigitalPerformer:
        return "DigitalPerformer";
    case kHostStandalone:
        return "Standalone";
    case kHostAudioMulch:
        return "AudioMulch";
    case kHostStudioOne:
        return "StudioOne";
    case kHostVST3TestHost:
        return "VST3PluginTestHost";
    case kHostArdour:
        return "Ardour";
    case kHostRenoise:
        return "Renoise";
    case kHostOpenMPT:
        return "OpenMPT";
    default:
        return "Unknown";
    }
}

} // namespace

int LookUpHost(const char* name) {
    // One byte more than kMaxHostNameLength, for the NUL; ToLower cuts longer names, so a fragment
    // past that point is not found.
    char lower[kMaxHostNameLength + 1];
    ToLower(lower, name, sizeof lower);
    // Table order decides, not position in the name: "Nuendo Cubase" matches the "cubase" row
    // first and gives kHostCubase.
    for (const HostFragment& entry : kFragments)
        if (std::strstr(lower, entry.fragment)) return entry.id;
    return kHostUnknown;
}

void GetHostNameStr(int id, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    std::snprintf(out, outSize, "%s", HostName(id));
}
