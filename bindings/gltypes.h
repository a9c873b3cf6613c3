/*
 * Supplies the scalar typedefs, opaque handle types and enum values that the GL, GLU, GLX and AL
 * binding headers use in their X-macro declarations. It also supplies the calling-convention
 * macros that those declarations apply to every pointer. Windows builds additionally get the few
 * Win32 types the wgl entry points need, and GLX names are compiled only off Windows. Nothing here
 * loads or calls a library; the constants are plain compile-time values handed to the bound entry
 * points.
 */
#pragma once
// Our own types and constants of OpenGL, GLU, GLX, OpenAL and ALC, so the bindings can declare
// procedure variables named like the entry points without the system headers' prototypes.
// Values are those of the published API specifications.

#include <cstdint>

#ifdef _WIN32
// The WGL entry points' own types, declared here instead of through windows.h: its prototypes of the
// wgl* functions would clash with the binding's variables of the same names. The declarations are
// the Win32 API's own, so a unit that also includes windows.h (through wgl_windows.h) sees the same
// types.
typedef int BOOL;
typedef unsigned long DWORD;
typedef unsigned int UINT;
typedef float FLOAT;
typedef DWORD COLORREF;
typedef const char* LPCSTR;
typedef struct HDC__* HDC;
typedef struct HGLRC__* HGLRC;
// The Win32 generic procedure pointer, the return type of wglGetProcAddress; callers cast it to
// the entry point's real type.
typedef long long(__stdcall* PROC)();
typedef struct _GLYPHMETRICSFLOAT* LPGLYPHMETRICSFLOAT;
typedef struct tagLAYERPLANEDESCRIPTOR* LPLAYERPLANEDESCRIPTOR;
// On 32-bit Windows the GL and GLU entry points use stdcall and OpenAL uses cdecl; each pointer
// must carry its library's convention or the stack is left unbalanced after a call. On 64-bit
// Windows both keywords are ignored.
#define NW_APIENTRY __stdcall
#define NW_ALAPIENTRY __cdecl
#else
#define NW_APIENTRY
#define NW_ALAPIENTRY
#endif

// ---- OpenGL
typedef unsigned int GLenum;
// A one-byte value, compared with GL_TRUE or GL_FALSE.
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef void GLvoid;
typedef signed char GLbyte;
typedef short GLshort;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLubyte;
typedef unsigned short GLushort;
typedef unsigned int GLuint;
typedef float GLfloat;
// Clamped types: the library clamps such arguments to the range 0 to 1, e.g. glClearColor(1.5f,
// ...) clears with full red.
typedef float GLclampf;
typedef double GLdouble;
typedef double GLclampd;

// ---- GLU
struct GLUquadric;
struct GLUnurbs;
struct GLUtesselator;
// Callbacks of every signature are cast to this one pointer type when registered.
typedef void(NW_APIENTRY* _GLUfuncptr)();

// ---- GLX (Display is Xlib's own incomplete type; a visual is handed on as an untyped pointer so
// that no unit needs Xutil.h for it)
#ifndef _WIN32
typedef struct _XDisplay Display;
// An X resource id, holding either a window or a GLX pixmap.
typedef unsigned long GLXDrawable;
typedef struct __GLXcontextRec* GLXContext;
#endif

// ---- OpenAL and ALC
typedef char ALboolean;
typedef char ALchar;
typedef signed char ALbyte;
typedef unsigned char ALubyte;
typedef short ALshort;
typedef unsigned short ALushort;
typedef int ALint;
typedef unsigned int ALuint;
typedef int ALsizei;
// Signed, unlike GLenum, so the AL and ALC constants below are declared as int.
typedef int ALenum;
typedef float ALfloat;
typedef double ALdouble;
typedef void ALvoid;
typedef char ALCboolean;
typedef char ALCchar;
typedef int ALCint;
typedef unsigned int ALCuint;
typedef int ALCsizei;
typedef int ALCenum;
// Opaque: ssInit and SysALDone only pass pointers to these between ALC calls.
typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

