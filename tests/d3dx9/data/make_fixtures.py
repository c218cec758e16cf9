#!/usr/bin/env python3
"""Writes the X-file fixtures of the D3DX tests: one cube in text, binary and
MSZIP-compressed text and binary form, a quad with three materials, a
shuffled grid for the optimiser, and two grids whose texture coordinates come
only from FVFData, in text and in binary. Run from this folder; the output is checked in."""
import math
import random
import struct
import zlib

# An object is (template, name, values, children); values is a list of
# ('i', [ints]) / ('f', [floats]) / ('s', text) runs in template order.


def mesh_values(positions, faces):
    ints = [len(faces)]
    for f in faces:
        ints += [len(f)] + list(f)
    return [('i', [len(positions)]), ('f', [c for p in positions for c in p]), ('i', ints)]


# ---- text form -------------------------------------------------------------

def fmt(v):
    return ('%.6f' % v).rstrip('0').rstrip('.') if '.' in ('%.6f' % v) else '%.6f' % v


def text_body(obj, indent=''):
    template, name, values, children = obj
    out = [indent + template + (' ' + name if name else '') + ' {']
    inner = indent + '  '
    out += [inner + line for line in TEXT_WRITERS[template](values)]
    for child in children:
        if isinstance(child, str):
            out.append(inner + '{ ' + child + ' }')
        else:
            out += text_body(child, inner)
    out.append(indent + '}')
    return out


def text_mesh(values):
    n = values[0][1][0]
    pos = values[1][1]
    ints = values[2][1]
    lines = ['%d;' % n]
    for i in range(n):
        lines.append('%s; %s; %s;%s' % (fmt(pos[3 * i]), fmt(pos[3 * i + 1]), fmt(pos[3 * i + 2]),
                                         ';' if i == n - 1 else ','))
    nf = ints[0]
    lines.append('%d;' % nf)
    k = 1
    for i in range(nf):
        c = ints[k]
        idx = ints[k + 1:k + 1 + c]
        k += 1 + c
        lines.append('%d; %s;%s' % (c, ', '.join(str(x) for x in idx), ';' if i == nf - 1 else ','))
    return lines


def text_coords(values):
    n = values[0][1][0]
    uv = values[1][1]
    return ['%d;' % n] + ['%s; %s;%s' % (fmt(uv[2 * i]), fmt(uv[2 * i + 1]), ';' if i == n - 1 else ',')
                          for i in range(n)]


def text_material_list(values):
    ints = values[0][1]
    nm, nf, ids = ints[0], ints[1], ints[2:]
    return ['%d;' % nm, '%d;' % nf, ', '.join(str(x) for x in ids) + ';;']


def text_material(values):
    f = values[0][1]
    return ['%s; %s; %s; %s;;' % tuple(fmt(x) for x in f[0:4]), '%s;' % fmt(f[4]),
            '%s; %s; %s;;' % tuple(fmt(x) for x in f[5:8]), '%s; %s; %s;;' % tuple(fmt(x) for x in f[8:11])]


def text_texture(values):
    return ['"%s";' % values[0][1].replace('\\', '\\\\')]


def text_matrix(values):
    m = values[0][1]
    rows = [', '.join(fmt(x) for x in m[4 * r:4 * r + 4]) for r in range(4)]
    return [rows[0] + ',', rows[1] + ',', rows[2] + ',', rows[3] + ';;']


def text_colors(values):
    n = values[0][1][0]
    lines = ['%d;' % n]
    for i in range(n):
        idx = values[1 + 2 * i][1][0]
        c = values[2 + 2 * i][1]
        lines.append('%d; %s; %s; %s; %s;;%s' % ((idx,) + tuple(fmt(x) for x in c) + (';' if i == n - 1 else ',',)))
    return lines


def text_fvf_data(values):
    ints = values[0][1]
    return ['%d;' % ints[0], '%d;' % ints[1], ', '.join(str(x) for x in ints[2:]) + ';;']


