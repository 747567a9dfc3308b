#include "raster/RAS_IBitmap.h"

// Out of line so that the class's virtual table has one home.
RAS_IBitmap::~RAS_IBitmap() = default;
