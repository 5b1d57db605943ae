#include "video/x11_errors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

namespace {

int pass_over(Display*, XErrorEvent*) { return 0; }

}  // namespace

void keep_running_on_x_errors() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL has loaded Xlib itself; the program does not link it.
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!xlib) return;
    using set_handler_fn = XErrorHandler (*)(XErrorHandler);
    if (auto set_handler = reinterpret_cast<set_handler_fn>(dlsym(xlib, "XSetErrorHandler"))) set_handler(pass_over);
    dlclose(xlib);  // drops only the reference taken here
}
