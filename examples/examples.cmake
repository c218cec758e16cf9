# The example programs, one folder each. Add a folder's name here to have it
# built and its capture checked (see README.md).
set(PRISM_EXAMPLES
  d3dx_helpers
  triangle
  window_and_device
  postprocess)
