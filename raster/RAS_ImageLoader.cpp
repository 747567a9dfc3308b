#include "raster/RAS_ImageLoader.h"

#include <cstring>
#include <strings.h>

// Constant-initialised, so loaders registering from other files' static
// initialisers never see it unset.
RAS_ImageLoader* RAS_ImageLoaderList = nullptr;

void RAS_RegisterImageLoader(RAS_ImageLoader* loader) {
    loader->next = RAS_ImageLoaderList;
    RAS_ImageLoaderList = loader;
}

bool RAS_HasExtension(const char* name, const char* extension) {
    if (name == nullptr || extension == nullptr) return false;
    const char* tail = name;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == '.' || *p == '/' || *p == '\\') tail = p;
    return strcasecmp(tail, extension) == 0;
}
