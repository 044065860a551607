#pragma once
// The one GL dialect switch: desktop OpenGL 3.3 core natively, OpenGL ES 3.0 (WebGL2) in the
// browser build (HY_GLES). The code keeps to what both accept; the shaders' first line is
// swapped by glslSource.

#include <string>

#ifdef HY_GLES
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

namespace hy::gl {

#ifdef HY_GLES
inline constexpr bool kEs = true;
// GLSL ES wants precision stated; highp for depth compares and world positions.
inline constexpr const char* kVersionLine =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
inline constexpr bool kEs = false;
inline constexpr const char* kVersionLine = "#version 330 core\n";
#endif

// The shader text for this dialect: its "#version 330 core" line replaced.
inline std::string glslSource(const char* src) {
    std::string s = src;
    const std::string desktop = "#version 330 core";
    if (s.compare(0, desktop.size(), desktop) == 0) {
        size_t end = s.find('\n');
        s = kVersionLine + (end == std::string::npos ? std::string() : s.substr(end + 1));
    }
    return s;
}

// A program from a vertex and a fragment shader in this dialect; compile and link errors go
// to the error log (GL_LINK_STATUS says whether it linked).
GLuint linkProgram(const char* vertex, const char* fragment);

} // namespace hy::gl
