#pragma once
// A plain-text record of the client's windows, for following play from outside the process.
// Off unless the environment variable ZQ_WINDOW_TRACE names a file (appended to, one flushed
// line per event):
//     open <label> at=<x>,<y> size=<width>,<height>    a top-level window was put up
//     close <label>                                    a top-level window went
//     place <label> at=<x>,<y> size=<width>,<height>   a window the player held was let go
//                                                      (its place and size as shown then)
//     minimise <label> at=<x>,<y> size=<w>,<h>         a top-level window was minimised to
//                                                      that place and size
//     send <id> length=<n>                             the client sent a packet (id in hex)
//     item <graphic> at=<x>,<y>                        an item shows in an open container
//                                                      window, <x>,<y> a screen point on it
//     fight body=<body>                                the player's combat target is now a
//                                                      mobile of that body (0: none, or one
//                                                      the client does not know)
//     mobile serial=<hex> body=<body> at=<x>,<y>       another mobile came into the world
//                                                      or moved to that tile of it
//     die body=<body>                                  a mobile the client knows died
//     bar body=<body> hits=<hits>/<maximum>            another mobile's health bar shows
//                                                      these hits (drawn anew)
//     frame first                                      the process's first frame was
//                                                      presented
// The label is the window's kind label ("paperdoll gump", "text gump", ...).
#include <cstddef>

#include "platform/types.h"

namespace window_trace {

bool Enabled();
void Opened(const char* label, int x, int y, int width, int height);
void Closed(const char* label);
void Placed(const char* label, int x, int y, int width, int height);
void Minimised(const char* label, int x, int y, int width, int height);
void Sent(const u8* bytes, size_t length);
void ItemShown(u16 graphic, int x, int y);
void Fighting(u16 body);
void MobileAt(u32 serial, u16 body, int x, int y);
void Died(u16 body);
void BarShown(u16 body, unsigned hits, unsigned maximum);
void FirstFramePresented();

}  // namespace window_trace
