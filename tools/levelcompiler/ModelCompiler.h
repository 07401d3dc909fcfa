#pragma once
// Physics-model sources (content/models/*.mdl) -> "<name>.model". Metres and
// radians, y up; bodies and joints refer to one another by name:
//
//   body ground {
//       type static                  # static, kinematic or dynamic
//       position 0 0
//       fixture floor {
//           density 0  friction 0.8
//           polygon -10 -0.5  10 -0.5  10 0.5  -10 0.5
//       }
//   }
//   joint jtHinge revolute {
//       bodies ground bdArm
//       anchorA 0 2  anchorB 0 0
//       limit -0.5 0.5
//   }
//   image { body bdArm  file "crate.png"  name arm }
//
// Fixture shapes: polygon (3 to 8 points, convex, or 2 points for an edge),
// circle RADIUS [X Y], chain X Y X Y ... with optional "prev X Y" and
// "next X Y" ghosts. Every body writes "awake"; prismatic and wheel joints
// write "localAxisA", pulley and gear joints "ratio".

#include "SourceCompilers.h"

CompileOutput compileModel(const std::vector<SourceFile>& sources);
