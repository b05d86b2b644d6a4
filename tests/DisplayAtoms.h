// What the tests ask of the display outside the framework, through a connection of their own
// (DisplayAtoms.cpp, compiled apart because it needs Xlib's headers).
#pragma once

#include <cstdint>
#include <vector>

unsigned long windowOwnerOf (unsigned long window);
bool sendKeyEventToWindow (unsigned long window, unsigned long keySymbol, bool press, unsigned int modifierState);
unsigned long openWindowOfProcess (unsigned long process, const char* name);
unsigned long openWindowOfAnotherProgram();
unsigned long openWindowOfTheHost();
void closeWindowOfAnotherProgram (unsigned long window);
bool giveWindowTheFocus (unsigned long window);
unsigned long windowWithTheFocus();
bool sendKeyToWindow (unsigned long window, unsigned long keySymbol);
void exposeWindow (unsigned long window);
std::vector<std::uint32_t> windowPixels (unsigned long window, int x, int y, int width, int height);
