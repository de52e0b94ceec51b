#include "platform/gl/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/gl/icons.h"
#include "platform/gl/mesh_data.h"
#include "platform/gl/texture_gen.h"
#include "platform/gl/ui_layout.h"
#include "platform/ui/widgets.h"

namespace sky {
namespace {

constexpr glm::vec3 sky_colour{0.55f, 0.76f, 0.93f};
constexpr glm::vec3 light_towards = {-0.35f, 0.85f,
                                     -0.40f};  // from the upper left, behind the camera
constexpr glm::vec3 slider_track{0.0f};

// Each shader comes in two builds, with and without a texture: software rasterisers pay for
// every texture read, and most surfaces are plain colour. Light is worked out per vertex for the
// same reason; the meshes are low and their faces flat or gently curved.
const char* mesh_vs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in float a_shade;
// Per instance: every copy of a mesh in a frame is one draw.
layout(location = 4) in mat4 a_model;
layout(location = 8) in mat3 a_normal_matrix;
layout(location = 11) in vec3 a_colour;
layout(location = 12) in vec4 a_flash;  // a colour laid over the lit surface, by its alpha
uniform mat4 u_view_proj;
uniform vec3 u_light;
out vec3 v_lit;        // the surface colour lit, times what the flash leaves of it
out vec3 v_flash;
out vec2 v_uv;
void main() {
    vec3 n = normalize(a_normal_matrix * a_normal);
    vec3 ambient = mix(vec3(0.30, 0.28, 0.26), vec3(0.52, 0.56, 0.62), n.y * 0.5 + 0.5);
    float diffuse = max(dot(n, u_light), 0.0);
    v_lit = a_colour * a_shade * (ambient + vec3(0.62) * diffuse) * (1.0 - a_flash.a);
    v_flash = a_flash.rgb * a_flash.a;
    v_uv = a_uv;
    gl_Position = u_view_proj * a_model * vec4(a_position, 1.0);
}
)";

const char* mesh_fs = R"(
precision mediump float;
in vec3 v_lit;
in vec3 v_flash;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
#ifdef TEXTURED
    o_colour = vec4(v_lit * texture(u_texture, v_uv).rgb + v_flash, 1.0);
#else
    o_colour = vec4(v_lit + v_flash, 1.0);
#endif
}
)";

const char* quad_vs = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
uniform mat4 u_transform;
out vec2 v_uv;
out vec4 v_colour;
void main() {
    v_uv = a_uv;
    v_colour = a_colour;
    gl_Position = u_transform * vec4(a_position, 1.0);
}
)";

const char* quad_fs = R"(
precision mediump float;
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
#ifdef TEXTURED
    o_colour = texture(u_texture, v_uv) * v_colour;
#else
    o_colour = v_colour;
#endif
}
)";

struct QuadVertex {
    float position[3];
    float uv[2];
    float colour[4];
};

// Quads sharing textures, drawn in the order they were added; texture 0 is plain colour.
struct QuadBatch {
    struct Run {
        GLuint texture;
        GLsizei first, count;
    };
    std::vector<QuadVertex> vertices;
    std::vector<Run> runs;

    void clear() {
        vertices.clear();
        runs.clear();
    }
    // Corners in order: top-left, top-right, bottom-right, bottom-left.
    void add(GLuint texture, const glm::vec3 (&p)[4], glm::vec2 uv0, glm::vec2 uv1, glm::vec4 c) {
        if (runs.empty() || runs.back().texture != texture)
            runs.push_back({texture, GLsizei(vertices.size()), 0});
        const glm::vec2 uv[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
        for (int i : {0, 1, 2, 0, 2, 3})
            vertices.push_back(
                {{p[i].x, p[i].y, p[i].z}, {uv[i].x, uv[i].y}, {c.r, c.g, c.b, c.a}});
        runs.back().count += 6;
    }
    // A plain rectangle shading from `upper` along its top edge to `lower` along its bottom.
    void gradient(const glm::vec3 (&p)[4], glm::vec4 upper, glm::vec4 lower) {
        if (runs.empty() || runs.back().texture != 0)
            runs.push_back({0, GLsizei(vertices.size()), 0});
        for (int i : {0, 1, 2, 0, 2, 3}) {
            const glm::vec4 c = i < 2 ? upper : lower;
            vertices.push_back({{p[i].x, p[i].y, p[i].z}, {0, 0}, {c.r, c.g, c.b, c.a}});
        }
        runs.back().count += 6;
    }
    void fill(glm::vec2 a, glm::vec2 b, glm::vec4 c) { add_rect(0, a, b, {0, 0}, {0, 0}, c); }
    void add_rect(GLuint texture, glm::vec2 a, glm::vec2 b, glm::vec2 uv0, glm::vec2 uv1,
                  glm::vec4 c) {
        const glm::vec3 p[4] = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}};
        add(texture, p, uv0, uv1, c);
    }
};

