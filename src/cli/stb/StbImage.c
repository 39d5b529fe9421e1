/* The one build of stb_image and stb_image_write for the command line: PNG, BMP and JPEG in, PNG out,
   from and to memory only (the command line reads and writes the files itself). */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
/* A splash is 240 x 160: larger pictures than this are no splash, only a way to exhaust memory. */
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
