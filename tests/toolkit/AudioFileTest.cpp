#include "toolkit/AudioFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using testsupport::TempFolder;

// Random samples in [-1, 1) that a 32-bit float holds exactly.
void FillRandom(KIT_TypedBuf<double>& buf, int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 0.999f);
    buf.Resize(n);
    for (int i = 0; i < n; i++) buf[i] = dist(rng);
}

// Every channel of sound gets frames random samples (seed + channel).
void FillChannels(AudioFile& sound, int frames, unsigned seed) {
    for (int ch = 0; ch < sound.GetNumChannels(); ch++) {
        KIT_TypedBuf<double> buf;
        FillRandom(buf, frames, seed + ch);
        sound.SetChannel(ch, buf, 0);
    }
}

// Saves sound to path and loads it back; null (and a failure) when either fails.
std::unique_ptr<AudioFile> Reload(const AudioFile& sound, const std::string& path) {
    if (!sound.Save(path.c_str())) {
        ADD_FAILURE() << "could not save " << path;
        return nullptr;
    }
    std::unique_ptr<AudioFile> in = AudioFile::Load(path.c_str());
    if (!in) ADD_FAILURE() << "could not load " << path;
    return in;
}

KIT_TypedBuf<double>* Channel(AudioFile& sound, int index) {
    KIT_TypedBuf<double>* buf = nullptr;
    sound.GetChannel(index, &buf);
    return buf;
}

struct RoundTripCase {
    const char* name;
    int channels;
    int frames;
    int format;       // given to the constructor
    int expectFormat; // what the loaded file reports
    double tolerance; // largest allowed sample error
};

class AudioFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(AudioFileRoundTrip, SavesAndLoadsEveryChannel) {
    const RoundTripCase c = GetParam();
    TempFolder dir("audiofile-test");
    AudioFile out(c.channels, c.format, nullptr, 44100.7);
    FillChannels(out, c.frames, 17u);
    std::unique_ptr<AudioFile> in = Reload(out, dir.Path(c.name));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetNumChannels(), c.channels);
    EXPECT_EQ(in->GetSampleRate(), 44100.0); // the rate is stored as a whole number
    EXPECT_EQ(in->GetFormat(), c.expectFormat);
    for (int ch = 0; ch < c.channels; ch++) {
        KIT_TypedBuf<double>* expected = Channel(out, ch);
        KIT_TypedBuf<double>* got = Channel(*in, ch);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->GetSize(), c.frames) << "channel " << ch;
        double worst = 0.0;
        for (int i = 0; i < c.frames; i++)
            worst = std::max(worst, std::fabs((*got)[i] - (*expected)[i]));
        EXPECT_LE(worst, c.tolerance) << "channel " << ch;
    }
}

