#pragma once
// The shape-definition sources (content/shapes/*.shapes) -> the one shape
// plist every level names. Each image lists its collision shapes in level
// points from the image's lower-left corner, y up:
//
//   image "crate.png" {
//       polygon body {          # 3 to 8 points, convex
//           points 0 0  32 0  32 32  0 32
//           tag 0               # optional fixture tag
//       }
//       circle wheel { center 16 16  radius 16 }
//       rect box { center 16 16  size 32 32  rotation 0 }
//       line edge { from 0 0  to 32 0 }
//   }
//
// The file holds pixels (twice the points) as integers.

#include "SourceCompilers.h"

CompileOutput compileShapes(const std::vector<SourceFile>& sources);
