#pragma once
// Where a window opens beside the main window: on the same screen, clear of the main window
// where the screen has room, never over the button that must stay in reach; where the screen
// is too narrow for both, as big as it can be off that button, covering the least of the main
// window at that size.

#include <QRect>
#include <QSize>

// The frame rectangle for a window whose frame would be wanted big and may shrink to minimum,
// beside main (its frame) on a screen whose available area is screen; keepFree is the part of
// the main window never to be covered (in screen coordinates).
QRect PlaceBeside(const QRect& main, const QRect& keepFree, const QRect& screen, QSize wanted, QSize minimum);
