/*
 * Draws the world through one camera with OpenGL, then the interface, then saves requested
 * screenshots. OnRender runs the frame: Gather sorts the live renderers into lists and turns lines
 * and particles into quads, Submit draws backdrops, opaque items, transparent items and those
 * quads, and DrawUi runs ImGui on top. The state lives in Impl, including GPU copies of meshes and
 * textures that are made on first use. GL is used only after Initialize has succeeded with
 * submission on; without it, gathering and the interface still run on the CPU.
 */
#include "engine/render/Renderer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image.h>
#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>

#include "engine/core/ContentPath.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/internal/Gl.h"
#include "engine/render/internal/Shaders.h"
#include "engine/ui/UiSystem.h"

namespace engine {

using namespace render_internal;

namespace {

// Interleaved vertex: position, normal, uv, 4 bone indices, 4 weights, colour (lines and particles).
struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    // Stored as floats because SetupVertexLayout declares every attribute as GL_FLOAT; Upload
    // converts the integer indices.
    glm::vec4 bones{0.0f};
    glm::vec4 weights{0.0f};
    glm::vec4 color{1.0f};
};

// The GPU copy of one mesh. The weak pointer does not keep the mesh alive; it only shows whether
// the mesh these buffers were filled from still exists.
struct GpuMesh {
    std::weak_ptr<Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint32_t version = 0;
};

struct TextureEntry {
    GLuint id = 0;  // 0: could not be loaded
    // In pixels; stays zero when the picture could not be loaded.
    glm::vec2 size{0.0f};
};

// Small, so that sorting a few hundred of them each frame moves little memory.
struct DrawItem {
    // Plain pointers, good only for the current frame: Gather fills the lists and Submit reads
    // them right after, with nothing in between that may free a renderer, material or mesh.
    const MeshRenderer* renderer;
    const Material* material;
    const Mesh* mesh;
    const glm::mat4* model;  // the transform's own matrix: nothing moves while a frame is drawn
    int queue;               // the material's render queue
    float depth;             // along the camera's view axis, for sorting transparent items back to front
    bool skinned;
};

// Needs the target vertex array and vertex buffer bound first, since glVertexAttribPointer records
// the currently bound buffer in the current array. The numbers 0 to 5 must agree with the inputs
// of the vertex shader.
void SetupVertexLayout() {
    const GLsizei stride = sizeof(Vertex);
    auto attr = [&](GLuint index, GLint size, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attr(0, 3, offsetof(Vertex, position));
    attr(1, 3, offsetof(Vertex, normal));
    attr(2, 2, offsetof(Vertex, uv));
    attr(3, 4, offsetof(Vertex, bones));
    attr(4, 4, offsetof(Vertex, weights));
    attr(5, 4, offsetof(Vertex, color));
}

// Returns 0 on failure, with the reason in `error` and the shader already deleted, so the caller
// has nothing to free for it.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

struct Renderer::Impl {
    explicit Impl(World& w) : world(w) {}

    World& world;
    RendererOptions options;
    // Set only once the program and, if used, the ImGui backend are up; it guards the GL calls of
    // the public methods.
    bool initialized = false;
    bool imgui = false;
    bool textureSourceInstalled = false;
    // The full screen size in pixels, at least 1 × 1 once SetViewport has run. The scene target
    // may be smaller; the interface and screenshots use this size.
    int width = 540, height = 960;
    Stats stats;

    GLuint program = 0;
    std::map<std::string, GLint> uniforms;
    // Keyed by address, which a later mesh may reuse after the first is freed; Upload checks for
    // that.
    std::map<const Mesh*, GpuMesh> meshes;
    std::map<std::string, TextureEntry> textures;  // by content path
    GLuint dynamicVao = 0, dynamicVbo = 0;
    GLuint backdropVao = 0, backdropVbo = 0;

    // The smaller target of a scaled scene: colour and depth at sceneSize, blitted to the screen.
    float sceneScale = 1.0f;
    bool sceneScaleBroken = false;  // the blit failed once: the scene is drawn at full size from then on
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    // Size of the storage now allocated, zero when there is none; BeginScene compares it with the
    // wanted size.
    glm::ivec2 sceneSize{0};

    // Per-frame lists, kept to reuse their storage.
    std::vector<DrawItem> opaque, transparent;
    std::vector<const Material*> backdrops;
    std::vector<Vertex> dynamicVertices;
    std::vector<glm::mat4> skin;
    std::vector<glm::vec3> linePoints;
    std::vector<Renderer::DebugSegment> debugSegments;
    float debugSegmentWidth = 0.015f;

    // Each name is looked up in GL once. A name the program does not use is cached as -1, and GL
    // ignores writes to that location.
    GLint U(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint loc = glGetUniformLocation(program, name);
        uniforms[name] = loc;
        return loc;
    }

    // Returns an empty string on success, otherwise the message for Initialize. It also makes the
    // two vertex arrays that do not belong to a mesh.
    std::string BuildProgram() {
        std::string error;
        GLuint vs = Compile(GL_VERTEX_SHADER, WithVersion(VertexShaderBody(), options.gles), error);
        if (!vs) return error;
        GLuint fs = Compile(GL_FRAGMENT_SHADER, WithVersion(FragmentShaderBody(), options.gles), error);
        if (!fs) return error;
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // The shaders are attached, so this only marks them; GL frees them together with the
        // program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            return std::string("shader link: ") + log;
        }
        glGenVertexArrays(1, &dynamicVao);
        glGenBuffers(1, &dynamicVbo);
        glBindVertexArray(dynamicVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
        // The array remembers the buffer and its layout, so Submit only has to replace the
        // buffer's contents each frame.
        SetupVertexLayout();
        // One oversized triangle instead of two: its long edge is the line x + y = 2, which just
        // touches the corner (1, 1), so the whole square from -1 to 1 is covered without a
        // diagonal seam.
        const Vertex tri[3] = {{{-1, -1, 0}, {}, {}}, {{3, -1, 0}, {}, {}}, {{-1, 3, 0}, {}, {}}};
        glGenVertexArrays(1, &backdropVao);
        glGenBuffers(1, &backdropVbo);
        glBindVertexArray(backdropVao);
        glBindBuffer(GL_ARRAY_BUFFER, backdropVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof(tri), tri, GL_STATIC_DRAW);
        SetupVertexLayout();
        glBindVertexArray(0);
        return {};
    }

    // Returns the mesh's buffers, filling them first if they are new or out of date. Existing GL
    // objects are refilled rather than replaced.
    GpuMesh& Upload(const std::shared_ptr<Mesh>& mesh) {
        GpuMesh& gpu = meshes[mesh.get()];
        // The version alone is not enough: each Mesh starts at version 1, so a new mesh at a freed
        // mesh's address could pass for the old one. The expired source gives that case away.
        if (gpu.vao && gpu.version == mesh->Version() && !gpu.source.expired()) return gpu;
        if (!gpu.vao) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ibo);
        }
        gpu.source = mesh;
        gpu.version = mesh->Version();
        std::vector<Vertex> vertices(mesh->positions.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            Vertex& v = vertices[i];
            v.position = mesh->positions[i];
            // Attributes shorter than the positions are filled in: normals point up, uvs are zero,
            // and a vertex without weights gives its whole weight to its first bone index.
            v.normal = i < mesh->normals.size() ? mesh->normals[i] : glm::vec3(0, 1, 0);
            v.uv = i < mesh->uvs.size() ? mesh->uvs[i] : glm::vec2(0.0f);
            if (i < mesh->boneIndices.size()) v.bones = glm::vec4(mesh->boneIndices[i]);
            v.weights = i < mesh->boneWeights.size() ? mesh->boneWeights[i] : glm::vec4(1, 0, 0, 0);
        }
        // The vertex array is bound before the buffers because it records both the attribute
        // layout and the element buffer. It is unbound at the end so that later element buffer
        // binds cannot change it.
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STATIC_DRAW);
        SetupVertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)), mesh->indices.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        gpu.indexCount = static_cast<GLsizei>(mesh->indices.size());
        return gpu;
    }

    // Frees the buffers of meshes that no longer exist. It deletes GL objects, so OnRender calls
    // it only in frames that are submitted.
    void ForgetExpiredMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Loaded once per content path; a picture that cannot be loaded is remembered as 0 and logged once.
    const TextureEntry& Texture(const std::string& path) {
        auto it = textures.find(path);
        if (it != textures.end()) return it->second;
        TextureEntry entry;
        std::string file = ContentPath(path);
        int w = 0, h = 0, channels = 0;
        // Asking for 4 channels makes each picture RGBA whatever the file holds. That matches the
        // upload format and keeps rows a multiple of 4 bytes, as GL expects by default.
        stbi_uc* pixels = file.empty() ? nullptr : stbi_load(file.c_str(), &w, &h, &channels, 4);
        if (!pixels) {
            LogWarning() << "Texture " << path << ": "
                         << (file.empty() ? "not inside the content folder" : stbi_failure_reason())
                         << "; drawn without it";
        } else {
            glGenTextures(1, &entry.id);
            glBindTexture(GL_TEXTURE_2D, entry.id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            // The minifying filter set below reads mipmaps; without them the texture would be
            // incomplete and could not be sampled properly.
            glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            stbi_image_free(pixels);
            entry.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
        }
        // References into a std::map stay valid when other entries are added, so callers may hold
        // the result while more textures load.
        return textures[path] = entry;
    }

    // Makes no GL calls, so it also runs in frames that are not submitted and still fills in the
    // renderer count.
    void Gather(const Camera& camera) {
        opaque.clear();
        transparent.clear();
        backdrops.clear();
        const glm::vec3 camPos = camera.transform().Position();
        const glm::vec3 camFwd = camera.transform().Forward();
        const LiveView<MeshRenderer> renderers = world.Live<MeshRenderer>();
        for (const MeshRenderer* r : renderers) {
            const Material* m = r->DrawnMaterial();
            if (!m) continue;
            // A backdrop needs only its material; the renderer's mesh and transform play no part,
            // so this comes before the mesh test.
            if (m->Shader() == ShaderKind::Backdrop) {
                backdrops.push_back(m);
                continue;
            }
            const Mesh* mesh = r->GetMesh().get();
            if (!mesh || mesh->indices.empty()) continue;
            const glm::mat4& model = r->transform().LocalToWorld();
            // Depth is measured to the object's origin, not to its nearest point: a camera at z =
            // -1 looking along +z sees an object at z = 5 at depth 6. An item counts as skinned
            // only when the renderer's type fits too, because DrawItemNow casts on the strength of
            // this flag.
            DrawItem item{r,
                          m,
                          mesh,
                          &model,
                          m->renderQueue,
                          glm::dot(glm::vec3(model[3]) - camPos, camFwd),
                          mesh->IsSkinned() && r->Is<SkinnedMeshRenderer>()};
            (m->Blend() == BlendMode::Transparent ? transparent : opaque).push_back(item);
        }
        std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            return a.depth < b.depth;  // front to back saves fill on a phone
        });
        // The queue decides first, even against depth. Within a queue the farthest item is drawn
        // first, so that nearer ones blend over it.
        std::sort(transparent.begin(), transparent.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.queue != b.queue) return a.queue < b.queue;
            return a.depth > b.depth;
        });
        std::sort(backdrops.begin(), backdrops.end(),
                  [](const Material* a, const Material* b) { return a->renderQueue < b->renderQueue; });
        const LiveView<LineRenderer> lines = world.Live<LineRenderer>();
        const LiveView<ParticleBurst> bursts = world.Live<ParticleBurst>();
        BuildDynamicGeometry(camera, lines, bursts);
        // Counts every live renderer, line and burst, including those that had no material or mesh
        // and are not drawn.
        stats.renderers = static_cast<int>(renderers.size() + lines.size() + bursts.size());
    }

    // Lines and particles become camera-facing quads in one shared buffer.
    void BuildDynamicGeometry(const Camera& camera, const LiveView<LineRenderer>& lines,
                              const LiveView<ParticleBurst>& bursts) {
        dynamicVertices.clear();
        const glm::vec3 camPos = camera.transform().Position();
        const glm::vec3 right = camera.transform().Right(), up = camera.transform().Up();
        // The corners must go around the quad in order, as it is split along the a–c diagonal into
        // a, b, c and a, c, d: six vertices for each quad.
        auto quad = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                        const glm::vec4& color) {
            const Vertex va{a, {}, {0, 0}, {}, {}, color}, vb{b, {}, {1, 0}, {}, {}, color};
            const Vertex vc{c, {}, {1, 1}, {}, {}, color}, vd{d, {}, {0, 1}, {}, {}, color};
            dynamicVertices.insert(dynamicVertices.end(), {va, vb, vc, va, vc, vd});
        };
        lineVertexCount = 0;
        auto segment = [&](const glm::vec3& p0, const glm::vec3& p1, float width, const glm::vec4& color) {
            const glm::vec3 along = p1 - p0;
            // A segment without length has no direction to build a side from. The limit applies to
            // the squared length, so it means 1e-6 world units.
            if (glm::dot(along, along) < 1e-12f) return;
            // This vector is perpendicular both to the segment and to the line from its midpoint
            // to the camera, so the strip turns its flat side to the viewer. Looking straight
            // along the segment makes it vanish, and the camera's right axis stands in.
            glm::vec3 side = glm::cross(along, camPos - (p0 + p1) * 0.5f);
            if (glm::dot(side, side) < 1e-12f) side = right;
            side = glm::normalize(side) * (width * 0.5f);
            quad(p0 - side, p0 + side, p1 + side, p1 - side, color);
        };
        for (const LineRenderer* line : lines) {
            line->WorldPositions(linePoints);
            for (size_t i = 0; i + 1 < linePoints.size(); ++i)
                segment(linePoints[i], linePoints[i + 1], line->width, line->color);
        }
        // The buffer is split into three ranges in building order, and Submit depends on that
        // order. Two line segments and three particles give lineVertexCount = 12 and
        // particleVertexEnd = 30; debug segments start at 30.
        lineVertexCount = dynamicVertices.size();
        for (const ParticleBurst* burst : bursts) {
            for (const ParticleBurst::Particle& p : burst->Particles()) {
                const float s = burst->SizeOf(p) * 0.5f;
                const glm::vec3 r = right * s, u = up * s;
                quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
                     burst->ColorOf(p));
            }
        }
        particleVertexEnd = dynamicVertices.size();
        for (const Renderer::DebugSegment& s : debugSegments)
            segment(s.from, s.to, debugSegmentWidth, s.color);
    }
    size_t lineVertexCount = 0;
    size_t particleVertexEnd = 0;  // debug segments follow, drawn over everything

    void SetMaterialUniforms(const Material& m) {
        glUniform4fv(U("uColor"), 1, glm::value_ptr(m.GetColor(Material::kBaseColor)));
        glUniform1f(U("uSmoothness"),
                    m.GetFloat("smoothness", m.Shader() == ShaderKind::Glass ? 0.9f : 0.35f));
        glUniform1f(U("uRim"), m.GetFloat("rim", 0.35f));
        // A texture that failed to load also has id 0, so the item is drawn with its colour alone.
        GLuint tex = m.Texture().empty() ? 0 : Texture(m.Texture()).id;
        // Written for every item, textured or not, because a uniform keeps the value of the
        // previous draw.
        glUniform1i(U("uUseTexture"), tex != 0);
        if (tex) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex);
            glUniform1i(U("uTexture"), 0);
        }
        int mode = kModeLit;
        if (m.Shader() == ShaderKind::Unlit) mode = kModeUnlit;
        if (m.Shader() == ShaderKind::Glass) mode = kModeGlass;
        glUniform1i(U("uMode"), mode);
    }

    // Expects Submit to have made the program current and set the camera and light uniforms. The
    // culling and blending in force are the caller's choice.
    void DrawItemNow(const DrawItem& item) {
        // Taken from the renderer because Upload needs the shared pointer to make its weak one;
        // the item holds only a plain pointer.
        const std::shared_ptr<Mesh>& mesh = item.renderer->GetMesh();
        GpuMesh& gpu = Upload(mesh);
        SetMaterialUniforms(*item.material);
        glUniform1i(U("uSkinned"), item.skinned);
        if (item.skinned) {
            static_cast<const SkinnedMeshRenderer*>(item.renderer)->ComputeSkinMatrices(skin);
            // The shader's bone array has kMaxBones entries, so matrices beyond that are dropped
            // rather than written past its end.
            skin.resize(std::min<size_t>(skin.size(), Mesh::kMaxBones));
            if (!skin.empty())
                glUniformMatrix4fv(U("uBones"), static_cast<GLsizei>(skin.size()), GL_FALSE,
                                   glm::value_ptr(skin[0]));
        } else {
            glUniformMatrix4fv(U("uModel"), 1, GL_FALSE, glm::value_ptr(*item.model));
            // The plain matrix would tilt normals under uneven scaling. With scale (2, 1, 1) the
            // normal (1, 1, 0) must become (0.5, 1, 0) before normalizing to stay perpendicular to
            // the stretched surface direction (2, -1, 0).
            glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(*item.model));
            glUniformMatrix3fv(U("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
        }
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        // Transparent items pass here twice a frame, so they count twice in both figures.
        stats.triangles += gpu.indexCount / 3;
    }

    glm::ivec2 ScaledSize() const {
        // Rounded to the nearest pixel: a width of 540 at scale 0.75 gives 405, and 541 at 0.5
        // gives 271. At least 1 remains, because a framebuffer without any size is incomplete.
        return {std::max(1, static_cast<int>(static_cast<float>(width) * sceneScale + 0.5f)),
                std::max(1, static_cast<int>(static_cast<float>(height) * sceneScale + 0.5f))};
    }
    bool Scaled() const { return sceneScale < 1.0f && !sceneScaleBroken; }

    // Resetting the ids makes a second call harmless, and the zero size makes BeginScene allocate
    // again.
    void FreeSceneTarget() {
        if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
        if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFbo = sceneColor = sceneDepth = 0;
        sceneSize = {0, 0};
    }

    // Binds the target the scene is drawn into and returns its size.
    glm::ivec2 BeginScene() {
        if (!Scaled()) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return {width, height};
        }
        const glm::ivec2 size = ScaledSize();
        // The storage is rebuilt only when the viewport or the scale has changed the wanted size;
        // otherwise last frame's target is used again.
        if (size != sceneSize) {
            FreeSceneTarget();
            glGenFramebuffers(1, &sceneFbo);
            glGenRenderbuffers(1, &sceneColor);
            glGenRenderbuffers(1, &sceneDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      sceneDepth);
            // A refused target switches scaling off for the rest of this renderer's life, so the
            // attempt and its warning are not repeated each frame.
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                LogWarning() << "The scaled scene target could not be made; the scene is drawn at full size";
                sceneScaleBroken = true;
                FreeSceneTarget();
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                return {width, height};
            }
            // Recorded only once the target is complete, so a size never stands for a target that
            // failed.
            sceneSize = size;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        return size;
    }

    // Stretches a scaled scene over the screen; the interface is drawn on top at full size.
    void EndScene() {
        if (!Scaled() || !sceneFbo) return;
        // GL keeps errors until they are read; older ones are emptied here so that the check below
        // sees only those of the blit.
        while (glGetError() != GL_NO_ERROR) {
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Only colour is copied, since nothing after the scene needs its depth, and GL allows
        // linear filtering for colour alone.
        glBlitFramebuffer(0, 0, sceneSize.x, sceneSize.y, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        if (glGetError() != GL_NO_ERROR) {
            LogWarning()
                << "The scaled scene could not be copied to the screen; the scene is drawn at full size";
            sceneScaleBroken = true;
        }
        // The interface and ReadPixels work on the screen's own framebuffer at full size, so both
        // the binding and the viewport are put back.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    }

    void Submit(const Camera& camera) {
        const glm::ivec2 target = BeginScene();
        glViewport(0, 0, target.x, target.y);
        const glm::vec4 clear = camera.clearColor;
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        // glClear obeys the depth mask, so depth would keep its old values if writes were still
        // off.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);

        const Light* light = Light::Main(world);
        // When the world has no light, a Light with default field values supplies the colours,
        // intensity and wrap, and the direction is the fixed one below.
        const Light fallback;
        glm::vec3 lightDir = light ? light->Direction() : glm::normalize(glm::vec3(-0.4f, -0.8f, 0.45f));
        const Light& l = light ? *light : fallback;
        glUniformMatrix4fv(U("uViewProjection"), 1, GL_FALSE, glm::value_ptr(camera.ViewProjection()));
        glUniform3fv(U("uCameraPosition"), 1, glm::value_ptr(camera.transform().Position()));
        glUniform3fv(U("uLightDirection"), 1, glm::value_ptr(lightDir));
        glUniform3fv(U("uLightColor"), 1, glm::value_ptr(l.color * l.intensity));
        glUniform3fv(U("uSkyColor"), 1, glm::value_ptr(l.skyColor));
        glUniform3fv(U("uGroundColor"), 1, glm::value_ptr(l.groundColor));
        glUniform1f(U("uWrap"), l.wrap);
        // The last item of the previous frame may have been skinned, and the backdrops do not set
        // this themselves.
        glUniform1i(U("uSkinned"), 0);

        // The z-mirrored view (see Camera) turns counter-clockwise faces clockwise on screen.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        // With the depth test off GL writes no depth either, so everything drawn later covers the
        // backdrops whatever its distance.
        glDisable(GL_DEPTH_TEST);
        for (const Material* m : backdrops) {
            glUniform1i(U("uMode"), kModeBackdrop);
            glUniform4fv(U("uTopColor"), 1, glm::value_ptr(m->GetColor(Material::kBackdropTop)));
            glUniform4fv(U("uBottomColor"), 1, glm::value_ptr(m->GetColor(Material::kBackdropBottom)));
            glBindVertexArray(backdropVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats.drawCalls;
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        for (const DrawItem& item : opaque) DrawItemNow(item);

        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque target stays opaque: a source alpha of 0.5
        // over 1 gives 0.5 + 1 * 0.5 = 1. The colour factors would give 0.75 and leave see-through
        // spots in screenshots.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent things are still hidden by opaque ones but do not hide each other. Writes
        // stay off through the lines and particles as well.
        glDepthMask(GL_FALSE);
        for (const DrawItem& item : transparent) {
            // Inner faces first, then outer ones, so the far wall of a glass jar shows through the near.
            glCullFace(GL_FRONT);
            DrawItemNow(item);
            glCullFace(GL_BACK);
            DrawItemNow(item);
        }

        if (!dynamicVertices.empty()) {
            // The quads are built without regard to winding, so culling could remove them.
            glDisable(GL_CULL_FACE);
            glBindVertexArray(dynamicVao);
            // The vertex array does not bring back the GL_ARRAY_BUFFER binding, and glBufferData
            // writes to whatever is bound there.
            glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynamicVertices.size() * sizeof(Vertex)),
                         dynamicVertices.data(), GL_STREAM_DRAW);
            const glm::mat4 identity(1.0f);
            // Lines and particles are already in world space, and their colour comes with each
            // vertex, so the model matrix is identity and the material colour white.
            glUniformMatrix4fv(U("uModel"), 1, GL_FALSE, glm::value_ptr(identity));
            glUniform4f(U("uColor"), 1, 1, 1, 1);
            glUniform1i(U("uUseTexture"), 0);
            glUniform1i(U("uSkinned"), 0);  // the last mesh drawn may have been skinned
            if (lineVertexCount) {
                glUniform1i(U("uMode"), kModeUnlit);
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertexCount));
                ++stats.drawCalls;
            }
            if (particleVertexEnd > lineVertexCount) {
                glUniform1i(U("uMode"), kModeParticle);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(lineVertexCount),
                             static_cast<GLsizei>(particleVertexEnd - lineVertexCount));
                ++stats.drawCalls;
            }
            if (dynamicVertices.size() > particleVertexEnd) {
                // The physics view shows shapes that sit inside the meshes: drawn without the depth test.
                glUniform1i(U("uMode"), kModeUnlit);
                glDisable(GL_DEPTH_TEST);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(particleVertexEnd),
                             static_cast<GLsizei>(dynamicVertices.size() - particleVertexEnd));
                glEnable(GL_DEPTH_TEST);
                ++stats.drawCalls;
            }
            stats.triangles += static_cast<int>(dynamicVertices.size() / 3);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(0);
        EndScene();
    }

    void InstallTextureSource(UiSystem& ui) {
        // The callback keeps a pointer to this Impl and may load textures through GL. It must
        // therefore not be called once the renderer is gone, or without a GL context.
        ui.SetTextureSource([this](const std::string& path) {
            const TextureEntry& entry = Texture(path);
            return UiTexture{static_cast<uintptr_t>(entry.id), entry.size};
        });
        textureSourceInstalled = true;
    }

    // The ImGui frame runs even when nothing is submitted, so interface code behaves the same
    // without a GPU; just the two backend calls are left out.
    void DrawUi(const FrameTime& time, UiSystem* ui) {
        if (!imgui) {
            return;
        }
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
        // ImGui expects a time step above zero, so a frame without elapsed time counts as 1/60
        // second.
        io.DeltaTime = time.unscaledDelta > 0.0f ? time.unscaledDelta : 1.0f / 60.0f;
        if (submit) ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        // Widgets may only be issued between NewFrame and Render. What components draw through
        // DispatchImmediateGui comes after the interface system.
        if (ui) ui->Draw();
        world.DispatchImmediateGui();
        ImGui::Render();
        if (submit) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }

    void TakeScreenshots(Renderer& self) {
        std::vector<std::string> requests = TakeScreenshotRequests();
        if (requests.empty()) return;
        // The pixels are read back once and written to every requested path, because reading makes
        // the CPU wait for the GPU.
        std::vector<uint8_t> pixels = self.ReadPixels();
        for (const std::string& path : requests) {
            std::string error = WritePng(path, width, height, pixels);
            if (error.empty())
                LogInfo() << "Saved screenshot " << path << " (" << width << "x" << height << ")";
            else
                LogError() << error;
        }
    }

    bool submit = true;
};

