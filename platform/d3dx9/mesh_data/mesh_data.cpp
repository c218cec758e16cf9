// Adjacency and in-place optimisation of plain mesh data. The vertex-cache
// order comes from meshoptimizer; compaction, attribute sort and the
// attribute table are ours.
#include "mesh_data.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>

namespace prism::d3dx9 {
namespace {

// Point representative of every vertex: the lowest-numbered vertex at the
// same position (within epsilon).
std::vector<DWORD> PointReps(const MeshData& mesh, FLOAT epsilon) {
  const DWORD n = mesh.NumVertices();
  std::vector<DWORD> reps(n);
  std::iota(reps.begin(), reps.end(), 0u);
  if (n == 0) return reps;
  auto pos = [&](DWORD i) {
    const float* p = reinterpret_cast<const float*>(mesh.Vertex(i));
    return p;
  };
  if (epsilon == 0.0f) {
    // Exact matches (-0 and +0 are one point): the vertices sorted by their
    // position's bits, then by number, so each run of one position starts at
    // its lowest vertex. A sort, not a hash table, so no choice of positions
    // in a file can make it slow.
    struct Key {
      uint32_t bits[3];
      DWORD vertex;
      bool operator<(const Key& o) const {
        if (bits[0] != o.bits[0]) return bits[0] < o.bits[0];
        if (bits[1] != o.bits[1]) return bits[1] < o.bits[1];
        if (bits[2] != o.bits[2]) return bits[2] < o.bits[2];
        return vertex < o.vertex;
      }
    };
    std::vector<Key> keys(n);
    for (DWORD i = 0; i < n; ++i) {
      float p[3];
      std::memcpy(p, pos(i), 12);
      for (int c = 0; c < 3; ++c) {
        const float value = p[c] + 0.0f;  // -0 becomes +0
        std::memcpy(&keys[i].bits[c], &value, 4);
      }
      keys[i].vertex = i;
    }
    std::sort(keys.begin(), keys.end());
    for (DWORD i = 1; i < n; ++i)
      if (std::memcmp(keys[i].bits, keys[i - 1].bits, sizeof keys[i].bits) == 0)
        reps[keys[i].vertex] = reps[keys[i - 1].vertex];
    return reps;
  }
  std::vector<DWORD> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](DWORD a, DWORD b) {
    float xa, xb;
    std::memcpy(&xa, pos(a), 4);
    std::memcpy(&xb, pos(b), 4);
    return xa < xb || (xa == xb && a < b);
  });
  for (size_t i = 0; i < order.size(); ++i) {
    float pi[3];
    std::memcpy(pi, pos(order[i]), 12);
    for (size_t j = i + 1; j < order.size(); ++j) {
      float pj[3];
      std::memcpy(pj, pos(order[j]), 12);
      if (pj[0] - pi[0] > epsilon) break;
      if (std::fabs(pj[1] - pi[1]) <= epsilon && std::fabs(pj[2] - pi[2]) <= epsilon) {
        DWORD a = order[i], b = order[j];
        DWORD ra = reps[a], rb = reps[b];
        DWORD r = std::min(ra, rb);
        reps[a] = reps[b] = r;
      }
    }
  }
  // Resolve chains so every vertex points at its group's smallest member.
  for (DWORD i = 0; i < n; ++i) {
    DWORD r = reps[i];
    while (reps[r] != r) r = reps[r];
    reps[i] = r;
  }
  return reps;
}

constexpr DWORD kScoredOrderMaxValence = 1024;
constexpr unsigned kFifoCacheSize = 16;

// The most faces any vertex of these corners belongs to; `valence` is all
// zero before and after.
DWORD MaxValence(const DWORD* indices, size_t count, std::vector<DWORD>& valence) {
  DWORD most = 0;
  for (size_t i = 0; i < count; ++i) most = std::max(most, ++valence[indices[i]]);
  for (size_t i = 0; i < count; ++i) valence[indices[i]] = 0;
  return most;
}

std::vector<DWORD> RemapAdjacency(const std::vector<DWORD>& oldAdjacency, const std::vector<DWORD>& faceRemap,
                                  DWORD oldFaces) {
  std::vector<DWORD> oldToNew(oldFaces, kNoNeighbour);
  for (DWORD f = 0; f < faceRemap.size(); ++f) oldToNew[faceRemap[f]] = f;
  std::vector<DWORD> out(faceRemap.size() * 3, kNoNeighbour);
  for (DWORD f = 0; f < faceRemap.size(); ++f) {
    for (int e = 0; e < 3; ++e) {
      DWORD n = oldAdjacency[(size_t)faceRemap[f] * 3 + e];
      out[(size_t)f * 3 + e] = n < oldFaces ? oldToNew[n] : kNoNeighbour;
    }
  }
  return out;
}

}  // namespace