TEXT_WRITERS = {
    'Mesh': text_mesh, 'MeshNormals': text_mesh, 'MeshTextureCoords': text_coords,
    'MeshMaterialList': text_material_list, 'Material': text_material, 'TextureFilename': text_texture,
    'Frame': lambda v: [], 'FrameTransformMatrix': text_matrix, 'MeshVertexColors': text_colors,
    'FVFData': text_fvf_data,
}


def write_text(objects):
    lines = ['xof 0303txt 0032', '']
    for obj in objects:
        lines += text_body(obj) + ['']
    return ('\n'.join(lines)).encode()


# ---- binary form -----------------------------------------------------------

TOKEN_NAME, TOKEN_STRING, TOKEN_INTEGER_LIST, TOKEN_FLOAT_LIST = 1, 2, 6, 7
TOKEN_OBRACE, TOKEN_CBRACE, TOKEN_SEMICOLON = 10, 11, 20


def bin_name(s):
    return struct.pack('<HI', TOKEN_NAME, len(s)) + s.encode()


def bin_body(obj):
    template, name, values, children = obj
    out = bin_name(template) + (bin_name(name) if name else b'') + struct.pack('<H', TOKEN_OBRACE)
    for kind, data in values:
        if kind == 'i':
            out += struct.pack('<HI', TOKEN_INTEGER_LIST, len(data)) + struct.pack('<%dI' % len(data), *data)
        elif kind == 'f':
            out += struct.pack('<HI', TOKEN_FLOAT_LIST, len(data)) + struct.pack('<%df' % len(data), *data)
        else:
            out += struct.pack('<HI', TOKEN_STRING, len(data)) + data.encode() + struct.pack('<H', TOKEN_SEMICOLON)
    for child in children:
        if isinstance(child, str):
            out += struct.pack('<H', TOKEN_OBRACE) + bin_name(child) + struct.pack('<H', TOKEN_CBRACE)
        else:
            out += bin_body(child)
    return out + struct.pack('<H', TOKEN_CBRACE)


def write_binary(objects):
    return b'xof 0303bin 0032' + b''.join(bin_body(o) for o in objects)


# ---- MSZIP -----------------------------------------------------------------

def write_mszip(plain, kind):
    """plain is a whole text or binary file; its body after the 16-byte header
    goes into MSZIP blocks of at most 32 KiB, each deflated with the previous
    block as dictionary."""
    body = plain[16:]
    header = b'xof 0303' + kind + b'0032'
    out = header + struct.pack('<I', len(body) + 16)
    previous = b''
    for start in range(0, len(body), 32768):
        block = body[start:start + 32768]
        c = zlib.compressobj(9, zlib.DEFLATED, -15, zdict=previous) if previous else \
            zlib.compressobj(9, zlib.DEFLATED, -15)
        data = b'CK' + c.compress(block) + c.flush()
        out += struct.pack('<HH', len(block), len(data)) + data
        previous = block
    return out


# ---- the fixtures ----------------------------------------------------------

def material(diffuse, power, specular, emissive, texture=None):
    children = [('TextureFilename', None, [('s', texture)], [])] if texture is not None else []
    return ('Material', None, [('f', list(diffuse) + [power] + list(specular) + list(emissive))], children)


def cube():
    p = [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1), (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]
    # Quads, clockwise seen from outside (the front faces of a left-handed scene).
    quads = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 4, 7, 3), (1, 2, 6, 5), (3, 7, 6, 2), (0, 1, 5, 4)]
    s = 1 / math.sqrt(3)
    normals = [(x * s, y * s, z * s) for (x, y, z) in p]
    uv = [(0.125 * i, 1 - 0.1 * i) for i in range(8)]
    mesh = ('Mesh', 'Cube', mesh_values(p, quads), [
        ('MeshNormals', None, mesh_values(normals, quads), []),
        ('MeshTextureCoords', None, [('i', [8]), ('f', [c for t in uv for c in t])], []),
        ('MeshMaterialList', None, [('i', [1, 6] + [0] * 6)],
         [material((0.8, 0.6, 0.4, 1.0), 12.5, (0.3, 0.3, 0.3), (0.0, 0.1, 0.0), 'maps\\cube.bmp')]),
    ])
    frame = ('Frame', 'Root', [], [
        ('FrameTransformMatrix', None, [('f', [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, 0, 2, 1])], []),
        mesh])
    return [frame]


