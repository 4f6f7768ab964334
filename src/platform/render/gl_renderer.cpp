#include "platform/render/gl_renderer.h"

#include "platform/render/gl.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "platform/core/debug_draw.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_program.h"
#include "platform/render/gl_shaders.h"
#include "platform/render/gl_texture.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/quality.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/trail_renderer.h"

namespace eng {
namespace {

constexpr int kMaxLights = 8;

struct GpuMesh {
    std::weak_ptr<const MeshData> owner;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    bool instanceAttribs = false;  ///< its vertex array reads poses from the instance buffer
};

// A run of a batch's indices whose triangles lie in one cell of the ground grid and come
// from renderers of one minQuality, with the bounds of those triangles: the unit of culling.
struct Chunk {
    GLsizei count = 0;
    size_t offset = 0;  ///< bytes into the index buffer
    Vec3 min{0}, max{0};
    int minQuality = 0;  ///< drawn from this quality level up
};

struct Batch {
    std::shared_ptr<Material> material;
    bool castShadows = true;
    bool receiveShadows = true;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::vector<Chunk> chunks;
};

// The six planes of a view-projection's clip volume (inward normals, w the offset).
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
    }
    bool sees(const Vec3& mn, const Vec3& mx) const {
        for (const Vec4& p : planes) {
            const Vec3 far{p.x > 0 ? mx.x : mn.x, p.y > 0 ? mx.y : mn.y, p.z > 0 ? mx.z : mn.z};
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
        }
        return true;
    }
};

constexpr float kChunkSize = 120;  ///< metres along a side of a culling cell

struct ColorVertex {
    Vec3 pos;
    Vec2 uv;
    Vec4 color;
};

struct LightSet {
    Vec3 sunDir{0, 1, 0};
    Vec3 sunColor{0};
    bool sunShadows = false;
    int count = 0;
    Vec4 pos[kMaxLights], color[kMaxLights], dir[kMaxLights];
};

void uploadSurface(GLuint& vao, GLuint& vbo, GLuint& ibo, const std::vector<float>& verts,
                   const std::vector<uint32_t>& indices) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(float)), verts.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
}

void appendVertices(std::vector<float>& out, const MeshData& m, const Mat4* world) {
    const glm::mat3 nm = world ? glm::transpose(glm::inverse(glm::mat3(*world))) : glm::mat3(1);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3 p = m.positions[i];
        Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
        if (world) {
            p = Vec3(*world * Vec4(p, 1));
            n = glm::normalize(nm * n);
        }
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
        out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
}

// A tiling value-noise picture (four octaves), for the clouds and the ground's large-scale
// variation. Made once at start-up; 256 x 256, one channel.
GLuint makeNoiseTexture() {
    constexpr int kSize = 256;
    std::mt19937 rng(20261225);
    std::uniform_real_distribution<float> uni(0, 1);
    std::vector<float> acc(kSize * kSize, 0.f);
    float total = 0;
    for (int octave = 0, cells = 8; octave < 4; ++octave, cells *= 2) {
        std::vector<float> lattice(size_t(cells * cells));
        for (float& v : lattice)
            v = uni(rng);
        const float amp = 1.0f / float(1 << octave);
        total += amp;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float fx = float(x) * float(cells) / kSize, fy = float(y) * float(cells) / kSize;
                const int x0 = int(fx), y0 = int(fy);
                float tx = fx - float(x0), ty = fy - float(y0);
                tx = tx * tx * (3 - 2 * tx);
                ty = ty * ty * (3 - 2 * ty);
                auto at = [&](int i, int j) {
                    return lattice[size_t((j % cells) * cells + (i % cells))];
                };
                const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
                const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
                acc[size_t(y * kSize + x)] += amp * (top + (bottom - top) * ty);
            }
    }
    std::vector<uint8_t> pixels(acc.size());
    for (size_t i = 0; i < acc.size(); ++i)
        pixels[i] = uint8_t(std::clamp(acc[i] / total, 0.f, 1.f) * 255.f + 0.5f);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    uploadTexture2D(kSize, kSize, 1, pixels.data(), true);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

Vec3 squared(const Color& c) {
    return Vec3(c.r * c.r, c.g * c.g, c.b * c.b);
}

}  // namespace

struct GlRenderer::Impl {
    GlProgram shadow, shadowInstanced, color, sky;
    // Poses of the instances of one instanced draw (mat4 per instance, locations 3-6).
    GLuint instanceVbo = 0;
    std::vector<Mat4> instances;
    // Surface programs by variant (lamps * 16 + taps), compiled when a quality level first
    // asks for one.
    struct SurfaceEntry {
        std::unique_ptr<GlProgram> program;
        uint64_t frame = 0;  ///< the frame its per-frame values were last set in
        bool failed = false;
    };
    std::map<int, SurfaceEntry> surfaces;
    GlProgram unlinked;  ///< stands in for a surface program that does not link
    GLuint noiseTex = 0;
    GLuint skyVao = 0;
    GLuint streamVao = 0, streamVbo = 0;
    std::map<const MeshData*, GpuMesh> meshes;
    std::vector<Batch> batches;
    uint64_t batchSignature = 0;
    uint64_t frame = 0;

    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    // A 1x1 depth texture that the shadow sampler reads while shadows are off: GL ES and
    // WebGL refuse a draw whose shadow sampler has no depth texture with compare mode.
    GLuint noShadowTex = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    // Without multisampling the scene target's colour is a texture, scaled up to the window
    // by drawing it (a scaled framebuffer blit is a slow path of the software rasteriser).
    GLuint sceneTex = 0;
    // Draws the scene target over the window; built when a level first draws through a
    // target (most draw straight to the window).
    GlProgram present;
    int presentState = 0;  ///< 0 not built yet, 1 built, -1 does not build
    bool presentReady() {
        if (presentState == 0) {
            std::string error;
            if (present.build("present", shaders::kSkyVs, shaders::kPresentFs, error)) {
                present.use();
                present.set("uScene", 0);
                presentState = 1;
            } else {
                // The scene target is then stretched by a blit, as a multisampled one is.
                log::error("{}", error);
                presentState = -1;
            }
        }
        return presentState > 0;
    }
    glm::ivec2 sceneSize{0};
    int sceneSamples = -1;