// ---- OpenGL constants
constexpr GLboolean GL_FALSE = 0;
constexpr GLboolean GL_TRUE = 1;
constexpr GLenum GL_NONE = 0;
constexpr GLenum GL_ZERO = 0;
constexpr GLenum GL_ONE = 1;

// Single bits meant to be OR-ed for glClear, e.g. GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT is
// 0x4100.
constexpr GLbitfield GL_DEPTH_BUFFER_BIT = 0x00000100;
constexpr GLbitfield GL_STENCIL_BUFFER_BIT = 0x00000400;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;

// Primitive modes for glBegin and glDrawElements, numbered 0 to 9.
constexpr GLenum GL_POINTS = 0x0000;
constexpr GLenum GL_LINES = 0x0001;
constexpr GLenum GL_LINE_LOOP = 0x0002;
constexpr GLenum GL_LINE_STRIP = 0x0003;
constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_TRIANGLE_FAN = 0x0006;
constexpr GLenum GL_QUADS = 0x0007;
constexpr GLenum GL_QUAD_STRIP = 0x0008;
constexpr GLenum GL_POLYGON = 0x0009;

// Comparison functions for glDepthFunc and glAlphaFunc, consecutive from GL_NEVER, so GL_NEVER + 3
// is GL_LEQUAL.
constexpr GLenum GL_NEVER = 0x0200;
constexpr GLenum GL_LESS = 0x0201;
constexpr GLenum GL_EQUAL = 0x0202;
constexpr GLenum GL_LEQUAL = 0x0203;
constexpr GLenum GL_GREATER = 0x0204;
constexpr GLenum GL_NOTEQUAL = 0x0205;
constexpr GLenum GL_GEQUAL = 0x0206;
constexpr GLenum GL_ALWAYS = 0x0207;

// Blend factors for glBlendFunc; GL_SRC_ALPHA with GL_ONE_MINUS_SRC_ALPHA gives ordinary alpha
// blending.
constexpr GLenum GL_SRC_COLOR = 0x0300;
constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr GLenum GL_DST_ALPHA = 0x0304;
constexpr GLenum GL_ONE_MINUS_DST_ALPHA = 0x0305;
constexpr GLenum GL_DST_COLOR = 0x0306;
constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;
constexpr GLenum GL_SRC_ALPHA_SATURATE = 0x0308;

// Face selectors for glCullFace and glMaterialfv.
constexpr GLenum GL_FRONT = 0x0404;
constexpr GLenum GL_BACK = 0x0405;
constexpr GLenum GL_FRONT_AND_BACK = 0x0408;

// Codes returned by glGetError; GL_NO_ERROR is zero, so any nonzero result is an error.
constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_INVALID_ENUM = 0x0500;
constexpr GLenum GL_INVALID_VALUE = 0x0501;
constexpr GLenum GL_INVALID_OPERATION = 0x0502;
constexpr GLenum GL_STACK_OVERFLOW = 0x0503;
constexpr GLenum GL_STACK_UNDERFLOW = 0x0504;
constexpr GLenum GL_OUT_OF_MEMORY = 0x0505;

// Winding that marks a polygon as front-facing.
constexpr GLenum GL_CW = 0x0900;
constexpr GLenum GL_CCW = 0x0901;

