"""The classifier of scripts/coverage on small fixtures: what a definition's
body says about a function, and which classes implement which interface."""
import importlib.machinery
import importlib.util
import pathlib
import sys

sys.dont_write_bytecode = True  # no cache beside the script in the source tree
path = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "coverage"
loader = importlib.machinery.SourceFileLoader("coverage_script", str(path))
module_spec = importlib.util.spec_from_loader("coverage_script", loader)
coverage = importlib.util.module_from_spec(module_spec)
loader.exec_module(coverage)

failures = []


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: expected {want!r}, got {got!r}")


BODIES = [
    ("{}", coverage.NO_EFFECT),
    ("{ return; }", coverage.NO_EFFECT),
    ("{ return S_OK; }", coverage.NO_EFFECT),
    ("{ (void)Flags; return D3D_OK; }", coverage.NO_EFFECT),
    ("{ return D3DERR_NOTAVAILABLE; }", "refused with D3DERR_NOTAVAILABLE"),
    ("{ if (ppQuery) *ppQuery = nullptr; return D3DERR_NOTAVAILABLE; }", "refused with D3DERR_NOTAVAILABLE"),
    ("{ *ppOut = nullptr; return E_NOTIMPL; }", "refused with E_NOTIMPL"),
    # A constant answer is an answer, not a refusal.
    ("{ return FALSE; }", coverage.IMPLEMENTED),
    ("{ return kType; }", coverage.IMPLEMENTED),
    # Validation before the work, or before a refusal that depends on the arguments.
    ("{ if (!p) return D3DERR_INVALIDCALL; return m_pipeline.Set(p); }", coverage.IMPLEMENTED),
    ("{ if (Index > 7) return D3DERR_INVALIDCALL; m_light[Index] = *p; return D3D_OK; }", coverage.IMPLEMENTED),
]
for body, want in BODIES:
    expect(f"body {body}", coverage.body_status(body), want)

expect("no definition", coverage.combine([]), coverage.DECLARED_ONLY)
expect("one class implements, one refuses",
       coverage.combine(["refused with D3DERR_INVALIDCALL", coverage.IMPLEMENTED]), coverage.IMPLEMENTED)
expect("all refuse alike", coverage.combine(["refused with E_FAIL", "refused with E_FAIL"]), "refused with E_FAIL")

# IDirect3DTexture9 derives from IDirect3DResource9; the swap chain from IUnknown only.
below = {"IUnknown": {"IUnknown", "IDirect3DResource9", "IDirect3DTexture9", "IDirect3DSwapChain9", "IDirect3DDevice9"},
         "IDirect3DResource9": {"IDirect3DResource9", "IDirect3DTexture9"},
         "IDirect3DTexture9": {"IDirect3DTexture9"},
         "IDirect3DSwapChain9": {"IDirect3DSwapChain9"}}
classes = {
    "ComObject": ": public Interface",
    "ResourceMethods": ": public Interface",
    "Device": ": public ComObject<IDirect3DDevice9>",
    "Texture": ": public DeviceChild<ResourceMethods<IDirect3DTexture9>>",
    "SurfaceBase": ": public ResourceMethods<IDirect3DSurface9>",
    "BackBuffer": ": public SurfaceBase",
}
RELATED = [
    ("Texture", "IDirect3DResource9", True),
    ("Texture", "IDirect3DTexture9", True),
    ("ResourceMethods", "IDirect3DResource9", True),  # a template over the interface its users name
    ("ComObject", "IUnknown", True),
    ("Device", "IDirect3DSwapChain9", False),  # the device's Present is not a swap chain's
    ("ComObject", "IDirect3DSwapChain9", False),
    ("Device", "IDirect3DTexture9", False),
]
for cls, interface, want in RELATED:
    expect(f"{cls} implements {interface}", coverage.related(cls, interface, below, classes), want)

if failures:
    print("\n".join(failures), file=sys.stderr)
    sys.exit(1)
