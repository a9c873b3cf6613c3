#pragma once
// The fatal-message box of the Linux program: modal, shown right before the process ends.
// msgBoxShow itself is declared in base/platform.h for the shared units.

#include <gtk/gtk.h>

GtkWidget* msgBoxCreate();  // the box window, built and realized, not shown
void msgBoxShow(const char* text);
void msgBoxOnClose();  // hides and destroys the box, leaves the innermost main loop
