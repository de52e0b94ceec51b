#include "platform/gl/renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <set>
#include <unordered_map>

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
constexpr glm::vec4 slider_fill{0.36f, 0.82f, 0.36f, 1.0f};

const char* mesh_vs = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_view_proj;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
out vec3 v_normal;
out vec2 v_uv;
void main() {
    v_normal = u_normal_matrix * a_normal;
    v_uv = a_uv;
    gl_Position = u_view_proj * u_model * vec4(a_position, 1.0);
}
)";

const char* mesh_fs = R"(#version 300 es
precision mediump float;
in vec3 v_normal;
in vec2 v_uv;
uniform sampler2D u_texture;
uniform vec3 u_colour;
uniform vec3 u_light;
out vec4 o_colour;
void main() {
    vec3 n = normalize(v_normal);
    vec3 ambient = mix(vec3(0.30, 0.28, 0.26), vec3(0.52, 0.56, 0.62), n.y * 0.5 + 0.5);
    float diffuse = max(dot(n, u_light), 0.0);
    vec3 albedo = u_colour * texture(u_texture, v_uv).rgb;
    o_colour = vec4(albedo * (ambient + vec3(0.62) * diffuse), 1.0);
}
)";

const char* quad_vs = R"(#version 300 es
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

const char* quad_fs = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in vec4 v_colour;
uniform sampler2D u_texture;
out vec4 o_colour;
void main() {
    o_colour = texture(u_texture, v_uv) * v_colour;
}
)";

struct QuadVertex {
    float position[3];
    float uv[2];
    float colour[4];
};

// Quads sharing textures, drawn in the order they were added.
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
    void add_rect(GLuint texture, glm::vec2 a, glm::vec2 b, glm::vec2 uv0, glm::vec2 uv1,
                  glm::vec4 c) {
        const glm::vec3 p[4] = {{a.x, a.y, 0}, {b.x, a.y, 0}, {b.x, b.y, 0}, {a.x, b.y, 0}};
        add(texture, p, uv0, uv1, c);
    }
};

GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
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

