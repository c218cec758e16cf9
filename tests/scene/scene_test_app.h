// A CSceneApp for tests: runs in a folder with copies of the media, records
// the order of its hooks and opens its members to the test.
#pragma once

#include <string>
#include <vector>

#include "scene/scene.h"

namespace prism_test {

// Makes a fresh folder holding copies of the committed media and enters it;
// leaves and removes it again on destruction.
class MediaFolder {
 public:
  MediaFolder();
  ~MediaFolder();
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  std::string m_saved;
};

class SceneTestApp : public CSceneApp {
 public:
  using CSceneApp::m_bLoading;
  using CSceneApp::m_fLightPitch;
  using CSceneApp::m_fLightYaw;
  using CSceneApp::m_fObjectPitch;
  using CSceneApp::m_fObjectYaw;
  using CSceneApp::m_Keys;
  using CSceneApp::m_matLight;
  using CSceneApp::m_matProj;
  using CSceneApp::m_matView;
  using CSceneApp::m_matWorld;
  using CSceneApp::m_pEffect;
  using CSceneApp::m_pFont;
  using CSceneApp::m_pMeshObject;

  using CD3DAppShell::m_BackBufferDesc;
  using CD3DAppShell::m_bRunning;
  using CD3DAppShell::m_dwInitialHeight;
  using CD3DAppShell::m_dwInitialWidth;
  using CD3DAppShell::m_Enumerator;
  using CD3DAppShell::m_fAppTime;
  using CD3DAppShell::m_fFrameDelta;
  using CD3DAppShell::m_hAppWnd;
  using CD3DAppShell::m_pDevice;
  using CD3DAppShell::m_pszTitle;
  using CD3DAppShell::m_rcClientRect;
  using CD3DAppShell::m_szDeviceDesc;
  using CD3DAppShell::m_szFrameLine;

  std::vector<std::string> hooks;

  HRESULT InitScene() override { return Log("InitScene", CSceneApp::InitScene()); }
  HRESULT InitDeviceObjects() override { return Log("InitDeviceObjects", CSceneApp::InitDeviceObjects()); }
  HRESULT RestoreVolatileObjects() override { return Log("RestoreVolatileObjects", CSceneApp::RestoreVolatileObjects()); }
  HRESULT ReleaseVolatileObjects() override { return Log("ReleaseVolatileObjects", CSceneApp::ReleaseVolatileObjects()); }
  HRESULT DestroyDeviceObjects() override { return Log("DestroyDeviceObjects", CSceneApp::DestroyDeviceObjects()); }
  HRESULT ShutdownScene() override { return Log("ShutdownScene", CSceneApp::ShutdownScene()); }

 private:
  HRESULT Log(const char* name, HRESULT hr) {
    hooks.push_back(name);
    return hr;
  }
};

}  // namespace prism_test
