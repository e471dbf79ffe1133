// The keyboard shortcuts of the signed-in frame, and which key press asks for which. Kept free of
// React so the mapping is tested directly; KeyboardShortcuts.tsx acts on it.

export type ShortcutAction = 'palette' | 'help' | 'new' | 'save' | 'next-page' | 'previous-page';

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  /** The press lands in a text field, where plain keys are typing, not commands. */
  typing: boolean;
}

/** What the help overlay lists, in order. */
export const SHORTCUTS: ReadonlyArray<{ keys: string; does: string }> = [
  { keys: 'Ctrl+K or /', does: 'Go to a view, start an action or search records' },
  { keys: 'Alt+N', does: 'Create something new (invoice, quote, client, transaction, employee)' },
  { keys: 'Ctrl+S', does: 'Save the form you are working in' },
  { keys: 'Alt+→ / Alt+←', does: 'Next or previous page of a list' },
  { keys: '?', does: 'Show these shortcuts' },
  { keys: 'Esc', does: 'Close a dialog or menu' },
];

export function shortcutFor(press: KeyPress): ShortcutAction | null {
  const command = press.ctrlKey || press.metaKey;
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key;
  if (command && !press.altKey && key === 'k') return 'palette';
  if (command && !press.altKey && key === 's') return 'save';
  if (press.altKey && !command && key === 'n') return 'new';
  if (press.altKey && !command && key === 'ArrowRight') return 'next-page';
  if (press.altKey && !command && key === 'ArrowLeft') return 'previous-page';
  if (press.typing || command || press.altKey) return null;
  if (key === '/') return 'palette';
  if (key === '?') return 'help';
  return null;
}

/** Whether an event target is a place where keys type text. */
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  const tag = target.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag !== 'INPUT') return false;
  const type = (target as HTMLInputElement).type;
  return !['button', 'checkbox', 'radio', 'submit', 'reset', 'range', 'color', 'file'].includes(type);
}
