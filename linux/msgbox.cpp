/*
 * Builds and runs a modal error box. msgBoxShow creates the window, sets the label text, raises
 * the window and runs a nested GTK main loop until msgBoxOnClose destroys the box and quits that
 * loop. The Ok button's release, Return, Escape, and the window's delete and destroy events all
 * lead to msgBoxOnClose. msgBoxWindow and msgBoxLabel point at the box being shown, and clearing
 * them lets msgBoxOnClose ignore repeated calls.
 */
#include "msgbox.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <cstring>

#include "platform.h"
#include "setup_dialog.h"
#include "wsdisplay.h"

#include "no_entry_xpm.h"
#include "warning_xpm.h"

namespace {
GtkWidget* msgBoxWindow = nullptr;
GtkWidget* msgBoxLabel = nullptr;

// Names the widget and keeps it (with a reference) as object data on the box window.
GtkWidget* Keep(GtkWidget* window, GtkWidget* widget, const char* name) {
  gtk_widget_set_name(widget, name);
  gtk_widget_ref(widget);
  gtk_object_set_data_full(GTK_OBJECT(window), name, widget, reinterpret_cast<GtkDestroyNotify>(gtk_widget_unref));
  return widget;
}

GtkWidget* Frame(GtkWidget* window, const char* name, GtkShadowType shadow) {
  GtkWidget* frame = Keep(window, gtk_frame_new(nullptr), name);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), shadow);
  gtk_widget_show(frame);
  return frame;
}

// Needs the window realized, since its GdkWindow is the drawable. Transparent XPM pixels take the
// style's normal background, and the local pixmap and mask references are released once the pixmap
// widget is made from them.
GtkWidget* Picture(GtkWidget* window, const char** xpm) {
  GdkBitmap* mask = nullptr;
  GtkStyle* style = gtk_widget_get_style(window);
  GdkPixmap* pixmap =
      gdk_pixmap_create_from_xpm_d(window->window, &mask, &style->bg[GTK_STATE_NORMAL], const_cast<gchar**>(xpm));
  GtkWidget* picture = gtk_pixmap_new(pixmap, mask);
  gdk_pixmap_unref(pixmap);
  if (mask) gdk_bitmap_unref(mask);
  return picture;
}

void OnReleased(GtkWidget*, gpointer) { msgBoxOnClose(); }
// Returning TRUE stops the default delete_event handler, which would destroy the window;
// msgBoxOnClose destroys it itself.
gboolean OnWindowGone(GtkWidget*, GdkEvent*, gpointer) {
  msgBoxOnClose();
  return TRUE;
}

// The toolkit offers no accelerator for a button's "released", so the keys reach it through a
// closure that emits it.
gboolean EmitReleased(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer button) {
  g_signal_emit_by_name(button, "released");
  return TRUE;
}

// Bound with no modifiers, so the bare key is enough.
void AddReleaseKey(GtkAccelGroup* accel, GtkWidget* button, guint key) {
  GClosure* closure = g_cclosure_new(G_CALLBACK(EmitReleased), button, nullptr);
  gtk_accel_group_connect(accel, key, static_cast<GdkModifierType>(0), GTK_ACCEL_VISIBLE, closure);
}
}  // namespace