// Capabilities for glEnable and glDisable, and state names for glGetFloatv; several, such as
// GL_DEPTH_TEST, serve both.
constexpr GLenum GL_CURRENT_COLOR = 0x0B00;
constexpr GLenum GL_CURRENT_RASTER_POSITION = 0x0B07;
constexpr GLenum GL_CURRENT_RASTER_POSITION_VALID = 0x0B08;
constexpr GLenum GL_POINT_SMOOTH = 0x0B10;
constexpr GLenum GL_POINT_SIZE = 0x0B11;
constexpr GLenum GL_LINE_SMOOTH = 0x0B20;
constexpr GLenum GL_POLYGON_MODE = 0x0B40;
constexpr GLenum GL_POLYGON_SMOOTH = 0x0B41;
constexpr GLenum GL_CULL_FACE = 0x0B44;
constexpr GLenum GL_CULL_FACE_MODE = 0x0B45;
constexpr GLenum GL_FRONT_FACE = 0x0B46;
constexpr GLenum GL_LIGHTING = 0x0B50;
constexpr GLenum GL_LIGHT_MODEL_TWO_SIDE = 0x0B52;
constexpr GLenum GL_LIGHT_MODEL_AMBIENT = 0x0B53;
constexpr GLenum GL_SHADE_MODEL = 0x0B54;
constexpr GLenum GL_COLOR_MATERIAL = 0x0B57;
constexpr GLenum GL_FOG = 0x0B60;
constexpr GLenum GL_FOG_DENSITY = 0x0B62;
constexpr GLenum GL_FOG_START = 0x0B63;
constexpr GLenum GL_FOG_END = 0x0B64;
constexpr GLenum GL_FOG_MODE = 0x0B65;
constexpr GLenum GL_FOG_COLOR = 0x0B66;
constexpr GLenum GL_DEPTH_RANGE = 0x0B70;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_DEPTH_WRITEMASK = 0x0B72;
constexpr GLenum GL_DEPTH_CLEAR_VALUE = 0x0B73;
constexpr GLenum GL_DEPTH_FUNC = 0x0B74;
constexpr GLenum GL_STENCIL_TEST = 0x0B90;
constexpr GLenum GL_MATRIX_MODE = 0x0BA0;
constexpr GLenum GL_NORMALIZE = 0x0BA1;
constexpr GLenum GL_VIEWPORT = 0x0BA2;
constexpr GLenum GL_MODELVIEW_MATRIX = 0x0BA6;
constexpr GLenum GL_PROJECTION_MATRIX = 0x0BA7;
constexpr GLenum GL_TEXTURE_MATRIX = 0x0BA8;
constexpr GLenum GL_ALPHA_TEST = 0x0BC0;
constexpr GLenum GL_ALPHA_TEST_FUNC = 0x0BC1;
constexpr GLenum GL_ALPHA_TEST_REF = 0x0BC2;
constexpr GLenum GL_DITHER = 0x0BD0;
constexpr GLenum GL_BLEND_DST = 0x0BE0;
constexpr GLenum GL_BLEND_SRC = 0x0BE1;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
constexpr GLenum GL_COLOR_CLEAR_VALUE = 0x0C22;
constexpr GLenum GL_PERSPECTIVE_CORRECTION_HINT = 0x0C50;
constexpr GLenum GL_POINT_SMOOTH_HINT = 0x0C51;
constexpr GLenum GL_LINE_SMOOTH_HINT = 0x0C52;
constexpr GLenum GL_POLYGON_SMOOTH_HINT = 0x0C53;
constexpr GLenum GL_FOG_HINT = 0x0C54;
// Enable flags for texture generation per coordinate; glTexGeni names the coordinate itself with
// GL_S to GL_Q further down.
constexpr GLenum GL_TEXTURE_GEN_S = 0x0C60;
constexpr GLenum GL_TEXTURE_GEN_T = 0x0C61;
constexpr GLenum GL_TEXTURE_GEN_R = 0x0C62;
constexpr GLenum GL_TEXTURE_GEN_Q = 0x0C63;
// Row alignment in bytes for pixel transfers; with the default of 4, an RGB row 3 pixels wide
// takes 12 bytes, but one 5 pixels wide takes 16, not 15.
constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
constexpr GLenum GL_MAX_LIGHTS = 0x0D31;
constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
constexpr GLenum GL_MAX_VIEWPORT_DIMS = 0x0D3A;
constexpr GLenum GL_TEXTURE_1D = 0x0DE0;
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLenum GL_TEXTURE_WIDTH = 0x1000;
constexpr GLenum GL_TEXTURE_HEIGHT = 0x1001;
constexpr GLenum GL_TEXTURE_BORDER_COLOR = 0x1004;

