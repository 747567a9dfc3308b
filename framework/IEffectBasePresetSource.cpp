// IEffectBase: factory presets as source text, and the preset makers that
// such text calls.
#include "framework/IEffectBase.h"

#include "framework/Base64.h"
#include "framework/Trace.h"
#include "toolkit/KIT_HeapBuf.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Bool, int and enum values travel through the makers' argument lists as
// int, as the source dump writes them; double values as double.
bool TakesInt(const IParam* param) {
    // Every type but kTypeDouble is read with va_arg(args, int), so the type decides how many
    // bytes each argument takes; reading one with the wrong type misaligns every argument after
    // it.
    return param->Type() != IParam::kTypeDouble;
}

// The value as the source dump writes it.
void FormatSrcValue(const IParam* param, char* out, size_t outSize) {
    const double value = param->Value();
    switch (param->Type()) {
    case IParam::kTypeBool:
        // A value of 0.5 or more prints as true, e.g. 0.7 gives "true"; read back through an int
        // argument, true and false become 1 and 0.
        std::snprintf(out, outSize, "%s", value >= 0.5 ? "true" : "false");
        break;
    case IParam::kTypeInt:
    case IParam::kTypeEnum:
        // The cast truncates toward zero, so a stored 2.9 is written as 2.
        std::snprintf(out, outSize, "%d", static_cast<int>(value));
        break;
    default:
        // Six decimals, so 0.1234567 is written as 0.123457.
        std::snprintf(out, outSize, "%.6f", value);
        break;
    }
}

bool BlobFits(const ByteChunk& chunk) {
    // Checked before anything is written, so WriteBlobLine's fixed buffer of kMaxBlobText + 1
    // always holds the encoded text.
    return Base64EncodedLength(chunk.Size()) <= IEffectBase::kMaxBlobText;
}

// One MakePresetFromBlob call; the chunk's text fits (BlobFits).
void WriteBlobLine(FILE* file, const char* name, const ByteChunk& chunk) {
    char text[IEffectBase::kMaxBlobText + 1];
    Base64Encode(chunk.GetBytes(), chunk.Size(), text, sizeof text);
    // The chunk size follows the text so that MakePresetFromBlob can size its buffer and require
    // the decoded length to match it exactly.
    std::fprintf(file, "  MakePresetFromBlob(\"%s\", \"%s\", %d);\n", name, text, chunk.Size());
}

// Closes file; false when anything written to it failed.
bool CloseFile(FILE* file) {
    // The error flag is read before fclose, since the stream cannot be queried once closed.
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written;
}

} // namespace

IPreset* IEffectBase::FreePresetSlot() const {
    // The first uninitialised slot in index order; null when all are in use.
    for (int i = 0; i < NPresets(); ++i)
        if (!mPresets.Get(i)->mInitialized) return mPresets.Get(i);
    return nullptr;
}

bool IEffectBase::MakePresetFromValues(const char* name, const double* values) {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
    IPreset* slot = FreePresetSlot();
    if (!slot) return false;
    KIT_TypedBuf<double> current;
    current.Resize(NParams());
    if (current.GetSize() != NParams()) return false;
    // Current values are saved first so the live parameters come back unchanged whether or not the
    // capture succeeds.
    for (int i = 0; i < NParams(); ++i) {
        IParam* param = GetParam(i);
        current[i] = param->Value();
        // A NaN value leaves that parameter as it is; others are clamped to its range, e.g. 1.5 in
        // [0, 1] becomes 1.
        if (!std::isnan(values[i]))
            param->Set(std::clamp(values[i], param->GetMin(), param->GetMax()));
    }
    const bool ok = CaptureState(slot);
    for (int i = 0; i < NParams(); ++i) GetParam(i)->Set(current[i]);
    if (!ok) {
        // The slot stays uninitialised with an empty chunk, so a later maker can still claim it.
        slot->mChunk.Clear();
        return false;
    }
    slot->mInitialized = true;
    slot->SetName(name);
    return true;
}

bool IEffectBase::MakePreset(const char* name, ...) {
    FW_TRACE();
    KIT_TypedBuf<double> values;
    values.Resize(NParams());
    if (values.GetSize() != NParams()) return false;
    va_list args;
    va_start(args, name);
    for (int i = 0; i < NParams(); ++i)
        values[i] = TakesInt(GetParam(i)) ? va_arg(args, int) : va_arg(args, double);
    va_end(args);
    return MakePresetFromValues(name, values.Get());
}

