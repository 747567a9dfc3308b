// SoundFileReader, block by block, reads what AudioFile::Load reads of the
// same file: the same frames of whole files, of files cut short and of a
// stream of unknown length, and it refuses the files Load refuses.
#include "tools/host/SoundFileReader.h"

#include "tests/tools/host/ToolProcess.h"
#include "toolkit/AudioFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kBlock = 1000;

void WriteSound(const std::string& path, int format, int channels, int frames) {
    AudioFile::ChannelList list(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        list[static_cast<size_t>(c)].Resize(frames);
        for (int i = 0; i < frames; ++i)
            list[static_cast<size_t>(c)][i] = 0.4 * std::sin(0.013 * i * (c + 1));
    }
    AudioFile file(channels, format, &list, 44100.0);
    ASSERT_TRUE(file.Save(path.c_str())) << path;
}

// Overwrites 64 bytes of path, from the fraction at of its length on, with
// a fixed pattern.
void Damage(const std::string& path, double at) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(tooltest::FileSize(path) * at));
    for (int i = 0; i < 64; ++i) file.put(static_cast<char>(i * 37 + 11));
}

// Keeps bytes of path: a fraction of the file when below 1, else a count.
void Cut(const std::string& path, double keep) {
    const long long size = tooltest::FileSize(path);
    const long long kept = static_cast<long long>(keep < 1.0 ? size * keep : keep);
    ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(kept))) << path;
}

// A FLAC stream header alone (44100 Hz stereo, 16-bit) whose total-samples
// field is 0, as an encoder writing to a pipe leaves it: no length given,
// and no audio frame follows.
void WriteFlacOfUnknownLength(const std::string& path) {
    const std::string streamInfo =
        std::string("fLaC\x80\0\0\x22\x10\0\x10\0", 12) + std::string(6, '\0') +
        std::string("\x0a\xc4\x42\xf0\0\0\0\0", 8) + std::string(16, '\0');
    std::ofstream(path, std::ios::binary) << streamInfo;
}

struct Case {
    const char* name;
    int format;
    int channels;
    int frames;
    double keep; // bytes kept: see Cut; 0 keeps the whole file
    bool loads;
    double damageAt = 0.0; // see Damage; 0 leaves the bytes as they are
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SoundFileReaderTest : public ::testing::TestWithParam<Case> {};

TEST_P(SoundFileReaderTest, ReadsWhatLoadReads) {
    const Case& c = GetParam();
    tooltest::TempFolder folder("sound-file-reader");
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.Path(c.name);
    if (c.format == 0)
        WriteFlacOfUnknownLength(path);
    else if (c.format < 0)
        std::ofstream(path) << "not a sound";
    else
        WriteSound(path, c.format, c.channels, c.frames);
    if (c.keep > 0.0) Cut(path, c.keep);
    if (c.damageAt > 0.0) Damage(path, c.damageAt);

    AudioFile::ChannelList want;
    const std::unique_ptr<AudioFile> loaded = AudioFile::Load(path.c_str(), &want);
    ASSERT_EQ(c.loads, loaded != nullptr) << "the case is not what its name says";

    SoundFileReader reader;
    std::string error;
    std::vector<std::vector<float>> got;
    bool refused = !reader.Open(path, &error);
    if (!refused) {
        got.resize(static_cast<size_t>(reader.Channels()));
        std::vector<float> block[2];
        float* pointers[2] = {};
        for (int ch = 0; ch < reader.Channels(); ++ch) {
            block[ch].resize(kBlock);
            pointers[ch] = block[ch].data();
        }
        for (;;) {
            const long long n = reader.Read(pointers, kBlock, &error);
            if (n < 0) {
                refused = true;
                break;
            }
            for (int ch = 0; ch < reader.Channels(); ++ch)
                got[static_cast<size_t>(ch)].insert(got[static_cast<size_t>(ch)].end(),
                                                    block[ch].begin(), block[ch].begin() + n);
            if (n < kBlock) break;
        }
    }
    EXPECT_EQ(c.loads, !refused) << error;
    if (refused) {
        EXPECT_EQ(path + ": cannot be read as a sound file", error);
        return;
    }
    EXPECT_EQ(loaded->GetSampleRate(), reader.Rate());
    ASSERT_EQ(want.size(), got.size());
    for (size_t ch = 0; ch < want.size(); ++ch) {
        ASSERT_EQ(static_cast<size_t>(want[ch].GetSize()), got[ch].size()) << "channel " << ch;
        for (int i = 0; i < want[ch].GetSize(); ++i)
            ASSERT_EQ(static_cast<float>(want[ch][i]), got[ch][static_cast<size_t>(i)])
                << "channel " << ch << ", frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SoundFileReaderTest,
    ::testing::Values(
        // Whole files: a last block short, and one that ends on a block.
        Case{"stereo.wav", AudioFile::kFormatWavFloat, 2, 2500, 0.0, true},
        Case{"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 3 * kBlock, 0.0, true},
        // Cut short: the frames decoded before the cut.
        Case{"cut.wav", AudioFile::kFormatWavFloat, 2, 2500, 0.6, true},
        Case{"cut.flac", AudioFile::kFormatFlac24, 2, 20000, 0.5, true},
        // A header giving frames none of which decodes, and no sound at all.
        Case{"header.flac", AudioFile::kFormatFlac24, 2, 20000, 1000.0, false},
        // Damaged: the frames decoded before the damage, whatever
        // the blocks; refused when it hits the first frame.
        Case{"damaged.flac", AudioFile::kFormatFlac24, 1, 20000, 0.0, true, 0.5},
        Case{"first.flac", AudioFile::kFormatFlac24, 2, 20000, 0.0, false, 0.1},
        Case{"text.wav", -1, 0, 0, 0.0, false},
        // No length given, and no frame: an empty sound.
        Case{"unknown.flac", 0, 2, 0, 0.0, true}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '.') ch = '_';
        return name;
    });

} // namespace
