#pragma once
// The window unit's OpenGL and WGL calls, made through the binding's procedure variables. They live
// in their own source because windows.h declares the wgl names as functions, and the binding
// declares them as variables; the two never meet in one file. A call whose entry point is not bound
// counts as failed.

// A new rendering context for the device context, nil when there is none.
void* wmGLCreateContext(void* dc);
bool wmGLMakeCurrent(void* dc, void* context);  // nil context: none current
void wmGLDeleteContext(void* context);
void wmGLViewport(int width, int height);
const char* wmGLVendor();  // "" when it cannot be had
