// IEffectBase: program (.fxp) and bank (.fxb) files. Every integer in them is
// 32-bit big-endian, every parameter value a big-endian IEEE 754 single.
//
// Program: "CcnK", byte size (chunk form: chunk size + 60; parameter form:
// 0), "FPCh" or "FxCk", format version 1, unique id, decimal version,
// number of parameters, name (28 bytes, NUL-padded), then the chunk's size
// and bytes, or one value per parameter.
// Bank: the same leading fields with "FBCh" or "FxBk" and the number of
// presets, 128 reserved zero bytes, then the chunk's size and bytes, or one
// parameter-form program record per preset.
// The chunk starts with "tffp" and the little-endian int32 0x00010000,
// followed by SerializeState (program) or SerializePresets (bank).
#include "framework/IEffectBase.h"

#include "framework/Trace.h"
#include "toolkit/KIT_HeapBuf.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int32_t FourCC(const char (&code)[5]) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24 |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8 |
                                static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

constexpr int32_t kFileMagic = FourCC("CcnK");
constexpr int32_t kProgramChunkForm = FourCC("FPCh");
constexpr int32_t kProgramParamForm = FourCC("FxCk");
constexpr int32_t kBankChunkForm = FourCC("FBCh");
constexpr int32_t kBankParamForm = FourCC("FxBk");
constexpr int32_t kFormatVersion = 1;
constexpr int kNameBytes = 28;
constexpr int kBankReservedBytes = 128;
constexpr int32_t kChunkSizeBias = 60;
constexpr uint8_t kChunkHeader[] = {'t', 'f', 'f', 'p', 0x00, 0x00, 0x01, 0x00};
constexpr int kChunkHeaderBytes = sizeof kChunkHeader;
// A program's parameter count may be anything a version of the plug-in had:
// only the values it announces must be there.
constexpr int kAnyCount = INT32_MAX;

// Reads big-endian fields from a block; a read that does not fit in what
// remains fails and consumes nothing.
class FxReader {
public:
    FxReader(const uint8_t* data, int size) : mData(data), mSize(data ? std::max(size, 0) : 0) {}

    int Remaining() const { return mSize - mPos; }
    const uint8_t* Here() const { return mData + mPos; }

    bool Skip(int bytes) {
        if (bytes < 0 || bytes > Remaining()) return false;
        mPos += bytes;
        return true;
    }
    bool Int(int32_t* value) {
        if (Remaining() < 4) return false;
        const uint8_t* p = Here();
        *value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 |
                                      static_cast<uint32_t>(p[1]) << 16 |
                                      static_cast<uint32_t>(p[2]) << 8 | p[3]);
        mPos += 4;
        return true;
    }
    bool Float(float* value) {
        int32_t bits = 0;
        if (!Int(&bits)) return false;
        std::memcpy(value, &bits, sizeof *value);
        return true;
    }
    // out: kNameBytes + 1 bytes; a name filling the field is cut there.
    bool Name(char* out) {
        if (Remaining() < kNameBytes) return false;
        std::memcpy(out, Here(), kNameBytes);
        out[kNameBytes] = '\0';
        mPos += kNameBytes;
        return true;
    }

private:
    const uint8_t* mData;
    int mSize;
    int mPos = 0;
};

// Appends big-endian fields to a chunk and remembers the first failure.
class FxWriter {
public:
    explicit FxWriter(ByteChunk* out) : mOut(out) {}

    bool Ok() const { return mOk; }
    void Fail() { mOk = false; }

    void Bytes(const void* data, int size) {
        if (mOk && size > 0) mOk = mOut->PutBytes(data, size) > 0;
    }
    void Int(int32_t value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        const uint8_t bytes[4] = {static_cast<uint8_t>(bits >> 24),
                                  static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                                  static_cast<uint8_t>(bits)};
        Bytes(bytes, 4);
    }
    void Float(float value) {
        int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Int(bits);
    }
    void Zeros(int size) {
        static const uint8_t kZeros[kBankReservedBytes] = {};
        for (; size > 0; size -= kBankReservedBytes)
            Bytes(kZeros, std::min(size, kBankReservedBytes));
    }
    // NUL-padded, cut to kNameBytes - 1 characters.
    void Name(const char* name) {
        char field[kNameBytes] = {};
        if (name) std::memcpy(field, name, strnlen(name, kNameBytes - 1));
        Bytes(field, kNameBytes);
    }
    void Header(int32_t byteSize, int32_t form, const IEffectBase& plug, int32_t count) {
        Int(kFileMagic);
        Int(byteSize);
        Int(form);
        Int(kFormatVersion);
        Int(plug.GetUniqueID());
        Int(plug.GetEffectVersion(true));
        Int(count);
    }
    // Size and bytes.
    void Chunk(const ByteChunk& chunk) {
        Int(chunk.Size());
        Bytes(chunk.GetBytes(), chunk.Size());
    }

private:
    ByteChunk* mOut;
    bool mOk = true;
};

