#pragma once
// The program body: unit load order, start-up, the loading sequence with its bar, the timeline of
// effect parts and overlays, the main loop and the shutdown. Shared by both programs.

#include <cstdint>

#include "quarry.h"

// ---- the program's own variables, alive for the whole run
extern _qry_scene Scene, Scene1, Scene2, Scene3, Scene4, Scene5;
extern uint32_t Timer;  // timeGetTime when the music started
extern int32_t Frame;   // milliseconds into the show; 0 until the first pass
extern bool Quit;       // Escape was seen
extern int32_t PP;      // loading-bar steps drawn
extern int32_t KDLogo, D2, IL, IL2, NW, EndLogo, Credits1, Credits2, Credits3, Credits4, Greets;
extern int32_t Fram;  // milliseconds into the greetings window
extern float Tim1, Tim2, Tim3, Tim4, Tim5;
extern int32_t I;  // the loop counter the loading sequence and the parts share

inline constexpr int32_t kShowLength = 224000;
inline constexpr const char* kWindowTitle = "\"nightwane\" - kestrel!dunhollow 2003";

// ---- program body (body.cpp)
void LoadUnits(int argc, char** argv);  // SetArgs, then every unit initialisation in load order
void DemoStartup();                      // SysInit up to the start of the music and the clock
void DemoLoop();                         // frame after frame until Escape or the end of the show
void DemoShutdown();                     // releases what loading took, closes the window
[[noreturn]] void DemoMain();            // all of the above, then SysExit(0)

// ---- loading (loading.cpp)
void Percent();       // one loading-bar step, presented
void LoadShow();      // the first bar step, then the 34 loading steps each followed by one
void UnloadImages();  // the eleven overlay images, in loading order

// ---- timeline (timeline.cpp)
using RenderPartProc = void (*)(float x);
struct TimelinePart {
  int32_t from;    // first Frame of the window
  int32_t to;      // first Frame after it
  int32_t origin;  // the part is called with Frame - origin
  RenderPartProc part;
  const char* name;
};
const TimelinePart& TimelinePartAt(int32_t frame);  // the one part whose window holds frame
void DrawFrame();  // the part and the overlays for the current Frame

// ---- effect parts (parts.cpp)
void DrawLogo();
void RenderPreFrame();
void RenderPart1(float x);
void RenderPart2(float x);
void RenderPart3(float x);
void RenderPart4(float x);
void RenderPart5(float x);
void RenderPart5B(float x);
void RenderPart6(float x);
void RenderPart7(float x);

// The 2D layers draw in clip space: both matrices back to identity.
void IdentityProjectionModelview();
// Quad shapes of the 2D layers: one GL_QUADS primitive at z = 0, corners right-top, right-bottom,
// left-bottom, left-top, each texture coordinate set just before its vertex.
void QuadDown(float left, float right, float bottom, float top);  // t = 0 along the top edge
void QuadUp(float left, float right, float bottom, float top);    // t = 1 along the top edge
