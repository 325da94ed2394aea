// Puts a window's picture on a soft desk background with a shadow, for the
// documentation's screenshots.
#pragma once

#include <QImage>
#include <QPixmap>

namespace kozutest {

QImage onBackdrop(const QPixmap& window);

}  // namespace kozutest
