// A test program that ends without its teardown, for the X harness's own test: it starts an Xvfb
// server from the main thread and a child from a helper thread that has ended by the time the
// program prints "server PID", "child PID" and "ready". Then it waits until it is ended from outside.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "x_harness.h"

int main() {
  // A crash the test asks for leaves no core file behind.
  const rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  XServer x;
  if (!StartXvfb(x, "320x240x24")) {
    std::fprintf(stderr, "x_harness_probe: %s\n", x.error.c_str());
    return 1;
  }
  RunningChild child;
  std::thread([&] { child = SpawnChild({"sleep", "600"}, x); }).join();
  std::printf("server %d\nchild %d\nready\n", static_cast<int>(x.pid), static_cast<int>(child.pid));
  std::fflush(stdout);
  for (;;) pause();
}
