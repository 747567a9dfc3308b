// stemvolta-export's files appear in the output folder only when the export
// succeeded: a full disk (a file-size limit), a dataset with nothing to
// export or a file that cannot be moved in leaves the folder as it was,
// with the reasons on standard error.
#include "tests/tools/host/ToolProcess.h"
#include "toolkit/AudioFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using tooltest::ListFolder;

void WriteSound(const std::string& path, double frequency) {
    AudioFile::ChannelList list(1);
    list[0].Resize(44100);
    for (int i = 0; i < 44100; ++i) list[0][i] = 0.2 * std::sin(2 * M_PI * frequency * i / 44100);
    AudioFile file(1, AudioFile::kFormatFromExtension, &list, 44100.0);
    ASSERT_TRUE(file.Save(path.c_str())) << path;
}

// A dataset of one second-long track "song", listed with extra names.
void WriteDataset(const std::string& dir, const std::string& tracks) {
    for (const char* folder : {"/Mixtures", "/Mixtures/song", "/Sources", "/Sources/song"})
        ASSERT_EQ(0, mkdir((dir + folder).c_str(), 0755)) << folder;
    std::ofstream(dir + "/Tracks.txt") << tracks;
    WriteSound(dir + "/Mixtures/song/mixture.wav", 440.0);
    const char* stems[] = {"vocals", "bass", "drums", "other"};
    for (int k = 0; k < 4; ++k)
        WriteSound(dir + "/Sources/song/" + stems[k] + ".wav", 110.0 * (k + 1));
}

TEST(StemvoltaExportOutputTest, FilesAppearOnlyWhenTheExportSucceeded) {
    tooltest::TempFolder folder("stemvolta-export");
    ASSERT_FALSE(folder.Path().empty());
    WriteDataset(folder.Path(), "song\n");
    tooltest::TempFolder empty("stemvolta-export-none");
    WriteDataset(empty.Path(), "missing\n");
    const std::string out = folder.Path("out");
    ASSERT_EQ(0, mkdir(out.c_str(), 0755));
    std::ofstream(out + "/notes.txt") << "kept";
    const std::vector<std::string> before = ListFolder(out);

    const struct {
        const char* name;
        std::string dataset;
        long long fileSizeLimit; // bytes; the export needs far more
        const char* message;
    } failures[] = {
        {"full disk", folder.Path(), 40000, "do not hold the same number of whole records"},
        {"nothing exported", empty.Path(), -1, "stemvolta: track missing skipped: "},
    };
    for (const auto& c : failures) {
        tooltest::ToolOptions options;
        options.fileSizeLimit = c.fileSizeLimit;
        const tooltest::ToolResult r =
            tooltest::RunTool(STEMVOLTA_EXPORT_PATH, {c.dataset, out}, options);
        EXPECT_EQ(1, r.status) << c.name << "\n" << r.output;
        EXPECT_NE(std::string::npos, r.output.find(c.message)) << c.name << "\n" << r.output;
        EXPECT_EQ(before, ListFolder(out)) << c.name;
    }

    {
        // A move refused after the first files went in: a folder named as
        // the last file, made once the export has started (the tool refuses
        // such a name before it starts). The track list is a pipe that the
        // export waits on, so the folder is there before the moves. The
        // files already moved go back out.
        tooltest::TempFolder piped("stemvolta-export-pipe");
        WriteDataset(piped.Path(), "");
        const std::string list = piped.Path("Tracks.txt");
        ASSERT_EQ(0, unlink(list.c_str()));
        ASSERT_EQ(0, mkfifo(list.c_str(), 0644));
        const std::string blocker = out + "/mask3.dat";
        tooltest::ToolOptions options;
        options.timeoutSeconds = 30;
        options.signal = SIGTERM; // never sent: ready() only feeds the pipe
        bool fed = false;
        options.ready = [&] {
            // Opens only once the export is waiting to read.
            const int fd = fed ? -1 : open(list.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                fed = mkdir(blocker.c_str(), 0755) == 0 && write(fd, "song\n", 5) == 5;
                close(fd);
            }
            return false;
        };
        const tooltest::ToolResult r =
            tooltest::RunTool(STEMVOLTA_EXPORT_PATH, {piped.Path(), out}, options);
        ASSERT_TRUE(fed) << r.output;
        EXPECT_EQ(1, r.status) << r.output;
        EXPECT_NE(std::string::npos, r.output.find("cannot be moved into")) << r.output;
        std::vector<std::string> withFolder = before;
        withFolder.insert(withFolder.begin(), "mask3.dat");
        EXPECT_EQ(withFolder, ListFolder(out));
        EXPECT_EQ(0, rmdir(blocker.c_str()));
    }

    const tooltest::ToolResult r = tooltest::RunTool(STEMVOLTA_EXPORT_PATH, {folder.Path(), out});
    ASSERT_EQ(0, r.status) << r.output;
    const std::vector<std::string> all = {"mask0.dat", "mask1.dat", "mask2.dat",
                                          "mask3.dat", "mix.dat",   "notes.txt"};
    EXPECT_EQ(all, ListFolder(out));
    EXPECT_GT(tooltest::FileSize(out + "/mix.dat"), 40000);
}

} // namespace
