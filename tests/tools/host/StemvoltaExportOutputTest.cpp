// stemvolta-export's files appear in the output folder only when the export
// succeeded: a full disk (a file-size limit), a dataset with nothing to
// export or a file that cannot be moved in leaves the folder as it was,
// with the reasons on standard error.
#include "tests/tools/host/ToolProcess.h"
#include "toolkit/AudioFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A dataset in dir whose track list is a FIFO: the export waits on it
// until a writer feeds it. The list's path; "" when it cannot be made.
std::string WritePipedDataset(const std::string& dir) {
    WriteDataset(dir, "");
    const std::string list = dir + "/Tracks.txt";
    return unlink(list.c_str()) == 0 && mkfifo(list.c_str(), 0644) == 0 ? list : "";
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
        {"full disk", folder.Path(), 40000,
         "stemvolta-export: mix.dat: 40000 of its 331776 bytes written (is the disk full?); "
         "nothing was moved into "},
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
        const std::string list = WritePipedDataset(piped.Path());
        ASSERT_NE("", list);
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
    EXPECT_EQ(81 * 4096, tooltest::FileSize(out + "/mix.dat"));
    // The summary first; the export reads no model, and says nothing of them.
    EXPECT_EQ(0u, r.output.find("stemvolta-export: 1 tracks, 81 frames, 0.7 MB in ")) << r.output;
    EXPECT_EQ(std::string::npos, r.output.find("File open failed")) << r.output;
}

// A failed or stopped export takes away the output folder it made, and the
// missing folders above it, as long as nothing else went into them.
TEST(StemvoltaExportOutputTest, FailedExportRemovesTheFoldersItMade) {
    tooltest::TempFolder folder("stemvolta-export-made");
    ASSERT_FALSE(folder.Path().empty());
    WriteDataset(folder.Path(), "missing\n");
    tooltest::TempFolder piped("stemvolta-export-made-pipe");
    // Never fed: the export waits on it until the signal.
    ASSERT_NE("", WritePipedDataset(piped.Path()));
    tooltest::TempFolder base("stemvolta-export-made-out");
    const std::string out = base.Path("new/deeper");

    const struct {
        const char* name;
        std::string dataset;
        int signal;
        int status;
    } cases[] = {
        {"nothing exported", folder.Path(), 0, 1},
        {"no track list", base.Path("nowhere"), 0, 1},
        {"stopped", piped.Path(), SIGTERM, 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        tooltest::ToolOptions options;
        options.timeoutSeconds = 30;
        options.signal = c.signal;
        // The staging folder is there once the export has started.
        options.ready = [&] { return ListFolder(out).size() == 1; };
        const tooltest::ToolResult r =
            tooltest::RunTool(STEMVOLTA_EXPORT_PATH, {c.dataset, out}, options);
        EXPECT_EQ(c.status, r.status) << c.name << "\n" << r.output;
        EXPECT_EQ(c.signal != 0, r.signalSent) << c.name;
        EXPECT_EQ(std::vector<std::string>(), ListFolder(base.Path())) << c.name;
    }

    // A folder that holds something else by then stays, with it.
    ASSERT_EQ(0, mkdir(base.Path("new").c_str(), 0755));
    std::ofstream(base.Path("new/notes.txt")) << "kept";
    const tooltest::ToolResult r = tooltest::RunTool(STEMVOLTA_EXPORT_PATH, {folder.Path(), out});
    EXPECT_EQ(1, r.status) << r.output;
    EXPECT_EQ(std::vector<std::string>{"notes.txt"}, ListFolder(base.Path("new")));
}

// What an export onto a small disk of its own left: a tmpfs of kb
// kilobytes mounted on mountPoint, in a child process with a user and a
// mount namespace of its own (the mount ends with it), the export writing
// into mountPoint/out.
struct SmallDiskRun {
    std::string setUpFailure; // empty when the disk was made
    tooltest::ToolResult result;
    std::vector<std::string> files; // "NAME SIZE" of each file in out
    bool outExists = false;
};

bool WriteText(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool ok =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
    return ok;
}

SmallDiskRun ExportOntoSmallDisk(const std::string& dataset, const std::string& mountPoint, int kb,
                                 const std::string& report) {
    const std::string uid = std::to_string(getuid());
    const std::string gid = std::to_string(getgid());
    const pid_t pid = fork();
    if (pid == 0) {
        std::string failure;
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            failure = std::string("unshare: ") + std::strerror(errno);
        else if (!WriteText("/proc/self/setgroups", "deny") ||
                 !WriteText("/proc/self/uid_map", "0 " + uid + " 1") ||
                 !WriteText("/proc/self/gid_map", "0 " + gid + " 1"))
            failure = std::string("id maps: ") + std::strerror(errno);
        else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("none", mountPoint.c_str(), "tmpfs", 0,
                       ("size=" + std::to_string(kb) + "k").c_str()) != 0)
            failure = std::string("mount: ") + std::strerror(errno);
        std::ofstream text(report);
        text << (failure.empty() ? "-" : failure) << "\n";
        if (failure.empty()) {
            const std::string out = mountPoint + "/out";
            const tooltest::ToolResult r = tooltest::RunTool(STEMVOLTA_EXPORT_PATH, {dataset, out});
            text << r.status << "\n" << ListFolder(mountPoint).size() << "\n";
            for (const std::string& name : ListFolder(out))
                text << name << " " << tooltest::FileSize(out + "/" + name) << "\n";
            text << "--\n" << r.output;
        }
        text.close();
        _exit(text ? 0 : 1);
    }
    SmallDiskRun run;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        run.setUpFailure = "the child did not report";
        return run;
    }
    std::ifstream text(report);
    std::getline(text, run.setUpFailure);
    if (run.setUpFailure != "-") return run;
    run.setUpFailure.clear();
    size_t entries = 0;
    text >> run.result.status >> entries;
    run.outExists = entries > 0;
    text.ignore(1);
    for (std::string line; std::getline(text, line) && line != "--";) run.files.push_back(line);
    run.result.output.assign(std::istreambuf_iterator<char>(text),
                             std::istreambuf_iterator<char>());
    return run;
}