    RenderStats* stats = nullptr;
    Mat4 viewProj{1}, lightViewProj{1};
    Vec3 cameraPos{0};
    Camera* camera = nullptr;
    LightSet lights;
    bool shadowsOn = false;

    ~Impl() {
        for (auto& [k, m] : meshes)
            release(m.vao, m.vbo, m.ibo);
        for (auto& b : batches)
            release(b.vao, b.vbo, b.ibo);
        glDeleteTextures(1, &noiseTex);
        glDeleteVertexArrays(1, &skyVao);
        glDeleteVertexArrays(1, &streamVao);
        glDeleteBuffers(1, &streamVbo);
        glDeleteBuffers(1, &instanceVbo);
        destroyShadow();
        if (noShadowTex) glDeleteTextures(1, &noShadowTex);
        destroyScene();
    }
    static void release(GLuint& vao, GLuint& vbo, GLuint& ibo) {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        vao = vbo = ibo = 0;
    }
    void destroyShadow() {
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        shadowFbo = shadowTex = 0;
        shadowSize = 0;
    }
    void destroyScene() {
        if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
        if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
        if (sceneTex) glDeleteTextures(1, &sceneTex);
        sceneTex = 0;
        if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
        sceneFbo = sceneColor = sceneDepth = 0;
        sceneSize = {0, 0};
        sceneSamples = -1;
    }

