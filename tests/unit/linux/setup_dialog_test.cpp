// The setup dialog's lists, defaults, toggles, accelerators and leave steps, built with the real
// toolkit on the test display and fed display states of every kind.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "setup_dialog.h"
#include "wm.h"
#include "wsdisplay.h"

namespace {
// Builds a mode entry with only the fields the dialog reads. Dotclock is in kHz, so the refresh is
// dotclock × 1000 / (htotal × vtotal): 94500000 / (1376 × 808) ≈ 85.00 and 25175000 / (800 × 525)
// ≈ 59.94, matching the list texts the tests expect.
XF86VidModeModeInfo Mode(int dotclock, int w, int h, int htotal, int vtotal) {
  XF86VidModeModeInfo m = {};
  m.dotclock = static_cast<unsigned>(dotclock);
  m.hdisplay = static_cast<unsigned short>(w);
  m.vdisplay = static_cast<unsigned short>(h);
  m.htotal = static_cast<unsigned short>(htotal);
  m.vtotal = static_cast<unsigned short>(vtotal);
  return m;
}

XF86VidModeModeInfo mode1024 = Mode(94500, 1024, 768, 1376, 808);  // 85.00 Hz
XF86VidModeModeInfo mode640 = Mode(25175, 640, 480, 800, 525);     // 59.94 Hz
XF86VidModeModeInfo* modeList[] = {&mode1024, &mode640};

// Puts the globals into the state of a local display with the mode extension present: two modes,
// with the 1024x768 mode as the current one that the dialog is expected to preselect.
void LocalWithModes() {
  isLocal = 1;
  desktopWidth = 1024;
  desktopHeight = 768;
  wsVideoModes = wsVideoModeList();
  wsVideoModes.available = 1;
  wsVideoModes.count = 2;
  wsVideoModes.modes = modeList;
  wsVideoModes.currentDotClock = 94500;
  wsVideoModes.currentMode.hdisplay = 1024;
  wsVideoModes.currentMode.vdisplay = 768;
  wsVideoModes.currentMode.htotal = 1376;
  wsVideoModes.currentMode.vtotal = 808;
}

std::vector<std::string> Items(GtkWidget* combo) {
  std::vector<std::string> texts;
  // GtkCombo keeps its items as list items inside its popup list, and each item's child is the
  // label holding the text the dialog wrote.
  GList* children = gtk_container_get_children(GTK_CONTAINER(GTK_COMBO(combo)->list));
  for (GList* c = children; c; c = c->next) texts.push_back(gtk_label_get_text(GTK_LABEL(GTK_BIN(c->data)->child)));
  g_list_free(children);
  return texts;
}

std::string EntryText(GtkWidget* entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

// Depth-first search by widget name; gtk_container_forall also walks internal children. The first
// match is kept, so later widgets with the same name are ignored.
void FindByName(GtkWidget* widget, gpointer data) {
  auto* search = static_cast<std::pair<const char*, GtkWidget*>*>(data);
  if (!search->second && std::string(gtk_widget_get_name(widget)) == search->first) search->second = widget;
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindByName, data);
}

GtkWidget* Named(const char* name) {
  std::pair<const char*, GtkWidget*> search(name, nullptr);
  FindByName(Ablak, &search);
  return search.second;
}

std::string ButtonText(const char* name) { return gtk_label_get_text(GTK_LABEL(GTK_BIN(Named(name))->child)); }

class SetupDialog : public ::testing::Test {
 protected:
  // The toolkit is initialized once per suite; without DISPLAY, or when the init fails, every test
  // is skipped instead of failing.
  static void SetUpTestSuite() { toolkit_ = std::getenv("DISPLAY") && gtk_init_check(nullptr, nullptr); }
  void SetUp() override {
    if (!toolkit_) GTEST_SKIP() << "no display for the toolkit";
    // Resets every global the dialog reads or writes, since setupCreateDialog and the toggle
    // handlers change them and they outlive each test.
    BoxFullscreen = 1;
    BoxQuality = BoxLoop = BoxNoSound = 0;
    setupRunChosen = 0;
    wmMemorySize = 64;
    LocalWithModes();
  }
  void TearDown() override {
    if (Ablak) {
      // Handlers are detached before destroying, because destroy runs the dialog's leave steps
      // (see the last test) and would otherwise change globals and try to end a loop that is not
      // running.
      g_signal_handlers_disconnect_matched(Ablak, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                           reinterpret_cast<gpointer>(setupOnSignal), nullptr);
      gtk_widget_destroy(Ablak);
    }
    Ablak = nullptr;
    // Empties the mode list again so the global no longer points into modeList.
    wsVideoModes = wsVideoModeList();
  }
  // Runs the toolkit's loop with `action` as its first idle work; the dialog ends it.
  void RunLoop(GSourceFunc action) {
    // The idle callback returns FALSE so it runs only once; gtk_main returns only after a dialog
    // handler quits it.
    g_idle_add(action, nullptr);
    gtk_main();
  }
  static bool toolkit_;
};
bool SetupDialog::toolkit_ = false;
}  // namespace

