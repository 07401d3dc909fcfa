// Bitmap-font ".fnt" files: the glyph and kerning tables and the page name.

#include <cstdint>

#include "CCLabelBMFont.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogs();
    fuzz::openGLView();  // the texture size limit comes from GL
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto config = makeRef<CCBMFontConfiguration>();
    if (!config->initWithFNTfile(fuzz::writeInputFile(data, size, "input.fnt"))) return 0;
    for (char16_t c : config->characterSet()) (void)config->fontDefForCharacter(c);
    (void)config->kerningAmountForKey(('A' << 16) | 'V');
    (void)config->description();
    return 0;
}
