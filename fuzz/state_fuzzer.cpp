// A state chunk from a host (or a preset list) restored into the plug-in:
// every parameter stays within its range, every derived level finite, and
// the state saved afterwards restores to the same values.
#include "framework/ByteChunk.h"
#include "framework/IParam.h"
#include "fuzz/FuzzSupport.h"
#include "plugin/offhost/StemvoltaOfflineHost.h"

#include <cmath>
#include <cstdlib>

namespace {

void CheckPlug(Stemvolta& plug) {
    for (int i = 0; i < plug.NParams(); ++i) {
        const IParam* param = plug.GetParam(i);
        fuzzsupport::Check(param->Value() >= param->GetMin() && param->Value() <= param->GetMax());
    }
    for (int k = 0; k < Stemvolta::kNumStems; ++k)
        fuzzsupport::Check(std::isfinite(plug.GetStemGain(k)) &&
                           std::isfinite(plug.GetStemThreshold(k)));
    fuzzsupport::Check(std::isfinite(plug.GetSoftHard()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No resources: the parameters and their handler need no models.
    static StemvoltaOfflineHost* plug = [] {
        auto* p = new StemvoltaOfflineHost(nullptr);
        p->Start(44100.0, 512, 2);
        return p;
    }();
    fuzzsupport::Bytes bytes(data, size);
    const int mode = bytes.Take<uint8_t>() % 3;
    ByteChunk chunk;
    if (bytes.Left() > 0 && chunk.PutBytes(bytes.Here(), static_cast<int>(bytes.Left())) <= 0)
        return 0;

    if (mode == 0) {
        plug->UnserializeState(&chunk, 0);
    } else if (mode == 1) {
        plug->UnserializePresets(&chunk, 0);
    } else {
        // A start position inside (or outside) the chunk.
        plug->UnserializeState(&chunk, static_cast<int>(data[size > 1 ? 1 : 0]) - 8);
    }
    CheckPlug(*plug);

    ByteChunk saved;
    fuzzsupport::Check(plug->SerializeState(&saved));
    double before[Stemvolta::kNumParams];
    for (int i = 0; i < Stemvolta::kNumParams; ++i) before[i] = plug->GetParam(i)->Value();
    fuzzsupport::Check(plug->UnserializeState(&saved, 0) == saved.Size());
    for (int i = 0; i < Stemvolta::kNumParams; ++i)
        fuzzsupport::Check(plug->GetParam(i)->Value() == before[i]);
    return 0;
}
