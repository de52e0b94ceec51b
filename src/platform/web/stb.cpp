// Debian's stb is headers plus a native library; the wasm build compiles here the two parts
// the font needs.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
