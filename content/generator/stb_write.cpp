// The image writer's implementation, in a unit of its own: its JPEG transform shifts negative
// values left, which the sanitizer build must not stop on in code that is not ours.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
