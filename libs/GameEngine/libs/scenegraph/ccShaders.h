/*
 * Declares the GLSL strings defined in ccShaders.cpp: the three headers to prepend and one vertex
 * and fragment body per default program. Only the characters are const; each pointer can be
 * reassigned, which would change the source every later user receives.
 */
#pragma once
// Sources of the engine's shader headers and default programs.

extern const char* ccShaderCommonHeader;
extern const char* ccShaderVertexHeader;
extern const char* ccShaderFragmentHeader;

extern const char* ccPositionTextureColor_vert;
extern const char* ccPositionTextureColor_frag;
extern const char* ccPositionTextureColorAlphaTest_frag;
extern const char* ccPositionColor_vert;
extern const char* ccPositionColor_frag;
extern const char* ccPositionTexture_vert;
extern const char* ccPositionTexture_frag;
extern const char* ccPositionTexture_uColor_vert;
extern const char* ccPositionTexture_uColor_frag;
extern const char* ccPositionTextureA8Color_vert;
extern const char* ccPositionTextureA8Color_frag;
extern const char* ccPosition_uColor_vert;
extern const char* ccPosition_uColor_frag;
extern const char* ccPositionColorLengthTexture_vert;
extern const char* ccPositionColorLengthTexture_frag;