// A disk that fills during the export, at any point of its last blocks:
// the export either completes or refuses with nothing left in the output.
// The five files fill the disk together, so they can come out short by the
// same number of records: only their count against the frames exported
// tells.
TEST(StemvoltaExportOutputTest, SmallDiskGivesTheWholeExportOrNothing) {
    tooltest::TempFolder folder("stemvolta-export-disk");
    ASSERT_FALSE(folder.Path().empty());
    WriteDataset(folder.Path(), "song\n");
    const std::string mountPoint = folder.Path("disk");
    ASSERT_EQ(0, mkdir(mountPoint.c_str(), 0755));
    const std::vector<std::string> whole = {"mask0.dat 82944", "mask1.dat 82944", "mask2.dat 82944",
                                            "mask3.dat 82944", "mix.dat 331776"};
    int refused = 0;
    // The five files take 648 KB.
    for (int kb = 600; kb <= 672; kb += 4) {
        const SmallDiskRun run =
            ExportOntoSmallDisk(folder.Path(), mountPoint, kb, folder.Path("report.txt"));
        if (!run.setUpFailure.empty()) GTEST_SKIP() << "no disk of its own: " << run.setUpFailure;
        if (run.result.status == 0) {
            EXPECT_EQ(whole, run.files) << kb << " KB\n" << run.result.output;
            continue;
        }
        ++refused;
        EXPECT_EQ(1, run.result.status) << kb << " KB\n" << run.result.output;
        EXPECT_NE(std::string::npos, run.result.output.find("nothing was moved into"))
            << kb << " KB\n"
            << run.result.output;
        EXPECT_FALSE(run.outExists) << kb << " KB";
    }
    EXPECT_GT(refused, 0) << "the disk never filled";
    EXPECT_LT(refused, 19) << "the disk never held the export";
}

} // namespace
