// The process entry of a program that starts at WinMain, as every Win32 GUI
// program does: main hands WinMain the instance handle, the command line
// after the program's name and the show state a program started from a
// desktop gets. Linked only into programs that define no main of their own.
#include <windows.h>

#include <string>

namespace {

// The command line as Windows passes it to WinMain: the arguments after the
// program's name, separated by spaces, an argument with a space, a tab or
// nothing in it in double quotes.
std::string CommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    std::string arg = argv[i];
    bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    if (quote) line += '"';
    line += arg;
    if (quote) line += '"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine = CommandLineOf(argc, argv);
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
