/*
 * Builds the start-up configuration dialog and turns its state into globals the program reads
 * afterwards: BoxFullscreen, BoxQuality, BoxLoop, BoxNoSound, setupRunChosen and
 * setupResolutionText. setupCreateDialog builds and wires the widgets and fills the lists; every
 * button, toggle and the window's destroy call setupOnSignal with a SignalCode as data. Run, Quit
 * and window destruction end in Leave, which copies the chosen resolution text and quality,
 * destroys the window and quits the running GTK main loop. Toggling Fullscreen rebuilds the
 * resolution list, from the video-mode extension on a local display that has it and from the
 * desktop size otherwise.
 */
#include "setup_dialog.h"

#include <gdk/gdkkeysyms.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wm.h"
#include "wsdisplay.h"

#include "setup_logo_xpm.h"

// Starts at 1; setupFillLists overwrites it with the mode whose list is shown.
int32_t BoxFullscreen = 1;
// Index into High, Medium, Low, so 0 is High.
int32_t BoxQuality = 0;
int32_t BoxLoop = 0;
int32_t BoxNoSound = 0;
// 1 after Run, 0 after Quit.
int32_t setupRunChosen = 0;
// A g_strdup copy of the resolution entry, freed and replaced at each Leave.
char* setupResolutionText = nullptr;

// The widget pointers are valid from setupCreateDialog until Leave, which sets them all back to
// null.
GtkWidget* Ablak = nullptr;
GtkWidget* ResCombo = nullptr;
GtkWidget* ResEntry = nullptr;
GtkWidget* QCombo = nullptr;
GtkWidget* QEntry = nullptr;
GtkWidget* Fullscreen = nullptr;
GtkWidget* Loop = nullptr;
GtkWidget* NoSound = nullptr;

// The row with null text ends the table; WindowedList stops there.
const setupWindowedMode setupWindowedModes[] = {
    {512, 384, "512x384"},   {640, 480, "640x480"},     {800, 600, "800x600"},
    {1024, 768, "1024x768"}, {1280, 1024, "1280x1024"}, {1600, 1200, "1600x1200"},
    {0, 0, nullptr},
};

namespace {
// Passed to setupOnSignal as the signal's pointer data; kRun and kQuit double as the values stored
// in setupRunChosen.
enum SignalCode : int32_t { kQuit = 0, kRun = 1, kDestroyed = 2, kFullscreen = 3, kDefaults = 4, kLoop = 5, kNoSound = 6 };

GtkWidget* Named(GtkWidget* widget, const char* name) {
  gtk_widget_set_name(widget, name);
  return widget;
}

GtkWidget* Shown(GtkWidget* widget) {
  gtk_widget_show(widget);
  return widget;
}

GtkWidget* Frame(const char* name, GtkShadowType shadow) {
  GtkWidget* frame = Shown(Named(gtk_frame_new(nullptr), name));
  gtk_frame_set_shadow_type(GTK_FRAME(frame), shadow);
  return frame;
}

void PackFlat(GtkWidget* box, GtkWidget* child) { gtk_box_pack_start(GTK_BOX(box), child, FALSE, FALSE, 0); }

// A label created empty and then given its text with the underlined letter marked; returns that
// letter's key (lower case), which the accelerators use. The underline is drawn through a pattern:
// the toolkit's own underline parsing would also make the letter a mnemonic, whose handling comes
// before the accelerators and would take their keys.
guint ParsedLabel(GtkWidget* label, const char* text) {
  std::string shown, pattern;
  guint key = 0;
  for (const char* c = text; *c; ++c) {
    // Only the first underscore followed by a character counts. "R_esolution: " shows "Resolution:
    // " with pattern " _" and the rest spaces, and returns the key for 'e'; any later underscore
    // is shown as it is.
    if (*c == '_' && c[1] && !key) {
      key = gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<unsigned char>(c[1])));
      shown += *++c;
      pattern += '_';
      continue;
    }
    shown += *c;
    pattern += ' ';
  }
  gtk_label_set_text(GTK_LABEL(label), shown.c_str());
  gtk_label_set_pattern(GTK_LABEL(label), pattern.c_str());
  return key;
}