GLuint compile(GLenum kind, const char* header, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* parts[] = {header, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error += log;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, bool textured, std::string& error) {
    const char* header = textured ? "#version 300 es\n#define TEXTURED\n" : "#version 300 es\n";
    GLuint p = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, header, vs, error),
           f = compile(GL_FRAGMENT_SHADER, header, fs, error);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error += log;
    }
    return p;
}

// A texture's levels, made here by averaging 2x2 texels a level at a time: a software
// rasteriser's own mipmap generation compiles shaders of its own for it and took 25 MB of
// memory for the font's atlas. `channels` bytes a texel, of the GL's `format`; each level is
// uploaded as it is made, the largest first, so only two are ever held here.
void upload_levels(std::vector<uint8_t> level, int w, int h, int channels, GLenum format,
                   bool mipmaps) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int index = 0;
    for (;; ++index) {
        glTexImage2D(GL_TEXTURE_2D, index, GLint(format == GL_RGBA ? GL_RGBA8 : format), w, h, 0,
                     format, GL_UNSIGNED_BYTE, level.data());
        if (!mipmaps || (w == 1 && h == 1)) break;
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        std::vector<uint8_t> next(size_t(nw) * size_t(nh) * size_t(channels));
        auto at = [&](int x, int y, int c) {
            const size_t texel =
                size_t(std::min(h - 1, y)) * size_t(w) + size_t(std::min(w - 1, x));
            return int(level[texel * size_t(channels) + size_t(c)]);
        };
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < channels; ++c)
                    next[(size_t(y) * size_t(nw) + size_t(x)) * size_t(channels) + size_t(c)] =
                        uint8_t((at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                 at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c) + 2) /
                                4);
        level.swap(next);
        w = nw;
        h = nh;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, index);
}

GLuint upload_texture(Pixels px, bool mipmaps) {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    upload_levels(std::move(px.rgba), px.width, px.height, 4, GL_RGBA, mipmaps);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return t;
}

// The font's coverage as luminance-alpha, white where it covers: half the memory of RGBA, and
// WebGL 2 has the format too.
GLuint upload_atlas(std::vector<uint8_t> coverage) {
    std::vector<uint8_t> la(coverage.size() * 2, 255);
    for (size_t i = 0; i < coverage.size(); ++i) la[i * 2 + 1] = coverage[i];
    coverage = {};
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    upload_levels(std::move(la), Font::atlas_width, Font::atlas_height, 2, GL_LUMINANCE_ALPHA,
                  true);
    // Between two mipmap sizes, so small texts stay sharp without shimmering.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Visits the objects active in hierarchy, depth-first in hierarchy order.
void each_active(const Scene& scene, const std::function<void(Object&)>& fn) {
    std::function<void(Object&)> walk = [&](Object& o) {
        if (!o.active_self()) return;
        fn(o);
        for (int i = 0; i < o.child_count(); ++i) walk(*o.child(i));
    };
    for (const auto& root : scene.roots()) walk(*root);
}

glm::vec4 scaled(glm::vec4 c, float rgb, float alpha) { return {glm::vec3(c) * rgb, c.a * alpha}; }

// How long the triggered motions last, in seconds, and the shape of each.
constexpr float swing_time = 0.45f, flash_time = 0.4f, fall_time = 0.6f;
constexpr float bob_rate = 14.0f;  // radians a second: about two steps a second
constexpr glm::vec4 hit_colour{1.0f, 0.15f, 0.1f, 0.65f};
constexpr glm::vec3 ash{0.46f, 0.46f, 0.48f};  // what a knocked-out pawn greys to
constexpr float shadow_alpha = 0.42f;          // of a blob shadow at its middle
constexpr glm::vec3 model_foot{0, -0.5f, 0};   // meshes fit the unit cube: the base of a model

// What a pawn's Animator has shown so far, advanced once a frame drawn.
struct Pose {
    int attacks = 0, damages = 0;                  // trigger counts seen
    float walking = 0;                             // 0 standing to 1 walking, eased
    float phase = 0;                               // of the walk's bob
    float fallen = 0;                              // 0 upright to 1 lying
    float swing = swing_time, flash = flash_time;  // seconds since the last trigger
    bool seen = false;                             // in the frame being drawn

    // First sight: the pose the parameters hold now, without replaying old triggers.
    void meet(const Animator& a) {
        attacks = a.trigger_count("attack");
        damages = a.trigger_count("damage");
        walking = a.get_bool("run") ? 1 : 0;
        fallen = a.get_bool("dead") ? 1 : 0;
    }
    void advance(const Animator& a, float dt) {
        auto count = [](int now, int& seen_count, float& since) {
            if (now > seen_count) since = 0;
            seen_count = now;  // a new scene at the same address counts from 0 again
        };
        swing += dt;
        flash += dt;
        count(a.trigger_count("attack"), attacks, swing);
        count(a.trigger_count("damage"), damages, flash);
        const bool run = a.get_bool("run"), dead = a.get_bool("dead");
        walking = std::clamp(walking + (run ? dt : -dt) * 6, 0.0f, 1.0f);
        phase = walking > 0 ? phase + dt * bob_rate : 0;
        fallen = std::clamp(fallen + (dead ? dt : -dt) / fall_time, 0.0f, 1.0f);
    }

    // The motion in the model's own space: bob and lean, forward swing, fall, all about its foot.
    glm::mat4 motion() const {
        auto about_foot = [](const glm::mat4& m) {
            return glm::translate(glm::mat4(1.0f), model_foot) * m *
                   glm::translate(glm::mat4(1.0f), -model_foot);
        };
        const float lift = 0.12f * walking * std::abs(std::sin(phase));
        const float lean = 8.0f * walking;
        const float s = swing < swing_time ? std::sin(glm::pi<float>() * swing / swing_time) : 0;
        const float fall = 90.0f * fallen * fallen;  // falls faster as it goes
        // A hit shakes the model side to side, dying away with the flash.
        const float shake =
            flash < flash_time ? 0.07f * (1 - flash / flash_time) * std::sin(flash * 55.0f) : 0;
        glm::mat4 m =
            glm::rotate(glm::mat4(1.0f), glm::radians(fall + lean + 35.0f * s), glm::vec3(1, 0, 0));
        m = glm::translate(glm::mat4(1.0f), glm::vec3(shake, lift, 0.25f * s)) * about_foot(m);
        return m;
    }
    float flash_strength() const {
        return flash < flash_time ? hit_colour.a * (1 - flash / flash_time) : 0;
    }
};

// What a model inherits from the animated object above it.
struct Tint {
    float flash = 0;  // the hit colour's share
    float grey = 0;   // 0 its own colours to 1 ash
};

struct MeshProgram {
    GLuint id = 0;
    GLint view_proj, light, texture;
    void load(bool textured, std::string& error) {
        id = link(mesh_vs, mesh_fs, textured, error);
        view_proj = glGetUniformLocation(id, "u_view_proj");
        light = glGetUniformLocation(id, "u_light");
        texture = glGetUniformLocation(id, "u_texture");
    }
};

struct QuadProgram {
    GLuint id = 0;
    GLint transform, texture;
    void load(bool textured, std::string& error) {
        id = link(quad_vs, quad_fs, textured, error);
        transform = glGetUniformLocation(id, "u_transform");
        texture = glGetUniformLocation(id, "u_texture");
    }
};

}  // namespace

