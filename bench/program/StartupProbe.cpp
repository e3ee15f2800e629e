// Starts a program under X and tells how long it took until its main window was mapped, then
// how much memory it holds once it has been idle for a while.
//
//   startup_probe WINDOW_TITLE IDLE_SECONDS PROGRAM [ARGS...]
//
// Prints "startup_ms N" and "idle_rss_kb N". The program is ended with SIGTERM afterwards. Works
// with and without a window manager.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

long RssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

bool Titled(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || !name) return false;
  const bool match = std::strcmp(name, title) == 0;
  XFree(name);
  return match;
}

// A window can be gone before the probe asks about it; that is no reason to stop.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s WINDOW_TITLE IDLE_SECONDS PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  const char* title = argv[1];
  const int idleSeconds = std::atoi(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreError);
  // Top-level windows are made as children of the root. Without a window manager their mapping
  // shows on the root too; a window manager maps them inside its frame, which only the window's
  // own structure events report, so each new top-level window is watched by itself as well.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  double startupMs = -1;
  while (startupMs < 0) {
    XEvent event;
    XNextEvent(display, &event);
    bool mapped = false;
    if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display)) {
      const Window window = event.xcreatewindow.window;
      XSelectInput(display, window, StructureNotifyMask);
      // It may have been mapped before the watch began.
      XWindowAttributes attributes;
      mapped = XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped &&
               Titled(display, window, title);
    } else if (event.type == MapNotify) {
      mapped = Titled(display, event.xmap.window, title);
    }
    if (mapped)
      startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  std::printf("startup_ms %.1f\nidle_rss_kb %ld\n", startupMs, RssKb(pid));
  std::fflush(stdout);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