    void draw(GLenum mode, GLsizei count, bool indexed) {
        if (indexed)
            glDrawElements(mode, count, GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays(mode, 0, count);
        ++stats->drawCalls;
        if (mode == GL_TRIANGLES) stats->triangles += count / 3;
    }

    // One draw of a mesh at every pose in `instances`.
    void drawInstances(GpuMesh& m) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Mat4)),
                     instances.data(), GL_STREAM_DRAW);
        glBindVertexArray(m.vao);
        if (!m.instanceAttribs) {
            for (int c = 0; c < 4; ++c) {
                glEnableVertexAttribArray(GLuint(3 + c));
                glVertexAttribPointer(GLuint(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                      reinterpret_cast<void*>(sizeof(Vec4) * size_t(c)));
                glVertexAttribDivisor(GLuint(3 + c), 1);
            }
            m.instanceAttribs = true;
        }
        glDrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr,
                                GLsizei(instances.size()));
        ++stats->drawCalls;
        stats->triangles += m.count / 3 * GLsizei(instances.size());
    }

    // Renderers in near-to-far order, grouped by what one instanced draw can share (the
    // same mesh, and for the colour pass the same material and shadow flag), each group in
    // the order of its nearest member.
    static std::vector<std::vector<MeshRenderer*>> instanceGroups(
        const std::vector<MeshRenderer*>& sorted, bool byMaterial) {
        std::vector<std::vector<MeshRenderer*>> groups;
        std::map<std::tuple<const void*, const void*, bool>, size_t> index;
        for (MeshRenderer* m : sorted) {
            const auto key = std::make_tuple(static_cast<const void*>(m->mesh.get()),
                                             byMaterial ? static_cast<const void*>(m->material.get()) : nullptr,
                                             byMaterial && m->receiveShadows);
            auto [it, fresh] = index.emplace(key, groups.size());
            if (fresh) groups.emplace_back();
            groups[it->second].push_back(m);
        }
        return groups;
    }

    GLuint texture(Texture* t) { return glTextureName(t); }

    // The variant of the surface programs (compiled on first use); a variant that does not
    // build falls back to the plain one; null when even that does not build.
    SurfaceEntry* surfaceEntry(shaders::SurfaceVariant v) {
        v.lamps = std::clamp(v.lamps, 0, kMaxLights);
        v.taps = v.taps <= 0 ? 0 : (v.taps < 4 ? 1 : (v.taps < 9 ? 4 : 9));
        auto& p = surfaces[v.key()];
        if (p.program) return &p;
        if (p.failed) return v.key() == shaders::SurfaceVariant{}.key()
                                 ? nullptr
                                 : surfaceEntry(shaders::SurfaceVariant{});
        auto made = std::make_unique<GlProgram>();
        std::string error;
        if (!made->build("surface", shaders::surfaceVs(v).c_str(), shaders::surfaceFs(v).c_str(),
                         error)) {
            log::error("{}", error);
            p.failed = true;
            return surfaceEntry(v);
        }
        made->use();
        made->set("uTex", 0);
        made->set("uShadowMap", 1);
        made->set("uNoise", 2);
        p.program = std::move(made);
        return &p;
    }

    // The per-frame values every surface program reads, set on a program the first time it
    // draws in a frame.
    struct FrameUniforms {
        Vec3 skyL{0}, horizonL{0}, groundL{0}, sunDir{0, 1, 0};
        Vec2 fog{0};
        Vec3 skyAmbient{0}, groundAmbient{0};
    } frameU;
    shaders::SurfaceVariant frameVariant;  ///< lamps, taps, fog and lighting of this frame
    GlProgram* bound = nullptr;            ///< the surface program in use, null after others

    void setFrameUniforms(GlProgram& s) {
        s.set("uViewProj", viewProj);
        s.set("uLightViewProj", lightViewProj);
        s.set("uCameraPos", cameraPos);
        s.set("uFog", frameU.fog);
        s.set("uSkyL", frameU.skyL);
        s.set("uHorizonL", frameU.horizonL);
        s.set("uGroundL", frameU.groundL);
        s.set("uSunDir", frameU.sunDir);
        s.set("uSunColorL", lights.sunColor);
        s.set("uSkyAmbient", frameU.skyAmbient);
        s.set("uGroundAmbient", frameU.groundAmbient);
        s.set("uShadowTexel", shadowSize > 0 ? 1.0f / float(shadowSize) : 0.0f);
        glUniform4fv(s.location("uLightPos"), kMaxLights, &lights.pos[0].x);
        glUniform4fv(s.location("uLightColor"), kMaxLights, &lights.color[0].x);
        glUniform4fv(s.location("uLightDir"), kMaxLights, &lights.dir[0].x);
    }

    // Picks the surface program of a material (its features and this frame's), uses it,
    // and sets the material's values on it.
    GlProgram& bindSurface(const Material* m, bool receiveShadows, bool instanced = false) {
        static const Material kDefault;
        if (!m) m = &kDefault;
        // Unit 0 first: a texture's first use uploads it, which binds it to the active unit,
        // and unit 1 holds the shadow map.
        glActiveTexture(GL_TEXTURE0);
        const GLuint tex = texture(m->mainTexture.get());
        glBindTexture(GL_TEXTURE_2D, tex);
        shaders::SurfaceVariant v = frameVariant;
        v.instanced = instanced ? 1 : 0;
        v.lit = m->shader == ShaderKind::Unlit || m->shader == ShaderKind::Additive ? 0 : 1;
        v.texture = tex ? 1 : 0;
        const float gloss = Quality::settings().gloss ? m->getFloat("_gloss", 0) : 0.f;
        const float variation =
            Quality::settings().groundVariation ? m->getFloat("_variation", 0) : 0.f;
        const float cutoff = m->getFloat("_cutoff", 0);
        v.gloss = gloss > 0 && !v.vertexLight ? 1 : 0;
        v.variation = variation > 0 ? 1 : 0;
        v.cutoff = cutoff > 0 ? 1 : 0;
        if (!v.lit || v.vertexLight) v.lamps = 0;
        if (!v.lit || v.vertexLight || !shadowsOn || !receiveShadows) v.taps = 0;
        // Null only if the plain variant, which linked at start, no longer links (its error
        // is in the log): the surfaces are then drawn with no program, which draws nothing.
        SurfaceEntry* e = surfaceEntry(v);
        GlProgram* p = e ? e->program.get() : &unlinked;
        if (p != bound) {
            p->use();
            bound = p;
        }
        if (e && e->frame != frame) {
            setFrameUniforms(*p);
            e->frame = frame;
        }
        p->set("uColor", m->color.vec());
        p->set("uEmission", Vec3(m->emission.r, m->emission.g, m->emission.b));
        p->set("uUvScale", m->textureScale);
        if (v.cutoff) p->set("uCutoff", cutoff);
        if (v.gloss) p->set("uGloss", gloss);
        if (v.variation) p->set("uVariation", variation);
        return *p;
    }

    GpuMesh* gpuMesh(const std::shared_ptr<const MeshData>& m) {
        auto& g = meshes[m.get()];
        if (g.vao && g.owner.lock() == m) return &g;
        if (g.vao) release(g.vao, g.vbo, g.ibo);
        g.instanceAttribs = false;
        std::vector<float> verts;
        appendVertices(verts, m->arrays(), nullptr);
        uploadSurface(g.vao, g.vbo, g.ibo, verts, m->indices);
        g.count = GLsizei(m->indices.size());
        g.owner = m;
        return &g;
    }

    void purgeMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.owner.expired()) {
                release(it->second.vao, it->second.vbo, it->second.ibo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Static scenery is merged by (material, shadow flags) in world space; the batches are
    // rebuilt when a static renderer comes, goes or moves.
    void updateBatches(Renderer& r) {
        uint64_t sig = r.staticVersion() * 1000003ULL;
        for (MeshRenderer* m : r.list<MeshRenderer>())
            if (m && m->isStatic && m->mesh)
                sig = sig * 31 + m->transform().version() + uint64_t(m->mesh.get()) +
                      uint64_t(m->minQuality) * 7919;
        if (sig == batchSignature && !batches.empty()) return;
        batchSignature = sig;
        for (auto& b : batches)
            release(b.vao, b.vbo, b.ibo);
        batches.clear();
        struct Group {
            std::shared_ptr<Material> material;
            bool cast, receive;
            std::vector<float> verts;
            std::vector<uint32_t> indices;
            std::vector<int> minQuality;  ///< per triangle
        };
        std::vector<Group> groups;
        // Each renderer's group, and each group's size, first: the merged arrays are made at
        // their size (the static scenery of a level is megabytes, and doubling vectors held
        // up to twice that while the batches were built).
        std::vector<std::pair<MeshRenderer*, size_t>> members;
        std::vector<std::pair<size_t, size_t>> sizes;  ///< floats, indices
        for (MeshRenderer* m : r.list<MeshRenderer>()) {
            if (!m || !m->isStatic || !m->mesh || !m->isActiveAndEnabled()) continue;
            size_t gi = groups.size();
            for (size_t i = 0; i < groups.size(); ++i)
                if (groups[i].material == m->material && groups[i].cast == m->castShadows &&
                    groups[i].receive == m->receiveShadows)
                    gi = i;
            if (gi == groups.size()) {
                groups.push_back(Group{m->material, m->castShadows, m->receiveShadows, {}, {}, {}});
                sizes.emplace_back(0, 0);
            }
            m->mesh->arrays();  // made again if a batch had let them go
            sizes[gi].first += m->mesh->positions.size() * 8;
            sizes[gi].second += m->mesh->indices.size();
            members.emplace_back(m, gi);
        }
        for (size_t i = 0; i < groups.size(); ++i) {
            groups[i].verts.reserve(sizes[i].first);
            groups[i].indices.reserve(sizes[i].second);
            groups[i].minQuality.reserve(sizes[i].second / 3);
        }
        for (auto& [m, gi] : members) {
            Group* g = &groups[gi];
            const uint32_t base = uint32_t(g->verts.size() / 8);
            appendVertices(g->verts, *m->mesh, &m->transform().localToWorld());
            for (uint32_t i : m->mesh->indices)
                g->indices.push_back(base + i);
            g->minQuality.resize(g->indices.size() / 3, std::max(0, m->minQuality));
        }
        for (auto& g : groups) {
            Batch b;
            b.material = g.material;
            b.castShadows = g.cast;
            b.receiveShadows = g.receive;
            // Triangles sorted by the ground cell of their centre and their renderer's
            // minQuality, one chunk per (cell, minQuality): the dressing of a level shares
            // its material's draw call.
            const size_t tris = g.indices.size() / 3;
            auto vertex = [&](uint32_t i) {
                return Vec3(g.verts[size_t(i) * 8], g.verts[size_t(i) * 8 + 1],
                            g.verts[size_t(i) * 8 + 2]);
            };
            std::vector<std::pair<int64_t, uint32_t>> order(tris);
            for (size_t t = 0; t < tris; ++t) {
                const Vec3 c = (vertex(g.indices[t * 3]) + vertex(g.indices[t * 3 + 1]) +
                                vertex(g.indices[t * 3 + 2])) /
                               3.0f;
                const int64_t cx = int64_t(std::floor(c.x / kChunkSize)),
                              cz = int64_t(std::floor(c.z / kChunkSize));
                order[t] = {(cx * 100003 + cz) * 16 + std::min(g.minQuality[t], 15),
                            uint32_t(t)};
            }
            std::stable_sort(order.begin(), order.end(),
                             [](auto& a, auto& b2) { return a.first < b2.first; });
            std::vector<uint32_t> sorted;
            sorted.reserve(g.indices.size());
            for (size_t k = 0; k < order.size(); ++k) {
                if (k == 0 || order[k].first != order[k - 1].first) {
                    Chunk c;
                    c.offset = sorted.size() * sizeof(uint32_t);
                    c.min = Vec3(1e30f);
                    c.max = Vec3(-1e30f);
                    c.minQuality = g.minQuality[order[k].second];
                    b.chunks.push_back(c);
                }
                Chunk& c = b.chunks.back();
                for (int v = 0; v < 3; ++v) {
                    const uint32_t i = g.indices[size_t(order[k].second) * 3 + size_t(v)];
                    sorted.push_back(i);
                    c.min = glm::min(c.min, vertex(i));
                    c.max = glm::max(c.max, vertex(i));
                }
                c.count += 3;
            }
            uploadSurface(b.vao, b.vbo, b.ibo, g.verts, sorted);
            b.count = GLsizei(sorted.size());
            batches.push_back(std::move(b));
            // The GL buffers hold the group now: its arrays go before the next is sorted.
            std::vector<float>().swap(g.verts);
            std::vector<uint32_t>().swap(g.indices);
            std::vector<int>().swap(g.minQuality);
        }
        // The batches hold the static meshes now. A mesh that only these renderers hold
        // (nothing moving draws it, no collider's triangles point into it), on objects that
        // carry nothing else that could read it (a mesh collider is built from its object's
        // renderer after the first frame), lets its arrays go if it can make them again: the
        // next rebuild, or any other reader, makes them again.
        std::map<const MeshData*, long> holders;
        for (auto& [m, gi] : members)
            ++holders[m->mesh.get()];
        for (auto& [m, gi] : members)
            if (m->mesh.use_count() == holders[m->mesh.get()] && onlyRendererOn(*m))
                m->mesh->letArraysGo();
    }

    // True when the renderer's object carries nothing but it and its transform.
    static bool onlyRendererOn(const MeshRenderer& m) {
        for (const auto& c : m.gameObject().components())
            if (c.get() != &m && c.get() != &m.transform()) return false;
        return true;
    }

    // The pictures of the renderers `view` sees that wait to be made (uploaded ones draw
    // from their GL texture).
    std::vector<const Texture*> picturesToMake(Renderer& r, const Frustum& view) {
        std::vector<const Texture*> out;
        const int level = Quality::current();
        for (MeshRenderer* m : r.list<MeshRenderer>()) {
            const Texture* t = m && m->material ? m->material->mainTexture.get() : nullptr;
            if (!t || t->pixelsMade() || (t->glName != 0 && t->uploadedVersion == t->version()))
                continue;
            if (m->mesh && !m->mesh->indices.empty() && m->minQuality <= level &&
                m->isActiveAndEnabled() && seen(view, *m))
                out.push_back(t);
        }
        return out;
    }

    bool seen(const Frustum& f, const MeshRenderer& m) {
        Vec3 mn, mx;
        m.worldBounds(mn, mx);
        return f.sees(mn, mx);
    }

    // Draws the chunks of a batch that `view` sees, in one call.
    // With `eye`, the nearest cells first.
    void drawBatch(const Batch& b, const Frustum& view, const Vec3* eye = nullptr) {
        std::vector<std::pair<float, const Chunk*>> seen;
        const int level = Quality::current();
        for (const Chunk& c : b.chunks)
            if (c.minQuality <= level && view.sees(c.min, c.max))
                seen.emplace_back(eye ? glm::length((c.min + c.max) * 0.5f - *eye) : 0.f, &c);
        if (seen.empty()) return;
        if (eye)
            std::sort(seen.begin(), seen.end(),
                      [](auto& a, auto& b2) { return a.first < b2.first; });
        std::vector<GLsizei> counts;
        std::vector<const void*> offsets;
        GLsizei total = 0;
        for (auto& [d, c] : seen) {
            counts.push_back(c->count);
            offsets.push_back(reinterpret_cast<const void*>(c->offset));
            total += c->count;
        }
        glBindVertexArray(b.vao);
#ifdef __EMSCRIPTEN__
        for (size_t i = 0; i < counts.size(); ++i)
            glDrawElements(GL_TRIANGLES, counts[i], GL_UNSIGNED_INT, offsets[i]);
#else
        glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                            GLsizei(counts.size()));
#endif
        ++stats->drawCalls;
        stats->triangles += total / 3;
    }

    void gatherLights(Renderer& r) {
        lights = {};
        Light* sun = nullptr;
        for (Light* l : r.list<Light>())
            if (l && l->isActiveAndEnabled() && l->lightType == LightType::Directional &&
                (!sun || l->intensity > sun->intensity))
                sun = l;
        if (sun) {
            lights.sunDir = -sun->transform().forward();
            lights.sunColor = squared(sun->color) * sun->intensity;
            lights.sunShadows = sun->shadows;
        }
        std::vector<std::pair<float, Light*>> rest;
        for (Light* l : r.list<Light>()) {
            if (!l || l == sun || !l->isActiveAndEnabled() || l->intensity <= 0) continue;
            const float d = l->lightType == LightType::Directional
                                ? 0
                                : glm::length(l->transform().position() - cameraPos);
            rest.emplace_back(d, l);
        }
        std::sort(rest.begin(), rest.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [d, l] : rest) {
            if (lights.count == kMaxLights) break;
            const int i = lights.count++;
            const float type = l->lightType == LightType::Directional
                                   ? 0.f
                                   : (l->lightType == LightType::Point ? 1.f : 2.f);
            lights.pos[i] = Vec4(l->transform().drawPosition(), std::max(0.01f, l->range));
            lights.color[i] = Vec4(squared(l->color) * l->intensity, type);
            lights.dir[i] =
                Vec4(l->transform().drawRotation() * kForward,
                     std::cos(glm::radians(glm::clamp(l->spotAngle, 1.f, 179.f) * 0.5f)));
        }
    }

    void ensureShadowMap(int size) {
        if (size == shadowSize) return;
        destroyShadow();
        if (size <= 0) return;
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        const GLenum noColour = GL_NONE;  // glDrawBuffers: the one form GL ES 3 has too
        glDrawBuffers(1, &noColour);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log::warn("shadow map of {} texels is not supported; shadows are off", size);
            destroyShadow();
        } else {
            shadowSize = size;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // True when the scene is drawn into our own target (anti-aliasing or render scale).
    bool ensureSceneTarget(glm::ivec2 size, int samples, glm::ivec2 window) {
        if (size == sceneSize && samples == sceneSamples) return sceneFbo != 0;
        destroyScene();
        sceneSize = size;
        sceneSamples = samples;
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        samples = std::min(samples, int(maxSamples));
        glGenFramebuffers(1, &sceneFbo);
        glGenRenderbuffers(1, &sceneDepth);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
        if (samples > 0) {
            glGenRenderbuffers(1, &sceneColor);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      sceneColor);
        } else {
            glGenTextures(1, &sceneTex);
            glBindTexture(GL_TEXTURE_2D, sceneTex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
            // A target of a whole fraction of the window (half) is stretched by repeating
            // its pixels: on the software rasteriser the filtered stretch costs about as much
            // as drawing the scene at that size. Other fractions are filtered, as repeated
            // pixels would come out uneven.
            const glm::vec2 ratio = glm::vec2(window) / glm::vec2(size);
            const bool whole = std::abs(ratio.x - std::round(ratio.x)) < 0.01f &&
                               std::abs(ratio.y - std::round(ratio.y)) < 0.01f;
            const GLint filter = whole ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTex, 0);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x,
                                         size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            log::warn(
                "cannot make a {}x{} scene target with {} samples; drawing straight to the window",
                size.x, size.y, samples);
            destroyScene();
            sceneSize = size;
            sceneSamples = samples;
        }
        return ok;
    }

    void setModel(GlProgram& p, const Mat4& model) {
        p.set("uModel", model);
        p.set("uNormalMat", glm::transpose(glm::inverse(glm::mat3(model))));
    }

    void setBlend(const Material* m) {
        if (m && m->shader == ShaderKind::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void streamDraw(const std::vector<ColorVertex>& v, GLenum mode) {
        if (v.empty()) return;
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(ColorVertex)), v.data(),
                     GL_STREAM_DRAW);
        draw(mode, GLsizei(v.size()), false);
    }

    void setColorProgram(const Material* m, const Texture* tex, bool softDisc, const Color& tint) {
        color.use();
        color.set("uViewProj", viewProj);
        color.set("uTint", tint.vec());
        color.set("uSoftDisc", softDisc ? 1 : 0);
        color.set("uAdditive", m && m->shader == ShaderKind::Additive ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);  // as above: the upload binds to the active unit
        const GLuint t = texture(const_cast<Texture*>(tex));
        glBindTexture(GL_TEXTURE_2D, t);
        color.set("uHasTex", t ? 1 : 0);
        setBlend(m);
    }
};

