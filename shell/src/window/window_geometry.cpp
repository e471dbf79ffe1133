#include "window_geometry.h"

#include <algorithm>

namespace vessra::shell {
namespace {

QSize fitted(QSize wanted, QSize room) {
  const int width =
      std::max(std::min(wanted.width(), room.width()), std::min(kMinimumWindowSize.width(), room.width()));
  const int height =
      std::max(std::min(wanted.height(), room.height()), std::min(kMinimumWindowSize.height(), room.height()));
  return {std::max(width, 1), std::max(height, 1)};
}

}  // namespace

QRect initialWindowGeometry(const QRect& available, const std::optional<QRect>& remembered, QSize preferred,
                            QMargins frame) {
  // The content may use what is left of the available area once the frame is drawn around it.
  const QRect room = available.marginsRemoved(frame);
  if (room.width() <= 0 || room.height() <= 0) return QRect(available.topLeft(), preferred);

  if (remembered && remembered->isValid()) {
    const QRect overlap = remembered->intersected(room);
    if (overlap.width() >= std::min(kMinimumVisibleEdge, remembered->width()) &&
        overlap.height() >= std::min(kMinimumVisibleEdge, remembered->height())) {
      QRect placed(remembered->topLeft(), fitted(remembered->size(), room.size()));
      // Move inside: right and bottom edges first, then left and top win.
      if (placed.right() > room.right()) placed.moveRight(room.right());
      if (placed.bottom() > room.bottom()) placed.moveBottom(room.bottom());
      if (placed.left() < room.left()) placed.moveLeft(room.left());
      if (placed.top() < room.top()) placed.moveTop(room.top());
      return placed;
    }
  }
  QRect centred(QPoint(), fitted(preferred, room.size()));
  centred.moveCenter(room.center());
  return centred;
}

}  // namespace vessra::shell
