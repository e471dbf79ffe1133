import { describe, expect, it } from 'vitest';
import type { ClientRect, CollisionDetection } from '@dnd-kit/core';
import { columnUnderPointer } from './boardDrop';

const rect = (left: number, width: number): ClientRect => ({
  left,
  width,
  top: 0,
  height: 600,
  right: left + width,
  bottom: 600,
});

// Three columns 300 px wide; the dragged card (280 px) mostly covers "cancelled" while the
// pointer, near the card's left edge, is still over "completed".
function args(pointer: { x: number; y: number } | null): Parameters<CollisionDetection>[0] {
  const rects = new Map([
    ['review', rect(0, 300)],
    ['completed', rect(300, 300)],
    ['cancelled', rect(600, 300)],
  ]);
  return {
    active: { id: 't1', data: { current: undefined }, rect: { current: { initial: null, translated: null } } },
    collisionRect: rect(560, 280),
    droppableRects: rects,
    droppableContainers: [...rects.keys()].map((id) => ({
      id,
      key: id,
      data: { current: undefined },
      disabled: false,
      node: { current: null },
      rect: { current: rects.get(id) ?? null },
    })),
    pointerCoordinates: pointer,
  } as unknown as Parameters<CollisionDetection>[0];
}

describe('columnUnderPointer', () => {
  it('drops where the pointer is, not where the card overlaps most', () => {
    expect(columnUnderPointer(args({ x: 580, y: 100 }))[0]?.id).toBe('completed');
  });
  it('a keyboard drag (no pointer) uses the overlap', () => {
    expect(columnUnderPointer(args(null))[0]?.id).toBe('cancelled');
  });
});
