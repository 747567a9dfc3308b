#pragma once
// The exported view component's dispatcher, for hosts that open a Carbon
// editor through the Component Manager. This build offers no Carbon editor:
// the create selector gives a null control.
#include <CoreServices/Components.h>

// Selectors of a Carbon view component.
enum { kAudioUnitCarbonViewCreateSelect = 0x301 };

// [main thread] open: a view record kept as the instance's storage, 0.
// create (params: the audio unit to edit, the window, the parent control,
// the location, the size, the out-control): the unit's plug-in is kept;
// with an editor the out-control gets the editor's Carbon window slot (null
// here) and the result is 0; badComponentSelector without a plug-in or an
// editor. close: the plug-in's editor closes, the record is freed, 0.
// Anything else: badComponentSelector.
ComponentResult IEffectAUCarbonViewEntry(ComponentParameters* params, void* storage);
