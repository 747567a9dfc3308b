/*
 * Checks that host lookup finds a host id from a fragment of the host's name in any letter case,
 * with the order of its own table deciding when several fragments match. It also checks that no
 * match, an empty or null name and a fragment past the searched length all give the unknown id.
 * Finally it checks that the id-to-name text is cut to the buffer and reads "Unknown" for ids
 * without a name.
 */
#include "framework/LookUpHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row serves both directions: a host name with the id it must map to, or an id with the text
// it must produce.
struct HostCase {
    const char* name;
    int id;
};

TEST(LookUpHost, FindsHostsByNameFragment) {
    const HostCase cases[] = {
        {"Cubase 12", kHostCubase},
        {"REAPER", kHostReaper},
        {"Nuendo", kHostNuendo},
        {"Cakewalk by BandLab", kHostSonar},
        {"Samplitude Pro X", kHostSamplitude},
        {"Fruity Loops", kHostFL},
        {"Ableton Live 10", kHostAbletonLive},
        {"Melodyne", kHostMelodyneStudio},
        {"vstmanlib", kHostVSTScanner},
        {"AULab", kHostAULab},
        {"GarageBand", kHostGarageBand},
        {"Forte 4", kHostForte},
        {"Chainer", kHostChainer},
        {"Adobe Audition", kHostAudition},
        {"Orion Platinum", kHostOrion},
        {"SAWStudio", kHostSAWStudio},
        {"Logic Pro X", kHostLogic},
        {"Digital Performer", kHostDigitalPerformer},
        {"AudioMulch", kHostAudioMulch},
        {"PreSonus Studio One", kHostStudioOne},
        {"VST3PluginTestHost", kHostVST3TestHost},
        {"ProTools", kHostProTools},
        {"Ardour 8", kHostArdour},
        {"OpenMPT", kHostOpenMPT},
        {"Renoise", kHostRenoise},
        {"Standalone", kHostStandalone},
        {"Mixcraft 9", kHostMixcraft},
        // Any case.
        {"lOgIc", kHostLogic},
        // The table's order decides, not the order in the name.
        {"Nuendo and Cubase", kHostCubase},
        {"Digital Live", kHostAbletonLive},
        {"Olive Tree", kHostAbletonLive},
        // Unknown names.
        {"Pro Tools", kHostUnknown},
        {"Bitwig Studio", kHostUnknown},
        {"", kHostUnknown},
        {nullptr, kHostUnknown},
    };
    // A null name is printed as "null", so a failing case still has a label to show.
    for (const HostCase& c : cases)
        EXPECT_EQ(LookUpHost(c.name), c.id) << (c.name ? c.name : "null");
}

TEST(LookUpHost, LongNamesAreSearchedUpToTheBound) {
    const std::string filler(1000, 'x');
    EXPECT_EQ(LookUpHost(filler.c_str()), kHostUnknown);
    // A fragment that ends on the last searched byte is found; one that
    // starts beyond it is not, and nothing is read or written past the copy.
    const std::string fits = std::string(kMaxHostNameLength - 5, 'x') + "Logic" + filler;
    // The kMaxHostNameLength - 5 filler bytes plus five letters make exactly kMaxHostNameLength
    // bytes, while with one more filler byte the fragment's first letter lies past the bound.
    EXPECT_EQ(LookUpHost(fits.c_str()), kHostLogic);
    const std::string beyond = std::string(kMaxHostNameLength - 4, 'x') + "Logic" + filler;
    EXPECT_EQ(LookUpHost(beyond.c_str()), kHostUnknown);
}

TEST(LookUpHost, HostNameStr) {
    const HostCase cases[] = {
        {"Reaper", kHostReaper},
        {"ProTools", kHostProTools},
        {"Sonar", kHostSonar},
        {"FLStudio", kHostFL},
        {"VSTScanner", kHostVSTScanner},
        {"Logic", kHostLogic},
        {"StudioOne", kHostStudioOne},
        {"OpenMPT", kHostOpenMPT},
        {"Unknown", kHostUnknown},
        {"Unknown", kHostTracktion},
        {"Unknown", kHostNTracks},
        {"Unknown", kHostMelodyneStudio},
        {"Unknown", kHostBias},
        {"Unknown", kHostMixcraft},
        {"Unknown", -1},
        {"Unknown", 1000},
    };
    // Ids with no text of their own, including ones outside the id range, must all read "Unknown".
    for (const HostCase& c : cases) {
        char out[32];
        GetHostNameStr(c.id, out, sizeof out);
        EXPECT_STREQ(out, c.name) << c.id;
    }
    // A four-byte buffer keeps three characters and the terminator.
    char small[4];
    GetHostNameStr(kHostReaper, small, sizeof small);
    EXPECT_STREQ(small, "Rea");
}

} // namespace
