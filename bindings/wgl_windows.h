#pragma once
// windows.h for the units of the Windows platform layer that also see the OpenGL binding (gl.h).
// wingdi.h declares the wgl* functions under the very names of the binding's procedure variables;
// here its declarations are renamed out of the way while it is read, so the names keep meaning the
// variables. The types it declares are the ones gltypes.h gives the binding.

#define wglUseFontBitmaps nw_wingdi_wglUseFontBitmaps
#define wglUseFontOutlines nw_wingdi_wglUseFontOutlines
#define wglUseFontBitmapsA nw_wingdi_wglUseFontBitmapsA
#define wglUseFontOutlinesA nw_wingdi_wglUseFontOutlinesA
#define wglUseFontBitmapsW nw_wingdi_wglUseFontBitmapsW
#define wglUseFontOutlinesW nw_wingdi_wglUseFontOutlinesW
#define wglCreateContext nw_wingdi_wglCreateContext
#define wglCreateLayerContext nw_wingdi_wglCreateLayerContext
#define wglCopyContext nw_wingdi_wglCopyContext
#define wglDeleteContext nw_wingdi_wglDeleteContext
#define wglDescribeLayerPlane nw_wingdi_wglDescribeLayerPlane
#define wglGetCurrentContext nw_wingdi_wglGetCurrentContext
#define wglGetCurrentDC nw_wingdi_wglGetCurrentDC
#define wglGetLayerPaletteEntries nw_wingdi_wglGetLayerPaletteEntries
#define wglGetProcAddress nw_wingdi_wglGetProcAddress
#define wglMakeCurrent nw_wingdi_wglMakeCurrent
#define wglRealizeLayerPalette nw_wingdi_wglRealizeLayerPalette
#define wglSetLayerPaletteEntries nw_wingdi_wglSetLayerPaletteEntries
#define wglShareLists nw_wingdi_wglShareLists
#define wglSwapLayerBuffers nw_wingdi_wglSwapLayerBuffers

#include <windows.h>

#undef wglUseFontBitmaps
#undef wglUseFontOutlines
#undef wglUseFontBitmapsA
#undef wglUseFontOutlinesA
#undef wglUseFontBitmapsW
#undef wglUseFontOutlinesW
#undef wglCreateContext
#undef wglCreateLayerContext
#undef wglCopyContext
#undef wglDeleteContext
#undef wglDescribeLayerPlane
#undef wglGetCurrentContext
#undef wglGetCurrentDC
#undef wglGetLayerPaletteEntries
#undef wglGetProcAddress
#undef wglMakeCurrent
#undef wglRealizeLayerPalette
#undef wglSetLayerPaletteEntries
#undef wglShareLists
#undef wglSwapLayerBuffers

#include "gl.h"
