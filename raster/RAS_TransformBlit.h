#pragma once
// Mesh-warp blit: the destination rectangle cut into a grid of cells, each
// drawn by RAS_DeltaBlit (whole source, no clipping to a rectangle) so that
// its corners sample the given source points.
//
// points: grid_w x grid_h source points, row-major, one per grid corner
// (x, y pairs; the third form x, y, alpha triples). grid_w and grid_h must be
// >= 2, else nothing is drawn. Cell edges are the running sums dstx + k x
// dstw / (grid_w - 1) rounded (likewise in y); empty cells are skipped. Alpha
// and mode as for RAS_DeltaBlit; the triple form interpolates the corners'
// alphas with RAS_DeltaBlitAlpha. [main thread]
#include "raster/RAS_IBitmap.h"

// [main thread] Pairs (x, y) as floats or doubles.
void RAS_TransformBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                       const float* points, int grid_w, int grid_h, float alpha, int mode);
void RAS_TransformBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                       const double* points, int grid_w, int grid_h, float alpha, int mode);
// [main thread] Triples (x, y, alpha); each cell's alpha runs between its corners' alphas.
void RAS_TransformBlit(RAS_IBitmap* dest, RAS_IBitmap* src, int dstx, int dsty, int dstw, int dsth,
                       const double* points, int grid_w, int grid_h, int mode);
