// A GL 3.3 core context without any window (EGL on Mesa's surfaceless
// platform), made current for the tests of code that expects its caller's
// context.
#pragma once

namespace fixed_function_tests {

// Makes the process's test context current, creating it on first use; false
// when this machine offers no such context.
bool MakeTestContextCurrent();

}  // namespace fixed_function_tests