GtkWidget* msgBoxCreate() {
  GtkAccelGroup* accel = gtk_accel_group_new();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_widget_set_name(window, "MessageBox");
  gtk_object_set_data(GTK_OBJECT(window), "MessageBox", window);
  gtk_widget_set_events(window, GDK_EXPOSURE_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                    GDK_VISIBILITY_NOTIFY_MASK);
  gtk_window_set_title(GTK_WINDOW(window), "kestrel!dunhollow - \"nightwane\" ...");
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_policy(GTK_WINDOW(window), TRUE, TRUE, FALSE);
  gtk_window_set_wmclass(GTK_WINDOW(window), "Error ...", "kestrel!dunhollow");
  // Realized here because wsSetIcon and Picture both need the window's GdkWindow.
  gtk_widget_realize(window);
  wsSetIcon(display, GDK_WINDOW_XID(window->window), wmIcon.pixmapId, wmIcon.maskId);

  GtkWidget* frame1 = Frame(window, "frame1", GTK_SHADOW_IN);
  gtk_container_set_border_width(GTK_CONTAINER(frame1), 1);
  gtk_container_add(GTK_CONTAINER(window), frame1);
  GtkWidget* frame2 = Frame(window, "frame2", GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(frame1), frame2);
  GtkWidget* frame3 = Frame(window, "frame3", GTK_SHADOW_ETCHED_OUT);
  gtk_container_add(GTK_CONTAINER(frame2), frame3);
  GtkWidget* frame4 = Frame(window, "frame4", GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(frame3), frame4);
  GtkWidget* vbox1 = Keep(window, gtk_vbox_new(FALSE, 0), "vbox1");
  gtk_widget_show(vbox1);
  gtk_container_add(GTK_CONTAINER(frame4), vbox1);

  GtkWidget* hbox1 = Keep(window, gtk_hbox_new(FALSE, 0), "hbox1");
  gtk_widget_show(hbox1);
  gtk_box_pack_start(GTK_BOX(vbox1), hbox1, TRUE, TRUE, 0);
  // The warning triangle is packed but stays hidden; only the no-entry sign shows.
  GtkWidget* warning = Keep(window, Picture(window, msgBoxWarningXpm), "pixmap1");
  // 55 pixels wide; -2 leaves the height unchanged.
  gtk_widget_set_usize(warning, 55, -2);
  gtk_box_pack_start(GTK_BOX(hbox1), warning, FALSE, FALSE, 0);
  GtkWidget* sign = Keep(window, Picture(window, msgBoxIconXpm), "pixmap1");
  gtk_widget_set_usize(sign, 55, -2);
  gtk_widget_show(sign);
  gtk_box_pack_start(GTK_BOX(hbox1), sign, FALSE, FALSE, 0);
  GtkWidget* label = Keep(window, gtk_label_new(""), "gtkMessageBoxText");
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_label_set_line_wrap(GTK_LABEL(label), FALSE);
  gtk_widget_show(label);
  gtk_box_pack_start(GTK_BOX(hbox1), label, TRUE, TRUE, 0);
  msgBoxLabel = label;

  GtkWidget* separator = Keep(window, gtk_hseparator_new(), "hseparator1");
  gtk_widget_set_usize(separator, -2, 9);
  gtk_widget_show(separator);
  gtk_box_pack_start(GTK_BOX(vbox1), separator, FALSE, FALSE, 0);
  GtkWidget* buttons = Keep(window, gtk_hbutton_box_new(), "hbuttonbox1");
  gtk_widget_set_usize(buttons, -2, 25);
  // Each button in the box is at least 75 pixels wide.
  gtk_button_box_set_child_size(GTK_BUTTON_BOX(buttons), 75, 0);
  gtk_widget_show(buttons);
  gtk_box_pack_start(GTK_BOX(vbox1), buttons, FALSE, FALSE, 0);
  GtkWidget* ok = Keep(window, gtk_button_new_with_label("Ok"), "Ok");
  gtk_widget_show(ok);
  gtk_container_add(GTK_CONTAINER(buttons), ok);

  AddReleaseKey(accel, ok, GDK_Return);
  AddReleaseKey(accel, ok, GDK_Escape);
  gtk_signal_connect(GTK_OBJECT(window), "destroy_event", GTK_SIGNAL_FUNC(OnWindowGone), nullptr);
  // A close request from the window manager arrives as "delete_event"; it ends the box like Ok.
  gtk_signal_connect(GTK_OBJECT(window), "delete_event", GTK_SIGNAL_FUNC(OnWindowGone), nullptr);
  gtk_signal_connect(GTK_OBJECT(ok), "released", GTK_SIGNAL_FUNC(OnReleased), nullptr);
  gtk_window_add_accel_group(GTK_WINDOW(window), accel);
  return window;
}

// Blocks in gtk_main until the box is closed. Short texts under 20 characters get a 256-pixel
// width so the box is not cramped; texts over 80 characters wrap, so a 100-character message wraps
// and a 10-character one sits in a 256-pixel box.
void msgBoxShow(const char* text) {
  msgBoxWindow = msgBoxCreate();
  size_t length = std::strlen(text);
  if (length < 20) gtk_widget_set_usize(msgBoxWindow, 256, -2);
  gtk_label_set_text(GTK_LABEL(msgBoxLabel), text);
  gtk_label_set_line_wrap(GTK_LABEL(msgBoxLabel), length > 80);
  gtk_widget_show(msgBoxWindow);
  Window xid = GDK_WINDOW_XID(msgBoxWindow->window);
  // With fullscreen chosen in the setup dialog the box asks to stay on top, so it is not hidden
  // behind the game window.
  if (BoxFullscreen != 0) wsRequestOnTop(display, xid, 1);
  wsActivateWindow(display, xid);
  gtk_main();
}

void msgBoxOnClose() {
  if (!msgBoxWindow) return;  // the box is already gone: a second key press or close request
  GtkWidget* window = msgBoxWindow;
  // Cleared before the destroy, so any close callback reached while the window is being torn down
  // returns at the check above and gtk_main_quit runs once per box.
  msgBoxWindow = nullptr;
  msgBoxLabel = nullptr;
  gtk_widget_hide(window);
  gtk_widget_destroy(window);
  gtk_main_quit();
}