TEST_F(SetupDialog, WidgetTextsAndTitle) {
  setupCreateDialog();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(Ablak)), "Configuration ...");
  EXPECT_EQ(g_object_get_data(G_OBJECT(Ablak), "Ablak"), Ablak);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Named("label1"))), "Resolution: ");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(Named("label2"))), "Quality: ");
  EXPECT_EQ(ButtonText("Ok"), "Run");
  EXPECT_EQ(ButtonText("Defaults"), "Defaults");
  EXPECT_EQ(ButtonText("Cancel"), "Quit");
  EXPECT_EQ(ButtonText("Fullscreen"), "Fullscreen");
  EXPECT_EQ(ButtonText("Loop"), "Looping");
  EXPECT_EQ(ButtonText("NoSound"), "No sound");
  for (const char* name : {"frame1", "frame2", "vbox1", "frame3", "pixmap1", "frame6", "hbox1", "frame4", "frame5",
                           "vbox2", "table1", "ResCombo", "QCombo", "ResEntry", "QEntry", "hbox", "frame7",
                           "vbuttonbox1"})
    EXPECT_NE(Named(name), nullptr) << name;
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(ResEntry)));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Fullscreen)));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Loop)));
}

TEST_F(SetupDialog, AltQBelongsToTheQualityEntryAlone) {
  setupCreateDialog();
  GSList* groups = gtk_accel_groups_from_object(G_OBJECT(Ablak));
  ASSERT_NE(groups, nullptr);
  GtkAccelGroup* accel = GTK_ACCEL_GROUP(groups->data);
  struct Case {
    guint key;
    GdkModifierType mods;
    guint entries;
  };
  // Each of the nine accelerators must be bound exactly once; a second binding of Alt+Q on another
  // widget would make its count 2.
  const Case cases[] = {{GDK_q, GDK_MOD1_MASK, 1}, {GDK_r, GDK_MOD1_MASK, 1}, {GDK_Return, GdkModifierType(0), 1},
                        {GDK_Escape, GdkModifierType(0), 1}, {GDK_d, GDK_MOD1_MASK, 1}, {GDK_e, GDK_MOD1_MASK, 1},
                        {GDK_f, GDK_MOD1_MASK, 1}, {GDK_n, GDK_MOD1_MASK, 1}, {GDK_l, GDK_MOD1_MASK, 1}};
  for (const Case& c : cases) {
    guint n = 0;
    gtk_accel_group_query(accel, c.key, c.mods, &n);
    EXPECT_EQ(n, c.entries) << gdk_keyval_name(c.key);
  }
  // Alt+Q grabs the focus for the quality entry.
  gtk_widget_show(Ablak);
  // Fires Alt+Q the way a key press would, since accelerators are looked up by the quark of their
  // name.
  gtk_accel_group_activate(accel, g_quark_from_string(gtk_accelerator_name(GDK_q, GDK_MOD1_MASK)), G_OBJECT(Ablak),
                           GDK_q, GDK_MOD1_MASK);
  EXPECT_TRUE(gtk_widget_has_focus(QEntry) || gtk_window_get_focus(GTK_WINDOW(Ablak)) == QEntry);
  // Moving the focus to the entry must not count as choosing Run.
  EXPECT_EQ(setupRunChosen, 0);
}

