// The executable's resource tables (icon 101, menu 141, accelerators 113, dialog 144).
// Filled in as the window layer's resource registry lands.
namespace prism::resources {
int placeholder = 0;
}