struct Renderer::Impl {
    explicit Impl(Log& log) : log(log) {}
    Log& log;
    Font font;
    MeshProgram mesh_plain, mesh_textured;
    QuadProgram quad_plain, quad_textured;
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    std::unordered_map<std::string, Mesh> meshes;
    // An opaque mesh to draw, sorted nearest first so the depth test spares hidden pixels.
    struct Item {
        const Mesh* mesh;
        GLuint texture;  // 0: plain colour
        glm::mat4 model;
        glm::vec3 colour;
        glm::vec4 overlay;  // a colour laid over it, by alpha
        float depth;        // of its far side from the eye
    };
    std::vector<Item> items;
    // What a mesh's copy carries to the vertex shader, as attributes 4 to 12.
    struct Instance {
        glm::mat4 model;
        glm::mat3 normal_matrix;
        glm::vec3 colour;
        glm::vec4 overlay;
    };
    static_assert(sizeof(Instance) == 32 * sizeof(float), "packed as the attributes read it");
    GLuint instance_vbo = 0;
    std::vector<Instance> instances;  // one group's, reused from draw to draw
    // Scratch of draw_items: each kind's first item and last item + 1, each item's next of its
    // kind + 1 (0: none).
    std::vector<std::pair<size_t, size_t>> groups;
    std::vector<size_t> next_of_kind;
    QuadBatch shadows;
    std::unordered_map<std::string, GLuint> textures;  // by name; "" is plain white
    GLuint atlas = 0;
    GLuint quad_vao = 0, quad_vbo = 0;
    size_t quad_capacity = 0;
    QuadBatch batch;
    std::set<std::string> reported;  // names already logged as unknown
    int draw_calls = 0;
    std::unordered_map<const Animator*, Pose> poses;
    const Scene* posed_scene = nullptr;
    int64_t posed_loads = -1;
    // The frame being drawn: the camera's transform while it has one, pixels for the UI.
    std::optional<glm::mat4> view_proj;
    glm::mat4 pixels{1.0f};
    float dt = 0;
    // The reduced world target of a frame drawn at a world scale under 1.
    GLuint world_fbo = 0, world_colour = 0, world_depth = 0;
    glm::ivec2 world_size{0};

