#pragma once
// The setup dialog that precedes the show: resolution, quality, fullscreen, looping, no sound.
// wmInit builds it, runs the toolkit's main loop until it is left and then reads the choices.

#include <gtk/gtk.h>

#include <cstdint>

// The choices, read by the wm side and (BoxFullscreen) by the message box.
extern int32_t BoxFullscreen;  // 1 at load
extern int32_t BoxQuality;     // 0 High, 1 Medium, 2 Low
extern int32_t BoxLoop;
extern int32_t BoxNoSound;
extern int32_t setupRunChosen;      // 1 when left with Run
extern char* setupResolutionText;   // the resolution entry's text when the dialog was left

// The widgets the handler needs.
extern GtkWidget* Ablak;
extern GtkWidget* ResCombo;
extern GtkWidget* ResEntry;
extern GtkWidget* QCombo;
extern GtkWidget* QEntry;
extern GtkWidget* Fullscreen;
extern GtkWidget* Loop;
extern GtkWidget* NoSound;

struct setupWindowedMode {
  int32_t width;
  int32_t height;
  const char* text;  // null ends the table
};
extern const setupWindowedMode setupWindowedModes[];

GtkWidget* setupCreateDialog();  // the dialog window, lists filled, not yet shown
void setupFillLists(int32_t fullscreen);
void setupOnSignal(GtkWidget* widget, gpointer code);