GLuint link(const char* vs, const char* fs, std::string& error) {
    GLuint p = glCreateProgram();
    GLuint v = compile(GL_VERTEX_SHADER, vs, error), f = compile(GL_FRAGMENT_SHADER, fs, error);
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

GLuint upload_texture(const Pixels& px, bool mipmaps) {
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, px.width, px.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 px.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mipmaps ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

// The font's coverage as luminance-alpha, white where it covers: half the memory of RGBA, and
// WebGL 2 has the format too.
GLuint upload_atlas(const std::vector<uint8_t>& coverage) {
    std::vector<uint8_t> la(coverage.size() * 2, 255);
    for (size_t i = 0; i < coverage.size(); ++i) la[i * 2 + 1] = coverage[i];
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, Font::atlas_width, Font::atlas_height, 0,
                 GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, la.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenerateMipmap(GL_TEXTURE_2D);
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

}  // namespace

struct Renderer::Impl {
    Log* log;
    Font font;
    GLuint mesh_program = 0, quad_program = 0;
    GLint u_view_proj, u_model, u_normal_matrix, u_colour, u_light, u_mesh_texture;
    GLint u_transform, u_quad_texture;
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    std::unordered_map<std::string, Mesh> meshes;
    std::unordered_map<std::string, GLuint> textures;  // by name; "" is plain white
    GLuint atlas = 0;
    GLuint quad_vao = 0, quad_vbo = 0;
    size_t quad_capacity = 0;
    QuadBatch batch;
    std::set<std::string> reported;  // names already logged as unknown
    int draw_calls = 0;

    void report_once(const std::string& what) {
        if (reported.insert(what).second && log) log->warning("render: " + what);
    }

    GLuint texture(const std::string& name) {
        auto it = textures.find(name);
        if (it != textures.end()) return it->second;
        Pixels px;
        if (name.empty()) {
            px.width = px.height = 1;
            px.rgba = {255, 255, 255, 255};
        } else {
            px = make_texture(name);
        }
        return textures[name] = upload_texture(px, !name.empty());
    }

    void draw_quads(const glm::mat4& transform) {
        if (batch.vertices.empty()) return;
        glUseProgram(quad_program);
        glUniformMatrix4fv(u_transform, 1, GL_FALSE, glm::value_ptr(transform));
        glUniform1i(u_quad_texture, 0);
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
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawArrays(GL_TRIANGLES, run.first, run.count);
            ++draw_calls;
        }
        batch.clear();
    }

    void draw_world(const Scene& scene, glm::mat4 view_proj);
    void add_world_texts(const Scene& scene, const Camera& camera);
    void add_ui(const Scene& scene, const Frame& frame);
    void add_text(const std::vector<ColouredChar>& text, float size_px, const ScreenRect& r);
};

Renderer::Renderer(Log* log, const std::string& font_path) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.log = log;
    std::string error;
    m.mesh_program = link(mesh_vs, mesh_fs, error);
    m.quad_program = link(quad_vs, quad_fs, error);
    if (!error.empty() && log) log->error("render: shaders: " + error);
    m.u_view_proj = glGetUniformLocation(m.mesh_program, "u_view_proj");
    m.u_model = glGetUniformLocation(m.mesh_program, "u_model");
    m.u_normal_matrix = glGetUniformLocation(m.mesh_program, "u_normal_matrix");
    m.u_colour = glGetUniformLocation(m.mesh_program, "u_colour");
    m.u_light = glGetUniformLocation(m.mesh_program, "u_light");
    m.u_mesh_texture = glGetUniformLocation(m.mesh_program, "u_texture");
    m.u_transform = glGetUniformLocation(m.quad_program, "u_transform");
    m.u_quad_texture = glGetUniformLocation(m.quad_program, "u_texture");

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

    if (std::string e = m.font.load(font_path); !e.empty()) {
        if (log) log->error("render: font: " + e);
    }
    m.atlas = m.font.loaded() ? upload_atlas(m.font.atlas()) : m.texture("");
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
    glDeleteVertexArrays(1, &m.quad_vao);
    glDeleteProgram(m.mesh_program);
    glDeleteProgram(m.quad_program);
}

