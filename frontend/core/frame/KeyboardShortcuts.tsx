import { useEffect, useState } from 'react';
import { Dialog } from '@/core/ui';
import { CommandPalette } from './CommandPalette';
import { isTypingTarget, shortcutFor, SHORTCUTS } from './shortcuts';

const OPEN_PALETTE_EVENT = 'vessra:open-palette';

/** Asks the frame to open the command palette with `query` typed (the top bar's buttons do). */
export function openPalette(query: string): void {
  window.dispatchEvent(new CustomEvent<string>(OPEN_PALETTE_EVENT, { detail: query }));
}

// A visible, enabled control that a view marked for a shortcut (data-shortcut="save" and so on).
function markedControl(name: string): HTMLElement | null {
  const controls = document.querySelectorAll<HTMLElement>(`[data-shortcut="${name}"]`);
  for (const control of controls) {
    if (control.offsetParent !== null && !(control as HTMLButtonElement).disabled) return control;
  }
  return null;
}

// Ctrl+S: the marked save button, else the submit button of the form the focus is in.
function save(): void {
  const marked = markedControl('save');
  if (marked) return marked.click();
  const form = document.activeElement instanceof HTMLElement ? document.activeElement.closest('form') : null;
  if (form) form.requestSubmit();
}

/** The signed-in frame's shortcuts, the command palette and the shortcut help overlay. */
export function KeyboardShortcuts() {
  // The palette opens empty, or with "new " typed for Alt+N (the create actions).
  const [palette, setPalette] = useState<string | null>(null);
  const [help, setHelp] = useState(false);
  useEffect(() => {
    const onOpenPalette = (event: Event) => setPalette(event instanceof CustomEvent ? String(event.detail ?? '') : '');
    const onKeyDown = (event: KeyboardEvent) => {
      const action = shortcutFor({
        key: event.key,
        ctrlKey: event.ctrlKey,
        metaKey: event.metaKey,
        altKey: event.altKey,
        shiftKey: event.shiftKey,
        typing: isTypingTarget(event.target),
      });
      if (!action) return;
      event.preventDefault();
      if (action === 'palette') setPalette('');
      else if (action === 'new') setPalette('new ');
      else if (action === 'help') setHelp(true);
      else if (action === 'save') save();
      else markedControl(action)?.click();
    };
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener(OPEN_PALETTE_EVENT, onOpenPalette);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener(OPEN_PALETTE_EVENT, onOpenPalette);
    };
  }, []);
  return (
    <>
      {palette !== null ? (
        <CommandPalette open initialQuery={palette} onOpenChange={(open) => setPalette(open ? palette : null)} />
      ) : null}
      <Dialog open={help} onOpenChange={setHelp} title="Keyboard shortcuts">
        <table className="w-full text-sm">
          <caption className="sr-only">Keyboard shortcuts</caption>
          <thead>
            <tr className="text-left text-muted-foreground">
              <th scope="col" className="pb-2 font-medium">
                Keys
              </th>
              <th scope="col" className="pb-2 font-medium">
                What it does
              </th>
            </tr>
          </thead>
          <tbody>
            {SHORTCUTS.map((shortcut) => (
              <tr key={shortcut.keys} className="border-t border-border">
                <td className="py-1.5 pr-4">
                  <kbd className="rounded border border-border bg-muted px-1.5 py-0.5 font-mono text-xs">{shortcut.keys}</kbd>
                </td>
                <td className="py-1.5">{shortcut.does}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </Dialog>
    </>
  );
}