TEST_F(SetupDialog, FullscreenLocalListsTheModesAndPreselectsTheCurrentOne) {
  setupCreateDialog();
  // In fullscreen on a local display, the modes are listed in the extension's order, each as WxH
  // followed by its refresh rate with two decimals.
  EXPECT_EQ(Items(ResCombo), std::vector<std::string>({"1024x768 85.00Hz", "640x480 59.94Hz"}));
  EXPECT_EQ(EntryText(ResEntry), "1024x768 85.00Hz");
  EXPECT_EQ(Items(QCombo), std::vector<std::string>({"High", "Medium", "Low"}));
  EXPECT_EQ(EntryText(QEntry), "High");
}

TEST_F(SetupDialog, WindowedLocalListsTheSizesThatFit) {
  setupCreateDialog();
  // Turning fullscreen off runs the toggle handler, which updates BoxFullscreen and refills the
  // list with windowed sizes up to the 1024x768 desktop.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Fullscreen), FALSE);
  EXPECT_EQ(BoxFullscreen, 0);
  EXPECT_EQ(Items(ResCombo), std::vector<std::string>({"512x384", "640x480", "800x600", "1024x768"}));
  EXPECT_EQ(EntryText(ResEntry), "1024x768");
}

TEST_F(SetupDialog, RemoteDisplayListsTheDesktopOrEverySize) {
  isLocal = 0;
  desktopWidth = 1280;
  desktopHeight = 1024;
  setupCreateDialog();
  // In fullscreen on a remote display, only the desktop size is offered, even though the mode list
  // from SetUp is still filled.
  EXPECT_EQ(Items(ResCombo), std::vector<std::string>({"1280x1024"}));
  EXPECT_EQ(EntryText(ResEntry), "1280x1024");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Fullscreen), FALSE);
  // In windowed mode on a remote display, all six sizes are listed, whatever the desktop size.
  EXPECT_EQ(Items(ResCombo),
            std::vector<std::string>({"512x384", "640x480", "800x600", "1024x768", "1280x1024", "1600x1200"}));
  EXPECT_EQ(EntryText(ResEntry), "320x200");
}

TEST_F(SetupDialog, LocalWithoutTheVideoModeExtensionUsesTheScreenSize) {
  // An empty mode list makes fullscreen fall back to the 800x600 screen size as its single item.
  wsVideoModes = wsVideoModeList();
  desktopWidth = 800;
  desktopHeight = 600;
  setupCreateDialog();
  EXPECT_EQ(Items(ResCombo), std::vector<std::string>({"800x600"}));
  EXPECT_EQ(EntryText(ResEntry), "800x600");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Fullscreen), FALSE);
  // The windowed sizes stop at the 800x600 desktop.
  EXPECT_EQ(Items(ResCombo), std::vector<std::string>({"512x384", "640x480", "800x600"}));
  EXPECT_EQ(EntryText(ResEntry), "800x600");
}

TEST_F(SetupDialog, QualityDefaultFollowsTheVideoMemoryOnEveryFill) {
  struct Case {
    int32_t mb;
    const char* text;
  };
  // The cases trace these thresholds: 64 MB and more gives High, 32 to 63 gives Medium, and
  // anything below 32 gives Low.
  const Case cases[] = {{128, "High"}, {64, "High"}, {63, "Medium"}, {32, "Medium"}, {31, "Low"}, {0, "Low"}};
  setupCreateDialog();
  for (const Case& c : cases) {
    wmMemorySize = c.mb;
    // The entry is overwritten first, so the check shows that the refill rewrote it.
    gtk_entry_set_text(GTK_ENTRY(QEntry), "something else");
    // Setting the opposite of the current state forces a change each round, so the toggle handler
    // refills both lists every time.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Fullscreen), !BoxFullscreen);
    EXPECT_EQ(EntryText(QEntry), c.text) << c.mb;
  }
}

