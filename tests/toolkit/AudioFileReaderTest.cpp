// AudioFileReader on FLAC streams of unknown length, as an encoder writing
// to a pipe leaves them: libsndfile reports an error past the last frame,
// which must not cost the frames of the last block; damage in such a stream
// still ends the sound before it.
#include "toolkit/AudioFileReader.h"

#include "tests/support/TempFolder.h"
#include "toolkit/AudioFile.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::TempFolder;

constexpr double kFullScale = 8388608.0; // 2^23, a 24-bit sample's

// frames * channels interleaved 24-bit sample values (integers).
std::vector<int32_t> RandomSamples(int frames, int channels, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> dist(-8388608, 8388607);
    std::vector<int32_t> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (int32_t& s : samples) s = dist(rng);
    return samples;
}

// The bytes of samples written as a 24-bit, 44100 Hz FLAC to a pipe, which
// libsndfile cannot seek back in: the header gives no length. "" when the
// write fails.
std::string FlacThroughPipe(const std::vector<int32_t>& samples, int channels) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    std::string bytes;
    std::thread drain([&bytes, in = fds[0]] {
        char chunk[65536];
        for (ssize_t n; (n = read(in, chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<size_t>(n));
    });
    SF_INFO info = {};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = AudioFile::kFormatFlac24;
    SNDFILE* file = sf_open_fd(fds[1], SFM_WRITE, &info, SF_FALSE);
    bool ok = file != nullptr;
    if (file) {
        const float scale = AudioFile::SetUpWrite(file, info.format);
        std::vector<float> scaled(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            scaled[i] = static_cast<float>(samples[i] / kFullScale) * scale;
        const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
        ok = sf_writef_float(file, scaled.data(), frames) == frames;
        ok = sf_close(file) == 0 && ok;
    }
    close(fds[1]);
    drain.join();
    close(fds[0]);
    return ok ? bytes : std::string();
}

// Every frame of path through reader, asked for in calls of an odd size.
std::vector<double> ReadAll(const std::string& path, int* channels) {
    AudioFileReader reader;
    if (!reader.Open(path.c_str())) {
        ADD_FAILURE() << "cannot open " << path;
        return {};
    }
    EXPECT_EQ(reader.GetHeaderFrames(), -1) << "the header gives a length";
    *channels = reader.GetNumChannels();
    const int64_t kCall = 1000;
    std::vector<double> all;
    for (;;) {
        const size_t at = all.size();
        all.resize(at + static_cast<size_t>(kCall) * static_cast<size_t>(*channels));
        const int64_t got = reader.Read(all.data() + at, kCall);
        EXPECT_GE(got, 0);
        all.resize(at +
                   static_cast<size_t>(std::max<int64_t>(got, 0)) * static_cast<size_t>(*channels));
        if (got < kCall) return all;
    }
}

struct StreamCase {
    int channels;
    int frames;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.channels << " channels, " << c.frames << " frames";
}

class AudioFileReaderStream : public ::testing::TestWithParam<StreamCase> {};

// The reader's blocks hold 4096 samples: 2048 stereo frames, 1365 of three
// channels. Lengths that end inside a block lost that block's frames.
TEST_P(AudioFileReaderStream, ReadsEveryFrame) {
    const StreamCase c = GetParam();
    TempFolder dir("audiofile-reader-test");
    const std::vector<int32_t> samples = RandomSamples(c.frames, c.channels, 7u);
    const std::string bytes = FlacThroughPipe(samples, c.channels);
    ASSERT_FALSE(bytes.empty());
    const std::string path = dir.Path("stream.flac");
    std::ofstream(path, std::ios::binary) << bytes;

    int channels = 0;
    const std::vector<double> got = ReadAll(path, &channels);
    ASSERT_EQ(channels, c.channels);
    ASSERT_EQ(got.size() / static_cast<size_t>(channels), static_cast<size_t>(c.frames));
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(got[i], samples[i] / kFullScale) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(Lengths, AudioFileReaderStream,
                         ::testing::Values(StreamCase{2, 441000}, // ten seconds, 680 past a block
                                           StreamCase{2, 10007}, StreamCase{1, 100},
                                           StreamCase{1, 4097}, StreamCase{3, 5000},
                                           StreamCase{2, 8192}), // ends on a block
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return std::to_string(info.param.channels) + "ch" +
                                    std::to_string(info.param.frames);
                         });

// The frames libsndfile itself gives for path, read in large calls until
// one gives none.
int64_t LibsndfileFrames(const std::string& path) {
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return -1;
    std::vector<double> chunk(65536 * static_cast<size_t>(info.channels));
    int64_t frames = 0;
    for (sf_count_t got; (got = sf_readf_double(file, chunk.data(), 65536)) > 0;) frames += got;
    sf_close(file);
    return frames;
}

// Damage in a stream of unknown length ends the sound before it, with every
// frame decoded before it: three channels make blocks of 1365 frames, so the
// encoder's frames, and the damage, end within a block.
TEST(AudioFileReader, DamagedStreamEndsAtTheDamage) {
    const int kFrames = 50000;
    TempFolder dir("audiofile-reader-test");
    const std::vector<int32_t> samples = RandomSamples(kFrames, 3, 11u);
    std::string bytes = FlacThroughPipe(samples, 3);
    ASSERT_FALSE(bytes.empty());
    for (size_t i = 0; i < 64; ++i) bytes[bytes.size() / 2 + i] = static_cast<char>(i * 37 + 11);
    const std::string path = dir.Path("damaged.flac");
    std::ofstream(path, std::ios::binary) << bytes;

    int channels = 0;
    const std::vector<double> got = ReadAll(path, &channels);
    ASSERT_EQ(channels, 3);
    const int64_t frames = static_cast<int64_t>(got.size() / 3);
    EXPECT_GT(frames, kFrames / 4);
    EXPECT_LT(frames, kFrames * 3 / 4);
    EXPECT_EQ(frames, LibsndfileFrames(path));
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], samples[i] / kFullScale) << "sample " << i;
}

} // namespace