// Modes for glHint.
constexpr GLenum GL_DONT_CARE = 0x1100;
constexpr GLenum GL_FASTEST = 0x1101;
constexpr GLenum GL_NICEST = 0x1102;

// Light parameters for glLightf and glLightfv; the first three also name material colors for
// glMaterialfv.
constexpr GLenum GL_AMBIENT = 0x1200;
constexpr GLenum GL_DIFFUSE = 0x1201;
constexpr GLenum GL_SPECULAR = 0x1202;
constexpr GLenum GL_POSITION = 0x1203;
constexpr GLenum GL_SPOT_DIRECTION = 0x1204;
constexpr GLenum GL_SPOT_EXPONENT = 0x1205;
constexpr GLenum GL_SPOT_CUTOFF = 0x1206;
constexpr GLenum GL_CONSTANT_ATTENUATION = 0x1207;
constexpr GLenum GL_LINEAR_ATTENUATION = 0x1208;
constexpr GLenum GL_QUADRATIC_ATTENUATION = 0x1209;

// Display-list modes.
constexpr GLenum GL_COMPILE = 0x1300;
constexpr GLenum GL_COMPILE_AND_EXECUTE = 0x1301;

// Element types for the array pointers, glDrawElements and pixel data; GL_DOUBLE breaks the run at
// 0x140A.
constexpr GLenum GL_BYTE = 0x1400;
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_SHORT = 0x1402;
constexpr GLenum GL_UNSIGNED_SHORT = 0x1403;
constexpr GLenum GL_INT = 0x1404;
constexpr GLenum GL_UNSIGNED_INT = 0x1405;
constexpr GLenum GL_FLOAT = 0x1406;
constexpr GLenum GL_DOUBLE = 0x140A;

// Material-only parameters for glMateriali and glMaterialfv; GL_AMBIENT_AND_DIFFUSE sets both
// colors at once.
constexpr GLenum GL_EMISSION = 0x1600;
constexpr GLenum GL_SHININESS = 0x1601;
constexpr GLenum GL_AMBIENT_AND_DIFFUSE = 0x1602;

// Targets for glMatrixMode; glLoadIdentity, glPushMatrix and the transforms act on whichever one
// is chosen.
constexpr GLenum GL_MODELVIEW = 0x1700;
constexpr GLenum GL_PROJECTION = 0x1701;
constexpr GLenum GL_TEXTURE = 0x1702;

// Buffer kinds for pixel copies.
constexpr GLenum GL_COLOR = 0x1800;
constexpr GLenum GL_DEPTH = 0x1801;
constexpr GLenum GL_STENCIL = 0x1802;

// Pixel formats for glTexImage2D and glReadPixels; GL_RGB is 3 components per pixel and GL_RGBA is
// 4.
constexpr GLenum GL_STENCIL_INDEX = 0x1901;
constexpr GLenum GL_DEPTH_COMPONENT = 0x1902;
constexpr GLenum GL_RED = 0x1903;
constexpr GLenum GL_GREEN = 0x1904;
constexpr GLenum GL_BLUE = 0x1905;
constexpr GLenum GL_ALPHA = 0x1906;
constexpr GLenum GL_RGB = 0x1907;
constexpr GLenum GL_RGBA = 0x1908;
constexpr GLenum GL_LUMINANCE = 0x1909;
constexpr GLenum GL_LUMINANCE_ALPHA = 0x190A;

// Polygon rasterization modes.
constexpr GLenum GL_POINT = 0x1B00;
constexpr GLenum GL_LINE = 0x1B01;
constexpr GLenum GL_FILL = 0x1B02;

// Arguments of glShadeModel.
constexpr GLenum GL_FLAT = 0x1D00;
constexpr GLenum GL_SMOOTH = 0x1D01;

