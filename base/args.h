#pragma once
// The command line, handed over once by the program's entry point before the units initialise.
// Switches are accepted at any position, argument 0 (the program path) included.

void SetArgs(int argc, char** argv);
int ArgCount();                 // argc
const char* Arg(int i);         // "" outside 0..argc-1
bool ArgGiven(const char* a, const char* b);  // some argument equals a or b exactly
