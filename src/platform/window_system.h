#pragma once

// Whether Qt runs on a Wayland compositor, which places windows itself and whose connection Qt
// may hang tearing down.
bool on_wayland();