TEST_F(SetupDialog, LoopAndNoSoundTogglesLeaveTheListsAlone) {
  setupCreateDialog();
  gtk_entry_set_text(GTK_ENTRY(QEntry), "Low");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Loop), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(NoSound), TRUE);
  EXPECT_EQ(BoxLoop, 1);
  EXPECT_EQ(BoxNoSound, 1);
  // Loop and NoSound only set their flags. The quality entry keeps the chosen Low and the
  // resolution list keeps its two modes.
  EXPECT_EQ(EntryText(QEntry), "Low");
  EXPECT_EQ(Items(ResCombo).size(), 2u);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Loop), FALSE);
  EXPECT_EQ(BoxLoop, 0);
}

TEST_F(SetupDialog, DefaultsRestoreEverything) {
  setupCreateDialog();
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Fullscreen), FALSE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(Loop), TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(NoSound), TRUE);
  gtk_entry_set_text(GTK_ENTRY(QEntry), "Low");
  // BoxQuality is set directly so the check shows that Defaults resets it to 0, the index of High.
  BoxQuality = 2;
  gtk_button_clicked(GTK_BUTTON(Named("Defaults")));
  EXPECT_EQ(BoxFullscreen, 1);
  EXPECT_EQ(BoxQuality, 0);
  EXPECT_EQ(BoxLoop, 0);
  EXPECT_EQ(BoxNoSound, 0);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Fullscreen)));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(Loop)));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(NoSound)));
  // Defaults turns fullscreen back on, so the list again holds the modes and the current mode is
  // preselected.
  EXPECT_EQ(EntryText(ResEntry), "1024x768 85.00Hz");
  EXPECT_EQ(EntryText(QEntry), "High");
}

TEST_F(SetupDialog, RunCopiesTheChoicesAndEndsTheLoop) {
  setupCreateDialog();
  gtk_entry_set_text(GTK_ENTRY(QEntry), "Medium");
  gtk_entry_set_text(GTK_ENTRY(ResEntry), "640x480 59.94Hz");
  // The click runs inside the loop that RunLoop started, so the handler's quit has a running
  // gtk_main to end.
  RunLoop([](gpointer) -> gboolean {
    gtk_button_clicked(GTK_BUTTON(Named("Ok")));
    return FALSE;
  });
  EXPECT_EQ(setupRunChosen, 1);
  // Medium maps to index 1, between High at 0 and Low at 2.
  EXPECT_EQ(BoxQuality, 1);
  // The chosen resolution is kept as a string holding the entry's text.
  ASSERT_NE(setupResolutionText, nullptr);
  EXPECT_STREQ(setupResolutionText, "640x480 59.94Hz");
}

TEST_F(SetupDialog, QuitAndDestroyLeaveWithoutRun) {
  setupCreateDialog();
  RunLoop([](gpointer) -> gboolean {
    gtk_button_clicked(GTK_BUTTON(Named("Cancel")));
    return FALSE;
  });
  EXPECT_EQ(setupRunChosen, 0);
  setupCreateDialog();
  gtk_entry_set_text(GTK_ENTRY(QEntry), "Low");
  RunLoop([](gpointer) -> gboolean {
    // Destroying the window directly also ends the loop.
    gtk_widget_destroy(Ablak);
    return FALSE;
  });
  EXPECT_EQ(setupRunChosen, 0);
  EXPECT_EQ(BoxQuality, 2);  // the leave steps ran on "destroy" as well
}
