// AudioFile loading arbitrary bytes (libsndfile tells WAV, AIFF, FLAC and
// the rest apart by their contents). A loaded sound has channels, a sane
// rate and channels of one length; anything else is refused with null.
#include "fuzz/FuzzSupport.h"
#include "toolkit/AudioFile.h"
#include "toolkit/AudioFileReader.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = fuzzsupport::MemoryFile(data, size);
    if (fd < 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    std::unique_ptr<AudioFile> sound = AudioFile::Load(path);
    close(fd);
    if (!sound) return 0;

    const int channels = sound->GetNumChannels();
    fuzzsupport::Check(channels > 0);
    fuzzsupport::Check(sound->GetSampleRate() >= 1.0 &&
                       sound->GetSampleRate() <= AudioFileReader::kMaxLoadRate);
    KIT_TypedBuf<double>* first = nullptr;
    sound->GetChannel(0, &first);
    fuzzsupport::Check(first != nullptr);
    for (int c = 1; c < channels; ++c) {
        KIT_TypedBuf<double>* channel = nullptr;
        sound->GetChannel(c, &channel);
        fuzzsupport::Check(channel != nullptr && channel->GetSize() == first->GetSize());
    }
    return 0;
}
