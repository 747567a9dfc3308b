// stemvolta-render as a user runs it: from any current folder it finds the
// models without being told, and its output takes the format its extension
// names.
#include "tests/tools/host/ToolProcess.h"
#include "toolkit/AudioFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Runs the test in folder until it ends, then goes back.
class InFolder {
public:
    // getcwd saves the current folder into mBuffer before chdir leaves it; if that save fails,
    // mOld stays false, so the destructor makes no attempt to return and In() reports false.
    explicit InFolder(const std::string& folder) {
        mOld = getcwd(mBuffer, sizeof mBuffer) != nullptr;
        mIn = chdir(folder.c_str()) == 0;
    }
    // A failed return cannot throw from a destructor, so it is recorded as a test failure instead.
    ~InFolder() {
        if (mOld && chdir(mBuffer) != 0) ADD_FAILURE() << "cannot go back to " << mBuffer;
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    // True only when the folder was saved and entered; asserting on it stops the test before the
    // tool runs in the wrong folder.
    bool In() const { return mIn && mOld; }

private:
    char mBuffer[PATH_MAX] = {};
    bool mOld = false;
    bool mIn = false;
};

TEST(StemvoltaRenderToolTest, RendersFromAnotherFolderInTheFormatOfTheExtension) {
    tooltest::TempFolder folder("stemvolta-render-tool");
    ASSERT_FALSE(folder.Path().empty());
    const int frames = 30000;
    AudioFile::ChannelList list(2);
    for (KIT_TypedBuf<double>& channel : list) {
        channel.Resize(frames);
        for (int i = 0; i < frames; ++i) channel[i] = 0.3 * std::sin(0.02 * i);
    }
    ASSERT_TRUE(AudioFile(2, AudioFile::kFormatWavFloat, &list, 44100.0)
                    .Save(folder.Path("in.wav").c_str()));

    const struct {
        const char* output;
        int format;
    } cases[] = {
        {"out.flac", AudioFile::kFormatFlac24},
        {"out.AIF", AudioFile::kFormatAiffFloat},
        {"out.wav", AudioFile::kFormatWavFloat},
    };
    for (const auto& c : cases) {
        tooltest::ToolResult r;
        {
            const InFolder in(folder.Path());
            ASSERT_TRUE(in.In());
            // Both paths are relative, so they resolve against the folder the child inherits from
            // the fork, not against the tool's own location.
            r = tooltest::RunTool(STEMVOLTA_RENDER_PATH, {"in.wav", c.output});
        }
        ASSERT_EQ(0, r.status) << c.output << "\n" << r.output;
        EXPECT_EQ(std::string::npos, r.output.find("File open failed")) << r.output;
        const std::unique_ptr<AudioFile> out = AudioFile::Load(folder.Path(c.output).c_str());
        ASSERT_TRUE(out) << c.output;
        EXPECT_EQ(c.format, out->GetFormat()) << c.output;
        ASSERT_EQ(2, out->GetNumChannels());
        KIT_TypedBuf<double>* channel = nullptr;
        out->GetChannel(1, &channel);
        ASSERT_TRUE(channel);
        // Checking the length of channel 1 shows that every one of the 30000 input frames came
        // out, with none dropped or padded.
        EXPECT_EQ(frames, channel->GetSize()) << c.output;
    }
}

} // namespace
