/*
 * Sets the process-wide default that later default-constructed QLocale objects pick up.
 */
#include "app/russian_locale.h"

#include <QLocale>

namespace quillora {

void useRussianLocale()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

} // namespace quillora