// Reads the leading fields and checks what every file and record of this
// plug-in shares: the magic, the form, the id and a count in [0, maxCount].
bool ReadHeader(FxReader& in, int32_t form, const IEffectBase& plug, int maxCount, int* count) {
    int32_t magic = 0, byteSize = 0, fileForm = 0, version = 0, id = 0, plugVersion = 0, n = 0;
    if (!in.Int(&magic) || !in.Int(&byteSize) || !in.Int(&fileForm) || !in.Int(&version) ||
        !in.Int(&id) || !in.Int(&plugVersion) || !in.Int(&n))
        return false;
    if (magic != kFileMagic || fileForm != form || id != plug.GetUniqueID()) return false;
    if (n < 0 || n > maxCount) return false;
    *count = n;
    return true;
}

// Reads a parameter-form program's count values, which must be numbers;
// values points at them in the file.
bool ReadParamValues(FxReader& in, int count, const uint8_t** values) {
    *values = in.Here();
    for (int i = 0; i < count; ++i) {
        float value = 0.0f;
        if (!in.Float(&value) || std::isnan(value)) return false;
    }
    return true;
}

// The opaque chunk's size and bytes, which must start with kChunkHeader.
bool ReadChunk(FxReader& in, const uint8_t** bytes, int* size) {
    int32_t n = 0;
    if (!in.Int(&n) || n < kChunkHeaderBytes || n > in.Remaining()) return false;
    if (std::memcmp(in.Here(), kChunkHeader, kChunkHeaderBytes) != 0) return false;
    *bytes = in.Here();
    *size = n;
    return in.Skip(n);
}

// A chunk-form program (the state, under name) or bank (every preset).
void WriteChunkForm(FxWriter& out, IEffectBase& plug, bool bank, const char* name) {
    ByteChunk chunk;
    const bool ok = chunk.PutBytes(kChunkHeader, kChunkHeaderBytes) > 0 &&
                    (bank ? plug.SerializePresets(&chunk) : plug.SerializeState(&chunk));
    if (!ok) {
        out.Fail();
        return;
    }
    out.Header(chunk.Size() + kChunkSizeBias, bank ? kBankChunkForm : kProgramChunkForm, plug,
               bank ? plug.NPresets() : plug.NParams());
    if (bank)
        out.Zeros(kBankReservedBytes);
    else
        out.Name(name);
    out.Chunk(chunk);
}

// One parameter-form program record. The values come from state, which holds
// one double per parameter as the default state does, or, where it holds
// none (null, an uninitialised preset), from the current values.
void WriteParamRecord(FxWriter& out, IEffectBase& plug, const char* name, const ByteChunk* state) {
    out.Header(0, kProgramParamForm, plug, plug.NParams());
    out.Name(name);
    for (int i = 0; i < plug.NParams(); ++i) {
        const IParam* param = plug.GetParam(i);
        double value = param->Value();
        if (state) state->Get(&value, i * static_cast<int>(sizeof(double)));
        out.Float(static_cast<float>(param->GetNormalized(value)));
    }
}

bool WriteFile(const char* path, const ByteChunk& bytes) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const size_t size = static_cast<size_t>(bytes.Size());
    bool ok = size == 0 || std::fwrite(bytes.GetBytes(), 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

// The whole file into buf; false when it cannot be read or holds more than
// maxBytes.
bool ReadFile(const char* path, KIT_HeapBuf* buf, long maxBytes) {
    if (!path || !path[0]) return false;
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0 && size <= maxBytes && std::fseek(file, 0, SEEK_SET) == 0) {
            buf->Resize(size, false);
            ok = buf->GetSize() == size &&
                 (size == 0 || std::fread(buf->Get(), 1, static_cast<size_t>(size), file) ==
                                   static_cast<size_t>(size));
        }
    }
    std::fclose(file);
    return ok;
}

