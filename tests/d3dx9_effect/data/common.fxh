// Shared by the test effects.
#define SHADE(c) ((c) * Tint)