    void bind_world_target(glm::ivec2 size) {
        if (!world_fbo) {
            glGenFramebuffers(1, &world_fbo);
            glGenTextures(1, &world_colour);
            glGenRenderbuffers(1, &world_depth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, world_fbo);
        if (size != world_size) {
            world_size = size;
            glBindTexture(GL_TEXTURE_2D, world_colour);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   world_colour, 0);
            glBindRenderbuffer(GL_RENDERBUFFER, world_depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                      world_depth);
        }
    }

    // The multisampled world target of an anti-aliased frame, resolved into the frame's target.
    // Its colour takes the target's format: a multisampled resolve copies between identical
    // formats only.
    GLint samples = 0;  // the most the GL offers, at most 4; 0: no anti-aliasing
    GLuint ms_fbo = 0, ms_colour = 0, ms_depth = 0;
    glm::ivec2 ms_size{0};
    GLenum ms_format = 0;
    bool ms_checked = false;  // the first resolve into this target went through

    static GLenum colour_format(GLint target) {
        GLint alpha = 0;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER,
                                              target ? GL_COLOR_ATTACHMENT0 : GL_BACK,
                                              GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
        return alpha > 0 ? GL_RGBA8 : GL_RGB8;
    }
    void bind_multisampled_target(glm::ivec2 size, GLenum format) {
        if (!ms_fbo) {
            glGenFramebuffers(1, &ms_fbo);
            glGenRenderbuffers(1, &ms_colour);
            glGenRenderbuffers(1, &ms_depth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, ms_fbo);
        if (size == ms_size && format == ms_format) return;
        ms_size = size;
        ms_format = format;
        ms_checked = false;
        glBindRenderbuffer(GL_RENDERBUFFER, ms_colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ms_colour);
        glBindRenderbuffer(GL_RENDERBUFFER, ms_depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x,
                                         size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ms_depth);
    }
    // Frames drawn without anti-aliasing give its buffers back: four samples of a phone's
    // screen are over 60 MB.
    void drop_multisampled_target() {
        if (!ms_fbo) return;
        glDeleteFramebuffers(1, &ms_fbo);
        glDeleteRenderbuffers(1, &ms_colour);
        glDeleteRenderbuffers(1, &ms_depth);
        ms_fbo = ms_colour = ms_depth = 0;
        ms_size = {0, 0};
    }

    void report_once(const std::string& what) {
        if (reported.insert(what).second) log.warning("render: " + what);
    }

    GLuint texture(const std::string& name) {
        auto it = textures.find(name);
        if (it != textures.end()) return it->second;
        Pixels px;
        if (name.empty()) {
            px.width = px.height = 1;
            px.rgba = {255, 255, 255, 255};
        } else {
            px = make_icon(name).value_or(Pixels{});
            if (px.rgba.empty()) px = make_texture(name);
        }
        return textures[name] = upload_texture(px, !name.empty());
    }

    void draw_quads(const glm::mat4& transform) {
        if (batch.vertices.empty()) return;
        for (const QuadProgram* p : {&quad_plain, &quad_textured}) {
            glUseProgram(p->id);
            glUniformMatrix4fv(p->transform, 1, GL_FALSE, glm::value_ptr(transform));
            glUniform1i(p->texture, 0);
        }
        glBindVertexArray(quad_vao);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        size_t bytes = batch.vertices.size() * sizeof(QuadVertex);
        if (bytes > quad_capacity) {
            quad_capacity = std::max(bytes, quad_capacity * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quad_capacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), batch.vertices.data());
        glActiveTexture(GL_TEXTURE0);
        for (const auto& run : batch.runs) {
            glUseProgram(run.texture ? quad_textured.id : quad_plain.id);
            if (run.texture) glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawArrays(GL_TRIANGLES, run.first, run.count);
            ++draw_calls;
        }
        batch.clear();
    }

    void begin_meshes();
    void point_instances();
    void end_meshes();
    void draw_models(const Object& o, const glm::mat4& moved, Tint tint);
    void draw_ui_models(const Object& element);
    void add_mesh(const Object& o, const MeshRenderer& r, const glm::mat4& model, Tint tint);
    void add_shadow(const MeshRenderer& r, const glm::mat4& model);
    void draw_items();
    void add_sky(const Object& eye);
    void add_world_texts(const Scene& scene, const Camera& camera);
    void add_ui(const Scene& scene, const Frame& frame);
    void add_text(const std::vector<ColouredChar>& text, float size_px, const ScreenRect& r);
    void add_card(const ModalCard& card);
    void add_notice(const Notice& notice);
};

Renderer::Renderer(Log& log, const std::string& font_path) : impl_(std::make_unique<Impl>(log)) {
    Impl& m = *impl_;
    std::string error;
    m.mesh_plain.load(false, error);
    m.mesh_textured.load(true, error);
    m.quad_plain.load(false, error);
    m.quad_textured.load(true, error);
    if (!error.empty()) log.error("render: shaders: " + error);
    glGetIntegerv(GL_MAX_SAMPLES, &m.samples);
    m.samples = std::min(m.samples, 4);

    glGenBuffers(1, &m.instance_vbo);
    for (std::string_view name : mesh_names()) {
        MeshData data = *make_mesh(name);
        Impl::Mesh mesh;
        glGenVertexArrays(1, &mesh.vao);
        glBindVertexArray(mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &mesh.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              (void*)offsetof(MeshVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              (void*)offsetof(MeshVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, uv));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, shade));
        m.point_instances();
        mesh.count = GLsizei(data.indices.size());
        m.meshes[std::string(name)] = mesh;
    }