// Stencil operations.
constexpr GLenum GL_KEEP = 0x1E00;
constexpr GLenum GL_REPLACE = 0x1E01;
constexpr GLenum GL_INCR = 0x1E02;
constexpr GLenum GL_DECR = 0x1E03;

// Names for glGetString, which gl.cpp requires only on Windows.
constexpr GLenum GL_VENDOR = 0x1F00;
constexpr GLenum GL_RENDERER = 0x1F01;
constexpr GLenum GL_VERSION = 0x1F02;
constexpr GLenum GL_EXTENSIONS = 0x1F03;

// Coordinates for glTexGeni.
constexpr GLenum GL_S = 0x2000;
constexpr GLenum GL_T = 0x2001;
constexpr GLenum GL_R = 0x2002;
constexpr GLenum GL_Q = 0x2003;

// Texture environment modes and names for the glTexEnv calls.
constexpr GLenum GL_MODULATE = 0x2100;
constexpr GLenum GL_DECAL = 0x2101;
constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
constexpr GLenum GL_TEXTURE_ENV_COLOR = 0x2201;
constexpr GLenum GL_TEXTURE_ENV = 0x2300;

// Texture generation modes and planes for glTexGeni and glTexGenfv.
constexpr GLenum GL_EYE_LINEAR = 0x2400;
constexpr GLenum GL_OBJECT_LINEAR = 0x2401;
constexpr GLenum GL_SPHERE_MAP = 0x2402;
constexpr GLenum GL_TEXTURE_GEN_MODE = 0x2500;
constexpr GLenum GL_OBJECT_PLANE = 0x2501;
constexpr GLenum GL_EYE_PLANE = 0x2502;

// Texture filters; the mipmap ones apply only to GL_TEXTURE_MIN_FILTER, and a texture using them
// needs every mipmap level, such as gluBuild2DMipmaps supplies.
constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_LINEAR = 0x2601;
constexpr GLenum GL_NEAREST_MIPMAP_NEAREST = 0x2700;
constexpr GLenum GL_LINEAR_MIPMAP_NEAREST = 0x2701;
constexpr GLenum GL_NEAREST_MIPMAP_LINEAR = 0x2702;
constexpr GLenum GL_LINEAR_MIPMAP_LINEAR = 0x2703;
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
// Wrap modes for GL_TEXTURE_WRAP_S and GL_TEXTURE_WRAP_T; GL_CLAMP_TO_EDGE sits with the higher
// values below.
constexpr GLenum GL_CLAMP = 0x2900;
constexpr GLenum GL_REPEAT = 0x2901;

// Values in the 0x8000 range: vertex-array client states for glEnableClientState, sized internal
// formats, edge clamping and BGR pixel orders.
constexpr GLenum GL_POLYGON_OFFSET_FILL = 0x8037;
constexpr GLenum GL_RGB8 = 0x8051;
constexpr GLenum GL_RGBA8 = 0x8058;
constexpr GLenum GL_TEXTURE_BINDING_2D = 0x8069;
constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
constexpr GLenum GL_NORMAL_ARRAY = 0x8075;
constexpr GLenum GL_COLOR_ARRAY = 0x8076;
constexpr GLenum GL_INDEX_ARRAY = 0x8077;
constexpr GLenum GL_TEXTURE_COORD_ARRAY = 0x8078;
constexpr GLenum GL_EDGE_FLAG_ARRAY = 0x8079;
constexpr GLenum GL_CLAMP_TO_EDGE = 0x812F;
constexpr GLenum GL_BGR = 0x80E0;
constexpr GLenum GL_BGRA = 0x80E1;

// Consecutive, so light i is GL_LIGHT0 + i, e.g. GL_LIGHT0 + 3 is 0x4003, which is GL_LIGHT3.
constexpr GLenum GL_LIGHT0 = 0x4000;
constexpr GLenum GL_LIGHT1 = 0x4001;
constexpr GLenum GL_LIGHT2 = 0x4002;
constexpr GLenum GL_LIGHT3 = 0x4003;
constexpr GLenum GL_LIGHT4 = 0x4004;
constexpr GLenum GL_LIGHT5 = 0x4005;
constexpr GLenum GL_LIGHT6 = 0x4006;
constexpr GLenum GL_LIGHT7 = 0x4007;