// Builds the file with write, then writes it in one call.
bool SaveFile(IEffectBase& plug, bool (IEffectBase::*write)(ByteChunk*), const char* path) {
    if (!path || !path[0]) return false;
    ByteChunk file;
    return (plug.*write)(&file) && WriteFile(path, file);
}

// Reads the whole file, then applies it with read.
bool LoadFile(IEffectBase& plug, bool (IEffectBase::*read)(const uint8_t*, int), const char* path) {
    KIT_HeapBuf file;
    return ReadFile(path, &file, IEffectBase::kMaxFxFileBytes) &&
           (plug.*read)(static_cast<const uint8_t*>(file.Get()), file.GetSize());
}

} // namespace

bool IEffectBase::WriteProgram(ByteChunk* out) {
    FW_TRACE();
    if (!out) return false;
    KIT_Mutex::ScopedLock lock(&mMutex);
    ByteChunk file;
    FxWriter writer(&file);
    const char* name = GetPresetName(mCurrentPresetIdx);
    if (DoesStateChunks())
        WriteChunkForm(writer, *this, false, name);
    else
        WriteParamRecord(writer, *this, name, nullptr);
    return writer.Ok() && out->PutChunk(file) > 0;
}

bool IEffectBase::WriteBank(ByteChunk* out) {
    FW_TRACE();
    if (!out) return false;
    KIT_Mutex::ScopedLock lock(&mMutex);
    ByteChunk file;
    FxWriter writer(&file);
    if (DoesStateChunks()) {
        WriteChunkForm(writer, *this, true, nullptr);
    } else {
        writer.Header(0, kBankParamForm, *this, NPresets());
        writer.Zeros(kBankReservedBytes);
        for (int p = 0; p < NPresets(); ++p) {
            const IPreset* preset = mPresets.Get(p);
            WriteParamRecord(writer, *this, preset->mName,
                             preset->mInitialized ? &preset->mChunk : nullptr);
        }
    }
    return writer.Ok() && out->PutChunk(file) > 0;
}

void IEffectBase::ApplyParamValues(const uint8_t* values, int count, const double* baseline) {
    FW_TRACE();
    FxReader in(values, count * 4);
    for (int i = 0; i < NParams(); ++i) {
        IParam* param = GetParam(i);
        float value = 0.0f;
        if (i < count && in.Float(&value))
            param->SetNormalized(std::clamp(static_cast<double>(value), 0.0, 1.0));
        else if (baseline)
            param->Set(baseline[i]);
    }
}

bool IEffectBase::ReadProgram(const uint8_t* data, int size) {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
    FxReader in(data, size);
    const bool chunks = DoesStateChunks();
    int count = 0;
    char name[kNameBytes + 1];
    if (!ReadHeader(in, chunks ? kProgramChunkForm : kProgramParamForm, *this, kAnyCount, &count) ||
        !in.Name(name))
        return false;
    if (chunks) {
        const uint8_t* bytes = nullptr;
        int chunkSize = 0;
        if (!ReadChunk(in, &bytes, &chunkSize)) return false;
        ByteChunk chunk, before;
        if (chunk.PutBytes(bytes, chunkSize) <= 0 || !SerializeState(&before)) return false;
        // A version with fewer parameters wrote a shorter state: one value
        // per parameter it had, which restores those (a state of more
        // parameters restores ours and leaves the rest).
        const int64_t stateBytes = chunkSize - kChunkHeaderBytes;
        const int64_t valueBytes = sizeof(double);
        const bool olderState = count < NParams() && stateBytes == count * valueBytes;
        if (UnserializeState(&chunk, kChunkHeaderBytes) < 0 && !olderState) {
            // A state the chunk does not hold in full: back to where we were.
            UnserializeState(&before, 0);
            RedrawParamControls();
            return false;
        }
    } else {
        const uint8_t* values = nullptr;
        if (!ReadParamValues(in, count, &values)) return false;
        ApplyParamValues(values, count, nullptr);
    }
    ModifyCurrentPreset(name);
    if (!RestorePreset(mCurrentPresetIdx)) {
        // No preset slot to restore through: tell the plug-in (a restored
        // chunk has already) and the editor.
        if (!chunks) OnParamReset();
        RedrawParamControls();
    }
    return true;
}