    glGenVertexArrays(1, &m.quad_vao);
    glBindVertexArray(m.quad_vao);
    glGenBuffers(1, &m.quad_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.quad_vbo);
    const GLsizei stride = sizeof(QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(QuadVertex, colour));
    glBindVertexArray(0);

    if (std::string why; !m.font.load(font_path, why)) log.error("render: font: " + why);
    m.atlas = m.font.loaded() ? upload_atlas(m.font.take_atlas()) : m.texture("");
}

Renderer::~Renderer() {
    Impl& m = *impl_;
    for (auto& [name, mesh] : m.meshes) {
        glDeleteBuffers(1, &mesh.vbo);
        glDeleteBuffers(1, &mesh.ibo);
        glDeleteVertexArrays(1, &mesh.vao);
    }
    for (auto& [name, t] : m.textures) glDeleteTextures(1, &t);
    if (m.font.loaded()) glDeleteTextures(1, &m.atlas);
    glDeleteBuffers(1, &m.quad_vbo);
    glDeleteBuffers(1, &m.instance_vbo);
    glDeleteVertexArrays(1, &m.quad_vao);
    m.drop_multisampled_target();
    if (m.world_fbo) {
        glDeleteFramebuffers(1, &m.world_fbo);
        glDeleteTextures(1, &m.world_colour);
        glDeleteRenderbuffers(1, &m.world_depth);
    }
    for (GLuint p : {m.mesh_plain.id, m.mesh_textured.id, m.quad_plain.id, m.quad_textured.id})
        glDeleteProgram(p);
}

void Renderer::Impl::add_mesh(const Object& o, const MeshRenderer& r, const glm::mat4& model,
                              Tint tint) {
    auto mesh = meshes.find(r.mesh);
    if (mesh == meshes.end()) {
        report_once("no mesh named \"" + r.mesh + "\" (on " + o.path() + ")");
        return;
    }
    const GLuint tex = r.texture.name.empty() ? 0 : texture(r.texture.name);
    glm::vec3 colour = r.color;
    glm::vec4 overlay(hit_colour.r, hit_colour.g, hit_colour.b, tint.flash);
    if (tint.grey > 0) {
        // Plain colours go grey outright; a texture's show through a grey veil.
        colour = glm::mix(colour, ash * (0.6f + 0.5f * glm::dot(colour, {0.3f, 0.59f, 0.11f})),
                          tint.grey);
        if (tex && tint.flash <= 0) overlay = glm::vec4(ash, 0.6f * tint.grey);
    }
    const glm::vec4 eye = *view_proj * model[3];
    const float reach =
        0.5f * std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                         glm::length(glm::vec3(model[2]))});
    items.push_back({&mesh->second, tex, model, colour, overlay, eye.w + reach});
}

// A "blob": the plane of its object, shaded with a soft round shadow.
void Renderer::Impl::add_shadow(const MeshRenderer& r, const glm::mat4& model) {
    const glm::vec3 c(model[3]), u = glm::vec3(model[0]) * 0.5f, v = glm::vec3(model[2]) * 0.5f;
    const glm::vec3 p[4] = {c - u + v, c + u + v, c + u - v, c - u - v};
    shadows.add(texture("blob"), p, {0, 0}, {1, 1}, glm::vec4(r.color, shadow_alpha));
}

// The bound vertex array reads attributes 4 to 12 from the instance buffer, one step a copy.
void Renderer::Impl::point_instances() {
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    const GLsizei stride = sizeof(Instance);
    auto attribute = [&](GLuint at, GLint size, size_t offset) {
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, size, GL_FLOAT, GL_FALSE, stride, (void*)offset);
        glVertexAttribDivisor(at, 1);
    };
    for (GLuint c = 0; c < 4; ++c)
        attribute(4 + c, 4, offsetof(Instance, model) + c * sizeof(glm::vec4));
    for (GLuint c = 0; c < 3; ++c)
        attribute(8 + c, 3, offsetof(Instance, normal_matrix) + c * sizeof(glm::vec3));
    attribute(11, 3, offsetof(Instance, colour));
    attribute(12, 4, offsetof(Instance, overlay));
}

