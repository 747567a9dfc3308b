#pragma once
// A laid-out frame: the lines of its text.
#include <CoreFoundation/CFArray.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef const struct CTCompatFrame* CTFrameRef;

CFTypeID CTFrameGetTypeID(void);
// The frame's CTLines in order (owned by the frame).
CFArrayRef CTFrameGetLines(CTFrameRef frame);

#ifdef __cplusplus
}
#endif