bool IndicesValid(const MeshData& mesh) {
  if (mesh.indices.size() != (size_t)mesh.NumFaces() * 3) return false;
  const DWORD n = mesh.NumVertices();
  for (DWORD i : mesh.indices)
    if (i >= n) return false;
  return true;
}

std::vector<DWORD> GenerateAdjacency(const MeshData& mesh, FLOAT epsilon) {
  const DWORD faces = mesh.NumFaces();
  std::vector<DWORD> adjacency((size_t)faces * 3, kNoNeighbour);
  if (!IndicesValid(mesh) || mesh.stride < 12) return adjacency;
  std::vector<DWORD> reps = PointReps(mesh, epsilon < 0.0f ? 0.0f : epsilon);
  // The directed edges grouped by their first point (a counting sort that
  // keeps face order), each group sorted by the second point: a face's edge
  // a->b meets another face's b->a, the earliest free one in face order,
  // found by a binary search in b's group. Every run of equal edges keeps a
  // cursor past its used entries, so however many faces share a point the
  // matching stays close to linear.
  std::vector<DWORD> cornerPoints(mesh.indices.size());
  for (size_t i = 0; i < cornerPoints.size(); ++i) cornerPoints[i] = reps[mesh.indices[i]];
  std::vector<DWORD>().swap(reps);
  auto corner = [&](DWORD f, int e) { return cornerPoints[(size_t)f * 3 + e]; };
  const DWORD points = mesh.NumVertices();
  std::vector<DWORD> start((size_t)points + 1, 0);
  for (DWORD f = 0; f < faces; ++f)
    for (int e = 0; e < 3; ++e) {
      const DWORD a = corner(f, e), b = corner(f, (e + 1) % 3);
      if (a != b) ++start[(size_t)a + 1];
    }
  for (DWORD p = 0; p < points; ++p) start[(size_t)p + 1] += start[p];
  struct Edge {
    DWORD to;
    DWORD faceEdge;  // face * 3 + edge
    bool operator<(const Edge& o) const { return to < o.to || (to == o.to && faceEdge < o.faceEdge); }
  };
  std::vector<Edge> edges(start[points]);
  {
    std::vector<DWORD> fill(start.begin(), start.end() - 1);
    for (DWORD f = 0; f < faces; ++f)
      for (int e = 0; e < 3; ++e) {
        const DWORD a = corner(f, e), b = corner(f, (e + 1) % 3);
        if (a != b) edges[fill[a]++] = Edge{b, f * 3 + (DWORD)e};
      }
  }
  if (edges.empty()) return adjacency;  // every face degenerate
  // A group is filled in face order, so ordering it by the second point alone,
  // stably, gives the order of both.
  for (DWORD p = 0; p < points; ++p) {
    Edge* first = edges.data() + start[p];
    Edge* last = edges.data() + start[(size_t)p + 1];
    if (last - first > 16) {
      std::sort(first, last);
    } else {
      // Most points have a handful of edges.
      for (Edge* i = first + 1; i < last; ++i) {
        const Edge moving = *i;
        Edge* j = i;
        for (; j > first && moving.to < (j - 1)->to; --j) *j = *(j - 1);
        *j = moving;
      }
    }
  }
  // Each run of edges a->b meets only the run b->a, so the runs are matched
  // pair by pair: in face order, every free edge of either run takes the
  // earliest free edge of the other that belongs to another face (what one
  // pass over all faces in order would give). A pair of single edges, the
  // usual case, needs no search.
  auto matchRuns = [&](DWORD i, DWORD iEnd, DWORD j, DWORD jEnd) {
    if (iEnd - i == 1 && jEnd - j == 1) {
      const DWORD x = edges[i].faceEdge, y = edges[j].faceEdge;
      if (x / 3 != y / 3) {
        adjacency[x] = y / 3;
        adjacency[y] = x / 3;
      }
      return;
    }
    DWORD firstFree[2] = {i, j};
    const DWORD end[2] = {iEnd, jEnd};
    DWORD next[2] = {i, j};
    while (next[0] < end[0] || next[1] < end[1]) {
      // The earlier of the two runs' next edges, in face order.
      const int side =
          next[1] >= end[1] || (next[0] < end[0] && edges[next[0]].faceEdge < edges[next[1]].faceEdge) ? 0 : 1;
      const DWORD self = edges[next[side]++].faceEdge;
      if (adjacency[self] != kNoNeighbour) continue;
      const int other = 1 - side;
      DWORD& k = firstFree[other];
      while (k < end[other] && adjacency[edges[k].faceEdge] != kNoNeighbour) ++k;
      for (DWORD m = k; m < end[other]; ++m) {
        const DWORD candidate = edges[m].faceEdge;
        if (candidate / 3 == self / 3 || adjacency[candidate] != kNoNeighbour) continue;
        adjacency[self] = candidate / 3;
        adjacency[candidate] = self / 3;
        break;
      }
    }
  };
  for (DWORD a = 0; a < points; ++a) {
    for (DWORD i = start[a]; i < start[(size_t)a + 1];) {
      const DWORD b = edges[i].to;
      DWORD iEnd = i + 1;
      while (iEnd < start[(size_t)a + 1] && edges[iEnd].to == b) ++iEnd;
      if (b > a) {  // each pair of runs once, from its lower point
        const Edge* first = edges.data() + start[b];
        const Edge* last = edges.data() + start[(size_t)b + 1];
        const Edge* run = std::lower_bound(first, last, Edge{a, 0});
        if (run != last && run->to == a) {
          const DWORD j = (DWORD)(run - edges.data());
          DWORD jEnd = j + 1;
          while (jEnd < start[(size_t)b + 1] && edges[jEnd].to == a) ++jEnd;
          matchRuns(i, iEnd, j, jEnd);
        }
      }
      i = iEnd;
    }
  }
  return adjacency;
}

