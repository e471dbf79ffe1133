// Moving a card by keyboard: left and right jump to the neighbouring column, up and down nudge.
import type { KeyboardCoordinateGetter } from '@dnd-kit/core';

export const columnCoordinates: KeyboardCoordinateGetter = (event, { currentCoordinates, context }) => {
  const card = context.collisionRect;
  if (event.code === 'ArrowUp' || event.code === 'ArrowDown') {
    event.preventDefault();
    return { x: currentCoordinates.x, y: currentCoordinates.y + (event.code === 'ArrowUp' ? -25 : 25) };
  }
  if ((event.code !== 'ArrowLeft' && event.code !== 'ArrowRight') || !card) return undefined;
  event.preventDefault();
  const columns = [...context.droppableRects.values()].sort((a, b) => a.left - b.left);
  const centre = currentCoordinates.x + card.width / 2;
  let index = columns.findIndex((r) => centre >= r.left && centre < r.left + r.width);
  if (index < 0) index = columns.findIndex((r) => r.left > centre) - 1;
  const target = columns[index + (event.code === 'ArrowRight' ? 1 : -1)];
  if (!target) return currentCoordinates;
  return { x: target.left + (target.width - card.width) / 2, y: Math.max(target.top + 48, currentCoordinates.y) };
};
