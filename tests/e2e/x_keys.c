/* Types keys into a window through the X server, as a keyboard's presses reach it:
 * `x_keys TITLE SECONDS [KEY...]`. Waits up to SECONDS for a viewable window named TITLE, gives it
 * the keyboard focus and types each KEY in turn: X's own names for what a key types (F1,
 * Control_L, s), or @ and the keyboard's name for where a key sits (@AD06, the key US keyboards
 * have Y on), which types what the server's layout puts there.
 * An empty TITLE types into whichever window has the focus. Exit 0 typed, 2 no such window in
 * time, 1 any other failure. */
#define _POSIX_C_SOURCE 200809L

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Wine makes and destroys windows of its own as it runs: one may be gone between being listed and
 * being asked its name, or not be shown yet when given the focus. The server's error for that is
 * the call's failure, which the callers go on from; any other ends the run. */
static int passGoneWindows(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadMatch) return 0;
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  fprintf(stderr, "x_keys: X error: %s (request %d)\n", text, error->request_code);
  exit(1);
}

static Window findNamed(Display* display, Window at, const char* title) {
  char* name = NULL;
  XWindowAttributes attributes;
  if (XFetchName(display, at, &name) && name) {
    int same = strcmp(name, title) == 0;
    XFree(name);
    if (same && XGetWindowAttributes(display, at, &attributes) &&
        attributes.map_state == IsViewable)
      return at;
  }
  Window root, parent, *children = NULL;
  unsigned count = 0;
  Window found = None;
  if (!XQueryTree(display, at, &root, &parent, &children, &count)) return None;
  for (unsigned i = 0; i < count && found == None; ++i)
    found = findNamed(display, children[i], title);
  if (children) XFree(children);
  return found;
}

static void pause100ms(void) {
  struct timespec step = {0, 100000000};
  nanosleep(&step, NULL);
}

/* The focus goes in with the server's own time; Wine takes a FocusIn as the user's choice of its
 * window, and keys pressed before it has seen one would go to whatever it thinks is in front. */
static int focus(Display* display, Window window) {
  for (int tries = 0; tries < 100; ++tries) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    Window now;
    int revert;
    XGetInputFocus(display, &now, &revert);
    if (now == window) return 1;
    pause100ms();
  }
  return 0;
}

/* The key the keyboard names `name` (AD06, LFSH: the names a layout's keys are given by),
 * whatever it types; 0 when it has none. */
static KeyCode placedKey(Display* display, const char* name) {
  size_t length = strlen(name);
  if (length == 0 || length > XkbKeyNameLength) return 0;
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  KeyCode found = 0;
  if (keyboard && XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success) {
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && !found; ++code) {
      if (strncmp(keyboard->names->keys[code].name, name, XkbKeyNameLength) == 0)
        found = (KeyCode)code;
    }
  }
  if (keyboard) XkbFreeKeyboard(keyboard, 0, True);
  return found;
}

/* `NAME` taps the key, `+NAME` only presses it and `-NAME` only lets it go: a key held between
 * two runs stays down in the server, as a finger stays on Ctrl until the game has seen the S. */
static int press(Display* display, const char* word) {
  int down = *word != '-', up = *word != '+';
  const char* name = word + (*word == '+' || *word == '-');
  KeyCode code = 0;
  if (*name == '@') {
    code = placedKey(display, name + 1);
  } else {
    KeySym symbol = XStringToKeysym(name);
    code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
  }
  if (!code) {
    fprintf(stderr, "x_keys: no key %s on this keyboard\n", name);
    return 0;
  }
  if (down) XTestFakeKeyEvent(display, code, True, CurrentTime);
  if (up) XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: x_keys TITLE SECONDS [[+|-]KEY|[+|-]@PLACE...]\n");
    return 1;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "x_keys: can't open the display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "");
    return 1;
  }
  XSetErrorHandler(passGoneWindows);
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    fprintf(stderr, "x_keys: the X server has no test extension\n");
    return 1;
  }
  if (*argv[1]) {
    Window window = None;
    for (long waited = 0; window == None && waited <= atol(argv[2]) * 10; ++waited) {
      window = findNamed(display, DefaultRootWindow(display), argv[1]);
      if (window == None) pause100ms();
    }
    if (window == None) {
      fprintf(stderr, "x_keys: no window \"%s\" shown within %s s\n", argv[1], argv[2]);
      return 2;
    }
    if (!focus(display, window)) {
      fprintf(stderr, "x_keys: the window \"%s\" doesn't take the keyboard focus\n", argv[1]);
      return 1;
    }
  }
  for (int i = 3; i < argc; ++i)
    if (!press(display, argv[i])) return 1;
  XCloseDisplay(display);
  return 0;
}
