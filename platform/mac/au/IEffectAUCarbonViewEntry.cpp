/*
 * Handles the Carbon view component's selectors. Open allocates a record and stores it as the
 * instance's storage, so create and close get it back through storage. Create reads the audio
 * unit's own storage as its plug-in, keeps it, and asks that plug-in's editor for a Carbon window.
 * Close shuts the editor of the kept plug-in and frees the record.
 */
#include "platform/mac/au/IEffectAUCarbonViewEntry.h"

#include "framework/IEffectBase.h"
#include "framework/IGraphics.h"

#include <new>

namespace {

// The view component's instance storage.
struct CarbonViewRecord {
    ComponentInstance mInstance = nullptr;
    IEffectBase* mPlug = nullptr; // null until create
};

// Argument slots of the create selector, in call order.
enum { kCreateUnit = 0, kCreateWindow = 1, kCreateParent = 2, kCreateOutControl = 5 };

} // namespace

// [main thread]
ComponentResult IEffectAUCarbonViewEntry(ComponentParameters* params, void* storage) {
    if (!params) return badComponentSelector;
    CarbonViewRecord* record = static_cast<CarbonViewRecord*>(storage);
    switch (params->what) {
    case kComponentOpenSelect: {
        // The nothrow form turns a failed allocation into memFullErr rather than an exception
        // leaving the entry.
        CarbonViewRecord* created = new (std::nothrow) CarbonViewRecord;
        if (!created) return memFullErr;
        created->mInstance = ComponentParam<ComponentInstance>(params, 0);
        SetComponentInstanceStorage(created->mInstance, created);
        return noErr;
    }
    case kAudioUnitCarbonViewCreateSelect: {
        if (!record) return badComponentInstance;
        auto unit = ComponentParam<ComponentInstance>(params, kCreateUnit);
        // The audio unit's storage holds its plug-in, so this is null for a unit that has not been
        // opened.
        record->mPlug = static_cast<IEffectBase*>(GetComponentInstanceStorage(unit));
        if (!record->mPlug || !record->mPlug->GetGUI()) return badComponentSelector;
        void* control =
            record->mPlug->GetGUI()->OpenCarbonWindow(ComponentParam<void*>(params, kCreateWindow),
                                                      ComponentParam<void*>(params, kCreateParent));
        // The out-control slot may be null, in which case the control is simply dropped.
        if (auto outControl = ComponentParam<void**>(params, kCreateOutControl))
            *outControl = control;
        return noErr;
    }
    case kComponentCloseSelect:
        if (record) {
            // Only a record that went through create holds a plug-in whose editor can be closed.
            if (record->mPlug && record->mPlug->GetGUI()) record->mPlug->GetGUI()->CloseWindow();
            delete record;
        }
        return noErr;
    default:
        return badComponentSelector;
    }
}