// ---- GLX attributes (glXChooseVisual)
#ifndef _WIN32
constexpr int GLX_USE_GL = 1;
constexpr int GLX_BUFFER_SIZE = 2;
constexpr int GLX_LEVEL = 3;
constexpr int GLX_RGBA = 4;
constexpr int GLX_DOUBLEBUFFER = 5;
constexpr int GLX_STEREO = 6;
constexpr int GLX_AUX_BUFFERS = 7;
constexpr int GLX_RED_SIZE = 8;
constexpr int GLX_GREEN_SIZE = 9;
constexpr int GLX_BLUE_SIZE = 10;
constexpr int GLX_ALPHA_SIZE = 11;
constexpr int GLX_DEPTH_SIZE = 12;
constexpr int GLX_STENCIL_SIZE = 13;
#endif

// ---- OpenAL constants
constexpr ALboolean AL_FALSE = 0;
constexpr ALboolean AL_TRUE = 1;
// AL_NONE and AL_NO_ERROR are both 0; alGetError returns AL_NO_ERROR when nothing failed.
constexpr ALenum AL_NONE = 0;
constexpr ALenum AL_NO_ERROR = 0;
// Source and listener parameters; AL_POSITION, AL_VELOCITY and AL_ORIENTATION also serve
// alListenerfv, which takes 3, 3 and 6 floats for them.
constexpr ALenum AL_SOURCE_RELATIVE = 0x0202;
constexpr ALenum AL_CONE_INNER_ANGLE = 0x1001;
constexpr ALenum AL_CONE_OUTER_ANGLE = 0x1002;
constexpr ALenum AL_PITCH = 0x1003;
constexpr ALenum AL_POSITION = 0x1004;
constexpr ALenum AL_DIRECTION = 0x1005;
constexpr ALenum AL_VELOCITY = 0x1006;
constexpr ALenum AL_LOOPING = 0x1007;
constexpr ALenum AL_BUFFER = 0x1009;
constexpr ALenum AL_GAIN = 0x100A;
constexpr ALenum AL_MIN_GAIN = 0x100D;
constexpr ALenum AL_MAX_GAIN = 0x100E;
constexpr ALenum AL_ORIENTATION = 0x100F;
// AL_SOURCE_STATE asks a source which of the four states after it holds.
constexpr ALenum AL_SOURCE_STATE = 0x1010;
constexpr ALenum AL_INITIAL = 0x1011;
constexpr ALenum AL_PLAYING = 0x1012;
constexpr ALenum AL_PAUSED = 0x1013;
constexpr ALenum AL_STOPPED = 0x1014;
constexpr ALenum AL_BUFFERS_QUEUED = 0x1015;
constexpr ALenum AL_BUFFERS_PROCESSED = 0x1016;
constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020;
constexpr ALenum AL_ROLLOFF_FACTOR = 0x1021;
constexpr ALenum AL_CONE_OUTER_GAIN = 0x1022;
constexpr ALenum AL_MAX_DISTANCE = 0x1023;
constexpr ALenum AL_SEC_OFFSET = 0x1024;
constexpr ALenum AL_SAMPLE_OFFSET = 0x1025;
constexpr ALenum AL_BYTE_OFFSET = 0x1026;
// Source types, reported under AL_SOURCE_TYPE.
constexpr ALenum AL_SOURCE_TYPE = 0x1027;
constexpr ALenum AL_STATIC = 0x1028;
constexpr ALenum AL_STREAMING = 0x1029;
constexpr ALenum AL_UNDETERMINED = 0x1030;
// Buffer formats for alBufferData; AL_FORMAT_STEREO16 takes interleaved 16-bit left and right
// samples at 4 bytes per frame, so one second at 44100 Hz is 176400 bytes.
constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;
// Buffer properties queried by alGetBufferi.
constexpr ALenum AL_FREQUENCY = 0x2001;
constexpr ALenum AL_BITS = 0x2002;
constexpr ALenum AL_CHANNELS = 0x2003;
constexpr ALenum AL_SIZE = 0x2004;
// Buffer states.
constexpr ALenum AL_UNUSED = 0x2010;
constexpr ALenum AL_PENDING = 0x2011;
constexpr ALenum AL_PROCESSED = 0x2012;
// alGetError codes, starting at 0xA001.
constexpr ALenum AL_INVALID_NAME = 0xA001;
constexpr ALenum AL_INVALID_ENUM = 0xA002;
constexpr ALenum AL_INVALID_VALUE = 0xA003;
constexpr ALenum AL_INVALID_OPERATION = 0xA004;
constexpr ALenum AL_OUT_OF_MEMORY = 0xA005;
// Names for alGetString.
constexpr ALenum AL_VENDOR = 0xB001;
constexpr ALenum AL_VERSION = 0xB002;
constexpr ALenum AL_RENDERER = 0xB003;
constexpr ALenum AL_EXTENSIONS = 0xB004;
// Listener-wide Doppler settings.
constexpr ALenum AL_DOPPLER_FACTOR = 0xC000;
constexpr ALenum AL_DOPPLER_VELOCITY = 0xC001;
constexpr ALenum AL_SPEED_OF_SOUND = 0xC003;
// Distance models for alDistanceModel.
constexpr ALenum AL_DISTANCE_MODEL = 0xD000;
constexpr ALenum AL_INVERSE_DISTANCE = 0xD001;
constexpr ALenum AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr ALenum AL_LINEAR_DISTANCE = 0xD003;
constexpr ALenum AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr ALenum AL_EXPONENT_DISTANCE = 0xD005;
constexpr ALenum AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;

