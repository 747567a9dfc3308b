// The whole plug-in chain fed as a host might: any host rate (the usual ones
// and arbitrary doubles), block size, one or two channels, parameter changes
// from the editor and the host (normalised values of any bits), and sample
// blocks holding anything: NaN, infinities, denormals, huge values. Every
// output sample must be finite.
//
// Input: rate selector (1 byte, 8 more for an arbitrary rate), block size
// (2 bytes), channels and model choice (1 byte), parameter changes (1 byte
// count, then 1 byte index and 8 bytes value each), then blocks until the
// input ends: a 1-byte coding, then the samples.
#include "framework/IGraphicsFolder.h"
#include "framework/IParam.h"
#include "fuzz/FuzzSupport.h"
#include "plugin/offhost/StemvoltaOfflineHost.h"
#include "tests/support/ModelFileWriter.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kRates[] = {44100.0, 48000.0, 96000.0, 22050.0,  88200.0,  192000.0,
                             8000.0,  11025.0, 32000.0, 176400.0, 384000.0, 768000.0};
constexpr int kMaxBlock = 4096;
// Host samples per input at most: keeps one input to a few dozen frames.
constexpr int kMaxSamples = 6 * kMaxBlock;

// A resources folder of four small networks (a log-like lookup table and a
// dense layer), much faster than the shipped ones; made once, removed when
// the fuzzer ends.
std::string SmallModelsFolder() {
    static const fuzzsupport::TempFolder temp("stemvolta-chain-fuzz");
    fuzzsupport::Check(!temp.Path().empty());
    const std::string& folder = temp.Path();
    for (int k = 0; k < 4; ++k) {
        testmodels::ModelFileWriter w;
        std::vector<float> weights(256 * 1024);
        for (size_t i = 0; i < weights.size(); ++i)
            weights[i] = static_cast<float>(((i * 7 + k) % 13) * 0.001 - 0.006);
        w.Dense(256, 1024, weights, std::vector<float>(256, 0.25f), testmodels::kSigmoid);
        fuzzsupport::Check(w.Save(folder + "/dnn-model-source" + std::to_string(k) + ".model"));
    }
    std::FILE* marker = std::fopen((folder + "/dummy.txt").c_str(), "wb");
    fuzzsupport::Check(marker != nullptr);
    std::fclose(marker);
    return folder;
}

StemvoltaOfflineHost& Plug(bool shipped) {
    // The shipped networks are read from the repository's resources.
    static StemvoltaOfflineHost* real =
        new StemvoltaOfflineHost(new IGraphicsFolder(STEMVOLTA_SOURCE_DIR "/plugin/resources"));
    static StemvoltaOfflineHost* small =
        new StemvoltaOfflineHost(new IGraphicsFolder(SmallModelsFolder().c_str()));
    return shipped ? *real : *small;
}

double Sample(fuzzsupport::Bytes& bytes, int coding) {
    switch (coding) {
    case 0: // 16-bit integers
        return bytes.Take<int16_t>() / 32768.0;
    case 1: // raw doubles: anything at all
        return bytes.Take<double>();
    case 2: // raw floats, as a host's 32-bit buffers carry
        return static_cast<double>(bytes.Take<float>());
    default: // a byte scaled up to huge values
        return std::ldexp(static_cast<double>(bytes.Take<int8_t>()), bytes.Range(-1074, 1023));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Bytes bytes(data, size);
    const uint8_t rateChoice = bytes.Take<uint8_t>();
    const double rate = rateChoice < 240 ? kRates[rateChoice % (sizeof kRates / sizeof kRates[0])]
                                         : bytes.Take<double>();
    const int block = bytes.Range(1, kMaxBlock);
    const uint8_t layout = bytes.Take<uint8_t>();
    const int channels = 1 + (layout & 1);
    // The shipped networks on one input in eight: they cost the most.
    StemvoltaOfflineHost& plug = Plug((layout & 0x0e) == 0);

    plug.transportRunning = false;
    plug.Start(rate, block, channels);
    const int changes = bytes.Take<uint8_t>() % 8;
    for (int i = 0; i < changes; ++i) {
        const int index = bytes.Range(-1, Stemvolta::kNumParams);
        const double value = bytes.Take<double>();
        if (index % 2 == 0)
            plug.SetParameterFromGUI(index, value);
        else if (IParam* param = plug.GetParam(index))
            plug.SetParam(index, param->GetNonNormalized(std::fmin(std::fmax(value, 0.0), 1.0)));
    }

    std::vector<std::vector<double>> in(2, std::vector<double>(block)),
        out(2, std::vector<double>(block));
    double* inputs[2] = {in[0].data(), channels > 1 ? in[1].data() : nullptr};
    double* outputs[2] = {out[0].data(), channels > 1 ? out[1].data() : nullptr};
    for (int done = 0; bytes.Left() > 0 && done < kMaxSamples; done += block) {
        const int coding = bytes.Take<uint8_t>() % 4;
        // A transport start now and then: the reset path on the audio thread.
        plug.transportRunning = plug.transportRunning || (coding == 3 && done > 0);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < block; ++i) in[c][i] = Sample(bytes, coding);
        inputs[1] = channels > 1 ? in[1].data() : nullptr;
        outputs[1] = channels > 1 ? out[1].data() : nullptr;
        plug.ProcessDoubleReplacing(inputs, outputs, block);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < block; ++i) fuzzsupport::Check(std::isfinite(out[c][i]));
    }
    return 0;
}
