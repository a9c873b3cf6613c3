/*
 * Sets up the arguments and all units, then runs the show, which ends through SysExit and never
 * returns.
 */
#include "demo.h"

int main(int argc, char** argv) {
  LoadUnits(argc, argv);
  DemoMain();
}