std::vector<D3DXATTRIBUTERANGE> BuildAttributeTable(const MeshData& mesh) {
  std::vector<D3DXATTRIBUTERANGE> table;
  const DWORD faces = mesh.NumFaces();
  for (DWORD f = 0; f < faces;) {
    DWORD id = mesh.attributes[f];
    DWORD start = f;
    DWORD lo = 0xFFFFFFFF, hi = 0;
    for (; f < faces && mesh.attributes[f] == id; ++f) {
      for (int c = 0; c < 3; ++c) {
        DWORD v = mesh.indices[(size_t)f * 3 + c];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
    table.push_back(D3DXATTRIBUTERANGE{id, start, f - start, lo, hi - lo + 1});
  }
  return table;
}

HRESULT Optimize(MeshData& mesh, DWORD flags, const DWORD* adjacencyIn, OptimizeResult* result) {
  if (!IndicesValid(mesh)) return D3DERR_INVALIDCALL;
  if (flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) flags |= D3DXMESHOPT_ATTRSORT;
  if (flags & D3DXMESHOPT_ATTRSORT) flags |= D3DXMESHOPT_COMPACT;

  const DWORD oldFaces = mesh.NumFaces();
  const DWORD oldVertices = mesh.NumVertices();
  std::vector<DWORD> oldAdjacency;
  if (adjacencyIn)
    oldAdjacency.assign(adjacencyIn, adjacencyIn + (size_t)oldFaces * 3);
  else
    oldAdjacency = GenerateAdjacency(mesh, 0.0f);

  // Face order: drop degenerate faces, then sort by attribute (stable).
  std::vector<DWORD> faces;
  faces.reserve(oldFaces);
  for (DWORD f = 0; f < oldFaces; ++f) {
    const DWORD* t = &mesh.indices[(size_t)f * 3];
    if ((flags & D3DXMESHOPT_COMPACT) && (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])) continue;
    faces.push_back(f);
  }
  if (flags & D3DXMESHOPT_ATTRSORT) {
    std::stable_sort(faces.begin(), faces.end(),
                     [&](DWORD a, DWORD b) { return mesh.attributes[a] < mesh.attributes[b]; });
  }

  std::vector<DWORD> indices(faces.size() * 3);
  std::vector<DWORD> attributes(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    std::memcpy(&indices[i * 3], &mesh.indices[(size_t)faces[i] * 3], 12);
    attributes[i] = mesh.attributes[faces[i]];
  }

  // Post-transform cache order inside each attribute group.
  if (flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) {
    std::vector<DWORD> optimised(indices.size());
    std::vector<DWORD> valence(oldVertices, 0);
    std::vector<DWORD> localIndex(oldVertices, kNoNeighbour);
    for (size_t start = 0; start < faces.size();) {
      size_t end = start;
      while (end < faces.size() && attributes[end] == attributes[start]) ++end;
      const size_t count = (end - start) * 3;
      // The scored order revisits every triangle of a cached vertex at each
      // step, quadratic for a vertex shared by very many faces (a fan around
      // one centre); the FIFO-cache order is linear and is used there.
      const bool crowded = MaxValence(&indices[start * 3], count, valence) > kScoredOrderMaxValence;
      // The group's vertices numbered from 0, so each group costs its own
      // size, not the whole mesh's vertex count (many small subsets).
      std::vector<DWORD> used;  // local -> mesh vertex
      std::vector<DWORD> group(count), groupOrder(count);
      for (size_t i = 0; i < count; ++i) {
        DWORD& local = localIndex[indices[start * 3 + i]];
        if (local == kNoNeighbour) {
          local = (DWORD)used.size();
          used.push_back(indices[start * 3 + i]);
        }
        group[i] = local;
      }
      for (DWORD v : used) localIndex[v] = kNoNeighbour;
      if (crowded)
        meshopt_optimizeVertexCacheFifo(groupOrder.data(), group.data(), count, used.size(), kFifoCacheSize);
      else
        meshopt_optimizeVertexCache(groupOrder.data(), group.data(), count, used.size());
      for (size_t i = 0; i < count; ++i) optimised[start * 3 + i] = used[groupOrder[i]];
      // meshoptimizer keeps each triangle's corners; find which face went where.
      std::multimap<std::tuple<DWORD, DWORD, DWORD>, DWORD> byCorners;
      for (size_t f = start; f < end; ++f)
        byCorners.insert({{indices[f * 3], indices[f * 3 + 1], indices[f * 3 + 2]}, faces[f]});
      std::vector<DWORD> reordered;
      for (size_t f = start; f < end; ++f) {
        const DWORD* t = &optimised[f * 3];
        std::tuple<DWORD, DWORD, DWORD> keys[3] = {{t[0], t[1], t[2]}, {t[1], t[2], t[0]}, {t[2], t[0], t[1]}};
        for (auto& key : keys) {
          auto it = byCorners.find(key);
          if (it != byCorners.end()) {
            reordered.push_back(it->second);
            byCorners.erase(it);
            break;
          }
        }
      }
      if (reordered.size() == end - start) {
        std::copy(reordered.begin(), reordered.end(), faces.begin() + (ptrdiff_t)start);
        std::copy(&optimised[start * 3], &optimised[end * 3], &indices[start * 3]);
      }
      start = end;
    }
  }

  // Vertex order: first use by the new face order; unused vertices go to the
  // end, or are dropped when compacting.
  std::vector<DWORD> vertexRemap;  // new -> old
  if (!(flags & D3DXMESHOPT_IGNOREVERTS)) {
    std::vector<DWORD> oldToNew(oldVertices, kNoNeighbour);
    for (DWORD& i : indices) {
      if (oldToNew[i] == kNoNeighbour) {
        oldToNew[i] = (DWORD)vertexRemap.size();
        vertexRemap.push_back(i);
      }
      i = oldToNew[i];
    }
    if (!(flags & D3DXMESHOPT_COMPACT)) {
      for (DWORD v = 0; v < oldVertices; ++v)
        if (oldToNew[v] == kNoNeighbour) vertexRemap.push_back(v);
    }
    std::vector<BYTE> vertices(vertexRemap.size() * mesh.stride);
    for (size_t v = 0; v < vertexRemap.size(); ++v)
      std::memcpy(&vertices[v * mesh.stride], mesh.Vertex(vertexRemap[v]), mesh.stride);
    mesh.vertices.swap(vertices);
  } else {
    vertexRemap.resize(oldVertices);
    std::iota(vertexRemap.begin(), vertexRemap.end(), 0u);
  }

  mesh.indices.swap(indices);
  mesh.attributes.swap(attributes);
  if (flags & D3DXMESHOPT_ATTRSORT)
    mesh.attributeTable = BuildAttributeTable(mesh);
  else
    mesh.attributeTable.clear();

  if (result) {
    result->adjacency = RemapAdjacency(oldAdjacency, faces, oldFaces);
    result->faceRemap = faces;
    result->vertexRemap = vertexRemap;
  }
  return S_OK;
}

}  // namespace prism::d3dx9