struct Button {
  GtkWidget* widget;
  guint key;
};

Button MakeButton(GtkWidget* widget, const char* name, const char* text) {
  Named(widget, name);
  // The button's child is the empty label made by gtk_check_button_new_with_label or
  // gtk_button_new_with_label.
  guint key = ParsedLabel(GTK_BIN(widget)->child, text);
  gtk_widget_show(widget);
  return {widget, key};
}

// The value must come from the list, an empty one allowed, and the entry cannot be typed into, so
// its text is always a list item or whatever setupFillLists wrote.
GtkWidget* Combo(const char* comboName, const char* entryName, GtkWidget** entry) {
  GtkWidget* combo = Named(gtk_combo_new(), comboName);
  gtk_widget_set_usize(combo, -2, 25);
  gtk_combo_set_value_in_list(GTK_COMBO(combo), TRUE, TRUE);
  *entry = Shown(Named(GTK_COMBO(combo)->entry, entryName));
  gtk_entry_set_editable(GTK_ENTRY(*entry), FALSE);
  return combo;
}

GtkWidget* TableLabel(const char* name, const char* text, guint* key) {
  GtkWidget* label = Shown(Named(gtk_label_new(""), name));
  *key = ParsedLabel(label, text);
  gtk_misc_set_alignment(GTK_MISC(label), 0, 7.45058e-9f);
  gtk_misc_set_padding(GTK_MISC(label), 1, 0);
  return label;
}

GtkWidget* Picture(GtkWidget* window) {
  GdkBitmap* mask = nullptr;
  GtkStyle* style = gtk_widget_get_style(window);
  GdkPixmap* pixmap = gdk_pixmap_create_from_xpm_d(window->window, &mask, &style->bg[GTK_STATE_NORMAL],
                                                   const_cast<gchar**>(setupPictureXpm));
  GtkWidget* picture = gtk_pixmap_new(pixmap, mask);
  gdk_pixmap_unref(pixmap);
  if (mask) gdk_bitmap_unref(mask);
  return picture;
}

// The refresh rate in extended precision, in the order the extension's own tools compute it.
long double RefreshRate(int32_t dotClock, int32_t htotal, int32_t vtotal) {
  // With the dot clock in kHz, 25175 over totals 800 and 525 gives 25175*1000/800 = 31468.75, then
  // *1000/525 = 59940.48, then /1000 = 59.94 Hz.
  return static_cast<long double>(dotClock) * 1000 / htotal * 1000 / vtotal / 1000;
}

// The rate is passed after the two sizes and ignored by formats without a third conversion; the
// result is cut to 63 characters.
std::string Format(const char* format, int32_t w, int32_t h, long double rate = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, w, h, static_cast<double>(rate));
  return text;
}

// Fullscreen offers the video modes; without the video-mode extension the screen's size stands in
// for the mode list and the current mode.
void FullscreenList(std::vector<std::string>& list, std::string& current) {
  if (isLocal && wsVideoModes.available) {
    for (int32_t i = 0; i < wsVideoModes.count; ++i) {
      const XF86VidModeModeInfo& m = *wsVideoModes.modes[i];
      // Each line reads like "640x480 59.94Hz".
      list.push_back(Format("%dx%d %.2fHz", m.hdisplay, m.vdisplay, RefreshRate(m.dotclock, m.htotal, m.vtotal)));
    }
    const XF86VidModeModeLine& c = wsVideoModes.currentMode;
    current = Format("%dx%d %.2fHz", c.hdisplay, c.vdisplay, RefreshRate(wsVideoModes.currentDotClock, c.htotal, c.vtotal));
    return;
  }
  current = Format("%dx%d", desktopWidth, desktopHeight);
  list.push_back(current);
}

// On a local display only rows no larger than the current mode, or the desktop without the
// extension, are offered; at 1024x768 that is 512x384 up to 1024x768. A remote display gets every
// row and "320x200" as the current text.
void WindowedList(std::vector<std::string>& list, std::string& current) {
  int32_t width = desktopWidth, height = desktopHeight;
  if (isLocal && wsVideoModes.available) {
    width = wsVideoModes.currentMode.hdisplay;
    height = wsVideoModes.currentMode.vdisplay;
  }
  for (const setupWindowedMode* row = setupWindowedModes; row->text; ++row)
    if (!isLocal || (row->width <= width && row->height <= height)) list.push_back(row->text);
  current = isLocal ? Format("%dx%d", width, height) : "320x200";
}

