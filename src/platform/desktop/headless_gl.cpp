// The surfaceless EGL context.
#include "platform/desktop/headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace sky {

HeadlessGl::HeadlessGl() {
    auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_display) {
        error_ = "EGL lacks eglGetPlatformDisplayEXT";
        return;
    }
    EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error_ = "no surfaceless EGL display (Mesa's EGL_PLATFORM_SURFACELESS_MESA)";
        return;
    }
    display_ = display;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint config_attrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                   EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, config_attrs, &config, 1, &count) || count == 0) {
        error_ = "no EGL config for OpenGL ES 3";
        return;
    }
    const EGLint context_attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                    EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attrs);
    if (context == EGL_NO_CONTEXT) {
        error_ = "cannot create an OpenGL ES 3.0 context";
        return;
    }
    context_ = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        error_ = "cannot make a surfaceless context current";
}

// The display stays initialised: it is one per process (a later HeadlessGl gets it again),
// and terminating it unloads Mesa's driver, whose lifelong allocations then show up in leak
// checks as leaks of an unknown module.
HeadlessGl::~HeadlessGl() {
    if (!display_) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
}

}  // namespace sky