Renderer::Renderer(World& world) : _impl(std::make_unique<Impl>(world)) {}

// Needs the GL context still current if the renderer was initialized. The ImGui backend is shut
// down before its context, on which it depends.
Renderer::~Renderer() {
    if (_impl->imgui) {
        if (_impl->initialized) ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
    if (!_impl->initialized) return;
    for (auto& entry : _impl->meshes) {
        glDeleteVertexArrays(1, &entry.second.vao);
        glDeleteBuffers(1, &entry.second.vbo);
        glDeleteBuffers(1, &entry.second.ibo);
    }
    for (auto& entry : _impl->textures)
        if (entry.second.id) glDeleteTextures(1, &entry.second.id);
    glDeleteVertexArrays(1, &_impl->dynamicVao);
    glDeleteBuffers(1, &_impl->dynamicVbo);
    glDeleteVertexArrays(1, &_impl->backdropVao);
    glDeleteBuffers(1, &_impl->backdropVbo);
    _impl->FreeSceneTarget();
    glDeleteProgram(_impl->program);
}

// Returns an empty string on success, otherwise a message. With submission off it succeeds without
// touching GL, and `initialized` stays false, which turns the GL work elsewhere into no-ops.
std::string Renderer::Initialize(const RendererOptions& options) {
    Impl& s = *_impl;
    s.options = options;
    if (options.imgui && !s.imgui) {
        // Before any scene is built: widgets may measure text while their scene is being made.
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        // A null name keeps ImGui from writing its settings file; the next line does the same for
        // its log.
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::GetIO().LogFilename = nullptr;
        ImGui::StyleColorsDark();
        s.imgui = true;
        ImFont* font = ImGui::GetIO().Fonts->AddFontFromFileTTF(options.fontPath.c_str(), options.fontSize);
        if (!font) {
            LogWarning() << "Font " << options.fontPath
                         << " could not be loaded; using ImGui's built-in font";
            ImGui::GetIO().Fonts->AddFontDefault();
        }
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // builds the atlas for text measuring
    }
    if (!submitToGpu) {
        s.initialized = false;
        return {};
    }
    std::string error = s.BuildProgram();
    if (!error.empty()) return "renderer: " + error;
    // The GLSL version handed to ImGui must suit the kind of context, desktop GL or GLES, just as
    // for the renderer's own shaders.
    if (s.imgui && !ImGui_ImplOpenGL3_Init(options.gles ? "#version 300 es" : "#version 330 core"))
        return "renderer: the ImGui GL backend could not start";
    s.initialized = true;
    return {};
}

bool Renderer::Initialized() const { return _impl->initialized; }

void Renderer::SetViewport(int width, int height) {
    // A minimized window may report 0; keeping at least 1 avoids empty targets and divisions by
    // zero. Input gets the same corrected size, so the two agree.
    _impl->width = std::max(width, 1);
    _impl->height = std::max(height, 1);
    Input::Of(_impl->world)
        .SetScreenSize(glm::vec2(static_cast<float>(_impl->width), static_cast<float>(_impl->height)));
}

// The segments stay until the next call replaces them; an empty list removes them.
void Renderer::SetDebugSegments(std::vector<DebugSegment> segments, float width) {
    _impl->debugSegments = std::move(segments);
    _impl->debugSegmentWidth = width;
}

void Renderer::SetSceneScale(float scale) { _impl->sceneScale = std::clamp(scale, 0.1f, 1.0f); }
// Reports the scale in effect, which is 1 after a scaled target has failed, whatever was asked
// for.
float Renderer::SceneScale() const { return _impl->Scaled() ? _impl->sceneScale : 1.0f; }

int Renderer::ViewportWidth() const { return _impl->width; }
int Renderer::ViewportHeight() const { return _impl->height; }
const Renderer::Stats& Renderer::LastFrameStats() const { return _impl->stats; }

// Gives tightly packed RGBA bytes, top row first, of the full screen size. Without GL the buffer
// has the same size but is all zeros.
std::vector<uint8_t> Renderer::ReadPixels() const {
    const int w = _impl->width, h = _impl->height;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (!_impl->initialized) return pixels;
    // Rows must not be padded, as the vector has no room for it: with an alignment of 8, a width
    // of 541 would take 2168 bytes a row instead of 2164.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; images start at the top.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> swap(row);
    // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, while the middle
    // row stays where it is.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = pixels.data() + static_cast<size_t>(h - 1 - y) * row;
        std::copy(a, a + row, swap.data());
        std::copy(b, b + row, a);
        std::copy(swap.data(), swap.data() + row, b);
    }
    return pixels;
}

