// The desktop takes stb_image from the system's library; the browser build compiles it.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