// Nearest first, so the depth test spares hidden pixels; every copy of one mesh with one texture
// goes in a single instanced draw, at the place of its nearest copy. A draw costs a browser far
// more than a copy does.
void Renderer::Impl::draw_items() {
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.depth < b.depth; });
    groups.clear();
    std::vector<size_t>& next = next_of_kind;
    next.assign(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
            return items[g.first].mesh == items[i].mesh &&
                   items[g.first].texture == items[i].texture;
        });
        if (same == groups.end()) {
            groups.push_back({i, i + 1});
        } else {
            next[same->second - 1] = i + 1;
            same->second = i + 1;
        }
    }
    const MeshProgram* used = nullptr;
    for (const auto& [first, last] : groups) {
        const Item& kind = items[first];
        instances.clear();
        for (size_t i = first + 1; i != 0; i = next[i - 1]) {
            const Item& it = items[i - 1];
            instances.push_back({it.model, glm::transpose(glm::inverse(glm::mat3(it.model))),
                                 it.colour, it.overlay});
        }
        const MeshProgram& p = kind.texture ? mesh_textured : mesh_plain;
        if (&p != used) glUseProgram(p.id), used = &p;
        if (kind.texture) glBindTexture(GL_TEXTURE_2D, kind.texture);
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)),
                     instances.data(), GL_STREAM_DRAW);
        glBindVertexArray(kind.mesh->vao);
        glDrawElementsInstanced(GL_TRIANGLES, kind.mesh->count, GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(instances.size()));
        ++draw_calls;
    }
    items.clear();
}

// From the top of the screen down to the horizon, the line the ground's far edge runs
// towards: the point far ahead of the eye, level with it.
void Renderer::Impl::add_sky(const Object& eye) {
    const Sky* sky = eye.get<Sky>();
    if (!sky || !view_proj) return;
    glm::vec3 ahead = eye.rotation() * glm::vec3(0, 0, 1);
    ahead.y = 0;
    float horizon = -1;  // in clip space, y up
    if (glm::length(ahead) > 1e-3f) {
        const glm::vec4 h =
            *view_proj * glm::vec4(eye.position() + glm::normalize(ahead) * 500.0f, 1);
        if (h.w > 0) horizon = std::clamp(h.y / h.w, -1.0f, 1.0f);
    }
    if (horizon >= 1) return;
    const glm::vec3 p[4] = {{-1, 1, 0}, {1, 1, 0}, {1, horizon, 0}, {-1, horizon, 0}};
    batch.gradient(p, glm::vec4(sky->top, 1), glm::vec4(sky->horizon, 1));
}