void Renderer::Impl::draw_world(const Scene& scene, glm::mat4 view_proj) {
    glUseProgram(mesh_program);
    glUniformMatrix4fv(u_view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(u_light, 1, glm::value_ptr(glm::normalize(light_towards)));
    glUniform1i(u_mesh_texture, 0);
    glActiveTexture(GL_TEXTURE0);
    each_active(scene, [&](Object& o) {
        const MeshRenderer* r = o.get<MeshRenderer>();
        if (!r) return;
        auto mesh = meshes.find(r->mesh);
        if (mesh == meshes.end()) {
            report_once("no mesh named \"" + r->mesh + "\" (on " + o.path() + ")");
            return;
        }
        glm::mat4 model = o.world_matrix();
        glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix4fv(u_model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(u_normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
        glUniform3fv(u_colour, 1, glm::value_ptr(r->color));
        glBindTexture(GL_TEXTURE_2D, texture(r->texture.name));
        glBindVertexArray(mesh->second.vao);
        glDrawElements(GL_TRIANGLES, mesh->second.count, GL_UNSIGNED_SHORT, nullptr);
        ++draw_calls;
    });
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
        glm::vec3 origin = glm::vec3(m[3]) - right * (block.size.x / 2) + up * (block.size.y / 2);
        auto at = [&](glm::vec2 p) { return origin + right * p.x - up * p.y; };
        // A dark copy a little down and right first, so light digits read on light ground.
        const glm::vec2 shadow(height * 0.05f, height * 0.05f);
        for (int pass = 0; pass < 2; ++pass)
            for (const LaidOutGlyph& g : block.glyphs) {
                glm::vec2 d = pass == 0 ? shadow : glm::vec2(0.0f);
                glm::vec4 c = pass == 0 ? glm::vec4(0, 0, 0, 0.6f * g.colour.a) : g.colour;
                const glm::vec3 p[4] = {at(g.p0 + d), at({g.p1.x + d.x, g.p0.y + d.y}),
                                        at(g.p1 + d), at({g.p0.x + d.x, g.p1.y + d.y})};
                batch.add(atlas, p, g.uv0, g.uv1, c);
            }
    });
}

void Renderer::Impl::add_text(const std::vector<ColouredChar>& text, float size_px,
                              const ScreenRect& r) {
    TextBlock block = font.layout(text, size_px, r.size().x);
    glm::vec2 origin = (r.min + r.max - block.size) * 0.5f;
    for (const LaidOutGlyph& g : block.glyphs)
        batch.add_rect(atlas, origin + g.p0, origin + g.p1, g.uv0, g.uv1, g.colour);
}

void Renderer::Impl::add_ui(const Scene& scene, const Frame& frame) {
    const glm::vec2 screen(float(frame.width), float(frame.height));
    const float s = ui_scale(screen);
    const glm::vec2 white = font.white_uv();
    for (const UiElement& e : layout_ui(scene, screen)) {
        const ScreenRect& r = e.screen;
        // Buttons darken while held and fade when they take no presses.
        float shade = 1, fade = 1;
        if (const Button* b = e.object->get<Button>()) {
            if (!b->interactable)
                shade = 0.6f, fade = 0.6f;
            else if (e.object == frame.pressed)
                shade = 0.72f;
        }
        if (const Image* img = e.object->get<Image>()) {
            glm::vec4 tint = e.rect->color.a > 0 ? e.rect->color : glm::vec4(1.0f);
            batch.add_rect(texture(img->sprite), r.min, r.max, {0, 0}, {1, 1},
                           scaled(tint, shade, fade));
        } else if (e.rect->color.a > 0) {
            batch.add_rect(atlas, r.min, r.max, white, white, scaled(e.rect->color, shade, fade));
        }
        if (const Slider* sl = e.object->get<Slider>()) {
            if (e.rect->color.a <= 0)
                batch.add_rect(atlas, r.min, r.max, white, white, glm::vec4(slider_track, 0.45f));
            float v = std::clamp(sl->value, 0.0f, 1.0f);
            batch.add_rect(atlas, r.min, {r.min.x + r.size().x * v, r.max.y}, white, white,
                           slider_fill);
        }
        if (const Text* t = e.object->get<Text>(); t && !t->text.empty())
            add_text(parse_rich_text(t->text, t->color), t->font_size * s, r);
    }
}

void Renderer::render(const Scene* scene, const Frame& frame) {
    Impl& m = *impl_;
    m.draw_calls = 0;
    glViewport(0, 0, frame.width, frame.height);
    glDepthMask(GL_TRUE);
    glClearColor(sky_colour.r, sky_colour.g, sky_colour.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scene && frame.width > 0 && frame.height > 0) {
        Object* cam_obj = scene->find_with_tag("MainCamera");
        const Camera* camera = cam_obj ? cam_obj->get<Camera>() : nullptr;
        if (camera) {
            // The view as Camera::world_to_screen sees it: +Z forward, Y up, X right.
            glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), cam_obj->position()) *
                                          glm::mat4_cast(cam_obj->rotation()));
            glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(camera->field_of_view),
                                                   float(frame.width) / float(frame.height),
                                                   camera->near_plane, camera->far_plane);
            glm::mat4 view_proj = proj * view;
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_BLEND);
            m.draw_world(*scene, view_proj);
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            m.add_world_texts(*scene, *camera);
            m.draw_quads(view_proj);
            glDepthMask(GL_TRUE);
        }
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        m.add_ui(*scene, frame);
        // Pixels from the top-left corner, y down, to clip space.
        glm::mat4 pixels =
            glm::ortho(0.0f, float(frame.width), float(frame.height), 0.0f, -1.0f, 1.0f);
        m.draw_quads(pixels);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    draw_calls_ = m.draw_calls;
}

}  // namespace sky
