// CSceneApp: the viewer's own application class. One mesh drawn through one
// effect, turned with the arrow keys (with Shift: the light), a marker at the
// light's screen position and a text overlay.
#pragma once

#include <d3dx9.h>

#include "mesh/mesh.h"
#include "shell/shell.h"
#include "text/text.h"

// The keys as read by the last StepFrame, each 1 or 0.
struct ArrowKeyState {
  BOOL bUp;
  BOOL bDown;
  BOOL bLeft;
  BOOL bRight;
  BOOL bShift;
};

class CSceneApp : public CD3DAppShell {
 public:
  // Title "Prism", a 500 x 375 client area, a depth buffer; the mesh object and
  // the font exist from here until ShutdownScene.
  CSceneApp();
  ~CSceneApp() override;

  // Pixel shaders 2.0 always; vertex shaders 1.1 unless vertices are processed
  // in software.
  HRESULT ValidateDeviceCaps(D3DCAPS9* pCaps, DWORD dwBehavior, D3DFORMAT backBufferFormat) override;
  // Paints "Loading... Please wait" once, before the device exists.
  HRESULT InitScene() override;
  // The mesh "ewer.x" with its textures, the effect "hlsl.fx", the font's atlas.
  // Each failure is traced and returned.
  HRESULT InitDeviceObjects() override;
  // The effect's device state, the mesh's drawing copy, render states, camera
  // and projection for the current back buffer, the font's buffers.
  HRESULT RestoreVolatileObjects() override;
  // Polls the keys, turns the object or the light, builds m_matWorld and m_matLight.
  HRESULT StepFrame() override;
  // Clears, draws the mesh through the effect, the light marker and the overlay.
  HRESULT RenderFrame() override;
  HRESULT ReleaseVolatileObjects() override;
  HRESULT DestroyDeviceObjects() override;
  // Deletes the mesh object and the font.
  HRESULT ShutdownScene() override;
  // Paints the loading line while it is due, then passes every message on.
  LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 protected:
  CMeshObject* m_pMeshObject;
  ID3DXEffect* m_pEffect;
  BOOL m_bLoading;
  CTextureFont* m_pFont;
  ArrowKeyState m_Keys;
  FLOAT m_fObjectPitch;
  FLOAT m_fObjectYaw;
  FLOAT m_fLightPitch;
  FLOAT m_fLightYaw;
  D3DXMATRIX m_matWorld;
  D3DXMATRIX m_matView;
  D3DXMATRIX m_matProj;
  D3DXMATRIX m_matLight;

 private:
  void ReadArrowKeys(ArrowKeyState* pKeys);
  void DrawOverlay();
};
