#pragma once
// The call screens' texts: the gazebo text table in the client's language.

#include "features/gazebos/presentation/gazebo_presentation_strings.h"

namespace quillora {

inline const GazeboPresentationStrings &callScreenTexts()
{
    static const GazeboPresentationStrings texts = GazeboPresentationStrings::forLocale();
    return texts;
}

} // namespace quillora
