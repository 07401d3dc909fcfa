/*
 * Holds GLSL sources as C strings. There are three headers: a common one declaring the MVP matrix,
 * the texture sampler and the two varyings, a vertex one setting precision and declaring the
 * attributes, and a fragment one setting default precision. There is also one body per vertex or
 * fragment stage of each default program. The bodies use these names without declaring them, so
 * each body compiles only after the common header and the header for its own stage. Some programs
 * reuse another program's stage by pointing at the same string.
 */
#include "ccShaders.h"

// Outside GLSL ES the precision qualifiers are defined as empty, so the same declarations compile
// under desktop GLSL.
const char* ccShaderCommonHeader =
    "#extension GL_OES_standard_derivatives : enable\t\t\n"
    "#ifndef GL_ES\n"
    "#define lowp\n"
    "#define mediump\n"
    "#define highp\n"
    "#endif\n"
    "\n"
    "uniform highp mat4 CC_MVPMatrix;\n"
    "uniform lowp sampler2D CC_Texture0;\n"
    "varying lowp  vec4 v_fragmentColor;\n"
    "varying highp vec2 v_texCoord;\n"
    "// End scene-graph shader header.\n"
    "\n";

// a_position is a vec4. A vertex array that feeds only 2 or 3 position components gets the missing
// z filled with 0 and w with 1, so the MVP multiply still works.
const char* ccShaderVertexHeader =
    "#ifdef GL_ES\n"
    "precision highp float;\n"
    "\n"
    "#endif\n"
    "\n"
    "attribute highp vec4 a_position;\n"
    "attribute highp vec2 a_texCoord;\n"
    "attribute highp vec4 a_color;\n"
    "// End scene-graph vertex shader header.\n"
    "\n";

// Bodies that declare precision lowp float after this header override the mediump default for
// everything they declare afterwards.
const char* ccShaderFragmentHeader =
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "\n"
    "#endif\n"
    "\n"
    "// End scene-graph fragment shader header.\n"
    "\n";

const char* ccPositionTextureColor_vert =
    "void main()\n"
    "{\n"
    "\tgl_Position = CC_MVPMatrix * a_position;\n"
    "\tv_fragmentColor = a_color;\n"
    "\tv_texCoord = a_texCoord;\n"
    "}\n";

const char* ccPositionTextureColor_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "\tgl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);\n"
    "}\n";

// The test uses texture alpha alone, before vertex colour is applied. With CC_AlphaValue 0.5, a
// texel of alpha 0.5 is discarded and one of 0.51 is kept.
const char* ccPositionTextureColorAlphaTest_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "uniform float CC_AlphaValue;\n"
    "void main()\n"
    "{\n"
    "\tvec4 texColor = texture2D(CC_Texture0, v_texCoord);\n"
    "\tif ( texColor.a <= CC_AlphaValue )\n"
    "\t\tdiscard;\n"
    "\tgl_FragColor = texColor * v_fragmentColor;\n"
    "}\n";

const char* ccPositionColor_vert =
    "void main()\n"
    "{\n"
    "\tgl_Position = CC_MVPMatrix * a_position;\n"
    "\tv_fragmentColor = a_color;\n"
    "}\n";

const char* ccPositionColor_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "\tgl_FragColor = v_fragmentColor;\n"
    "}\n";

const char* ccPositionTexture_vert =
    "void main()\n"
    "{\n"
    "\tgl_Position = CC_MVPMatrix * a_position;\n"
    "\tv_texCoord = a_texCoord;\n"
    "}\n";

const char* ccPositionTexture_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "\tgl_FragColor =  texture2D(CC_Texture0, v_texCoord);\n"
    "}\n";

// The same vertex source serves here because the colour comes from the u_color uniform in the
// fragment stage, not from a_color.
const char* ccPositionTexture_uColor_vert = ccPositionTexture_vert;

const char* ccPositionTexture_uColor_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "uniform vec4 u_color;\n"
    "void main()\n"
    "{\n"
    "\tgl_FragColor =  texture2D(CC_Texture0, v_texCoord) * u_color;\n"
    "}\n";

const char* ccPositionTextureA8Color_vert = ccPositionTextureColor_vert;

// Colour comes only from the vertex, and coverage comes from the texture's alpha. A texel of alpha
// 0.5 under vertex alpha 0.8 gives output alpha 0.4.
const char* ccPositionTextureA8Color_frag =
    "#ifdef GL_ES\n"
    "precision lowp float;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "\tgl_FragColor = vec4( v_fragmentColor.rgb,\n"
    "\t\tv_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a\n"
    "\t);\n"
    "}\n";

// Colour and point size come from uniforms, so a_color and a_texCoord are unused and one colour
// covers the whole draw.
const char* ccPosition_uColor_vert =
    "uniform vec4 u_color;\n"
    "uniform float u_pointSize;\n"
    "void main()\n"
    "{\n"
    "\tgl_Position = CC_MVPMatrix * a_position;\n"
    "\tgl_PointSize = u_pointSize;\n"
    "\tv_fragmentColor = u_color;\n"
    "}\n";

// Reused because the vertex stage above writes v_fragmentColor, which is all this fragment body
// reads.
const char* ccPosition_uColor_frag = ccPositionColor_frag;

const char* ccPositionColorLengthTexture_vert =
    "#ifdef GL_ES\n"
    "varying mediump vec4 v_color;\n"
    "#else\n"
    "varying vec4 v_color;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "\tv_color = vec4(a_color.rgb * a_color.a, a_color.a);\n"
    "\tv_texCoord = a_texCoord;\n"
    "\tgl_Position = CC_MVPMatrix * a_position;\n"
    "}\n";

// The texture coordinate acts as an offset from a centre, so 1 - length is positive inside the
// unit circle. With derivatives, smoothstep fades the edge over about one pixel (fwidth). For
// example, at length 0.5 the colour is full wherever that width is below 0.5. Without derivatives,
// step cuts the edge hard.
const char* ccPositionColorLengthTexture_frag =
    "#ifdef GL_ES\n"
    "varying mediump vec4 v_color;\n"
    "#else\n"
    "varying vec4 v_color;\n"
    "#endif\n"
    "void main()\n"
    "{\n"
    "#if defined GL_OES_standard_derivatives\n"
    "\tgl_FragColor = v_color*smoothstep(0.0, length(fwidth(v_texCoord)), 1.0 - length(v_texCoord));\n"
    "#else\n"
    "\tgl_FragColor = v_color*step(0.0, 1.0 - length(v_texCoord));\n"
    "#endif\n"
    "}\n";
