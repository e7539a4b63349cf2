#pragma once
// The application speaks Russian only: its dates, numbers and the toolkit's formats follow the
// Russian locale, whatever the machine's.

namespace quillora {

// Makes Russian (Russia) the default locale of the process, for C++ and QML alike. Called once
// at start, before the first screen is made.
void useRussianLocale();

} // namespace quillora