std::unique_ptr<GlRenderer> GlRenderer::create(std::shared_ptr<NativeWindow> window,
                                               std::string& error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->window_ = std::move(window);
    r->impl_ = std::make_unique<Impl>();
    Impl& g = *r->impl_;
    if (!g.shadow.build("shadow", shaders::kShadowVs, shaders::kShadowFs, error) ||
        !g.shadowInstanced.build("shadow", shaders::kShadowInstancedVs, shaders::kShadowFs, error) ||
        !g.color.build("color", shaders::kColorVs, shaders::kColorFs, error) ||
        !g.sky.build("sky", shaders::kSkyVs, shaders::skyFs().c_str(), error))
        return nullptr;
    // The lowest variant must build: it is the fall-back of every other. No level draws it
    // otherwise, so it is let go once it has linked (the driver keeps about a megabyte for
    // each linked program) and linked again if a variant ever falls back to it.
    {
        GlProgram plain;
        const shaders::SurfaceVariant v;
        std::string why;
        if (!plain.build("surface", shaders::surfaceVs(v).c_str(), shaders::surfaceFs(v).c_str(),
                         why)) {
            log::error("{}", why);
            error = "the surface shader does not compile (see the log)";
            return nullptr;
        }
    }
    g.sky.use();
    g.sky.set("uNoise", 2);
    g.noiseTex = makeNoiseTexture();
    {
        const GLuint far = 0xffffffffu;  // depth 1: nothing is in shadow
        glGenTextures(1, &g.noShadowTex);
        glBindTexture(GL_TEXTURE_2D, g.noShadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, &far);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    g.color.use();
    g.color.set("uTex", 0);
    glGenVertexArrays(1, &g.skyVao);
    {
        // Never empty, so a vertex array that reads it is valid even outside instanced draws.
        glGenBuffers(1, &g.instanceVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
        const Mat4 one(1);
        glBufferData(GL_ARRAY_BUFFER, sizeof(Mat4), &one, GL_STREAM_DRAW);
    }
    glGenVertexArrays(1, &g.streamVao);
    glGenBuffers(1, &g.streamVbo);
    glBindVertexArray(g.streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.streamVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(offsetof(ColorVertex, color)));
    glBindVertexArray(0);
    Texture::glReleaser() = [](uint32_t name) { glDeleteTextures(1, &name); };
    return r;
}

GlRenderer::~GlRenderer() {
    SDL_GL_MakeCurrent(window_->window, window_->context);
    Texture::glReleaser() = nullptr;
    impl_.reset();
}

glm::ivec2 GlRenderer::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_->window, &w, &h);
    return {std::max(1, w), std::max(1, h)};
}

