// stb's PNG reader, compiled once, apart from the checker so our warnings hold there.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
