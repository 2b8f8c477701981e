#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, drawn rather than shipped as pictures: the window icon and
// the desktop icons of the package (written by the clinic_icons tool) come from
// the same drawing, so they can never drift apart.
namespace AppIcon {

QImage image(int size);
// The drawing at the sizes a desktop asks for.
QIcon icon();
// The magnifier of the find buttons, from the program's resources: an emoji
// would need an emoji font, which a clinic PC need not have.
QIcon findIcon();

} // namespace AppIcon
