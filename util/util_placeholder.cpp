// Keeps prism_app non-empty while the subsystems land.
namespace prism::util {
int placeholder = 0;
}