// The list only borrows the strings for the call, during which the combo builds its items;
// afterwards the list is freed and the strings may go.
void SetStrings(GtkWidget* combo, const std::vector<std::string>& texts) {
  GList* list = nullptr;
  for (const std::string& t : texts) list = g_list_append(list, const_cast<char*>(t.c_str()));
  gtk_combo_set_popdown_strings(GTK_COMBO(combo), list);
  g_list_free(list);
}

// More than 63 gives High, 32 to 63 Medium, anything lower Low.
const char* QualityDefault() {
  if (wmMemorySize > 63) return "High";
  if (wmMemorySize > 31) return "Medium";
  return "Low";
}

// The entries are read before the window is destroyed, because they die with it. A quality text
// not in the three names leaves BoxQuality as it was.
void Leave() {
  g_free(setupResolutionText);
  setupResolutionText = g_strdup(gtk_entry_get_text(GTK_ENTRY(ResEntry)));
  static const char* const kQualities[] = {"High", "Medium", "Low"};
  const char* quality = gtk_entry_get_text(GTK_ENTRY(QEntry));
  for (int32_t i = 0; i < 3; ++i)
    if (std::string(quality) == kQualities[i]) BoxQuality = i;
  gtk_widget_hide(Ablak);
  gtk_widget_destroy(Ablak);
  gtk_main_quit();
  // The widgets are gone (or going: this may run inside the window's own "destroy").
  Ablak = ResCombo = ResEntry = QCombo = QEntry = Fullscreen = Loop = NoSound = nullptr;
}

int32_t Active(GtkWidget* toggle) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)) ? 1 : 0; }

void Connect(GtkWidget* widget, const char* signal, SignalCode code) {
  gtk_signal_connect(GTK_OBJECT(widget), signal, GTK_SIGNAL_FUNC(setupOnSignal), GINT_TO_POINTER(code));
}

void Accelerator(GtkAccelGroup* accel, GtkWidget* widget, const char* signal, guint key, GdkModifierType mods) {
  gtk_widget_add_accelerator(widget, signal, accel, key, mods, GTK_ACCEL_VISIBLE);
}
}  // namespace

// Rebuilds the resolution list for the given mode and also resets the quality entry to the
// memory-based default, so toggling Fullscreen discards a quality the user had picked.
void setupFillLists(int32_t fullscreen) {
  BoxFullscreen = fullscreen;
  std::vector<std::string> list;
  std::string current;
  if (fullscreen)
    FullscreenList(list, current);
  else
    WindowedList(list, current);
  SetStrings(ResCombo, list);
  gtk_entry_set_text(GTK_ENTRY(ResEntry), current.c_str());
  gtk_widget_show(ResCombo);
  SetStrings(QCombo, {"High", "Medium", "Low"});
  gtk_entry_set_text(GTK_ENTRY(QEntry), QualityDefault());
  gtk_widget_show(QCombo);
}

// Each widget signal lands here with its SignalCode; toggles copy their state into the matching
// globals, while Run and Quit record the choice and leave.
void setupOnSignal(GtkWidget* widget, gpointer data) {
  switch (GPOINTER_TO_INT(data)) {
    case kDefaults:
      BoxFullscreen = 1;
      BoxQuality = 0;
      BoxLoop = 0;
      BoxNoSound = 0;
      // Filled before the toggles change, since setting Fullscreen when it is already active emits
      // no "toggled" and would not refill the lists.
      setupFillLists(1);
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Fullscreen), TRUE);
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Loop), FALSE);
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(NoSound), FALSE);
      break;
    case kFullscreen: setupFillLists(Active(widget)); break;
    case kLoop: BoxLoop = Active(widget); break;
    case kNoSound: BoxNoSound = Active(widget); break;
    case kQuit:
    case kRun:
      setupRunChosen = GPOINTER_TO_INT(data);
      Leave();
      break;
    case kDestroyed:
      // A destroy arriving after Leave has cleared Ablak does nothing.
      if (Ablak) Leave();
      break;
  }
}

