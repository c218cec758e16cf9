// In-place optimisation and adjacency of plain mesh data: compaction,
// attribute sort with its table, a better vertex-cache order on a real mesh.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <random>
#include <cstring>
#include <numeric>
#include <set>

#include "mesh_data.h"
#include "xfile_reader.h"
#include "support/fixture_files.h"

namespace {

using prism::d3dx9::kNoNeighbour;
using prism::d3dx9::MeshData;
using prism::d3dx9::Optimize;
using prism::d3dx9::OptimizeResult;

MeshData PositionsOnly(const std::vector<std::array<float, 3>>& points, std::vector<DWORD> indices,
                       std::vector<DWORD> attributes) {
  MeshData m;
  m.fvf = D3DFVF_XYZ;
  m.stride = 12;
  for (const auto& p : points)
    m.vertices.insert(m.vertices.end(), reinterpret_cast<const BYTE*>(p.data()),
                      reinterpret_cast<const BYTE*>(p.data()) + 12);
  m.indices = std::move(indices);
  m.attributes = std::move(attributes);
  return m;
}

float Acmr(const MeshData& m) {
  return meshopt_analyzeVertexCache(m.indices.data(), m.indices.size(), m.NumVertices(), 16, 0, 0).acmr;
}

// Each face as its three corner positions, to compare geometry across reorders.
std::multiset<std::vector<float>> Faces(const MeshData& m) {
  std::multiset<std::vector<float>> out;
  for (DWORD f = 0; f < m.NumFaces(); ++f) {
    std::vector<float> face;
    for (int c = 0; c < 3; ++c) {
      const float* p = reinterpret_cast<const float*>(m.Vertex(m.indices[f * 3 + c]));
      face.insert(face.end(), p, p + 3);
    }
    // Rotation-invariant: start at the smallest corner.
    std::vector<float> best = face;
    for (int r = 1; r < 3; ++r) {
      std::vector<float> rot(face.begin() + r * 3, face.end());
      rot.insert(rot.end(), face.begin(), face.begin() + r * 3);
      best = std::min(best, rot);
    }
    out.insert(best);
  }
  return out;
}

TEST(MeshOptimize, FullOptimisationOfARealMeshKeepsEveryFace) {
  std::vector<unsigned char> bytes = ReadFixture("grid.x");
  prism::d3dx9::XFileContents grid;
  ASSERT_EQ(prism::d3dx9::ReadXFile(bytes.data(), bytes.size(), &grid), S_OK);
  MeshData mesh = grid.mesh;
  ASSERT_EQ(mesh.NumFaces(), 3200u);
  const float before = Acmr(mesh);
  const auto faces = Faces(mesh);
  const std::vector<DWORD> oldAttributes = mesh.attributes;
  const std::vector<DWORD> adjacency = prism::d3dx9::GenerateAdjacency(mesh, 0.0f);

  OptimizeResult result;
  ASSERT_EQ(Optimize(mesh, D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, adjacency.data(),
                     &result),
            S_OK);
  EXPECT_EQ(mesh.NumFaces(), 3200u);
  EXPECT_EQ(Faces(mesh), faces) << "same triangles, same winding";
  EXPECT_TRUE(std::is_sorted(mesh.attributes.begin(), mesh.attributes.end()));
  const float after = Acmr(mesh);
  EXPECT_LT(after, before * 0.5f) << "ACMR before " << before << ", after " << after;

  ASSERT_EQ(mesh.attributeTable.size(), 2u);
  DWORD covered = 0;
  for (DWORD i = 0; i < 2; ++i) {
    const D3DXATTRIBUTERANGE& r = mesh.attributeTable[i];
    EXPECT_EQ(r.AttribId, i);
    EXPECT_EQ(r.FaceStart, covered);
    covered += r.FaceCount;
    for (DWORD f = r.FaceStart; f < r.FaceStart + r.FaceCount; ++f)
      for (int c = 0; c < 3; ++c) {
        EXPECT_GE(mesh.indices[f * 3 + c], r.VertexStart);
        EXPECT_LT(mesh.indices[f * 3 + c], r.VertexStart + r.VertexCount);
      }
  }
  EXPECT_EQ(covered, 3200u);

  // The face remap names each new face's old face, a permutation.
  std::vector<DWORD> remap = result.faceRemap;
  for (DWORD f = 0; f < mesh.NumFaces(); ++f) EXPECT_EQ(mesh.attributes[f], oldAttributes[remap[f]]);
  std::sort(remap.begin(), remap.end());
  std::vector<DWORD> all(3200);
  std::iota(all.begin(), all.end(), 0u);
  EXPECT_EQ(remap, all);
  // Neighbours survive the reorder: the new adjacency is the old one remapped.
  EXPECT_EQ(result.adjacency, prism::d3dx9::GenerateAdjacency(mesh, 0.0f));
}

TEST(MeshOptimize, CompactDropsUnusedVerticesAndDegenerateFaces) {
  MeshData m = PositionsOnly({{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}}, {0, 3, 2, 2, 2, 3, 3, 0, 2}, {1, 1, 0});
  OptimizeResult result;
  ASSERT_EQ(Optimize(m, D3DXMESHOPT_COMPACT, nullptr, &result), S_OK);
  EXPECT_EQ(m.NumFaces(), 2u);
  EXPECT_EQ(m.NumVertices(), 3u);
  EXPECT_EQ(result.faceRemap, (std::vector<DWORD>{0, 2}));
  EXPECT_EQ(result.vertexRemap, (std::vector<DWORD>{0, 3, 2}));
  EXPECT_EQ(m.indices, (std::vector<DWORD>{0, 1, 2, 1, 0, 2}));
  EXPECT_TRUE(m.attributeTable.empty()) << "only an attribute sort builds the table";
}

TEST(MeshOptimize, AttributeSortIsStableAndBuildsTheTable) {
  MeshData m = PositionsOnly({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                             {0, 2, 1, 1, 2, 3, 0, 3, 1, 2, 3, 0}, {2, 0, 2, 0});
  OptimizeResult result;
  ASSERT_EQ(Optimize(m, D3DXMESHOPT_ATTRSORT, nullptr, &result), S_OK);
  EXPECT_EQ(result.faceRemap, (std::vector<DWORD>{1, 3, 0, 2}));
  EXPECT_EQ(m.attributes, (std::vector<DWORD>{0, 0, 2, 2}));
  ASSERT_EQ(m.attributeTable.size(), 2u);
  EXPECT_EQ(m.attributeTable[0].AttribId, 0u);
  EXPECT_EQ(m.attributeTable[0].FaceCount, 2u);
  EXPECT_EQ(m.attributeTable[1].AttribId, 2u);
  EXPECT_EQ(m.attributeTable[1].FaceStart, 2u);
}

TEST(MeshOptimize, IndicesBeyondTheVerticesAreRefused) {
  MeshData m = PositionsOnly({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}, {0});
  EXPECT_EQ(Optimize(m, D3DXMESHOPT_COMPACT, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(MeshAdjacency, FacesMeetAcrossSplitVerticesAtOnePoint) {
  // Two triangles sharing the edge (1,0,0)-(0,1,0); the second has its own
  // copies of those corners (as a seam in texture coordinates would make).
  MeshData m = PositionsOnly({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0, 1, 2, 3, 4, 5},
                             {0, 0});
  std::vector<DWORD> adjacency = prism::d3dx9::GenerateAdjacency(m, 0.0f);
  EXPECT_EQ(adjacency, (std::vector<DWORD>{kNoNeighbour, 1, kNoNeighbour, 0, kNoNeighbour, kNoNeighbour}));
  // A little apart: only an epsilon joins them.
  float* moved = reinterpret_cast<float*>(&m.vertices[3 * 12]);
  moved[0] += 1e-4f;
  EXPECT_EQ(prism::d3dx9::GenerateAdjacency(m, 0.0f)[1], kNoNeighbour);
  EXPECT_EQ(prism::d3dx9::GenerateAdjacency(m, 1e-3f)[1], 1u);
}

// The rule spelled out the slow way: faces in order, edges in order; a free
// edge a->b takes the earliest free edge b->a of another face.
std::vector<DWORD> ReferenceAdjacency(const MeshData& m) {
  const DWORD faces = m.NumFaces();
  std::vector<DWORD> out((size_t)faces * 3, kNoNeighbour);
  for (DWORD f = 0; f < faces; ++f)
    for (int e = 0; e < 3; ++e) {
      const DWORD a = m.indices[f * 3 + e], b = m.indices[f * 3 + (e + 1) % 3];
      if (a == b || out[f * 3 + e] != kNoNeighbour) continue;
      for (DWORD g = 0; g < faces && out[f * 3 + e] == kNoNeighbour; ++g)
        for (int k = 0; k < 3; ++k)
          if (g != f && out[g * 3 + k] == kNoNeighbour && m.indices[g * 3 + k] == b &&
              m.indices[g * 3 + (k + 1) % 3] == a) {
            out[f * 3 + e] = g;
            out[g * 3 + k] = f;
            break;
          }
    }
  return out;
}

// Random faces over few points: edges shared by many faces, both ways round,
// degenerate faces, a fan around one point, and a mesh of degenerate faces only.
TEST(MeshAdjacency, MatchesTheRuleOnCrowdedAndDegenerateMeshes) {
  std::mt19937 random(3);
  for (int round = 0; round < 200; ++round) {
    const int points = 3 + (int)(random() % 8);
    std::vector<std::array<float, 3>> positions;
    for (int i = 0; i < points; ++i) positions.push_back({(float)i, (float)(i * i % 7), 0.0f});
    std::vector<DWORD> indices;
    const int faces = 1 + (int)(random() % 40);
    for (int f = 0; f < faces * 3; ++f) indices.push_back(round == 0 ? 1u : (DWORD)(random() % points));
    if (round == 1)
      for (int f = 0; f < faces; ++f) indices[f * 3] = 0;  // a fan around point 0
    const MeshData m = PositionsOnly(positions, indices, std::vector<DWORD>(faces, 0));
    ASSERT_EQ(prism::d3dx9::GenerateAdjacency(m, 0.0f), ReferenceAdjacency(m)) << "round " << round;
  }
}

}  // namespace
