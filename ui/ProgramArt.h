#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, all drawn from its mark (ui/art/verlindo.svg,
// which is also the icon of the desktop's menu entry).

// The mark, `size` pixels square.
QPixmap programMark(int size);

// The windows' icon.
QIcon programIcon();

// The picture at the top of the about box, 250 by 50: the mark and the name.
QPixmap aboutPicture();
