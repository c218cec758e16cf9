// Identification of the platform layer, for diagnostics.
namespace prism {
extern const char kLayerName[] = "Prism platform layer";
}
