// OpenGL drawn by the processor instead of a graphics chip: Mesa's llvmpipe and softpipe (and
// its older swrast). There the CRT shader costs about twice the board's whole frame period in
// processor time and even SDL's OpenGL renderer more than half of it, while SDL's software
// renderer copies the picture for a tenth; the presenter therefore avoids OpenGL on such a
// driver.
#pragma once

#include <string>
#include <string_view>

// Whether a GL_RENDERER string names a software rasteriser.
bool is_software_gl(std::string_view renderer);

// GL_RENDERER of the current OpenGL context; empty when there is none.
std::string current_gl_renderer();
