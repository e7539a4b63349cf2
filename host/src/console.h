// A console for a process started under a debugger (the program is a GUI executable).
#pragma once

namespace quillora::host {

// Allocates a console and points standard output and error at it.
void CreateConsole();

// Whether CreateConsole ran: the application library re-opens its own streams when it is loaded.
bool ConsoleWasCreated();

} // namespace quillora::host