void GlRenderer::drawFrame(Renderer& r, Camera* camera, RenderStats& stats,
                           const std::vector<std::pair<int, Renderer::OverlayPass>>& overlays) {
    Impl& g = *impl_;
    g.stats = &stats;
    g.camera = camera;
    ++g.frame;
    if (g.frame % 300 == 0) g.purgeMeshes();
    const glm::ivec2 window = drawableSize();
    const QualityLevel& q = Quality::settings();

    const glm::ivec2 sceneSize =
        glm::max(glm::ivec2(1), glm::ivec2(glm::vec2(window) * q.renderScale));
    const bool offscreen = (q.antiAliasing > 0 || sceneSize != window) &&
                           g.ensureSceneTarget(sceneSize, q.antiAliasing, window);
    // Pictures begun early (below) are handed over before the frame's own list is made.
    std::optional<Texture::MakingTogether> making;
    auto buildBatches = [&] {
        g.updateBatches(r);
        stats.staticBatches = int(g.batches.size());
    };
    if (!camera) buildBatches();

    if (camera) {
        g.cameraPos = camera->transform().position();
        // A level that draws less far pulls the far plane in with its fog.
        const float aspect = float(sceneSize.x) / float(sceneSize.y);
        Mat4 proj = camera->projectionMatrix(aspect);
        if (q.drawDistance < 1) {
            const float nearZ = std::max(1e-4f, camera->nearClipPlane);
            const float farZ =
                std::max(nearZ * 1.001f, camera->farClipPlane * std::max(q.drawDistance, 0.05f));
            proj = glm::perspectiveLH_NO(glm::radians(glm::clamp(camera->fieldOfView, 1.f, 179.f)),
                                         aspect, nearZ, farZ);
        }
        g.viewProj = proj * camera->viewMatrix();
        g.gatherLights(r);
        // The pictures still to be made of the renderers in view begin on worker threads
        // now, and are made while the batches are built and the shadows drawn.
        if (auto early = g.picturesToMake(r, Frustum(g.viewProj)); !early.empty())
            making.emplace(early);
        buildBatches();

        // ---- shadow pass: an orthographic box around the view, along the sun ----
        g.shadowsOn = q.shadows && g.lights.sunShadows && glm::length(g.lights.sunColor) > 0;
        g.ensureShadowMap(g.shadowsOn ? q.shadowResolution : 0);
        g.shadowsOn = g.shadowsOn && g.shadowSize > 0;
        if (g.shadowsOn) {
            const float radius = q.shadowDistance * 0.5f;
            Vec3 centre = g.cameraPos + camera->transform().forward() * radius;
            // Snap the centre to whole texels so shadow edges do not crawl as the camera moves.
            const Vec3 toSun = glm::normalize(g.lights.sunDir);
            const Vec3 up = std::abs(toSun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
            Mat4 lightView = glm::lookAtLH(centre + toSun * radius * 4.0f, centre, up);
            const float texel = 2 * radius / float(g.shadowSize);
            Vec4 c = lightView * Vec4(centre, 1);
            c.x = std::floor(c.x / texel) * texel;
            c.y = std::floor(c.y / texel) * texel;
            const Vec3 snapped = Vec3(glm::inverse(lightView) * c);
            lightView = glm::lookAtLH(snapped + toSun * radius * 4.0f, snapped, up);
            g.lightViewProj =
                glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, radius * 8.0f) * lightView;

            glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
            glViewport(0, 0, g.shadowSize, g.shadowSize);
            glEnable(GL_DEPTH_TEST);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 2.0f);
            glClear(GL_DEPTH_BUFFER_BIT);
            g.shadow.use();
            g.shadow.set("uLightViewProj", g.lightViewProj);
            g.shadow.set("uModel", Mat4(1));
            const Frustum sunView(g.lightViewProj);
            for (auto& b : g.batches) {
                if (!b.castShadows || (b.material && b.material->transparent())) continue;
                g.drawBatch(b, sunView);
            }
            std::vector<MeshRenderer*> casters;
            for (MeshRenderer* m : r.list<MeshRenderer>()) {
                if (!m || m->isStatic || !m->mesh || !m->castShadows || !m->isActiveAndEnabled() ||
                    m->minQuality > Quality::current() || m->mesh->arrays().indices.empty())
                    continue;
                if (m->material && m->material->transparent()) continue;
                if (g.seen(sunView, *m)) casters.push_back(m);
            }
            // Casters of one mesh (the wheels, a stack of crates) in one instanced draw.
            for (const auto& group : Impl::instanceGroups(casters, false)) {
                GpuMesh& gm = *g.gpuMesh(group.front()->mesh);
                if (group.size() == 1) {
                    g.shadow.set("uModel", group.front()->transform().drawMatrix());
                    glBindVertexArray(gm.vao);
                    g.draw(GL_TRIANGLES, gm.count, true);
                    continue;
                }
                g.instances.clear();
                for (MeshRenderer* m : group)
                    g.instances.push_back(m->transform().drawMatrix());
                g.shadowInstanced.use();
                g.shadowInstanced.set("uLightViewProj", g.lightViewProj);
                g.drawInstances(gm);
                g.shadow.use();
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }

    // ---- scene ----
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? g.sceneFbo : 0);
    glViewport(0, 0, sceneSize.x, sceneSize.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    const Color clear = camera && camera->clearFlags == CameraClear::SolidColor
                            ? camera->backgroundColor
                            : Color{0, 0, 0, 1};
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera) {
        // Sky and surfaces share the linear sky colours and the sun (see gl_shaders.h).
        const Vec3 skyL = squared(camera->skyColor), horizonL = squared(camera->horizonColor),
                   groundL = squared(camera->groundColor);
        const Vec3 sunDir = glm::normalize(g.lights.sunDir);
        auto setSky = [&](GlProgram& p) {
            p.set("uSkyL", skyL);
            p.set("uHorizonL", horizonL);
            p.set("uGroundL", groundL);
            p.set("uSunDir", sunDir);
            p.set("uSunColorL", g.lights.sunColor);
        };
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, g.noiseTex);
        const Vec3 fogColor = Vec3(camera->horizonColor.vec());
        const Vec2 fog = Vec2(camera->fogStart, camera->fogEnd) * q.drawDistance;
        g.frameU.skyL = skyL;
        g.frameU.horizonL = horizonL;
        g.frameU.groundL = groundL;
        g.frameU.sunDir = sunDir;
        g.frameU.fog = fog;
        // Ambient from the sky dome and the light bounced off the ground, in linear light.
        g.frameU.skyAmbient = skyL * 0.55f + horizonL * 0.25f;
        g.frameU.groundAmbient = groundL * 0.3f + horizonL * 0.05f;
        for (int i = g.lights.count; i < kMaxLights; ++i) {
            g.lights.pos[i] = Vec4(0, -1000, 0, 1);
            g.lights.color[i] = Vec4(0, 0, 0, 1);
            g.lights.dir[i] = Vec4(0, -1, 0, 1);
        }
        g.frameVariant = {};
        g.frameVariant.lamps = q.lamps;
        g.frameVariant.taps = g.shadowsOn ? q.shadowTaps : 0;
        g.frameVariant.fog = fog.y > fog.x ? (q.skyFog ? 2 : 1) : 0;
        g.frameVariant.vertexLight = q.pixelLighting ? 0 : 1;
        g.bound = nullptr;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, g.shadowsOn && g.shadowTex ? g.shadowTex : g.noShadowTex);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);

        // Opaque, near to far so the depth test spares the pixels behind: the moving
        // renderers (the car, near the camera), then the batches, each drawing its nearest
        // cells first, the ones with the nearest far corner first (the ground, which reaches
        // past everything, last).
        struct Transparent {
            float distance;
            std::function<void()> draw;
        };
        std::vector<Transparent> late;
        const Frustum seenBy(g.viewProj);
        const int level = Quality::current();
        std::vector<std::pair<float, MeshRenderer*>> moving;
        // The pictures of the surfaces this frame draws: those still to be made are made
        // side by side before the first of them is bound.
        std::vector<const Texture*> pictures;
        for (const Batch& b : g.batches)
            if (b.material && b.material->mainTexture)
                for (const Chunk& c : b.chunks)
                    if (c.minQuality <= level && seenBy.sees(c.min, c.max)) {
                        pictures.push_back(b.material->mainTexture.get());
                        break;
                    }
        for (MeshRenderer* m : r.list<MeshRenderer>()) {
            if (!m || m->isStatic || !m->mesh || !m->isActiveAndEnabled() ||
                m->mesh->arrays().indices.empty() || m->minQuality > level)
                continue;
            if (!g.seen(seenBy, *m)) continue;
            if (m->material) pictures.push_back(m->material->mainTexture.get());
            const float d = glm::length(m->transform().position() - g.cameraPos);
            if (m->material && m->material->transparent()) {
                late.push_back({d, [&g, m] {
                                    GlProgram& p =
                                        g.bindSurface(m->material.get(), m->receiveShadows);
                                    g.setModel(p, m->transform().drawMatrix());
                                    glBindVertexArray(g.gpuMesh(m->mesh)->vao);
                                    g.draw(GL_TRIANGLES, GLsizei(m->mesh->indices.size()), true);
                                }});
                continue;
            }
            moving.emplace_back(d, m);
        }
        if (making) making->finish();
        Texture::makeTogether(pictures);
        std::sort(moving.begin(), moving.end(),
                  [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<MeshRenderer*> near;
        for (auto& [d, m] : moving)
            near.push_back(m);
        // Renderers sharing a mesh and a material (wheels, props) in one instanced draw.
        for (const auto& group : Impl::instanceGroups(near, true)) {
            MeshRenderer* first = group.front();
            GpuMesh& gm = *g.gpuMesh(first->mesh);
            if (group.size() == 1) {
                GlProgram& p = g.bindSurface(first->material.get(), first->receiveShadows);
                g.setModel(p, first->transform().drawMatrix());
                glBindVertexArray(gm.vao);
                g.draw(GL_TRIANGLES, gm.count, true);
                continue;
            }
            g.instances.clear();
            for (MeshRenderer* m : group)
                g.instances.push_back(m->transform().drawMatrix());
            g.bindSurface(first->material.get(), first->receiveShadows, true);
            g.drawInstances(gm);
        }
        std::vector<std::pair<float, Batch*>> opaque;
        for (auto& b : g.batches) {
            if (b.material && b.material->transparent()) {
                Batch* bp = &b;
                late.push_back({0, [&g, bp, seenBy] {
                                    GlProgram& p =
                                        g.bindSurface(bp->material.get(), bp->receiveShadows);
                                    g.setModel(p, Mat4(1));
                                    g.drawBatch(*bp, seenBy);
                                }});
                continue;
            }
            float reach = 1e30f;
            for (const Chunk& c : b.chunks)
                if (c.minQuality <= level && seenBy.sees(c.min, c.max))
                    reach = std::min(reach, glm::length((c.min + c.max) * 0.5f - g.cameraPos) +
                                                glm::length(c.max - c.min) * 0.5f);
            if (reach < 1e30f) opaque.emplace_back(reach, &b);
        }
        std::sort(opaque.begin(), opaque.end(),
                  [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [reach, b] : opaque) {
            GlProgram& p = g.bindSurface(b->material.get(), b->receiveShadows);
            g.setModel(p, Mat4(1));
            g.drawBatch(*b, seenBy, &g.cameraPos);
        }

        // The sky last among the opaque: only the pixels no surface covered run its shader.
        if (camera->clearFlags == CameraClear::Sky) {
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            g.sky.use();
            g.sky.set("uInvViewProj", glm::inverse(g.viewProj));
            setSky(g.sky);
            g.sky.set("uClouds", q.clouds);
            // The cloud layer drifts slowly on real time.
            const float t = float(r.engine_.time().unscaledTime);
            g.sky.set("uWind", Vec2(t * 0.0021f, t * 0.0008f));
            glBindVertexArray(g.skyVao);
            g.draw(GL_TRIANGLES, 3, false);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            g.bound = nullptr;
        }

        // Transparent surfaces, sprites, trails and particles, farthest first.
        const Mat4 view = camera->viewMatrix();
        const Vec3 camRight = Vec3(view[0][0], view[1][0], view[2][0]);
        const Vec3 camUp = Vec3(view[0][1], view[1][1], view[2][1]);
        for (SpriteRenderer* sp : r.list<SpriteRenderer>()) {
            if (!sp || !sp->isActiveAndEnabled()) continue;
            const float d = glm::length(sp->transform().position() - g.cameraPos);
            late.push_back({d, [&g, sp] {
                                const Mat4& w = sp->transform().localToWorld();
                                const Vec2 h = sp->size * 0.5f;
                                const Vec4 c = sp->color.vec();
                                auto corner = [&](float x, float y) {
                                    return Vec3(w * Vec4(x * h.x, y * h.y, 0, 1));
                                };
                                std::vector<ColorVertex> v{
                                    {corner(-1, -1), {0, 0}, c}, {corner(1, -1), {1, 0}, c},
                                    {corner(1, 1), {1, 1}, c},   {corner(-1, -1), {0, 0}, c},
                                    {corner(1, 1), {1, 1}, c},   {corner(-1, 1), {0, 1}, c}};
                                const Material* m = sp->material.get();
                                g.setColorProgram(m, sp->texture().get(), false,
                                                  m ? m->color : Color{});
                                g.streamDraw(v, GL_TRIANGLES);
                            }});
        }
        const double now = r.engine_.time().time;
        for (TrailRenderer* t : r.list<TrailRenderer>()) {
            if (!t || !t->isActiveAndEnabled() || t->pointCount() < 2) continue;
            late.push_back(
                {glm::length(t->points().back().position - g.cameraPos), [&g, t, now] {
                     std::vector<ColorVertex> v;
                     const auto& pts = t->points();
                     for (size_t i = 1; i < pts.size(); ++i) {
                         const TrailPoint& a = pts[i - 1];
                         const TrailPoint& b = pts[i];
                         if (a.segment != b.segment) continue;
                         const Vec3 along = b.position - a.position;
                         if (glm::length(along) < 1e-5f) continue;
                         auto side = [&](const TrailPoint& p) {
                             const Vec3 n = t->alignment == TrailAlignment::Surface
                                                ? p.up
                                                : glm::normalize(g.cameraPos - p.position);
                             Vec3 s = glm::cross(n, along);
                             const float l = glm::length(s);
                             return l > 1e-6f ? s / l * (t->widthAt(p, now) * 0.5f) : Vec3(0);
                         };
                         // Lift skid marks a little off the road so they do not flicker in it.
                         const Vec3 lift =
                             t->alignment == TrailAlignment::Surface ? a.up * 0.01f : Vec3(0);
                         const Vec3 sa = side(a), sb = side(b);
                         const Vec4 ca = t->colorAt(a, now).vec(), cb = t->colorAt(b, now).vec();
                         const ColorVertex a0{a.position - sa + lift, {0, 0}, ca},
                             a1{a.position + sa + lift, {1, 0}, ca};
                         const ColorVertex b0{b.position - sb + lift, {0, 1}, cb},
                             b1{b.position + sb + lift, {1, 1}, cb};
                         v.insert(v.end(), {a0, a1, b1, a0, b1, b0});
                     }
                     const Material* m = t->material.get();
                     g.setColorProgram(m, m ? m->mainTexture.get() : nullptr, false,
                                       m ? m->color : Color{});
                     g.streamDraw(v, GL_TRIANGLES);
                 }});
        }
        for (ParticleSystem* p : r.list<ParticleSystem>()) {
            if (!p || !p->isActiveAndEnabled() || p->particleCount() == 0) continue;
            late.push_back(
                {glm::length(p->transform().position() - g.cameraPos), [&g, p, camRight, camUp] {
                     std::vector<std::pair<float, const Particle*>> order;
                     order.reserve(p->particles().size());
                     for (const Particle& q : p->particles())
                         order.emplace_back(glm::length(p->worldPosition(q) - g.cameraPos), &q);
                     std::sort(order.begin(), order.end(),
                               [](auto& a, auto& b) { return a.first > b.first; });
                     std::vector<ColorVertex> v;
                     v.reserve(order.size() * 6);
                     for (auto& [d, q] : order) {
                         const Vec3 c = p->worldPosition(*q);
                         const float h = p->sizeAt(*q) * 0.5f;
                         const Vec4 col = p->colorAt(*q).vec();
                         const Vec3 r0 = camRight * h, u0 = camUp * h;
                         const ColorVertex a{c - r0 - u0, {0, 0}, col}, b{c + r0 - u0, {1, 0}, col},
                             cc{c + r0 + u0, {1, 1}, col}, dd{c - r0 + u0, {0, 1}, col};
                         v.insert(v.end(), {a, b, cc, a, cc, dd});
                     }
                     const Material* m = p->material.get();
                     static const Material kSoft = [] {
                         Material x;
                         x.shader = ShaderKind::Transparent;
                         return x;
                     }();
                     if (!m) m = &kSoft;
                     g.setColorProgram(m, m->mainTexture.get(), !m->mainTexture, m->color);
                     g.streamDraw(v, GL_TRIANGLES);
                 }});
        }
        std::stable_sort(late.begin(), late.end(),
                         [](auto& a, auto& b) { return a.distance > b.distance; });
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        g.color.use();
        g.color.set("uCameraPos", g.cameraPos);
        g.color.set("uFogColor", fogColor);
        g.color.set("uFog", fog);
        for (auto& t : late) {
            g.bound = nullptr;  // colour draws use their own program
            t.draw();
        }

        // Developer lines over everything.
        if (DebugDraw::enabled() && !DebugDraw::lines().empty()) {
            std::vector<ColorVertex> v;
            for (const DebugLine& l : DebugDraw::lines()) {
                v.push_back({l.from, {0, 0}, l.color.vec()});
                v.push_back({l.to, {0, 0}, l.color.vec()});
            }
            glDisable(GL_DEPTH_TEST);
            g.setColorProgram(nullptr, nullptr, false, Color{});
            g.color.set("uFog", Vec2(0));
            g.streamDraw(v, GL_LINES);
        }
    }

    if (offscreen && g.sceneTex && g.presentReady()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, window.x, window.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        g.present.use();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g.sceneTex);
        glBindVertexArray(g.skyVao);
        g.draw(GL_TRIANGLES, 3, false);
    } else if (offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sceneSize.x, sceneSize.y, 0, 0, window.x, window.y,
                          GL_COLOR_BUFFER_BIT, sceneSize == window ? GL_NEAREST : GL_LINEAR);
    }

    // The overlay state promised in renderer.h.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window.x, window.y);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    for (auto& [id, pass] : overlays)
        pass(window.x, window.y);
}

bool GlRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    const glm::ivec2 size = drawableSize();
    width = size.x;
    height = size.y;
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL reads from the bottom row; pictures start at the top.
    rgba.resize(raw.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[size_t(height - 1 - y) * row], row, &rgba[size_t(y) * row]);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

void GlRenderer::present() {
    SDL_GL_SwapWindow(window_->window);
}

}  // namespace eng
