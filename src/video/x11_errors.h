// Xlib ends the process on any protocol error nobody said to expect. An X server that refuses
// OpenGL (indirect GLX, which servers disable by default, asked for with LIBGL_ALWAYS_INDIRECT)
// answers SDL's first GLX request with such an error before SDL can look: with this handler in
// place the error is passed over, OpenGL then fails the ordinary way and the presenter falls
// back to the SDL renderer instead of the program dying.
#pragma once

// Installs the handler when SDL's video driver is X11 (after SDL_Init); does nothing otherwise.
void keep_running_on_x_errors();
