// bench_load: D3DXLoadMeshFromX against assimp's own import of the same X
// file, in one process: the viewer's ewer, the generated 1,000,000-triangle
// mesh as text and as binary (bench/big/ewer.x and ewer_binary.x in the
// build folder, written by scripts/bench), and the largest real X files
// written by other tools, one text and one binary.
#include <benchmark/benchmark.h>
#include <d3dx9.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <string>

#include "headless_device.h"

namespace {

BenchDevice g_device;
// Set once in main before the benchmarks run; FileOf builds the paths of the generated files from
// it.
std::string g_build;

std::string FileOf(const std::string& scene) {
  if (scene == "big") return g_build + "/bench/big/ewer.x";
  if (scene == "big_binary") return g_build + "/bench/big/ewer_binary.x";
  if (scene == "largest_real") return PRISM_XFILES_DIR "/b3d_interior.X";
  if (scene == "largest_real_binary") return PRISM_XFILES_DIR "/b3d_Canyon.x";
  return g_build + "/ewer.x";
}

void BM_LoadLayer(benchmark::State& state, const char* scene) {
  const std::string path = FileOf(scene);
  for (auto _ : state) {
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    HRESULT hr = D3DXLoadMeshFromX(path.c_str(), D3DXMESH_SYSTEMMEM, g_device.device, &adjacency, &materials,
                                   nullptr, &count, &mesh);
    if (FAILED(hr)) {
      state.SkipWithError("D3DXLoadMeshFromX failed");
      return;
    }
    state.counters["faces"] = mesh->GetNumFaces();
    // Released inside the timed loop, so each iteration pays for load and teardown, as the assimp
    // side does when its importer goes out of scope.
    mesh->Release();
    adjacency->Release();
    materials->Release();
  }
}

void BM_LoadAssimp(benchmark::State& state, const char* scene) {
  const std::string path = FileOf(scene);
  for (auto _ : state) {
    // A new importer per iteration: it owns the scene it reads and frees it at the end of the loop
    // body, so no import is carried over to the next.
    Assimp::Importer importer;
    // Flags 0 ask for no post-processing, which leaves only the import itself in the time.
    const aiScene* s = importer.ReadFile(path, 0);
    if (!s || !s->mNumMeshes) {
      state.SkipWithError("assimp could not import the file");
      return;
    }
    // The scene may hold several meshes, so their faces are summed to compare with the layer's
    // single mesh.
    unsigned faces = 0;
    for (unsigned m = 0; m < s->mNumMeshes; ++m) faces += s->mMeshes[m]->mNumFaces;
    state.counters["faces"] = faces;
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_LoadLayer, ewer, "ewer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAssimp, ewer, "ewer")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLayer, largest_real, "largest_real")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAssimp, largest_real, "largest_real")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLayer, largest_real_binary, "largest_real_binary")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAssimp, largest_real_binary, "largest_real_binary")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLayer, big, "big")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadAssimp, big, "big")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadLayer, big_binary, "big_binary")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_LoadAssimp, big_binary, "big_binary")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  char path[4096];
  // readlink adds no terminator, so one byte is kept back for it; a failed call leaves an empty
  // path.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  path[n > 0 ? n : 0] = 0;
  g_build = path;
  // The first cut drops the program name, the second its folder: /b/bench/bench_load becomes
  // /b/bench, then /b.
  g_build = g_build.substr(0, g_build.rfind('/'));
  g_build = g_build.substr(0, g_build.rfind('/'));
  setenv("PRISM_PLATFORM", "headless", 1);
  if (!CreateBenchDevice(g_device)) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ReleaseBenchDevice(g_device);
  return 0;
}