// Returns the dialog window, built, wired and realized with its lists filled; the caller shows it.
GtkWidget* setupCreateDialog() {
  GtkAccelGroup* accel = gtk_accel_group_new();

  Ablak = Named(gtk_window_new(GTK_WINDOW_TOPLEVEL), "Ablak");
  gtk_window_set_type_hint(GTK_WINDOW(Ablak), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_object_set_data(GTK_OBJECT(Ablak), "Ablak", Ablak);
  gtk_window_set_title(GTK_WINDOW(Ablak), "Configuration ...");
  gtk_window_set_position(GTK_WINDOW(Ablak), GTK_WIN_POS_CENTER);
  gtk_window_set_policy(GTK_WINDOW(Ablak), TRUE, FALSE, FALSE);
  gtk_window_set_wmclass(GTK_WINDOW(Ablak), "Configuration", "kestrel!dunhollow");
  // Realized before Picture and the decoration change, both of which need the GdkWindow.
  gtk_widget_realize(Ablak);
  // Without decorations there is no window-manager close button; the dialog ends through Run, Quit
  // or their keys.
  gdk_window_set_decorations(Ablak->window, static_cast<GdkWMDecoration>(0));

  GtkWidget* frame1 = Frame("frame1", GTK_SHADOW_OUT);
  gtk_container_add(GTK_CONTAINER(Ablak), frame1);
  GtkWidget* frame2 = Frame("frame2", GTK_SHADOW_NONE);
  gtk_container_set_border_width(GTK_CONTAINER(frame2), 1);
  gtk_container_add(GTK_CONTAINER(frame1), frame2);
  GtkWidget* vbox1 = Shown(Named(gtk_hbox_new(FALSE, 0), "vbox1"));
  gtk_container_add(GTK_CONTAINER(frame2), vbox1);

  GtkWidget* frame3 = Frame("frame3", GTK_SHADOW_IN);
  gtk_widget_set_usize(frame3, -2, 89);
  PackFlat(vbox1, frame3);
  gtk_container_add(GTK_CONTAINER(frame3), Shown(Named(Picture(Ablak), "pixmap1")));
  PackFlat(vbox1, Frame("frame6", GTK_SHADOW_NONE));
  GtkWidget* hbox1 = Shown(Named(gtk_hbox_new(FALSE, 0), "hbox1"));
  PackFlat(vbox1, hbox1);

  GtkWidget* frame4 = Frame("frame4", GTK_SHADOW_ETCHED_IN);
  gtk_box_pack_start(GTK_BOX(hbox1), frame4, TRUE, TRUE, 0);
  GtkWidget* frame5 = Frame("frame5", GTK_SHADOW_NONE);
  gtk_container_set_border_width(GTK_CONTAINER(frame5), 2);
  gtk_container_add(GTK_CONTAINER(frame4), frame5);
  GtkWidget* vbox2 = Shown(Named(gtk_vbox_new(FALSE, 0), "vbox2"));
  gtk_container_add(GTK_CONTAINER(frame5), vbox2);

  GtkWidget* table1 = Shown(Named(gtk_table_new(2, 2, FALSE), "table1"));
  PackFlat(vbox2, table1);
  guint resolutionKey = 0, qualityKey = 0;
  // Cells fill horizontally and never grow vertically.
  auto attach = [table1](GtkWidget* w, guint col, guint row) {
    gtk_table_attach(GTK_TABLE(table1), w, col, col + 1, row, row + 1, GTK_FILL, static_cast<GtkAttachOptions>(0), 0, 0);
  };
  attach(TableLabel("label1", "R_esolution: ", &resolutionKey), 0, 0);
  ResCombo = Combo("ResCombo", "ResEntry", &ResEntry);
  attach(ResCombo, 1, 0);
  attach(TableLabel("label2", "_Quality: ", &qualityKey), 0, 1);
  QCombo = Combo("QCombo", "QEntry", &QEntry);
  attach(QCombo, 1, 1);

  GtkWidget* hbox = Shown(Named(gtk_hbox_new(FALSE, 0), "hbox"));
  PackFlat(vbox2, hbox);
  Button loop = MakeButton(gtk_check_button_new_with_label(""), "Loop", "_Looping");
  Button noSound = MakeButton(gtk_check_button_new_with_label(""), "NoSound", "_No sound");
  Loop = loop.widget;
  NoSound = noSound.widget;
  gtk_box_pack_start(GTK_BOX(hbox), Loop, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), NoSound, TRUE, TRUE, 0);
  // Set before the handlers are connected, so the initial states fire no signals and the globals
  // carry over as they are.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Loop), BoxLoop);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(NoSound), BoxNoSound);
  Button full = MakeButton(gtk_check_button_new_with_label(""), "Fullscreen", "_Fullscreen");
  Fullscreen = full.widget;
  PackFlat(vbox2, Fullscreen);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Fullscreen), BoxFullscreen);

  GtkWidget* frame7 = Frame("frame7", GTK_SHADOW_NONE);
  gtk_widget_set_usize(frame7, 4, -2);
  PackFlat(hbox1, frame7);
  GtkWidget* buttons = Shown(Named(gtk_vbutton_box_new(), "vbuttonbox1"));
  gtk_box_pack_start(GTK_BOX(hbox1), buttons, TRUE, FALSE, 0);
  gtk_widget_set_usize(buttons, 90, -2);
  gtk_button_box_set_child_size(GTK_BUTTON_BOX(buttons), 84, 0);
  gtk_button_box_set_child_ipadding(GTK_BUTTON_BOX(buttons), 0, 0);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_SPREAD);
  Button ok = MakeButton(gtk_button_new_with_label(""), "Ok", "_Run");
  Button defaults = MakeButton(gtk_button_new_with_label(""), "Defaults", "_Defaults");
  Button cancel = MakeButton(gtk_button_new_with_label(""), "Cancel", "_Quit");
  gtk_container_add(GTK_CONTAINER(buttons), ok.widget);
  gtk_container_add(GTK_CONTAINER(buttons), defaults.widget);
  gtk_container_add(GTK_CONTAINER(buttons), cancel.widget);

  Connect(Ablak, "destroy", kDestroyed);
  Connect(cancel.widget, "clicked", kQuit);
  Connect(ok.widget, "clicked", kRun);
  Connect(defaults.widget, "clicked", kDefaults);
  Connect(Fullscreen, "toggled", kFullscreen);
  Connect(Loop, "toggled", kLoop);
  Connect(NoSound, "toggled", kNoSound);

  // Alt with each underlined letter triggers its control: r runs, d restores defaults, e and q
  // focus the two entries, f, n and l flip the check boxes. Return runs and Escape quits.
  const GdkModifierType alt = GDK_MOD1_MASK, none = static_cast<GdkModifierType>(0);
  Accelerator(accel, ok.widget, "clicked", ok.key, alt);
  Accelerator(accel, ok.widget, "clicked", GDK_Return, none);
  Accelerator(accel, cancel.widget, "clicked", cancel.key, alt);
  Accelerator(accel, cancel.widget, "clicked", GDK_Escape, none);
  Accelerator(accel, defaults.widget, "clicked", defaults.key, alt);
  // "grab_focus" as the accelerator signal moves keyboard focus into the entry.
  Accelerator(accel, ResEntry, "grab_focus", resolutionKey, alt);
  // Same key as Quit's: the later entry takes the key over, so Alt+Q focuses the quality entry.
  gtk_widget_remove_accelerator(cancel.widget, accel, qualityKey, alt);
  Accelerator(accel, QEntry, "grab_focus", qualityKey, alt);
  Accelerator(accel, Fullscreen, "clicked", full.key, alt);
  Accelerator(accel, NoSound, "clicked", noSound.key, alt);
  Accelerator(accel, Loop, "clicked", loop.key, alt);
  gtk_window_add_accel_group(GTK_WINDOW(Ablak), accel);

  // Filled last because it needs both combos and their entries; the list always starts as the
  // fullscreen one.
  setupFillLists(1);
  return Ablak;
}