const double kFlacStep = std::ldexp(1.0, -23);

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioFileRoundTrip,
    ::testing::Values(
        // 3 channels: 1365-frame read blocks that do not divide the length.
        RoundTripCase{"a.wav", 3, 10007, -1, AudioFile::kFormatWavFloat, 0.0},
        RoundTripCase{"mono.wav", 1, 4097, -1, AudioFile::kFormatWavFloat, 0.0},
        RoundTripCase{"a.aif", 2, 5000, -1, AudioFile::kFormatAiffFloat, 0.0},
        RoundTripCase{"a.aiff", 2, 5000, -1, AudioFile::kFormatAiffFloat, 0.0},
        RoundTripCase{"a.flac", 2, 9000, -1, AudioFile::kFormatFlac24, kFlacStep},
        RoundTripCase{"noextension", 2, 100, -1, AudioFile::kFormatWavFloat, 0.0},
        RoundTripCase{"upper.Flac", 1, 300, -1, AudioFile::kFormatFlac24, kFlacStep},
        // A stored format wins over the extension.
        RoundTripCase{"really-wav.flac", 2, 100, AudioFile::kFormatWavFloat,
                      AudioFile::kFormatWavFloat, 0.0},
        RoundTripCase{"empty.wav", 2, 0, -1, AudioFile::kFormatWavFloat, 0.0},
        // libsndfile's FLAC writer writes nothing before its first frames.
        RoundTripCase{"empty.flac", 2, 0, -1, AudioFile::kFormatFlac24, 0.0}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(AudioFile, FormatComesFromTheFileNamesExtensionInAnyCase) {
    const struct {
        const char* path;
        int format;
    } cases[] = {
        {"a.wav", AudioFile::kFormatWavFloat},
        {"A.WAV", AudioFile::kFormatWavFloat},
        {"x.Flac", AudioFile::kFormatFlac24},
        {"x.aif", AudioFile::kFormatAiffFloat},
        {"x.AIFF", AudioFile::kFormatAiffFloat},
        {"noext", AudioFile::kFormatWavFloat},
        {"my.songs/noext", AudioFile::kFormatWavFloat},
        {"my.songs/x.FLAC", AudioFile::kFormatFlac24},
        {"x.mp3", 0},
        {"x.flac.txt", 0},
        {"x.flacc", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioFile::FormatForPath(c.path), c.format) << (c.path ? c.path : "null");
}

TEST(AudioFile, RefusesWhatItCannotOpen) {
    TempFolder dir("audiofile-test");
    AudioFile sound(1, -1, nullptr, 44100);
    FillChannels(sound, 64, 1);

    // Unknown extension: no format, libsndfile refuses, no file is left.
    const std::string unknown = dir.Path("sound.xyz");
    EXPECT_FALSE(sound.Save(unknown.c_str()));
    EXPECT_EQ(AudioFile::Load(unknown.c_str()), nullptr);
    EXPECT_FALSE(sound.Save(dir.Path("missing-folder/a.wav").c_str()));
    EXPECT_FALSE(sound.Save(nullptr));

    EXPECT_EQ(AudioFile::Load(dir.Path("absent.wav").c_str()), nullptr);
    EXPECT_EQ(AudioFile::Load(nullptr), nullptr);
    const std::string text = dir.Path("text.wav");
    FILE* f = std::fopen(text.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("this is not a sound file at all, only some words in it\n", f);
    std::fclose(f);
    EXPECT_EQ(AudioFile::Load(text.c_str()), nullptr);

    AudioFile noChannels(0, -1, nullptr, 44100);
    EXPECT_FALSE(noChannels.Save(dir.Path("none.wav").c_str()));

    // Rates no header can hold.
    for (double rate : {0.0, -44100.0, 1e12, static_cast<double>(NAN)}) {
        AudioFile odd(1, -1, nullptr, rate);
        FillChannels(odd, 16, 2);
        EXPECT_FALSE(odd.Save(dir.Path("odd.wav").c_str())) << rate;
    }
}

// A file's bytes, changed by spoil, written back.
void SpoilFile(const std::string& path, void (*spoil)(std::string& bytes)) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
        std::fclose(f);
    }
    spoil(bytes);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The rate field of a WAV file's format chunk (at byte 24 in the files Save
// writes).
void SetWavRate(std::string& bytes, uint32_t rate) {
    for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<char>(rate >> (8 * i));
}

struct BrokenCase {
    const char* name;
    const char* file;
    void (*spoil)(std::string& bytes);
    bool loads;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class AudioFileBroken : public ::testing::TestWithParam<BrokenCase> {};

// Absurd rates are refused, not read as a sound; a cut file loads (what it
// loads is checked below).
TEST_P(AudioFileBroken, IsRefusedCleanly) {
    const BrokenCase& c = GetParam();
    TempFolder dir("audiofile-test");
    AudioFile sound(2, -1, nullptr, 44100);
    FillChannels(sound, 20000, 5);
    const std::string path = dir.Path(c.file);
    ASSERT_TRUE(sound.Save(path.c_str()));
    SpoilFile(path, c.spoil);
    std::unique_ptr<AudioFile> in = AudioFile::Load(path.c_str());
    EXPECT_EQ(in != nullptr, c.loads);
    if (in) {
        EXPECT_GE(in->GetSampleRate(), 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioFileBroken,
    ::testing::Values(
        BrokenCase{"WavAt96000Loads", "a.wav", [](std::string& b) { SetWavRate(b, 96000); }, true},
        BrokenCase{"WavAtTheLargestRate", "a.wav",
                   [](std::string& b) { SetWavRate(b, 0x7fffffff); }, false},
        BrokenCase{"WavAt20MHz", "a.wav", [](std::string& b) { SetWavRate(b, 20000000); }, false},
        BrokenCase{"FlacCutShort", "a.flac", [](std::string& b) { b.resize(b.size() * 7 / 10); },
                   true},
        BrokenCase{"FlacWhole", "a.flac", [](std::string&) {}, true}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

off_t FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// Keeps the first fraction keep of the file's bytes.
void CutFile(const std::string& path, double keep) {
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(FileSize(path) * keep)), 0) << path;
}

struct CutCase {
    const char* file;
    double keep;      // fraction of the file's bytes kept
    double tolerance; // largest allowed sample error
};

// A file cut short loads the frames that decode, in every channel alike and
// equal to what was saved; one that decodes no frame of those its header
// gives is refused.
TEST(AudioFile, CutFileLoadsTheFramesThatDecode) {
    const int kFrames = 20000;
    const CutCase cases[] = {
        {"a.flac", 0.7, kFlacStep},
        {"b.flac", 0.3, kFlacStep},
        {"a.wav", 0.5, 0.0},
        {"a.aif", 0.4, 0.0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder dir("audiofile-test");
        AudioFile sound(2, -1, nullptr, 44100);
        FillChannels(sound, kFrames, 9);
        const std::string path = dir.Path(c.file);
        ASSERT_TRUE(sound.Save(path.c_str()));
        CutFile(path, c.keep);
        std::unique_ptr<AudioFile> in = AudioFile::Load(path.c_str());
        ASSERT_NE(in, nullptr);
        const int got = Channel(*in, 0)->GetSize();
        EXPECT_GT(got, kFrames * c.keep * 0.5);
        EXPECT_LT(got, kFrames);
        for (int ch = 0; ch < 2; ch++) {
            const KIT_TypedBuf<double>& loaded = *Channel(*in, ch);
            const KIT_TypedBuf<double>& saved = *Channel(sound, ch);
            ASSERT_EQ(loaded.GetSize(), got) << "channel " << ch;
            for (int i = 0; i < got; i++)
                ASSERT_NEAR(loaded[i], saved[i], c.tolerance) << "channel " << ch << " frame " << i;
        }
    }

    // Only the FLAC header is left: it gives 20000 frames, none decodes.
    TempFolder dir("audiofile-test");
    AudioFile sound(2, -1, nullptr, 44100);
    FillChannels(sound, kFrames, 9);
    const std::string path = dir.Path("header.flac");
    ASSERT_TRUE(sound.Save(path.c_str()));
    CutFile(path, 1000.0 / FileSize(path));
    EXPECT_EQ(AudioFile::Load(path.c_str()), nullptr);
}

// Overwrites 64 bytes of a file from byte at on with a fixed pattern.
void Damage(std::string& bytes, size_t at) {
    for (size_t i = 0; i < 64 && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<char>(i * 37 + 11);
}

struct DamageCase {
    const char* file;
    int channels;
    void (*spoil)(std::string& bytes);
    bool loads;
};

// The FLAC decoder reports damage and goes on with the frames it finds after
// it, which would come early: the sound ends where the damage starts, and a
// file damaged in its first frame is refused.
TEST(AudioFile, DamagedFlacEndsAtTheDamage) {
    const int kFrames = 20000;
    const DamageCase cases[] = {
        {"mono.flac", 1, [](std::string& b) { Damage(b, b.size() / 2); }, true},
        {"first.flac", 2, [](std::string& b) { Damage(b, b.size() / 10); }, false},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder dir("audiofile-test");
        AudioFile sound(c.channels, -1, nullptr, 44100);
        // Tones: in them the damage below falls where the decoder skips it
        // and goes on.
        for (int ch = 0; ch < c.channels; ch++) {
            KIT_TypedBuf<double> tone;
            tone.Resize(kFrames);
            for (int i = 0; i < kFrames; i++) tone[i] = 0.4 * std::sin(0.013 * i * (ch + 1));
            sound.SetChannel(ch, tone, 0);
        }
        const std::string path = dir.Path(c.file);
        ASSERT_TRUE(sound.Save(path.c_str()));
        SpoilFile(path, c.spoil);
        std::unique_ptr<AudioFile> in = AudioFile::Load(path.c_str());
        ASSERT_EQ(in != nullptr, c.loads);
        if (!in) continue;
        const int got = Channel(*in, 0)->GetSize();
        EXPECT_GT(got, 0);
        EXPECT_LT(got, kFrames);
        for (int ch = 0; ch < c.channels; ch++) {
            const KIT_TypedBuf<double>& loaded = *Channel(*in, ch);
            const KIT_TypedBuf<double>& saved = *Channel(sound, ch);
            ASSERT_EQ(loaded.GetSize(), got) << "channel " << ch;
            for (int i = 0; i < got; i++)
                ASSERT_NEAR(loaded[i], saved[i], kFlacStep) << "channel " << ch << " frame " << i;
        }
    }
}

// A FLAC stream header alone (44100 Hz stereo, 16-bit) whose total-samples
// field is 0: the length was unknown when it was written (an encoder writing
// to a pipe cannot seek back to fill it in), and no audio frame follows.
std::string FlacHeaderOfUnknownLength() {
    std::string bytes = "fLaC";
    bytes += '\x80';                         // the last metadata block, STREAMINFO
    bytes += std::string("\0\0\x22", 3);     // 34 bytes long
    bytes += std::string("\x10\0\x10\0", 4); // block sizes 4096 .. 4096
    bytes += std::string(6, '\0');           // frame sizes unknown
    // Rate (20 bits), channels - 1 (3), bits per sample - 1 (5), total
    // samples (36), most significant bit first.
    const uint64_t packed = uint64_t{44100} << 44 | uint64_t{1} << 41 | uint64_t{15} << 36;
    for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(packed >> shift);
    bytes += std::string(16, '\0'); // no MD5 signature
    return bytes;
}

// A stream that gives no length and holds no frame is an empty sound, not a
// damaged file (a header that gives frames none of which decodes is refused:
// see CutFileLoadsTheFramesThatDecode).
TEST(AudioFile, EmptyStreamOfUnknownLengthLoadsEmpty) {
    TempFolder dir("audiofile-test");
    const std::string path = dir.Path("unknown-length.flac");
    SpoilFile(path, [](std::string& bytes) { bytes = FlacHeaderOfUnknownLength(); });
    std::unique_ptr<AudioFile> in = AudioFile::Load(path.c_str());
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetSampleRate(), 44100.0);
    ASSERT_EQ(in->GetNumChannels(), 2);
    for (int ch = 0; ch < 2; ch++) EXPECT_EQ(Channel(*in, ch)->GetSize(), 0) << "channel " << ch;
}

TEST(AudioFile, BorrowedListShrunkByItsOwnerIsNotReadPast) {
    TempFolder dir("audiofile-test");
    AudioFile::ChannelList list;
    AudioFile sound(3, -1, &list, 44100);
    FillChannels(sound, 50, 6);
    list.resize(2); // the owner dropped the last channel
    KIT_TypedBuf<double> sentinel;
    KIT_TypedBuf<double>* out = &sentinel;
    sound.GetChannel(2, &out);
    EXPECT_EQ(out, &sentinel);
    sound.SetChannel(2, list[0], 0); // ignored
    std::unique_ptr<AudioFile> in = Reload(sound, dir.Path("shrunk.wav"));
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(in->GetNumChannels(), 3);
    KIT_TypedBuf<double>* missing = Channel(*in, 2);
    ASSERT_EQ(missing->GetSize(), 50);
    for (int i = 0; i < 50; i++) ASSERT_EQ((*missing)[i], 0.0) << i;
    for (int i = 0; i < 50; i++) ASSERT_EQ((*Channel(*in, 1))[i], list[1][i]) << i;
}

TEST(AudioFile, PadsShortChannelsAndCutsLongOnesToTheFirst) {
    TempFolder dir("audiofile-test");
    AudioFile sound(3, -1, nullptr, 48000);
    KIT_TypedBuf<double> first, shorter, longer;
    FillRandom(first, 1000, 1);
    FillRandom(shorter, 10, 2);
    FillRandom(longer, 1500, 3);
    sound.SetChannel(0, first, 0);
    sound.SetChannel(1, shorter, 0);
    sound.SetChannel(2, longer, 0);
    std::unique_ptr<AudioFile> in = Reload(sound, dir.Path("ragged.wav"));
    ASSERT_NE(in, nullptr);
    KIT_TypedBuf<double>* ch1 = Channel(*in, 1);
    KIT_TypedBuf<double>* ch2 = Channel(*in, 2);
    ASSERT_EQ(ch1->GetSize(), 1000);
    ASSERT_EQ(ch2->GetSize(), 1000);
    for (int i = 0; i < 10; i++) EXPECT_EQ((*ch1)[i], shorter[i]);
    for (int i = 10; i < 1000; i++) ASSERT_EQ((*ch1)[i], 0.0) << i;
    for (int i = 0; i < 1000; i++) ASSERT_EQ((*ch2)[i], longer[i]) << i;
}

TEST(AudioFile, FlacClipsOutOfRangeSamplesInsteadOfWrapping) {
    TempFolder dir("audiofile-test");
    AudioFile sound(1, -1, nullptr, 44100);
    const double values[] = {1.5, -2.0, 1.0, -1.0, 0.25};
    KIT_TypedBuf<double> buf;
    buf.Set(values, 5);
    sound.SetChannel(0, buf, 0);
    std::unique_ptr<AudioFile> in = Reload(sound, dir.Path("loud.flac"));
    ASSERT_NE(in, nullptr);
    KIT_TypedBuf<double>* got = Channel(*in, 0);
    ASSERT_EQ(got->GetSize(), 5);
    const double top = 1.0 - kFlacStep; // the largest 24-bit sample
    EXPECT_EQ((*got)[0], top);
    EXPECT_EQ((*got)[1], -1.0);
    EXPECT_EQ((*got)[2], top);
    EXPECT_EQ((*got)[3], -1.0);
    EXPECT_EQ((*got)[4], 0.25);
}

TEST(AudioFile, ShortWriteIsAFailedSave) {
    TempFolder dir("audiofile-test");
    AudioFile sound(2, -1, nullptr, 44100);
    FillChannels(sound, 44100, 5);

    // A file size limit below the sound's 350 kB makes the write come up short.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = sound.Save(dir.Path("big.wav").c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
}

// Saves sound to path in a child process whose file-size limit is limit
// bytes (SIGXFSZ ignored, so writes past it fail as on a full disk): the
// child's Save result, false too when the child could not run.
bool SaveUnderLimit(const AudioFile& sound, const std::string& path, long long limit) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = static_cast<rlim_t>(limit);
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(2);
        _exit(sound.Save(path.c_str()) ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        ADD_FAILURE() << "the saving child did not run";
        return false;
    }
    EXPECT_NE(WEXITSTATUS(status), 2) << "setrlimit";
    return WEXITSTATUS(status) == 0;
}

class AudioFileNearlyFull : public ::testing::TestWithParam<const char*> {};

// The disk fills within the last kilobytes of the file: a save that
// reports success has written the whole sound, whatever the format keeps
// for its close (FLAC: the last frames and the header).
TEST_P(AudioFileNearlyFull, SaveIsWholeOrFails) {
    TempFolder dir("audiofile-test");
    AudioFile sound(2, -1, nullptr, 44100);
    FillChannels(sound, 44100, 9);
    const std::string path = dir.Path(GetParam());
    std::unique_ptr<AudioFile> whole = Reload(sound, path);
    ASSERT_NE(whole, nullptr);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const long long size = st.st_size;

    for (long long below : {6000, 4096, 2500, 1024, 512, 100, 1, 0}) {
        const long long limit = size - below;
        ASSERT_EQ(unlink(path.c_str()), 0);
        const bool saved = SaveUnderLimit(sound, path, limit);
        EXPECT_EQ(saved, below == 0) << "limit " << limit << " of " << size << " bytes";
        if (!saved) continue;
        std::unique_ptr<AudioFile> got = AudioFile::Load(path.c_str());
        ASSERT_NE(got, nullptr) << "limit " << limit;
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(Channel(*got, ch)->GetSize(), 44100) << "limit " << limit;
            for (int i = 0; i < 44100; ++i)
                ASSERT_EQ((*Channel(*got, ch))[i], (*Channel(*whole, ch))[i]) << "limit " << limit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioFileNearlyFull,
                         ::testing::Values("a.wav", "a.aiff", "a.flac"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(2);
                         });

TEST(AudioFile, BorrowedListIsFilledAndOutlivesTheObject) {
    TempFolder dir("audiofile-test");
    const std::string path = dir.Path("b.wav");
    {
        AudioFile sound(2, -1, nullptr, 22050);
        FillChannels(sound, 300, 9);
        ASSERT_TRUE(sound.Save(path.c_str()));
    }
    AudioFile::ChannelList list;
    {
        std::unique_ptr<AudioFile> in = AudioFile::Load(path.c_str(), &list);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(Channel(*in, 0), &list[0]);
    }
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].GetSize(), 300);
}

TEST(AudioFile, ChannelAccessorsIgnoreBadIndexesAndResizeWithZeros) {
    AudioFile sound(2, -1, nullptr, 44100);
    KIT_TypedBuf<double> buf;
    FillRandom(buf, 8, 4);

    KIT_TypedBuf<double> sentinel;
    KIT_TypedBuf<double>* out = &sentinel;
    sound.GetChannel(2, &out);
    EXPECT_EQ(out, &sentinel);
    sound.GetChannel(-1, &out);
    EXPECT_EQ(out, &sentinel);
    sound.SetChannel(2, buf, 0); // ignored
    sound.SetChannel(-1, buf, 0);

    sound.SetChannel(0, buf, 12); // grown with zeros
    sound.SetChannel(1, buf, 3);  // cut
    KIT_TypedBuf<double>* ch0 = Channel(sound, 0);
    KIT_TypedBuf<double>* ch1 = Channel(sound, 1);
    ASSERT_EQ(ch0->GetSize(), 12);
    ASSERT_EQ(ch1->GetSize(), 3);
    for (int i = 0; i < 8; i++) EXPECT_EQ((*ch0)[i], buf[i]);
    for (int i = 8; i < 12; i++) EXPECT_EQ((*ch0)[i], 0.0);
    for (int i = 0; i < 3; i++) EXPECT_EQ((*ch1)[i], buf[i]);
}

// A 48000 Hz file loaded and converted to 44100 Hz keeps its tone in every
// channel; the whole file is not silenced by the converter's missing last
// frame.
TEST(AudioFile, LoadsA48kFileInto44k) {
    TempFolder dir("audiofile-test");
    AudioFile sound(2, AudioFile::kFormatFromExtension, nullptr, 48000.0);
    for (int ch = 0; ch < 2; ch++) {
        KIT_TypedBuf<double> buf;
        buf.Resize(4800);
        for (int i = 0; i < 4800; i++)
            buf[i] = (ch + 1) * 0.25 * std::sin(2 * M_PI * 1000.0 * i / 48000.0);
        sound.SetChannel(ch, buf, 0);
    }
    std::unique_ptr<AudioFile> in = Reload(sound, dir.Path("tone.wav"));
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(in->Resample(44100.0));
    EXPECT_EQ(in->GetSampleRate(), 44100.0);
    for (int ch = 0; ch < 2; ch++) {
        const KIT_TypedBuf<double>& got = *Channel(*in, ch);
        ASSERT_EQ(got.GetSize(), 4410);
        double peak = 0;
        for (int i = 441; i < 4000; i++) peak = std::max(peak, std::fabs(got[i]));
        EXPECT_NEAR(peak, (ch + 1) * 0.25, 0.01 * (ch + 1)) << "channel " << ch;
    }
    // Equal rates change nothing; an unusable rate is refused and changes nothing.
    EXPECT_TRUE(in->Resample2(44100.0));
    EXPECT_FALSE(in->Resample(0.0));
    EXPECT_EQ(in->GetSampleRate(), 44100.0);
    EXPECT_EQ(Channel(*in, 0)->GetSize(), 4410);
}

} // namespace
