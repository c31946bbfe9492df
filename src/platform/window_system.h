#pragma once

// Whether Qt runs on a Wayland compositor, which places windows itself and whose connection Qt
// may hang tearing down.
bool on_wayland();

// Has Qt's X11 backing store send its frames through the X connection, not shared memory, unless
// the user has chosen (QT_XCB_NO_MITSHM set to anything). Before Qt starts.
void send_x11_frames_through_the_connection();