// ALC booleans and the zero code alcGetError gives when nothing failed, which ssInit tests first.
constexpr ALCboolean ALC_FALSE = 0;
constexpr ALCboolean ALC_TRUE = 1;
constexpr ALCenum ALC_NO_ERROR = 0;
// Capture-device queries.
constexpr ALCenum ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr ALCenum ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER = 0x311;
constexpr ALCenum ALC_CAPTURE_SAMPLES = 0x312;
// Context attributes and queries; ssInit passes no attribute list to alcCreateContext, so the
// defaults apply.
constexpr ALCenum ALC_MAJOR_VERSION = 0x1000;
constexpr ALCenum ALC_MINOR_VERSION = 0x1001;
constexpr ALCenum ALC_ATTRIBUTES_SIZE = 0x1002;
constexpr ALCenum ALC_ALL_ATTRIBUTES = 0x1003;
constexpr ALCenum ALC_FREQUENCY = 0x1007;
constexpr ALCenum ALC_REFRESH = 0x1008;
constexpr ALCenum ALC_SYNC = 0x1009;
constexpr ALCenum ALC_MONO_SOURCES = 0x1010;
constexpr ALCenum ALC_STEREO_SOURCES = 0x1011;
// alcGetError codes; they reuse AL's numbers with other meanings, e.g. 0xA001 is
// ALC_INVALID_DEVICE here but AL_INVALID_NAME from alGetError, so a code must be read against the
// call that produced it.
constexpr ALCenum ALC_INVALID_DEVICE = 0xA001;
constexpr ALCenum ALC_INVALID_CONTEXT = 0xA002;
constexpr ALCenum ALC_INVALID_ENUM = 0xA003;
constexpr ALCenum ALC_INVALID_VALUE = 0xA004;
constexpr ALCenum ALC_OUT_OF_MEMORY = 0xA005;
// String names for alcGetString.
constexpr ALCenum ALC_DEFAULT_DEVICE_SPECIFIER = 0x1004;
constexpr ALCenum ALC_DEVICE_SPECIFIER = 0x1005;
constexpr ALCenum ALC_EXTENSIONS = 0x1006;