bool IEffectBase::MakePresetFromNamedParams(const char* name, int nParamsNamed, ...) {
    FW_TRACE();
    if (nParamsNamed < 0) return false;
    KIT_TypedBuf<double> values;
    values.Resize(NParams());
    if (values.GetSize() != NParams()) return false;
    // Parameters that are not named keep their current values.
    for (int i = 0; i < NParams(); ++i) values[i] = GetParam(i)->Value();
    bool ok = true;
    va_list args;
    va_start(args, nParamsNamed);
    for (int n = 0; n < nParamsNamed && ok; ++n) {
        // Arguments come as pairs: an index, then a value of that parameter's type.
        const int idx = va_arg(args, int);
        // An unknown index leaves the type, and so the rest of the list,
        // unreadable.
        const IParam* param = GetParam(idx);
        ok = param != nullptr;
        if (ok) values[idx] = TakesInt(param) ? va_arg(args, int) : va_arg(args, double);
    }
    va_end(args);
    // An unknown index makes no preset at all, even if earlier pairs were read.
    return ok && MakePresetFromValues(name, values.Get());
}

bool IEffectBase::MakePresetFromChunk(const char* name, const ByteChunk* chunk) {
    FW_TRACE();
    if (!chunk || chunk->Size() <= 0) return false;
    KIT_Mutex::ScopedLock lock(&mMutex);
    IPreset* slot = FreePresetSlot();
    if (!slot) return false;
    // Cleared first so the slot holds only the new chunk's bytes.
    slot->mChunk.Clear();
    if (slot->mChunk.PutChunk(*chunk) <= 0) return false;
    slot->mInitialized = true;
    slot->SetName(name);
    return true;
}

bool IEffectBase::MakePresetFromBlob(const char* name, const char* blob, int sizeOfChunk) {
    FW_TRACE();
    if (!blob || sizeOfChunk <= 0) return false;
    KIT_HeapBuf bytes;
    bytes.Resize(sizeOfChunk, false);
    if (bytes.GetSize() != sizeOfChunk) return false;
    uint8_t* data = static_cast<uint8_t*>(bytes.Get());
    // The blob must decode to exactly sizeOfChunk bytes, or no preset is made.
    if (Base64Decode(blob, data, sizeOfChunk) != sizeOfChunk) return false;
    ByteChunk chunk;
    return chunk.PutBytes(data, sizeOfChunk) > 0 && MakePresetFromChunk(name, &chunk);
}

bool IEffectBase::DumpPresetSrcCode(const char* path, const char** paramNames) {
    FW_TRACE();
    // paramNames needs one entry per parameter; a null entry makes the dump use the index instead.
    if (!path || !paramNames) return false;
    FILE* file = std::fopen(path, "w");
    if (!file) return false;
    KIT_Mutex::ScopedLock lock(&mMutex);
    // The count is NParams, matching the name-or-index and value pair written for each parameter
    // below.
    std::fprintf(file, "  MakePresetFromNamedParams(\"name\", %d", NParams());
    for (int i = 0; i < NParams(); ++i) {
        char value[64];
        FormatSrcValue(GetParam(i), value, sizeof value);
        if (paramNames[i])
            std::fprintf(file, ",\n    %s, %s", paramNames[i], value);
        else
            std::fprintf(file, ",\n    %d, %s", i, value);
    }
    std::fprintf(file, ");\n");
    return CloseFile(file);
}

bool IEffectBase::DumpPresetBlob(const char* path) {
    FW_TRACE();
    if (!path) return false;
    KIT_Mutex::ScopedLock lock(&mMutex);
    // The preset's stored chunk is dumped, not the live parameter values; no preset at the current
    // index gives false.
    const IPreset* preset = mPresets.Get(mCurrentPresetIdx);
    if (!preset || !BlobFits(preset->mChunk)) return false;
    FILE* file = std::fopen(path, "w");
    if (!file) return false;
    WriteBlobLine(file, "name", preset->mChunk);
    return CloseFile(file);
}

bool IEffectBase::DumpBankBlob(const char* path) {
    FW_TRACE();
    if (!path) return false;
    KIT_Mutex::ScopedLock lock(&mMutex);
    // Every blob is checked before the file is opened, so a preset too large leaves no file
    // created.
    for (int i = 0; i < NPresets(); ++i)
        if (mPresets.Get(i)->mInitialized && !BlobFits(mPresets.Get(i)->mChunk)) return false;
    FILE* file = std::fopen(path, "w");
    if (!file) return false;
    for (int i = 0; i < NPresets(); ++i) {
        const IPreset* preset = mPresets.Get(i);
        if (preset->mInitialized) WriteBlobLine(file, preset->mName, preset->mChunk);
    }
    return CloseFile(file);
}
