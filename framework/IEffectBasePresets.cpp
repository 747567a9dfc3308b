// IEffectBase: the state chunk and the preset slots.
#include "framework/IEffectBase.h"

#include "framework/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
constexpr const char* kUserPresetName = "user preset";
} // namespace

// The state chunk is only the parameter values, so SerializeState and UnserializeState use the
// same layout as SerializeParams and UnserializeParams.
bool IEffectBase::SerializeState(ByteChunk* chunk) {
    FW_TRACE();
    return SerializeParams(chunk);
}

int IEffectBase::UnserializeState(ByteChunk* chunk, int startPos) {
    FW_TRACE();
    return UnserializeParams(chunk, startPos);
}

bool IEffectBase::SerializeParams(ByteChunk* chunk) {
    FW_TRACE();
    if (!chunk) return false;
    // The plug-in mutex keeps the values from changing mid-write. The layout is one double per
    // parameter in index order, so N parameters take N doubles.
    KIT_Mutex::ScopedLock lock(&mMutex);
    for (int i = 0; i < NParams(); ++i) {
        const double value = GetParam(i)->Value();
        // The first Put that writes nothing stops the write and reports failure; doubles already
        // written stay in the chunk.
        if (chunk->Put(&value) <= 0) return false;
    }
    return true;
}

int IEffectBase::UnserializeParams(ByteChunk* chunk, int startPos) {
    FW_TRACE();
    if (!chunk) return -1;
    KIT_Mutex::ScopedLock lock(&mMutex);
    // A negative startPos reads nothing. Every parameter is still announced, and -1 is returned.
    int pos = startPos;
    for (int i = 0; i < NParams() && pos >= 0; ++i) {
        double value = 0.0;
        pos = chunk->Get(&value, pos);
        // A parameter the chunk does not reach keeps its value, and so does
        // one whose stored value is not a number.
        if (pos < 0) break;
        if (std::isnan(value)) continue;
        IParam* param = GetParam(i);
        // Stored values are clamped into the parameter's range: with 0..1, a stored 1.7 sets 1 and
        // -0.2 sets 0.
        param->Set(value < param->GetMin() ? param->GetMin() : std::min(value, param->GetMax()));
    }
    // Each parameter is announced once all values are in place, including those the chunk did not
    // reach.
    for (int i = 0; i < NParams(); ++i) OnParamChange(i);
    // Returns the position after the last double read, or -1 once a Get has failed.
    return pos < 0 ? -1 : pos;
}

bool IEffectBase::CompareState(const double* state, int startPos) {
    FW_TRACE();
    // With no state to compare against, only a plug-in without parameters matches.
    if (!state || startPos < 0) return NParams() == 0;
    for (int i = 0; i < NParams(); ++i) {
        const float current = static_cast<float>(GetParam(i)->Value());
        const float stored = static_cast<float>(state[startPos + i]);
        // Both sides are compared at float precision within 1e-5. The negated test makes a NaN on
        // either side count as a difference.
        if (!(std::fabs(current - stored) < 1e-5f)) return false;
    }
    return true;
}

const char* IEffectBase::GetPresetName(int idx) const {
    FW_TRACE();
    const IPreset* preset = mPresets.Get(idx);
    // An index with no preset gives the empty string, never null.
    return preset ? preset->mName : "";
}

bool IEffectBase::CaptureState(IPreset* preset) {
    FW_TRACE();
    // Clearing first makes the chunk hold only the current state, not the state appended to old
    // bytes.
    preset->mChunk.Clear();
    return SerializeState(&preset->mChunk);
}

void IEffectBase::MakeDefaultPreset(const char* name, int count) {
    FW_TRACE();
    // Each pass takes the first uninitialised slot. With slots 0 and 2 initialised, count 2 fills
    // slots 1 and 3. A pass stops everything when no free slot is left or the capture fails.
    for (int n = 0; n < count; ++n) {
        IPreset* slot = nullptr;
        for (int i = 0; i < NPresets() && !slot; ++i)
            if (!mPresets.Get(i)->mInitialized) slot = mPresets.Get(i);
        if (!slot) return;
        // A slot the state could not be written into stays uninitialised.
        if (!CaptureState(slot)) {
            slot->mChunk.Clear();
            return;
        }
        slot->mInitialized = true;
        slot->SetName(name ? name : "Empty");
    }
}