void Renderer::WaitForGpu() const {
    if (_impl->initialized) glFinish();
}

glm::u8vec4 Renderer::ReadPixel(int x, int y) const {
    glm::u8vec4 out{0};
    if (!_impl->initialized || x < 0 || y < 0 || x >= _impl->width || y >= _impl->height) return out;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Callers count y from the top, GL from the bottom: in a height of 960, y = 0 reads GL row
    // 959. Points outside the screen give zeros.
    glReadPixels(x, _impl->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &out[0]);
    return out;
}

void Renderer::OnRender(const FrameTime& time) {
    Impl& s = *_impl;
    s.stats = {};
    // A pending screenshot makes the frame go to the GPU even when submission is off, provided
    // that GL was set up.
    s.submit = (submitToGpu || HasScreenshotRequests()) && s.initialized;
    UiSystem* ui = s.world.GetSubsystem<UiSystem>();
    Camera* camera = Camera::Main(s.world);
    if (camera) {
        s.Gather(*camera);
        // Handed over before DrawUi, so the interface places world-anchored things with this
        // frame's camera rather than the last one's.
        if (ui) ui->SetViewProjection(camera->ViewProjection());
        if (s.submit) s.Submit(*camera);
    } else if (s.submit) {
        glViewport(0, 0, s.width, s.height);
        glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Installed before the interface is drawn, so its pictures can load in this very frame, and
    // only when GL may be used.
    if (ui && s.submit && !s.textureSourceInstalled) s.InstallTextureSource(*ui);
    s.DrawUi(time, ui);
    if (s.submit) {
        // Runs on frames 255, 511, 767 and so on, so the buffers of a freed mesh may linger for a
        // while in exchange for not scanning the map each frame.
        if ((time.frame & 255u) == 255u) s.ForgetExpiredMeshes();
        // Comes after DrawUi so that the interface is in the picture.
        s.TakeScreenshots(*this);
    }
}

}  // namespace engine
