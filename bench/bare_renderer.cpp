// The yardstick of memory_bench: a bare OpenGL 3.3 program (SDL2 window, no engine, no game,
// linked to SDL2 and libGL alone) that draws a given number of lit triangles a frame (one
// indexed grid over the whole window, with a depth buffer) and prints its resident memory as
// "key value" lines for memory_bench to read.
//   bare_renderer --triangles N [--frames N (default 300)] [--window WxH (default 1280x720)]
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Has to be defined before glcorearb.h is included: the header declares the gl functions as
// callable prototypes only when it is set, and the code below calls them directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include "bench_support.h"
#include "proc_memory.h"

namespace {

// Positions arrive in clip space already, with w = 1, so no matrix is needed and z goes straight
// to the depth test.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
out vec3 vNormal;
out vec4 vColor;
void main() {
  vNormal = aNormal;
  vColor = aColor;
  gl_Position = vec4(aPos, 1.0);
}
)";

// Interpolation shortens normals, hence the normalize. Brightness runs from 0.3, facing away from
// the light, to 1.0 facing it.
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float light = 0.3 + 0.7 * max(dot(normalize(vNormal), normalize(vec3(0.3, 0.8, -0.5))), 0.0);
  fragColor = vec4(vColor.rgb * light, 1.0);
}
)";

// Ten floats, the stride and offsets of the attribute pointers set in main; the field sizes must
// agree with the component counts there.
struct Vertex {
  float position[3];
  float normal[3];
  float color[4];
};

unsigned Shader(GLenum type, const char* src) {
  unsigned s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // At least 2, so the grid has one whole quad.
  const long triangles = std::max(2L, std::atol(bench::Arg(argc, argv, "--triangles", "100000")));
  const int frames = std::max(1, std::atoi(bench::Arg(argc, argv, "--frames", "300")));
  int width = 1280, height = 720;
  // A number that does not parse leaves its default in place: "800" gives 800x720.
  std::sscanf(bench::Arg(argc, argv, "--window", "1280x720"), "%dx%d", &width, &height);

  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_renderer: %s\n", SDL_GetError());
    return 3;
  }
  // SDL applies these when the window and context are created, so they must come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("bare renderer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  // A failed window also ends up as a null context, so the one test below covers both.
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare_renderer: no OpenGL 3.3 core context (%s)\n", SDL_GetError());
    return 3;
  }
  // No waiting for the display's refresh between frames.
  SDL_GL_SetSwapInterval(0);

  // A grid of quads over the window, two triangles each, waving in depth so every triangle
  // faces the light a little differently.
  long cells = (triangles + 1) / 2;
  // Columns follow the window's aspect to keep cells near square, and rows round up so that every
  // cell fits. For 100000 triangles at 1280x720: 50000 cells, sqrt(88888.9) = 298.1, so 299
  // columns and 168 rows, the last row partly filled.
  int cols = std::max(1, int(std::ceil(std::sqrt(double(cells) * width / height))));
  int rows = int((cells + cols - 1) / cols);
  std::vector<Vertex> vertices;
  vertices.reserve(std::size_t(cols + 1) * (rows + 1));
  for (int y = 0; y <= rows; ++y)
    for (int x = 0; x <= cols; ++x) {
      float u = float(x) / cols, v = float(y) / rows;
      // With the second halving below, depth stays within ±0.25, inside the clip range.
      float z = 0.5f * std::sin(u * 25.0f) * std::cos(v * 17.0f);
      vertices.push_back({{u * 2 - 1, v * 2 - 1, z * 0.5f}, {std::cos(u * 25.0f) * 0.5f, std::sin(v * 17.0f) * 0.5f, -1}, {u, v, 0.6f, 1}});
    }
  std::vector<unsigned> indices;
  indices.reserve(std::size_t(triangles) * 3);
  for (long c = 0; c < cells; ++c) {
    unsigned x = unsigned(c % cols), y = unsigned(c / cols), w = unsigned(cols + 1);
    // A row holds cols + 1 vertices, so d and e lie one row on from a and b. With 299 columns,
    // cell 299 starts row 1: a = 300, b = 301, d = 600, e = 601.
    unsigned a = y * w + x, b = a + 1, d = a + w, e = d + 1;
    indices.insert(indices.end(), {a, b, e});
    // An odd count leaves the last cell with one triangle: for 5 triangles, the third cell's first
    // one already brings the indices to 15.
    if (long(indices.size()) < triangles * 3) indices.insert(indices.end(), {a, e, d});
  }
  indices.resize(std::size_t(triangles) * 3);

  unsigned program = glCreateProgram();
  glAttachShader(program, Shader(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Shader(GL_FRAGMENT_SHADER, kFragment));
  glLinkProgram(program);
  unsigned vao = 0, vbo = 0, ibo = 0;
  glGenVertexArrays(1, &vao);
  // Bound before the buffers because the vertex array records the index buffer binding and the
  // attribute layout.
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(Vertex), vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(unsigned), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  // What was uploaded is the driver's now.
  std::vector<Vertex>().swap(vertices);
  // Swapping with an empty vector gives the storage up; clear() would keep the capacity, and it
  // could count in the resident figure.
  std::vector<unsigned>().swap(indices);

  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  for (int i = 0; i < frames; ++i) {
    SDL_Event e;
    // Events are drained and dropped, so the frame count alone ends the loop.
    while (SDL_PollEvent(&e)) {
    }
    glClearColor(0.45f, 0.65f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vao);
    // The null pointer means offset 0 in the bound index buffer.
    glDrawElements(GL_TRIANGLES, GLsizei(triangles * 3), GL_UNSIGNED_INT, nullptr);
    SDL_GL_SwapWindow(window);
  }
  // Waits until the queued drawing is complete, so memory is read after the work and before any
  // teardown.
  glFinish();

  proc_memory::Status status = proc_memory::ReadStatus();
  auto parts = proc_memory::ReadParts();
  std::printf("triangles %ld\nframes %d\nrss_kb %ld\nhwm_kb %ld\n", triangles, frames, status.rssKb, status.hwmKb);
  for (int p = 0; p < proc_memory::kPartCount; ++p) std::printf("part_kb %d %ld\n", p, parts[p]);
  std::fflush(stdout);

  // GL objects go while their context is still current.
  glDeleteBuffers(1, &vbo);
  glDeleteBuffers(1, &ibo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
