// Starts a program under X and tells how long it took until its main window was mapped, then
// how much memory it holds once it has been idle for a while.
//
//   startup_probe WINDOW_TITLE IDLE_SECONDS PROGRAM [ARGS...]
//
// Prints "startup_ms N" and "idle_rss_kb N". The program is ended with SIGTERM afterwards.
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
  // Without a window manager the program's top-level windows are children of the root.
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
    if (event.type == MapNotify && Titled(display, event.xmap.window, title))
      startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  std::printf("startup_ms %.1f\nidle_rss_kb %ld\n", startupMs, RssKb(pid));
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
