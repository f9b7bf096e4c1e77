// Debian compiles stb's implementations into libstb; for WebAssembly there
// is no such library, so they are compiled here, once, from the same headers.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_vorbis.h>