void IEffectBase::MakeDefaultPresets() {
    FW_TRACE();
    // Every slot at most once: each pass fills one free slot.
    MakeDefaultPreset(nullptr, NPresets());
}

void IEffectBase::MakeDefaultUserPresetName(char* out, int outSize) const {
    FW_TRACE();
    int count = 0;
    for (int i = 0; i < NPresets(); ++i)
        if (std::strstr(mPresets.Get(i)->mName, kUserPresetName)) ++count;
    std::snprintf(out, static_cast<size_t>(outSize), "%s %d", kUserPresetName, count + 1);
}

void IEffectBase::PruneUninitializedPresets() {
    FW_TRACE();
    // i advances only past a kept slot, because a deletion shifts the next slot into index i.
    for (int i = 0; i < NPresets();) {
        if (!mPresets.Get(i)->mInitialized)
            mPresets.Delete(i, true);
        else
            ++i;
    }
}

bool IEffectBase::RestorePreset(int idx) {
    FW_TRACE();
    IPreset* preset = mPresets.Get(idx);
    if (!preset) return false;
    if (!preset->mInitialized) {
        char name[IPreset::kNameSize];
        // The name is made before the slot is captured and renamed. Its old name is therefore
        // counted like any other.
        MakeDefaultUserPresetName(name, sizeof name);
        if (!CaptureState(preset)) {
            preset->mChunk.Clear();
            return false;
        }
        preset->mInitialized = true;
        preset->SetName(name);
    } else if (UnserializeState(&preset->mChunk, 0) <= 0) {
        return false;
    }
    // Only a successful restore or capture moves the current index, informs the host and redraws
    // the controls.
    mCurrentPresetIdx = idx;
    PresetsChangedByHost();
    RedrawParamControls();
    return true;
}

bool IEffectBase::RestorePresetByName(const char* name) {
    FW_TRACE();
    if (!name || !name[0]) return false;
    for (int i = 0; i < NPresets(); ++i)
        if (std::strcmp(mPresets.Get(i)->mName, name) == 0) return RestorePreset(i);
    return false;
}

void IEffectBase::ModifyCurrentPreset(const char* name) {
    FW_TRACE();
    IPreset* preset = mPresets.Get(mCurrentPresetIdx);
    if (!preset) return;
    CaptureState(preset);
    // A null or empty name keeps the old one.
    if (name && name[0]) preset->SetName(name);
}

bool IEffectBase::SerializePresets(ByteChunk* chunk) {
    FW_TRACE();
    if (!chunk) return false;
    // Each slot is written as its name, then its initialised flag, then its state chunk only when
    // initialised. The layout therefore depends on the flags.
    for (int i = 0; i < NPresets(); ++i) {
        const IPreset* preset = mPresets.Get(i);
        if (chunk->PutStr(preset->mName) <= 0) return false;
        if (chunk->PutBool(preset->mInitialized) <= 0) return false;
        if (preset->mInitialized && chunk->PutChunk(preset->mChunk) <= 0) return false;
    }
    return true;
}

int IEffectBase::UnserializePresets(ByteChunk* chunk, int startPos) {
    FW_TRACE();
    if (!chunk) return -1;
    int pos = startPos;
    for (int i = 0; i < NPresets() && pos >= 0; ++i) {
        IPreset* preset = mPresets.Get(i);
        char name[IPreset::kNameSize];
        pos = chunk->GetStr(name, sizeof name, pos);
        if (pos < 0) break;
        preset->SetName(name);
        pos = chunk->GetBool(&preset->mInitialized, pos);
        if (pos >= 0 && preset->mInitialized) {
            // The stored state is loaded into the live parameters and captured back from them. The
            // slot's chunk is rebuilt, not copied.
            pos = UnserializeState(chunk, pos);
            if (pos > 0) CaptureState(preset);
        }
    }
    // The loop leaves the parameters at the last loaded slot. Restoring the current preset
    // afterwards puts them back to that preset.
    RestorePreset(mCurrentPresetIdx);
    return pos;
}