void Renderer::Impl::begin_meshes() {
    for (const MeshProgram* p : {&mesh_plain, &mesh_textured}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->view_proj, 1, GL_FALSE, glm::value_ptr(*view_proj));
        glUniform3fv(p->light, 1, glm::value_ptr(glm::normalize(light_towards)));
        glUniform1i(p->texture, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Meshes are closed or seen from one side, wound counter-clockwise from outside; the
    // left-handed projection mirrors that to clockwise on screen. Skipping the far sides saves a
    // software rasteriser a fifth of a frame.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
}

// The opaque meshes gathered, then the shadows over them: blended, tested against what stands
// on them, writing no depth.
void Renderer::Impl::end_meshes() {
    draw_items();
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (shadows.vertices.empty()) return;
    glDepthMask(GL_FALSE);
    std::swap(batch, shadows);
    draw_quads(*view_proj);
    std::swap(batch, shadows);
    glDepthMask(GL_TRUE);
}

// The meshes of a subtree; `moved` carries the animated objects' motion down to what they hold,
// in world space. A UI rectangle's subtree belongs to the UI pass.
void Renderer::Impl::draw_models(const Object& o, const glm::mat4& moved, Tint tint) {
    if (!o.active_self() || o.get<UiRect>()) return;
    glm::mat4 here = moved;
    if (const Animator* a = o.get<Animator>()) {
        auto [it, fresh] = poses.try_emplace(a);
        Pose& pose = it->second;
        if (fresh)
            pose.meet(*a);
        else if (!pose.seen)
            pose.advance(*a, dt);
        pose.seen = true;
        const glm::mat4 w = o.world_matrix();
        here = moved * w * pose.motion() * glm::inverse(w);
        tint.flash = std::max(tint.flash, pose.flash_strength());
        tint.grey = std::max(tint.grey, pose.fallen);
    }
    if (const MeshRenderer* r = o.get<MeshRenderer>(); r) {
        if (r->mesh == "blob")
            add_shadow(*r, here * o.world_matrix());
        else
            add_mesh(o, *r, here * o.world_matrix(), tint);
    }
    for (int i = 0; i < o.child_count(); ++i) draw_models(*o.child(i), here, tint);
}

static bool holds_meshes(const Object& o) {
    if (!o.active_self()) return false;
    if (o.get<MeshRenderer>()) return true;
    for (int i = 0; i < o.child_count(); ++i)
        if (holds_meshes(*o.child(i))) return true;
    return false;
}

// Models held by a UI element (a skin in the inventory) show over it and under what follows it:
// the UI drawn so far goes out first, and they get a depth buffer of their own.
void Renderer::Impl::draw_ui_models(const Object& element) {
    if (!view_proj) return;
    for (int i = 0; i < element.child_count(); ++i) {
        const Object& c = *element.child(i);
        if (c.get<UiRect>() || !holds_meshes(c)) continue;
        draw_quads(pixels);
        glClear(GL_DEPTH_BUFFER_BIT);
        begin_meshes();
        draw_models(c, glm::mat4(1.0f), {});
        end_meshes();
        glDisable(GL_DEPTH_TEST);
    }
}

void Renderer::Impl::add_world_texts(const Scene& scene, const Camera& camera) {
    const glm::quat cam = camera.object().rotation();
    const glm::vec3 right = cam * glm::vec3(1, 0, 0), up = cam * glm::vec3(0, 1, 0);
    each_active(scene, [&](Object& o) {
        const Text3D* t = o.get<Text3D>();
        if (!t || t->text.empty()) return;
        glm::mat4 m = o.world_matrix();
        float height = t->font_size * glm::length(glm::vec3(m[1]));
        TextBlock block = font.layout(parse_rich_text(t->text, glm::vec4(1.0f)), height, 0);
        const float opacity = std::clamp(t->opacity, 0.0f, 1.0f);
        glm::vec3 origin = glm::vec3(m[3]) - right * (block.size.x / 2) + up * (block.size.y / 2);
        auto at = [&](glm::vec2 p) { return origin + right * p.x - up * p.y; };
        // A dark copy a little down and right first, so light digits read on light ground.
        const glm::vec2 shadow(height * 0.05f, height * 0.05f);
        for (int pass = 0; pass < 2; ++pass)
            for (const LaidOutGlyph& g : block.glyphs) {
                glm::vec2 d = pass == 0 ? shadow : glm::vec2(0.0f);
                glm::vec4 c = pass == 0 ? glm::vec4(0, 0, 0, 0.6f * g.colour.a) : g.colour;
                c.a *= opacity;
                const glm::vec3 p[4] = {at(g.p0 + d), at({g.p1.x + d.x, g.p0.y + d.y}),
                                        at(g.p1 + d), at({g.p0.x + d.x, g.p1.y + d.y})};
                batch.add(atlas, p, g.uv0, g.uv1, c);
            }
    });
}

void Renderer::Impl::add_text(const std::vector<ColouredChar>& text, float size_px,
                              const ScreenRect& r) {
    TextBlock block = font.layout(text, size_px, r.size().x);
    // A word wider than its box is drawn smaller, whole, rather than spilling into its
    // neighbours.
    const float fit = block.size.x > r.size().x && block.size.x > 0 ? r.size().x / block.size.x : 1;
    glm::vec2 origin = (r.min + r.max - block.size * fit) * 0.5f;
    for (const LaidOutGlyph& g : block.glyphs)
        batch.add_rect(atlas, origin + g.p0 * fit, origin + g.p1 * fit, g.uv0, g.uv1, g.colour);
}

void Renderer::Impl::add_card(const ModalCard& c) {
    batch.fill(c.shade.min, c.shade.max, {0, 0, 0, 0.6f});
    batch.fill(c.panel.min, c.panel.max, {0.97f, 0.95f, 0.88f, 1});
    const glm::vec4 ink{0.15f, 0.15f, 0.2f, 1};
    add_text(parse_rich_text(c.title_text, ink), c.title_px, c.title);
    add_text(parse_rich_text(c.body_text, ink), c.body_px, c.body);
    const glm::vec4 button =
        c.button_enabled ? glm::vec4(0.22f, 0.47f, 0.88f, 1) : glm::vec4(0.55f, 0.57f, 0.62f, 1);
    batch.fill(c.button.min, c.button.max, button);
    add_text(parse_rich_text(c.button_text, glm::vec4(1.0f)), c.body_px, c.button);
}

void Renderer::Impl::add_notice(const Notice& n) {
    batch.fill(n.panel.min, n.panel.max, {0.12f, 0.1f, 0.12f, 0.88f});
    add_text(parse_rich_text(n.message, {1.0f, 0.9f, 0.55f, 1}), n.text_px, n.text);
}

void Renderer::Impl::add_ui(const Scene& scene, const Frame& frame) {
    const glm::vec2 screen(float(frame.width), float(frame.height));
    for (const UiElement& e : layout_ui(scene, screen)) {
        const ScreenRect& r = e.screen;
        // Buttons darken while held and fade when they take no presses.
        float shade = 1, fade = 1;
        if (const Button* b = e.object->get<Button>()) {
            if (!b->interactable || b->dimmed)
                shade = 0.6f, fade = 0.6f;
            else if (e.object == frame.pressed)
                shade = 0.72f;
        }
        if (const Image* img = e.object->get<Image>()) {
            glm::vec4 tint = e.rect->color.a > 0 ? e.rect->color : glm::vec4(1.0f);
            batch.add_rect(texture(img->sprite), r.min, r.max, {0, 0}, {1, 1},
                           scaled(tint, shade, fade));
        } else if (e.rect->color.a > 0) {
            batch.fill(r.min, r.max, scaled(e.rect->color, shade, fade));
        }
        if (const Slider* sl = e.object->get<Slider>()) {
            if (e.rect->color.a <= 0) batch.fill(r.min, r.max, glm::vec4(slider_track, 0.45f));
            float v = std::clamp(sl->value, 0.0f, 1.0f);
            batch.fill(r.min, {r.min.x + r.size().x * v, r.max.y}, Slider::fill_colour);
        }
        if (const Text* t = e.object->get<Text>(); t && !t->text().empty())
            add_text(parse_rich_text(t->text(), t->color), t->font_size * e.scale, r);
        draw_ui_models(*e.object);
    }
}

std::string Renderer::gl_renderer() const {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

void Renderer::render(const Scene* scene, const Frame& frame) {
    Impl& m = *impl_;
    m.draw_calls = 0;
    if (scene != m.posed_scene || frame.scene_loads != m.posed_loads) m.poses.clear();
    m.posed_scene = scene;
    m.posed_loads = frame.scene_loads;
    // The world goes to a smaller target when asked, and is stretched over the frame before
    // the UI is drawn at full resolution.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const glm::ivec2 full{frame.width, frame.height};
    const glm::ivec2 world = glm::max(glm::ivec2(glm::vec2(full) * frame.world_scale), 1);
    const bool drawn = scene && full.x > 0 && full.y > 0;
    const bool reduced = drawn && frame.world_scale < 1 && world != full;
    const bool multisampled = drawn && frame.antialias && !reduced && m.samples > 1;
    if (reduced) m.bind_world_target(world);
    if (multisampled)
        m.bind_multisampled_target(full, Impl::colour_format(target));
    else
        m.drop_multisampled_target();
    glViewport(0, 0, reduced ? world.x : full.x, reduced ? world.y : full.y);
    glDepthMask(GL_TRUE);
    const Object* eye = scene ? scene->find_with_tag("MainCamera") : nullptr;
    const Sky* sky = eye ? eye->get<Sky>() : nullptr;
    const glm::vec3 clear = sky ? sky->horizon : sky_colour;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m.view_proj.reset();
    m.dt = frame.dt;
    // Pixels from the top-left corner, y down, to clip space.
    m.pixels = glm::ortho(0.0f, float(frame.width), float(frame.height), 0.0f, -1.0f, 1.0f);
    for (auto& [animator, pose] : m.poses) pose.seen = false;
    if (scene && frame.width > 0 && frame.height > 0) {
        Object* cam_obj = scene->find_with_tag("MainCamera");
        const Camera* camera = cam_obj ? cam_obj->get<Camera>() : nullptr;
        if (camera) {
            // The view as Camera::world_to_screen sees it: +Z forward, Y up, X right.
            glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), cam_obj->position()) *
                                          glm::mat4_cast(cam_obj->rotation()));
            const float aspect = float(frame.width) / float(frame.height);
            glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(camera->vertical_fov(aspect)),
                                                   aspect, camera->near_plane, camera->far_plane);
            m.view_proj = proj * view;
            m.add_sky(*cam_obj);
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            m.draw_quads(glm::mat4(1.0f));
            glDepthMask(GL_TRUE);
            m.begin_meshes();
            for (const auto& root : scene->roots()) m.draw_models(*root, glm::mat4(1.0f), {});
            m.end_meshes();
            glDepthMask(GL_FALSE);
            m.add_world_texts(*scene, *camera);
            m.draw_quads(*m.view_proj);
            glDepthMask(GL_TRUE);
        }
        if (reduced) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m.world_fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
            glBlitFramebuffer(0, 0, world.x, world.y, 0, 0, full.x, full.y, GL_COLOR_BUFFER_BIT,
                              GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
            glViewport(0, 0, full.x, full.y);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        if (multisampled) {
            // Asking for errors waits for the GL (in a browser, for another process): only the
            // first resolve into a new target is checked.
            if (!m.ms_checked)
                while (glGetError() != GL_NO_ERROR) {
                }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m.ms_fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
            glBlitFramebuffer(0, 0, full.x, full.y, 0, 0, full.x, full.y, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
            if (!m.ms_checked && glGetError() != GL_NO_ERROR) {
                m.report_once("the multisampled world cannot be resolved here; no anti-aliasing");
                m.samples = 0;
            }
            m.ms_checked = true;
        }
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        m.add_ui(*scene, frame);
        if (frame.card) m.add_card(*frame.card);
        if (frame.notice) m.add_notice(*frame.notice);
        m.draw_quads(m.pixels);
        glDisable(GL_BLEND);
    }
    std::erase_if(m.poses, [](const auto& p) { return !p.second.seen; });
    glBindVertexArray(0);
    draw_calls_ = m.draw_calls;
}

}  // namespace sky
