// The bundle's only exported symbols: the Audio Unit component entry and the
// Carbon view component entry.
#include "platform/mac/au/IEffectAU.h"
#include "platform/mac/au/IEffectAUCarbonViewEntry.h"
#include "plugin/Stemvolta.h"
#include "plugin/StemvoltaFactory.h"

namespace {

IEffectAU* CreateForAdapter() {
    return CreatePlugInstance();
}

} // namespace

extern "C" ComponentResult Stemvolta_Entry(ComponentParameters* params, void* storage) {
    return IEffectAUEntry(params, storage, &CreateForAdapter);
}

extern "C" ComponentResult Stemvolta_ViewEntry(ComponentParameters* params, void* storage) {
    return IEffectAUCarbonViewEntry(params, storage);
}