bool IEffectBase::ReadBankParams(const uint8_t* records, int size, int count) {
    FW_TRACE();
    char name[kNameBytes + 1];
    int n = 0;
    const uint8_t* values = nullptr;
    // Every record is checked before the first is applied.
    FxReader check(records, size);
    for (int p = 0; p < count; ++p) {
        if (!ReadHeader(check, kProgramParamForm, *this, kAnyCount, &n) || !check.Name(name) ||
            !ReadParamValues(check, n, &values))
            return false;
    }
    KIT_TypedBuf<double> baseline;
    baseline.Resize(NParams());
    if (baseline.GetSize() != NParams()) return false;
    for (int i = 0; i < NParams(); ++i) baseline[i] = GetParam(i)->Value();

    FxReader in(records, size);
    for (int p = 0; p < count; ++p) {
        ReadHeader(in, kProgramParamForm, *this, kAnyCount, &n);
        in.Name(name);
        ReadParamValues(in, n, &values);
        ApplyParamValues(values, n, baseline.Get());
        IPreset* preset = mPresets.Get(p);
        preset->mInitialized = true;
        preset->SetName(name);
        CaptureState(preset);
    }
    // The values from before, so that an uninitialised current slot captures
    // them rather than the last record's.
    for (int i = 0; i < NParams(); ++i) GetParam(i)->Set(baseline[i]);
    RestorePreset(mCurrentPresetIdx);
    return true;
}

bool IEffectBase::ReadBank(const uint8_t* data, int size) {
    FW_TRACE();
    KIT_Mutex::ScopedLock lock(&mMutex);
    FxReader in(data, size);
    const bool chunks = DoesStateChunks();
    int count = 0;
    if (!ReadHeader(in, chunks ? kBankChunkForm : kBankParamForm, *this, NPresets(), &count) ||
        !in.Skip(kBankReservedBytes))
        return false;
    if (!chunks) return ReadBankParams(in.Here(), in.Remaining(), count);

    const uint8_t* bytes = nullptr;
    int chunkSize = 0;
    if (!ReadChunk(in, &bytes, &chunkSize)) return false;
    ByteChunk chunk, state;
    KIT_PtrList<IPreset> presets;
    bool ok =
        chunk.PutBytes(bytes, chunkSize) > 0 && SerializeState(&state) && CopyPresets(&presets);
    if (ok && UnserializePresets(&chunk, kChunkHeaderBytes) < 0) {
        // Some presets were replaced before the chunk ran out: back to where
        // we were.
        RestorePresetCopies(presets);
        UnserializeState(&state, 0);
        RedrawParamControls();
        ok = false;
    }
    presets.Empty(true);
    return ok;
}

bool IEffectBase::CopyPresets(KIT_PtrList<IPreset>* copies) const {
    FW_TRACE();
    for (int p = 0; p < NPresets(); ++p) {
        const IPreset* preset = mPresets.Get(p);
        IPreset* copy = new (std::nothrow) IPreset;
        if (!copy) return false;
        copy->mInitialized = preset->mInitialized;
        copy->SetName(preset->mName);
        if ((preset->mChunk.Size() > 0 && copy->mChunk.PutChunk(preset->mChunk) <= 0) ||
            !copies->Add(copy)) {
            delete copy;
            return false;
        }
    }
    return true;
}

void IEffectBase::RestorePresetCopies(const KIT_PtrList<IPreset>& copies) {
    FW_TRACE();
    for (int p = 0; p < NPresets() && p < copies.GetSize(); ++p) {
        IPreset* preset = mPresets.Get(p);
        const IPreset* copy = copies.Get(p);
        preset->mInitialized = copy->mInitialized;
        preset->SetName(copy->mName);
        // A chunk's allocation never shrinks, so it still holds the copy's
        // bytes: this cannot fail.
        preset->mChunk.Clear();
        preset->mChunk.PutChunk(copy->mChunk);
    }
}

bool IEffectBase::SaveProgramAsFXP(const char* path) {
    FW_TRACE();
    return SaveFile(*this, &IEffectBase::WriteProgram, path);
}

bool IEffectBase::SaveBankAsFXB(const char* path) {
    FW_TRACE();
    return SaveFile(*this, &IEffectBase::WriteBank, path);
}

bool IEffectBase::LoadProgramFromFXP(const char* path) {
    FW_TRACE();
    return LoadFile(*this, &IEffectBase::ReadProgram, path);
}

bool IEffectBase::LoadBankFromFXB(const char* path) {
    FW_TRACE();
    return LoadFile(*this, &IEffectBase::ReadBank, path);
}