def three_materials():
    # Four triangles, each material used in an interleaved order.
    p = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0, 0), (2, 1, 0)]
    tris = [(0, 2, 1), (0, 3, 2), (1, 2, 5), (1, 5, 4)]
    colors = [('i', [6])]
    for i in range(6):
        colors += [('i', [i]), ('f', [i / 5.0, 1 - i / 5.0, 0.5, 1.0])]
    mesh = ('Mesh', 'Strip', mesh_values(p, tris), [
        ('MeshVertexColors', None, colors, []),
        ('MeshMaterialList', None, [('i', [3, 4, 2, 0, 1, 0])], [
            material((1, 0, 0, 1), 5, (1, 1, 1), (0, 0, 0), 'textures\\red.bmp'),
            material((0, 1, 0, 0.5), 0, (0, 0, 0), (0.2, 0.2, 0.2)),
            material((0, 0, 1, 1), 40, (0.5, 0.5, 0.5), (0, 0, 0), 'blue.png'),
        ]),
    ])
    return [mesh]


def grid_triangles(n):
    """Two triangles per cell of an n x n grid of (n + 1)^2 vertices, row by row."""
    tris = []
    for y in range(n):
        for x in range(n):
            a = y * (n + 1) + x
            tris.append((a, a + n + 1, a + 1))
            tris.append((a + 1, a + n + 1, a + n + 2))
    return tris


def shuffled_grid(n=40, seed=7):
    p = [(x / n, y / n, math.sin(x * 0.3) * 0.1) for y in range(n + 1) for x in range(n + 1)]
    tris = grid_triangles(n)
    rnd = random.Random(seed)
    rnd.shuffle(tris)
    attrs = [rnd.randrange(2) for _ in tris]
    mesh = ('Mesh', 'Grid', mesh_values(p, tris), [
        ('MeshMaterialList', None, [('i', [2, len(tris)] + attrs)], [
            material((1, 1, 1, 1), 0, (0, 0, 0), (0, 0, 0)),
            material((0.5, 0.5, 0.5, 1), 0, (0, 0, 0), (0, 0, 0)),
        ]),
    ])
    return [mesh]


def fvf_data_grid(n):
    """An n x n grid of (n + 1)^2 vertices whose texture coordinates are in an
    FVFData of code 0x102 (XYZ | TEX1): two DWORDs per vertex, u = x / n and
    v = y / n, the position left to the mesh."""
    p = [(x, y, 0) for y in range(n + 1) for x in range(n + 1)]
    tris = grid_triangles(n)
    uv = [c for (x, y, _) in p for c in (x / n, y / n)]
    words = list(struct.unpack('<%dI' % len(uv), struct.pack('<%df' % len(uv), *uv)))
    mesh = ('Mesh', 'Grid', mesh_values(p, tris), [
        ('MeshMaterialList', None, [('i', [1, len(tris)] + [0] * len(tris))],
         [material((1, 1, 1, 1), 0, (0, 0, 0), (0, 0, 0), 'grid.png')]),
        ('FVFData', None, [('i', [0x102, len(words)] + words)], []),
    ])
    return [mesh]


def main():
    text = write_text(cube())
    binary = write_binary(cube())
    files = {
        'cube_text.x': text,
        'cube_binary.x': binary,
        'cube_tzip.x': write_mszip(text, b'tzip'),
        'cube_bzip.x': write_mszip(binary, b'bzip'),
        'three_materials.x': write_text(three_materials()),
        'grid.x': write_text(shuffled_grid()),
        'fvfdata_text.x': write_text(fvf_data_grid(2)),
        'fvfdata_binary.x': write_binary(fvf_data_grid(49)),
    }
    for name, data in files.items():
        with open(name, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
