// The vertex shader of programs built from a fragment shader file alone:
// the position through the model-view-projection matrix, the vertex colour
// and texture coordinate handed on to the fragment shader. The engine puts
// its shader header (attributes, varyings, CC_MVPMatrix) before this text.
void main() {
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
