#include "platform/window/GlParticles.h"

#include "platform/window/Gl.h"

#include "platform/core/Log.h"
#include "platform/render/Particles.h"
#include "platform/render/Shaders.h"

#include <string>
#include <vector>

namespace hy {

GlParticles::GlParticles() = default;
GlParticles::~GlParticles() = default;

bool GlParticles::init() {
    program_ = gl::linkProgram(shaders::kParticleVertex, shaders::kParticleFragment);
    viewProj_ = glGetUniformLocation(program_, "viewProj");
    right_ = glGetUniformLocation(program_, "camRight");
    up_ = glGetUniformLocation(program_, "camUp");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    for (GLuint a = 0; a < 2; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                              reinterpret_cast<const void*>(uintptr_t(a * 4 * sizeof(float))));
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    return ok != 0;
}

int GlParticles::draw(float dt, const Mat4& viewProj, Vec3 camRight, Vec3 camUp, const Lighting& lit) {
    ParticleSystem& ps = particles();
    ps.step(dt);
    drawn_ = 0;
    if (ps.alive() == 0) return 0;
    static std::vector<float> data;
    data.clear();
    for (const Particle* p : ps.sorted(lit.camPos)) {
        float a = p->alpha();
        if (a <= 0.003f) continue;
        data.insert(data.end(), {p->position.x, p->position.y, p->position.z, p->size(), p->color.r,
                                 p->color.g, p->color.b, a});
    }
    drawn_ = int(data.size() / 8);
    if (drawn_ == 0) return 0;
    glUseProgram(program_);
    setLightingUniforms(program_, lit);
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, viewProj.m.data());
    glUniform3f(right_, camRight.x, camRight.y, camRight.z);
    glUniform3f(up_, camUp.x, camUp.y, camUp.z);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, drawn_);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return 1;
}

} // namespace hy
